// Stand-in for the disc file system.
#include "standin/standin.h"
#include "standin/trace.h"

void GCNDiskErrorDisplayInit() { StandinTrace("GCNDiskErrorDisplayInit"); }
int DolphinInstallFileSystem()
{
    StandinTrace("DolphinInstallFileSystem");
    return 1;
}
