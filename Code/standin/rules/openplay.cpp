// Stand-in for the openplay mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* OpenPlayInit()
{
    StandinTrace("OpenPlayInit");
    return &Bowlers[0];
}

void OpenPlayLoop()
{
    StandinTrace("OpenPlayLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}
