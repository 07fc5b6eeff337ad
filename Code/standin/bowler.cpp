// Stand-in for the bowler module: four slots with an in-use flag and a controller.
#include "standin/standin.h"
#include "standin/trace.h"

// Holds four bowler slots in one static array and hands them out as _MYBOWLER pointers. Slot
// numbers are range-checked, so a bad one reads as not in use, controller 15 or null, and writes
// to it are ignored.
struct StandinBowler {
    int inUse;
    int character;
    int controller;
};
static StandinBowler sBowlers[4];

void BowlerClearAll()
{
    StandinTrace("BowlerClearAll");
    for (auto& b : sBowlers)
        b = StandinBowler{};
}
// Claims the lowest free slot and returns its number, or -1 when all four are taken. The
// controller is left alone, so a slot freed by BowlerSetInUse and claimed again keeps its old pad.
int BowlerAdd(const char16_t*, int character, int, int, int)
{
    StandinTrace("BowlerAdd");
    for (int i = 0; i < 4; i++) {
        if (!sBowlers[i].inUse) {
            sBowlers[i].inUse = 1;
            sBowlers[i].character = character;
            return i;
        }
    }
    return -1;
}
void BowlerLoadModelFiles() { StandinTrace("BowlerLoadModelFiles"); }
void BowlerUnloadModelFiles() { StandinTrace("BowlerUnloadModelFiles"); }
void BowlerSetModels() { StandinTrace("BowlerSetModels"); }
void BowlerSetAllAnimationFileIDs() { StandinTrace("BowlerSetAllAnimationFileIDs"); }
void BowlerSetInUse(int slot, int inUse)
{
    if (slot >= 0 && slot < 4)
        sBowlers[slot].inUse = inUse;
}
int BowlerInUse(int slot) { return slot >= 0 && slot < 4 ? sBowlers[slot].inUse : 0; }
void BowlerSetController(int slot, int pad)
{
    if (slot >= 0 && slot < 4)
        sBowlers[slot].controller = pad;
}
int StandinBowlerController(int slot) { return slot >= 0 && slot < 4 ? sBowlers[slot].controller : 15; }
_MYBOWLER* BowlerSlot(int slot)
{
    // The pointer addresses a StandinBowler, so it serves as a handle only; its memory does not
    // have the _MYBOWLER layout.
    return slot >= 0 && slot < 4 ? reinterpret_cast<_MYBOWLER*>(&sBowlers[slot]) : nullptr;
}
