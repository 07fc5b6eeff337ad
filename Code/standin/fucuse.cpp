// Stand-in for the archive reader: opens nothing.
#include "standin/standin.h"
#include "standin/trace.h"

// Behaves as if no archive can be opened: FUCOpen returns null, FUCClose still reports 1, and an
// error callback is neither stored nor called.
unsigned char arialbd4_fuc[16];
void* FUCOpen(void*, int, int)
{
    StandinTrace("FUCOpen");
    return nullptr;
}
int FUCClose(void*)
{
    StandinTrace("FUCClose");
    return 1;
}
void FUCSetFileBuffer(void*, int) { StandinTrace("FUCSetFileBuffer"); }
void FUCErrorCallback(int, const char*) {}
void FUCSetErrorCallback(void (*)(int, const char*)) { StandinTrace("FUCSetErrorCallback"); }
