// Stand-in for the challenge mode: a few frames with the registered bowlers.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* ChallengeInit()
{
    StandinTrace("ChallengeInit");
    return BowlerSlot(0);
}

void ChallengeLoop()
{
    StandinTrace("ChallengeLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}
