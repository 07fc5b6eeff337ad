// Stand-in for the boot-time memory-card check: done at once.
#include "standin/standin.h"
#include "standin/trace.h"

void MemoryCardCheckInit() { StandinTrace("MemoryCardCheckInit"); }
int MemoryCardCheckHandle() { return 1; }
void MemoryCardCheckRender() { StandinShowFrame(); }
void MemoryCardCheckDestroy() { StandinTrace("MemoryCardCheckDestroy"); }
