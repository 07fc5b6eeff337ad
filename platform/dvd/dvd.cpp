/*
 * Serves disc reads from a host directory. Opening resolves a path to a descriptor kept in a
 * table; a read is validated, marked busy, then held back, performed in place or queued for one
 * worker thread. Perform does the transfer and settles the command block before the callback runs.
 * sLock guards the file table, the held reads and the injected conditions, sWorker.m guards the
 * queue, and the two are never held together. Held reads move on only when DVDGetDriveStatus is
 * polled after the injected condition has run out, so whoever waits for one must keep polling.
 */
#include "dvd/dvd.h"

#include "pc/pcconfig.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A table slot; fd is -1 while it is free, and DVDOpen refills free slots before growing the
// table.
struct OpenFile {
    int fd = -1;
    u32 length = 0;
};

// Queued by value, but file and addr still point at the caller's memory, which must stay alive
// until the callback has run.
struct Request {
    DVDFileInfo* file;
    void* addr;
    s32 length;
    s32 offset;
    DVDCallback callback;
};

std::mutex sLock;
std::vector<OpenFile> sFiles;  // index + 1 = DVDFileInfo::startAddr
std::deque<Request> sHeld;     // reads held back by an injected drive condition
s32 sInjectedState = DVD_STATE_END;
int sInjectedPolls = 0;  // > 0 polls left, < 0 until cleared, 0 none
// One-shot result forced on the next transfer; 0 means none.
s32 sFailNext = 0;
std::atomic<int> sModeOverride{-1};  // -1 configuration, 0 worker, 1 synchronous
BOOL sAutoFatal = FALSE;
// Counts accepted reads, including those later held back, failed or cancelled.
std::atomic<u32> sTransfers{0};
DVDDiskID sDiskID = {{'P', 'V', 'B', 'E'}, {'0', '0'}, 0, 0, 0, 0, {}};

// --- the worker ---------------------------------------------------------------------------
struct Worker {
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    std::condition_variable idle;
    std::deque<Request> queue;
    // True from taking a request off the queue until its callback has returned, so an empty queue
    // alone does not mean idle.
    bool busy = false;
    bool stop = false;
    ~Worker()
    {
        {
            // Setting stop under the mutex keeps the worker from missing the wake-up between
            // testing its condition and going to sleep. Requests still queued are dropped without
            // a callback; one under way finishes before the join returns.
            std::lock_guard<std::mutex> g(m);
            stop = true;
        }
        cv.notify_all();
        if (thread.joinable())
            thread.join();
    }
};
Worker sWorker;

bool Synchronous()
{
    if (sModeOverride >= 0)
        return sModeOverride == 1;
    return PCGetConfig().headless;
}

// Transfers one request and calls its callback (no lock held).
void Perform(const Request& r)
{
    s32 result;
    s32 fail;
    int fd = -1;
    u32 length = 0;
    {
        std::lock_guard<std::mutex> g(sLock);
        // Taken when a read is performed, not when it is accepted, so a held read meets the
        // failure only after its release.
        fail = sFailNext;
        sFailNext = 0;
        u32 index = r.file->startAddr;
        // Checked again because the file may have been closed while the read was held or queued;
        // startAddr is then 0, fd stays -1 and the read ends as a fatal error.
        if (index >= 1 && index <= sFiles.size()) {
            fd = sFiles[index - 1].fd;
            length = sFiles[index - 1].length;
        }
    }
    if (fail != 0) {
        result = fail;
    } else if (fd < 0) {
        result = DVD_RESULT_FATAL_ERROR;
    } else {
        u8* dst = static_cast<u8*>(r.addr);
        u32 off = static_cast<u32>(r.offset);
        u32 want = static_cast<u32>(r.length);
        // For a 100-byte file, 64 bytes at offset 64 give avail = min(64, 36) = 36; the other 28
        // bytes are zeroed below and the result is still 64.
        u32 avail = off < length ? std::min(want, length - off) : 0;
        u32 got = 0;
        // pread may return fewer bytes than asked, so it is repeated; an error or an early end of
        // file leaves got short, which is fatal.
        while (got < avail) {
            ssize_t n = pread(fd, dst + got, avail - got, static_cast<off_t>(off + got));
            if (n <= 0)
                break;
            got += static_cast<u32>(n);
        }
        if (got < avail) {
            result = DVD_RESULT_FATAL_ERROR;
        } else {
            std::memset(dst + avail, 0, want - avail);
            result = r.length;
        }
    }
    // Written before the state, because DVDReadPrio stops waiting once the state is no longer busy
    // and then returns this count.
    r.file->cb.transferredSize = result > 0 ? static_cast<u32>(result) : 0;
    r.file->cb.state = result == DVD_RESULT_FATAL_ERROR ? DVD_STATE_FATAL_ERROR
                       : result == DVD_RESULT_CANCELED  ? DVD_STATE_CANCELED
                                                        : DVD_STATE_END;
    if (r.callback)
        r.callback(result, r.file);
}

