/*
 * Keeps an in-memory list of traced call names, and gives screens a bare frame and world bundles a
 * camera that is made once and cleared when freed.
 */
#include "standin/trace.h"

static std::vector<std::string> sLog;
static bool sEnabled = true;

void StandinTrace(const char* name)
{
    // Names beyond 100000 are dropped, so a long run cannot grow the log forever.
    if (sEnabled && sLog.size() < 100000)
        sLog.emplace_back(name);
}
std::vector<std::string>& StandinTraceLog() { return sLog; }
void StandinTraceClear() { sLog.clear(); }

#include "GCN/gcn.h"
#include "standin/standin.h"

void StandinShowFrame()
{
    RenderStart(WorldPointer, 1);
    RenderEnd(WorldPointer, 1);
}

void StandinMakeWorld(_BSPWorld* bundle)
{
    if (bundle && !bundle->camera)
        bundle->camera = CameraCreate(640, 480, 1);
}

void StandinFreeWorld(_BSPWorld* bundle)
{
    if (bundle && bundle->camera) {
        CameraDestroy(bundle->camera);
        bundle->camera = nullptr;
    }
}
