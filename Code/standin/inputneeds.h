// Stand-in declarations of neighbours the controller and audio modules call (text tables,
// bowlers). Each moves to its real module's header when that lands.
#pragma once

#include "shell/textstring.h"
#include "shell/pausemenu.h"
#include "standin/standin.h"

// The controller (PadID) of Bowlers[slot], and setting it.
int StandinBowlerController(int slot);
void BowlerSetController(int slot, int pad);
