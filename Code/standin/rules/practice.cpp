// Stand-in for the practice mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* PracticeInit()
{
    StandinTrace("PracticeInit");
    return &Bowlers[0];
}

void PracticeLoop()
{
    StandinTrace("PracticeLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}
