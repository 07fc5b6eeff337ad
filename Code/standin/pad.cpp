// Stand-in for the controller module: no controller is ever held.
#include "standin/standin.h"
#include "standin/trace.h"

static int sHeld[4][16];

void PadInit() { StandinTrace("PadInit"); }
void PadCycle() {}
int PadHeld(int controller, int button)
{
    if (controller < 0 || controller > 3 || button < 0 || button > 15)
        return 0;
    return sHeld[controller][button];
}
void StandinPadSetHeld(int controller, int button, int value)
{
    if (controller >= 0 && controller < 4 && button >= 0 && button < 16)
        sHeld[controller][button] = value;
}
