// Stand-in for the fly-by: a few frames.
#include "standin/standin.h"
#include "standin/trace.h"

#include "GCN/gcn.h"
#include "shell/main.h"

void FlybyLoop(_MYBOWLER*)
{
    StandinTrace("FlybyLoop");
    for (int i = 0; i < 10 && !ApplicationQuitting; i++) {
        RenderStart(WorldPointer, 1);
        RenderEnd(WorldPointer, 1);
    }
}
