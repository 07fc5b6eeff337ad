// Stand-in for the tourney mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* TourneyInit()
{
    StandinTrace("TourneyInit");
    return &Bowlers[0];
}

void TourneyLoop()
{
    StandinTrace("TourneyLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}
