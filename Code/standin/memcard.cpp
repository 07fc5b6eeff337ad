// Stand-in for the memory-card layer.
#include "standin/standin.h"
#include "standin/trace.h"

// Reports success from init at once and otherwise only traces or does nothing.
int MemCardInit()
{
    StandinTrace("MemCardInit");
    return 1;
}
void MemCardLoadIconData() { StandinTrace("MemCardLoadIconData"); }
int GCMemCardInitialized = 0;
void MemCardUpdate() {}
