// Stand-in for the boot-time memory-card check: done at once.
#include "standin/standin.h"
#include "standin/trace.h"

static _BSPWorld LoadScreenWorld;

void MemoryCardCheckInit()
{
    StandinTrace("MemoryCardCheckInit");
    StandinMakeWorld(&LoadScreenWorld);
    WorldPointer = &LoadScreenWorld;
}
int MemoryCardCheckHandle() { return 1; }
void MemoryCardCheckRender() { StandinShowFrame(); }
void MemoryCardCheckDestroy() { StandinTrace("MemoryCardCheckDestroy"); }