void WorkerLoop()
{
    std::unique_lock<std::mutex> g(sWorker.m);
    for (;;) {
        sWorker.cv.wait(g, [] { return sWorker.stop || !sWorker.queue.empty(); });
        if (sWorker.stop)
            return;
        Request r = sWorker.queue.front();
        sWorker.queue.pop_front();
        sWorker.busy = true;
        // The mutex is released for the transfer so that other threads can queue reads and the
        // callback can start one itself; Dispatch takes this same mutex.
        g.unlock();
        Perform(r);
        g.lock();
        sWorker.busy = false;
        if (sWorker.queue.empty())
            sWorker.idle.notify_all();
    }
}

void Dispatch(const Request& r)
{
    // Here the callback runs on the calling thread, before Dispatch returns.
    if (Synchronous()) {
        Perform(r);
        return;
    }
    {
        std::lock_guard<std::mutex> g(sWorker.m);
        // The thread is started by the first queued read. Doing so under the mutex stops two
        // callers from both creating it.
        if (!sWorker.thread.joinable())
            sWorker.thread = std::thread(WorkerLoop);
        sWorker.queue.push_back(r);
    }
    sWorker.cv.notify_all();
}

bool WorkerBusy()
{
    std::lock_guard<std::mutex> g(sWorker.m);
    return sWorker.busy || !sWorker.queue.empty();
}

// --- paths ----------------------------------------------------------------------------------
bool IsDir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// The entry of `dir` named `comp` ignoring ASCII case; the first in byte order when several match.
bool FindFolded(const std::string& dir, const std::string& comp, std::string* out)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    std::string best;
    bool found = false;
    while (dirent* e = readdir(d)) {
        // Directory order is unspecified, so keeping the smallest name makes the choice
        // repeatable: of "DATA" and "data", "DATA" wins.
        if (strcasecmp(e->d_name, comp.c_str()) == 0 && (!found || best > e->d_name)) {
            best = e->d_name;
            found = true;
        }
    }
    closedir(d);
    if (found)
        *out = best;
    return found;
}

// Why the last DVDOpen of this thread failed.
thread_local const char* sOpenProblem = nullptr;

// Host path of a disc path, or empty when there is no such regular file.
std::string Resolve(const char* name)
{
    const std::string& root = PCGetConfig().discDir;
    if (!name || root.empty())
        return {};
    std::vector<std::string> comps;
    std::string cur;
    // The terminator is handled like a separator so that the last component is stored too.
    // "/a//./b" yields a and b; a ".." component rejects the whole path.
    for (const char* p = name;; p++) {
        if (*p == '/' || *p == '\\' || *p == 0) {
            if (cur == "..")
                return {};
            if (!cur.empty() && cur != ".")
                comps.push_back(cur);
            cur.clear();
            if (*p == 0)
                break;
        } else {
            cur += *p;
        }
    }
    if (comps.empty())
        return {};
    std::string path = root;
    for (size_t i = 0; i < comps.size(); i++) {
        if (!IsDir(path))
            return {};
        std::string next = path + "/" + comps[i];
        if (!Exists(next)) {
            std::string folded;
            if (!FindFolded(path, comps[i], &folded))
                return {};
            next = path + "/" + folded;
        }
        path = next;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // The earlier returns leave the "missing" that DVDOpen set; only something that exists,
        // such as a folder, changes the reason.
        if (Exists(path))
            sOpenProblem = "not a regular file";
        return {};
    }
    return path;
}

}  // namespace

// Nothing to set up: the state has static initialisers and the worker starts on demand.
void DVDInit() {}

const char* DVDLastOpenProblem() { return sOpenProblem ? sOpenProblem : "missing"; }

