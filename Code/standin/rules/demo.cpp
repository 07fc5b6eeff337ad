// Stand-in for the demo mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_MYBOWLER* DemoInit()
{
    StandinTrace("DemoInit");
    return &Bowlers[0];
}

void DemoLoop()
{
    StandinTrace("DemoLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

void DemoInitializeShadows() { StandinTrace("DemoInitializeShadows"); }

void DemoEnd() { StandinTrace("DemoEnd"); }
