// The attract demo's idle countdown.
#include "rules/demo.h"

#include "GCN/gcn.h"
#include "menu/menu.h"

float DemoCountdown = static_cast<float>(DEMO_COUNTDOWN_FRAMES);

void DemoCountdownReset() { DemoCountdown = static_cast<float>(DEMO_COUNTDOWN_FRAMES); }

int DemoCountdownComplete()
{
    if (GameErrorDisplay)
        DemoCountdown = static_cast<float>(DEMO_COUNTDOWN_FRAMES);
    else
        DemoCountdown -= deltaTime;
    // Nothing here restarts the count, so later calls keep returning 1 until DemoCountdownReset or
    // a message box refills it.
    return DemoCountdown <= 0.0f ? 1 : 0;
}