BOOL DVDOpen(const char* fileName, DVDFileInfo* fileInfo)
{
    // The default reason for every return that sets no other. It also stays after a success, so
    // the text means something only after FALSE.
    sOpenProblem = "missing";
    if (!fileInfo)
        return FALSE;
    std::string path = Resolve(fileName);
    if (path.empty())
        return FALSE;
    // O_NONBLOCK keeps the open from hanging if the path has become a FIFO since Resolve looked;
    // the fstat below then checks the descriptor itself.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        sOpenProblem = errno == ENOENT || errno == ENOTDIR ? "missing" : "not readable";
        return FALSE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sOpenProblem = "not a regular file";
        close(fd);
        return FALSE;
    }
    // The largest multiple of 32 that fits an s32, so a size rounded up to whole blocks still
    // fits.
    if (st.st_size > 0x7fffffe0) {
        sOpenProblem = "too large";
        close(fd);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(sLock);
    // Closed slots are reused, never erased, so the indices held by other open files stay valid.
    size_t slot = 0;
    while (slot < sFiles.size() && sFiles[slot].fd >= 0)
        slot++;
    if (slot == sFiles.size())
        sFiles.push_back(OpenFile{});
    sFiles[slot].fd = fd;
    sFiles[slot].length = static_cast<u32>(st.st_size);
    std::memset(fileInfo, 0, sizeof(*fileInfo));
    fileInfo->startAddr = static_cast<u32>(slot + 1);
    fileInfo->length = static_cast<u32>(st.st_size);
    return TRUE;
}

BOOL DVDClose(DVDFileInfo* fileInfo)
{
    if (!fileInfo)
        return FALSE;
    std::lock_guard<std::mutex> g(sLock);
    u32 index = fileInfo->startAddr;
    if (index < 1 || index > sFiles.size() || sFiles[index - 1].fd < 0)
        return FALSE;
    close(sFiles[index - 1].fd);
    sFiles[index - 1] = OpenFile{};
    fileInfo->startAddr = 0;
    return TRUE;
}

// The last parameter, the priority, is ignored; requests run in the order they are dispatched.
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, DVDCallback callback, s32)
{
    if (!fileInfo || !addr || length <= 0 || offset < 0 || (length & 31) != 0 || (offset & 3) != 0 ||
        (reinterpret_cast<uintptr_t>(addr) & 31) != 0)
        return FALSE;
    Request r{fileInfo, addr, length, offset, callback};
    {
        std::lock_guard<std::mutex> g(sLock);
        u32 index = fileInfo->startAddr;
        if (index < 1 || index > sFiles.size() || sFiles[index - 1].fd < 0)
            return FALSE;
        // Computed in 64 bits so that offset plus length cannot overflow. A 100-byte file has
        // limit 128: 32 bytes at offset 96 pass, at offset 128 they do not.
        u64 limit = (static_cast<u64>(sFiles[index - 1].length) + 31u) & ~u64(31);
        if (static_cast<u64>(offset) + static_cast<u64>(length) > limit)
            return FALSE;
        sTransfers++;
        fileInfo->callback = callback;
        fileInfo->cb.offset = static_cast<u32>(offset);
        fileInfo->cb.length = static_cast<u32>(length);
        fileInfo->cb.addr = addr;
        fileInfo->cb.transferredSize = 0;
        // Must be set before the request is handed over; a read that completes at once would
        // otherwise have its final state overwritten.
        fileInfo->cb.state = DVD_STATE_BUSY;
        // Tested and queued under one lock, so a poll cannot release the held reads in between and
        // leave this one behind.
        if (sInjectedPolls != 0) {
            sHeld.push_back(r);
            return TRUE;
        }
    }
    // Called after sLock is released, because Perform takes it and the mutex is not recursive.
    Dispatch(r);
    return TRUE;
}

// Blocking reads see completion in cb.state, so their callback has nothing to do.
static void BlockingDone(s32, DVDFileInfo*) {}

s32 DVDReadPrio(DVDFileInfo* fileInfo, void* addr, s32 length, s32 offset, s32 prio)
{
    if (!DVDReadAsyncPrio(fileInfo, addr, length, offset, BlockingDone, prio))
        return DVD_RESULT_FATAL_ERROR;
    // Polling is what drives a held read. With 2 injected polls, the first two report the injected
    // state and the third dispatches the read; in synchronous mode that also completes it and ends
    // the loop.
    while (fileInfo->cb.state == DVD_STATE_BUSY) {
        if (DVDGetDriveStatus() == DVD_STATE_FATAL_ERROR)
            return DVD_RESULT_FATAL_ERROR;  // a fatal drive never completes
        if (!Synchronous())
            std::this_thread::yield();
    }
    if (fileInfo->cb.state == DVD_STATE_FATAL_ERROR)
        return DVD_RESULT_FATAL_ERROR;
    if (fileInfo->cb.state == DVD_STATE_CANCELED)
        return DVD_RESULT_CANCELED;
    return static_cast<s32>(fileInfo->cb.transferredSize);
}

