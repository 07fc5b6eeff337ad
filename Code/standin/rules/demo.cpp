// Stand-in for the demo mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

static int sShuttingDown = 0;

_MYBOWLER* DemoInit()
{
    StandinTrace("DemoInit");
    sShuttingDown = 0;
    return &Bowlers[0];
}

void DemoLoop()
{
    StandinTrace("DemoLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

void DemoInitializeShadows() { StandinTrace("DemoInitializeShadows"); }

void DemoEnd()
{
    StandinTrace("DemoEnd");
    sShuttingDown = 1;
}

int DemoIsShuttingDown() { return sShuttingDown; }
