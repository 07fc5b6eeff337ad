// Stand-in for the golfmode mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* GolfModeInit()
{
    StandinTrace("GolfModeInit");
    return &Bowlers[0];
}

void GolfModeLoop()
{
    StandinTrace("GolfModeLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

int GolfModeReactionDetermine(_MYBOWLER*) { return -1; }
