// Stand-in for the skins mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* SkinsInit()
{
    StandinTrace("SkinsInit");
    return &Bowlers[0];
}

void SkinsLoop()
{
    StandinTrace("SkinsLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

int SkinsReactionDetermine(_MYBOWLER*) { return -1; }