s32 DVDGetDriveStatus()
{
    std::deque<Request> release;
    {
        std::lock_guard<std::mutex> g(sLock);
        if (sInjectedPolls != 0) {
            if (sInjectedPolls > 0)
                sInjectedPolls--;
            return sInjectedState;
        }
        // Swapped out under the lock and dispatched after it, since Perform needs sLock and a
        // callback may start further reads.
        release.swap(sHeld);
    }
    if (!release.empty()) {
        for (const Request& r : release)
            Dispatch(r);
        // Reported even when synchronous dispatch has already completed the reads.
        return DVD_STATE_BUSY;
    }
    return WorkerBusy() ? DVD_STATE_BUSY : DVD_STATE_END;
}

s32 DVDGetCommandBlockStatus(const DVDCommandBlock* block)
{
    if (!block)
        return DVD_STATE_END;
    // Only a pending read shows the injected condition, and asking here does not use up a poll.
    if (block->state == DVD_STATE_BUSY) {
        std::lock_guard<std::mutex> g(sLock);
        if (sInjectedPolls != 0)
            return sInjectedState;
    }
    return block->state;
}

s32 DVDCancel(DVDCommandBlock* block)
{
    std::vector<Request> cancelled;
    {
        std::lock_guard<std::mutex> g(sLock);
        for (auto it = sHeld.begin(); it != sHeld.end();) {
            // Requests are matched by the address of the command block inside their DVDFileInfo.
            if (&it->file->cb == block) {
                cancelled.push_back(*it);
                it = sHeld.erase(it);
            } else {
                ++it;
            }
        }
    }
    {
        std::unique_lock<std::mutex> g(sWorker.m);
        for (auto it = sWorker.queue.begin(); it != sWorker.queue.end();) {
            if (&it->file->cb == block) {
                cancelled.push_back(*it);
                it = sWorker.queue.erase(it);
            } else {
                ++it;
            }
        }
        // A transfer under way finishes first.
        sWorker.idle.wait(g, [] { return !sWorker.busy && sWorker.queue.empty(); });
    }
    // Callbacks run with both mutexes released, so they may start new reads.
    for (const Request& r : cancelled) {
        r.file->cb.state = DVD_STATE_CANCELED;
        if (r.callback)
            r.callback(DVD_RESULT_CANCELED, r.file);
    }
    // 1 only if a request was taken out of a list; a transfer that was merely waited for gives 0.
    return cancelled.empty() ? 0 : 1;
}

DVDDiskID* DVDGetCurrentDiskID() { return &sDiskID; }

void DVDSetAutoFatalMessaging(BOOL enable) { sAutoFatal = enable; }
BOOL DVDGetAutoFatalMessaging() { return sAutoFatal; }

void DVDTestSetDriveState(s32 state, int polls)
{
    std::lock_guard<std::mutex> g(sLock);
    sInjectedState = state;
    sInjectedPolls = polls;
}

// Held reads are not dispatched here but by the next DVDGetDriveStatus.
void DVDTestClearDriveState()
{
    std::lock_guard<std::mutex> g(sLock);
    sInjectedPolls = 0;
    sInjectedState = DVD_STATE_END;
}

void DVDTestFailNextRead(s32 result)
{
    std::lock_guard<std::mutex> g(sLock);
    sFailNext = result;
}

u32 DVDTestGetTransferCount() { return sTransfers.load(); }
void DVDTestResetTransferCount() { sTransfers = 0; }

void DVDTestSetSynchronous(BOOL synchronous) { sModeOverride = synchronous ? 1 : 0; }

void DVDTestUseDefaultMode() { sModeOverride = -1; }

void DVDTestReset()
{
    {
        // Drained before sLock is taken, because a transfer needs sLock to finish. Open files and
        // the mode override survive the reset.
        std::unique_lock<std::mutex> g(sWorker.m);
        sWorker.idle.wait(g, [] { return !sWorker.busy && sWorker.queue.empty(); });
    }
    std::lock_guard<std::mutex> g(sLock);
    sHeld.clear();
    sInjectedPolls = 0;
    sInjectedState = DVD_STATE_END;
    sFailNext = 0;
    sTransfers = 0;
}
