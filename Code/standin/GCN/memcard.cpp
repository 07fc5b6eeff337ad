// Stand-in for the memory-card layer.
#include "standin/standin.h"
#include "standin/trace.h"

int MemCardInit()
{
    StandinTrace("MemCardInit");
    return 1;
}
void MemCardLoadIconData() { StandinTrace("MemCardLoadIconData"); }
int GCMemCardInitialized = 0;
void MemCardUpdate() {}

static int sKillBox = 0;
void MemorycardSetKillBoxOn() { sKillBox = 1; }
void MemorycardSetKillBoxOff() { sKillBox = 0; }
int StandinMemorycardKillBox() { return sKillBox; }
