// Stand-in for the unlockables: the eight day stages open.
#include "standin/standin.h"
#include "standin/trace.h"

static int sUnlocked[24];
void UnlockableInit()
{
    StandinTrace("UnlockableInit");
    for (int i = 0; i < 24; i++)
        sUnlocked[i] = (i < 16 && i % 2 == 0) ? 1 : 0;
}
int UnlockableIsUnlocked(int u, _MYBOWLER*) { return u >= 0 && u < 24 ? sUnlocked[u] : 0; }
