// Stand-in for the challenge mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* ChallengeInit()
{
    StandinTrace("ChallengeInit");
    return &Bowlers[0];
}

void ChallengeLoop()
{
    StandinTrace("ChallengeLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

int ChallengeReactionDetermine(_MYBOWLER*) { return -1; }
