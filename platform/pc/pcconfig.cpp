#include "pc/pcconfig.h"

#include <atomic>

static PCConfig sConfig;
static std::atomic<bool> sQuit{false};
static std::atomic<int> sQuitStatus{0};
static std::atomic<bool> sShutdown{false};

PCConfig& PCGetConfig() { return sConfig; }

void PCRequestQuit(int exitStatus)
{
    bool expected = false;
    if (sQuit.compare_exchange_strong(expected, true))
        sQuitStatus = exitStatus;
}

bool PCQuitRequested() { return sQuit.load(); }
int PCQuitExitStatus() { return sQuitStatus.load(); }
bool PCShuttingDown() { return sShutdown.load(); }
void PCBeginShutdown() { sShutdown = true; }
