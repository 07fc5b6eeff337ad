/*
 * Keeps the run state that the whole process shares, namely the configuration, the quit and
 * shutdown flags and the reported data errors, and derives the exit status from it.
 */
#include "pc/pcconfig.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

static PCConfig sConfig;
static std::atomic<bool> sQuit{false};
static std::atomic<int> sQuitStatus{0};
static std::atomic<bool> sShutdown{false};

PCConfig& PCGetConfig() { return sConfig; }

void PCRequestQuit(int exitStatus)
{
    bool expected = false;
    // The first request wins: after PCRequestQuit(0), a later PCRequestQuit(1) leaves the status
    // at 0.
    if (sQuit.compare_exchange_strong(expected, true))
        sQuitStatus = exitStatus;
}

bool PCQuitRequested() { return sQuit.load(); }
int PCQuitExitStatus() { return sQuitStatus.load(); }
bool PCShuttingDown() { return sShutdown.load(); }
void PCBeginShutdown() { sShutdown = true; }

static std::mutex sDataErrorLock;
static std::set<std::string> sDataErrors;

void PCReportDataError(const char* file, const char* problem)
{
    std::string key = std::string(file ? file : "?") + ": " + (problem ? problem : "unreadable");
    std::lock_guard<std::mutex> g(sDataErrorLock);
    // The set is keyed by "file: problem", so a repeat prints nothing and is not counted again.
    if (sDataErrors.insert(key).second)
        std::fprintf(stderr, "pinvale: disc data error: %s\n", key.c_str());
}

int PCDataErrorCount()
{
    std::lock_guard<std::mutex> g(sDataErrorLock);
    return static_cast<int>(sDataErrors.size());
}

int PCRunExitStatus()
{
    int status = PCQuitExitStatus();
    // A nonzero quit status takes precedence over 3.
    if (status == 0 && sConfig.headless && PCDataErrorCount() > 0)
        return 3;
    return status;
}
