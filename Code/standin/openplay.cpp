// Stand-in for the openplay mode: a few frames with the registered bowlers.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* OpenPlayInit()
{
    StandinTrace("OpenPlayInit");
    return BowlerSlot(0);
}

void OpenPlayLoop()
{
    StandinTrace("OpenPlayLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}
