// Stand-ins for the neighbours declared in inputneeds.h: English
// texts for the few indices the controller and audio modules use, computer bowlers only.
#include "standin/inputneeds.h"

static int sBowlerPads[4] = {15, 15, 15, 15};

int StandinBowlerController(int slot) { return slot >= 0 && slot < 4 ? sBowlerPads[slot] : 15; }
void BowlerSetController(int slot, int pad)
{
    if (slot >= 0 && slot < 4)
        sBowlerPads[slot] = pad;
}
