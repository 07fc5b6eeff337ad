/*
 * Carries out the console's system calls on a PC with the C++ standard library and a few glibc and
 * Linux calls. Thread, mutex and condition objects hold only a pointer to a host part, which the
 * calls here allocate and work through. Heap blocks come from the C allocator while HeapState
 * counts their bytes against a budget, so heap calls expect OSInitAlloc, OSCreateHeap and
 * OSSetCurrentHeap first. Blocking thread and condition waits poll PCShuttingDown, so helper
 * threads can leave them and be joined. A reset runs the pre-exit hooks, then a test hook, an exit
 * or a re-execution.
 */
#include "os/os.h"

#include "pc/pcconfig.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

// --- threads --------------------------------------------------------------------------------

struct OSThreadHost {
    // Empty until the first OSResumeThread, which is how OSJoinThread tells a thread that never
    // ran.
    std::thread thread;
    OSThreadFunc func = nullptr;
    void* param = nullptr;
    void* result = nullptr;
    // Guards started and suspended; cv is notified when suspended is cleared.
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    bool suspended = false;
    std::atomic<bool> terminated{false};
};

// Null on the main thread and on threads not started by OSResumeThread; OSGetCurrentThread then
// answers with sMainThread.
static thread_local OSThread* tCurrentThread = nullptr;
static OSThread sMainThread = {nullptr, 16};

// Only records the function and its parameter; no host thread exists until OSResumeThread. The
// host pointer is overwritten, so a thread object must be joined before it is used for another
// thread.
BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* param, void*, u32, OSPriority priority, u16)
{
    if (!thread || !func)
        return FALSE;
    thread->host = new OSThreadHost;
    thread->host->func = func;
    thread->host->param = param;
    thread->priority = priority;
    return TRUE;
}

// Does two jobs: the first call starts the host thread, later calls wake it from OSSuspendThread.
// Resuming a thread that is not suspended changes nothing and is not remembered for a later
// suspend.
s32 OSResumeThread(OSThread* thread)
{
    if (!thread || !thread->host)
        return 0;
    OSThreadHost* h = thread->host;
    std::lock_guard<std::mutex> lock(h->m);
    if (!h->started) {
        h->started = true;
        h->thread = std::thread([thread, h]() {
            // Set before func runs, so that func can already find and suspend itself through
            // OSGetCurrentThread.
            tCurrentThread = thread;
            h->result = h->func(h->param);
            // Stored after the result, so whoever sees terminated as true can rely on the result
            // being written.
            h->terminated = true;
        });
        return 1;
    }
    if (h->suspended) {
        h->suspended = false;
        h->cv.notify_all();
    }
    return 1;
}

// Returns 1 only after the calling thread was really parked and let go again. The main thread has
// no host part, so for it the call returns 0 at once.
s32 OSSuspendThread(OSThread* thread)
{
    if (!thread || !thread->host)
        return 0;
    OSThreadHost* h = thread->host;
    if (thread != tCurrentThread) {
        // Suspending another thread is not used by the game; record it only.
        std::lock_guard<std::mutex> lock(h->m);
        h->suspended = true;
        return 0;
    }
    // The wait gives up h->m while it sleeps, which lets OSResumeThread and OSJoinThread clear the
    // flag. The 20 ms limit makes the loop look at PCShuttingDown even if nobody notifies.
    std::unique_lock<std::mutex> lock(h->m);
    h->suspended = true;
    while (h->suspended && !PCShuttingDown())
        h->cv.wait_for(lock, std::chrono::milliseconds(20));
    h->suspended = false;
    return 1;
}

OSThread* OSGetCurrentThread() { return tCurrentThread ? tCurrentThread : &sMainThread; }

// Detaches the host part for good: afterwards the object counts as terminated and a second join
// returns FALSE. For a thread that never ran, the result is null.
BOOL OSJoinThread(OSThread* thread, void** result)
{
    if (!thread || !thread->host)
        return FALSE;
    OSThreadHost* h = thread->host;
    {
        // A parked thread would never end, so it is released first. The lock must be dropped
        // before join, because the waking thread needs h->m to leave its wait.
        std::lock_guard<std::mutex> lock(h->m);
        h->suspended = false;
        h->cv.notify_all();
    }
    if (h->thread.joinable())
        h->thread.join();
    if (result)
        *result = h->result;
    delete h;
    thread->host = nullptr;
    return TRUE;
}

// A thread that was created but not yet started is not terminated; one without a host part is.
BOOL OSIsThreadTerminated(OSThread* thread) { return !thread || !thread->host || thread->host->terminated.load(); }

void OSYieldThread()
{
    std::this_thread::yield();
    // Only helper threads sleep: the main thread's heartbeat must not be slowed.
    if (tCurrentThread)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void OSSleepMilliseconds(u32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// --- mutexes and condition variables ------------------------------------------------------

struct OSMutexHost {
    // Recursive, so the owner can lock it again; each lock needs its own unlock.
    std::recursive_mutex m;
    // Held by the owner only: how often it holds the mutex (a wait releases all of them).
    std::atomic<std::thread::id> owner{};
    // Changed only while m is held, so it needs no atomic type. The owner is atomic because
    // OSUnlockMutex and OSWaitCond read it without holding m.
    int depth = 0;
};
struct OSCondHost {
    std::mutex m;
    std::condition_variable cv;
    // Counts signals instead of flagging one, so each waiter can compare it with the value it saw
    // on entry.
    unsigned long signals = 0;
};

static std::mutex sInitLock;

// Creates the host part on first use, so a zero-initialised OSMutex works without OSInitMutex.
// CondHost does the same for conditions.
static OSMutexHost* MutexHost(OSMutex* mutex)
{
    if (!mutex->host) {
        std::lock_guard<std::mutex> lock(sInitLock);
        if (!mutex->host)
            mutex->host = new OSMutexHost;
    }
    return mutex->host;
}

static OSCondHost* CondHost(OSCond* cond)
{
    if (!cond->host) {
        std::lock_guard<std::mutex> lock(sInitLock);
        if (!cond->host)
            cond->host = new OSCondHost;
    }
    return cond->host;
}

void OSInitMutex(OSMutex* mutex)
{
    if (mutex)
        MutexHost(mutex);
}

// Must be called with h->m just locked. Only the step from 0 to 1 changes the owner; nested locks
// just count.
static void Acquired(OSMutexHost* h)
{
    if (h->depth++ == 0)
        h->owner = std::this_thread::get_id();
}

void OSLockMutex(OSMutex* mutex)
{
    OSMutexHost* h = MutexHost(mutex);
    h->m.lock();
    Acquired(h);
}

void OSUnlockMutex(OSMutex* mutex)
{
    OSMutexHost* h = MutexHost(mutex);
    // Unlocking a std::recursive_mutex that the thread does not hold is undefined behaviour, so
    // such a call is ignored.
    if (h->owner != std::this_thread::get_id())
        return;  // not ours to release
    // The owner is cleared before the unlock; done afterwards, it could wipe out the id of the
    // thread that took the mutex next.
    if (--h->depth == 0)
        h->owner = std::thread::id();
    h->m.unlock();
}

BOOL OSTryLockMutex(OSMutex* mutex)
{
    OSMutexHost* h = MutexHost(mutex);
    if (!h->m.try_lock())
        return FALSE;
    Acquired(h);
    return TRUE;
}

void OSInitCond(OSCond* cond)
{
    if (cond)
        CondHost(cond);
}

void OSWaitCond(OSCond* cond, OSMutex* mutex)
{
    OSCondHost* c = CondHost(cond);
    OSMutexHost* h = MutexHost(mutex);
    // Taken before the mutex is released. A signaller needs c->m too, so no signal can fall
    // between the release and the wait and be missed.
    std::unique_lock<std::mutex> lock(c->m);
    const unsigned long seen = c->signals;
    // Release the mutex completely (however often it is held), as the console does.
    int depth = 0;
    if (h->owner == std::this_thread::get_id()) {
        // Example: a mutex held twice has depth 2 and is unlocked twice here, then locked twice
        // after the wait with depth set back to 2. A caller that does not hold it keeps depth 0
        // and gets nothing locked.
        depth = h->depth;
        h->depth = 0;
        h->owner = std::thread::id();
        for (int i = 0; i < depth; i++)
            h->m.unlock();
    }
    // Only a signal ends the wait (shutdown too, so threads can be joined).
    while (c->signals == seen && !PCShuttingDown())
        c->cv.wait_for(lock, std::chrono::milliseconds(50));
    // Must come before the mutex is taken again: its holder may be inside OSSignalCond waiting for
    // c->m, and each would then block the other.
    lock.unlock();
    for (int i = 0; i < depth; i++)
        h->m.lock();
    if (depth > 0) {
        h->depth = depth;
        h->owner = std::this_thread::get_id();
    }
}

// A signal with nobody waiting has no later effect, since a new waiter starts from the current
// count. Waiters should therefore test their own condition under the mutex before waiting.
void OSSignalCond(OSCond* cond)
{
    OSCondHost* c = CondHost(cond);
    std::lock_guard<std::mutex> lock(c->m);
    c->signals++;
    c->cv.notify_all();
}

// --- interrupts -----------------------------------------------------------------------------

static std::recursive_mutex sInterruptLock;
// How often this thread holds sInterruptLock; being per thread, it can be read without the lock.
static thread_local int tInterruptDepth = 0;

// Blocks while another thread has interrupts disabled. Returns TRUE for the outermost call only:
// two nested calls return TRUE, then FALSE.
BOOL OSDisableInterrupts()
{
    sInterruptLock.lock();
    tInterruptDepth++;
    return tInterruptDepth == 1 ? TRUE : FALSE;
}

// Undoes one OSDisableInterrupts whatever level says, so the calls must pair up. From depth 2 the
// lock stays held; from depth 1 it is released; at depth 0 nothing happens.
BOOL OSRestoreInterrupts(BOOL level)
{
    BOOL wasEnabled = tInterruptDepth == 0;
    if (tInterruptDepth > 0) {
        tInterruptDepth--;
        sInterruptLock.unlock();
    }
    (void)level;
    return wasEnabled;
}

// Drops all of this thread's nested holds at once, where OSRestoreInterrupts drops one.
BOOL OSEnableInterrupts()
{
    BOOL wasEnabled = tInterruptDepth == 0;
    while (tInterruptDepth > 0) {
        tInterruptDepth--;
        sInterruptLock.unlock();
    }
    return wasEnabled;
}

// --- arena and heap -------------------------------------------------------------------------
// The arena is nominal: its bounds are numbers that size the heap's budget; the blocks come
// from malloc. Each block carries a 32-byte header with its size and a check word.

static const uintptr_t kArenaBase = 0x80400000u;
static u32 sArenaSize = 64u << 20;
static uintptr_t sArenaLo = kArenaBase;
static uintptr_t sArenaHi = kArenaBase + (64u << 20);
static const u32 kAllocBookkeeping = 0x40;

struct HeapState {
    bool used = false;
    u32 budget = 0;
    // Sum of the charged sizes, header and rounding included, not of the sizes asked for.
    u32 inUse = 0;
    // Set by a refused free and kept until the slot is set up again; OSCheckHeap returns -1
    // meanwhile.
    bool corrupt = false;
};
static const int kMaxHeaps = 4;
static HeapState sHeaps[kMaxHeaps];
static std::mutex sHeapLock;
// No heap is current at the start, so OSAlloc returns null until OSSetCurrentHeap is called.
volatile OSHeapHandle __OSCurrHeap = -1;

static const u32 kBlockMagic = 0x50564842u;  // "PVHB"
// The alignment pads the four fields to 32 bytes, so the memory right after the header is 32-byte
// aligned as well.
struct alignas(32) BlockHeader {
    u32 magic;
    u32 size;
    s32 heap;
    u32 check;
};

void OSSetArenaSize(u32 bytes)
{
    sArenaSize = bytes;
    sArenaLo = kArenaBase;
    sArenaHi = kArenaBase + bytes;
}

void* OSGetArenaLo() { return reinterpret_cast<void*>(sArenaLo); }
void* OSGetArenaHi() { return reinterpret_cast<void*>(sArenaHi); }
void OSSetArenaLo(void* lo) { sArenaLo = reinterpret_cast<uintptr_t>(lo); }
void OSSetArenaHi(void* hi) { sArenaHi = reinterpret_cast<uintptr_t>(hi); }

// Blocks of 128 KiB and more (rasters, unpack buffers, the shared shot block) come from their own
// mappings and go back to the system when freed. A fixed threshold keeps glibc from raising it
// after the first such free, which would put later large blocks in the heap, where each
// front-end to game cycle fragments it and the resident size grows without bound.
static const int kMmapThreshold = 128 * 1024;

void* OSInitAlloc(void* arenaStart, void*, int maxHeaps)
{
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    std::lock_guard<std::mutex> lock(sHeapLock);
    for (auto& h : sHeaps)
        h = HeapState{};
    (void)maxHeaps;
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(arenaStart) + kAllocBookkeeping);
}

// Takes the first free slot and returns its index, or -1 for an empty range or when the slots are
// used up. With the default arena after OSInitAlloc, the budget is 64 MiB less 0x40 bytes.
OSHeapHandle OSCreateHeap(void* start, void* end)
{
    std::lock_guard<std::mutex> lock(sHeapLock);
    uintptr_t s = reinterpret_cast<uintptr_t>(start), e = reinterpret_cast<uintptr_t>(end);
    if (e <= s)
        return -1;
    for (int i = 0; i < kMaxHeaps; i++) {
        if (!sHeaps[i].used) {
            sHeaps[i] = HeapState{};
            sHeaps[i].used = true;
            sHeaps[i].budget = static_cast<u32>(e - s);
            return i;
        }
    }
    return -1;
}

OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap)
{
    OSHeapHandle old = __OSCurrHeap;
    __OSCurrHeap = heap;
    return old;
}

static bool ValidHeap(OSHeapHandle heap) { return heap >= 0 && heap < kMaxHeaps && sHeaps[heap].used; }

// Reserves the bytes in the budget first and allocates outside the lock; the reservation stops
// parallel calls from overspending together. A failed allocation gives it back.
void* OSAllocFromHeap(OSHeapHandle heap, u32 size)
{
    u32 charged;
    {
        std::lock_guard<std::mutex> lock(sHeapLock);
        if (!ValidHeap(heap))
            return nullptr;
        // Header plus size, rounded up to 32: a request for 100 bytes is charged 160, one for 0
        // bytes 32.
        charged = (size + sizeof(BlockHeader) + 31u) & ~31u;
        // The first test catches a request that wraps 32 bits: 0xFFFFFFF0 would be charged only
        // 32. The last catches a wrap of the running total.
        if (charged < size || sHeaps[heap].inUse + charged > sHeaps[heap].budget ||
            sHeaps[heap].inUse + charged < sHeaps[heap].inUse)
            return nullptr;
        sHeaps[heap].inUse += charged;
    }
    void* raw = std::aligned_alloc(32, (sizeof(BlockHeader) + size + 31u) & ~31u);
    if (!raw) {
        std::lock_guard<std::mutex> lock(sHeapLock);
        sHeaps[heap].inUse -= charged;
        return nullptr;
    }
    BlockHeader* hdr = static_cast<BlockHeader*>(raw);
    hdr->magic = kBlockMagic;
    hdr->size = size;
    hdr->heap = heap;
    hdr->check = kBlockMagic ^ size;
    return hdr + 1;
}

// Reads the 32 bytes before ptr, so ptr must be exactly what OSAllocFromHeap returned. The heap
// must be the one it came from, which matters when OSFree is used after the current heap was
// switched.
void OSFreeToHeap(OSHeapHandle heap, void* ptr)
{
    if (!ptr)
        return;
    BlockHeader* hdr = static_cast<BlockHeader*>(ptr) - 1;
    std::lock_guard<std::mutex> lock(sHeapLock);
    if (hdr->magic != kBlockMagic || hdr->check != (kBlockMagic ^ hdr->size) || hdr->heap != heap || !ValidHeap(heap)) {
        if (ValidHeap(heap))
            sHeaps[heap].corrupt = true;
        return;  // never free what we did not hand out
    }
    // Must stay the same formula as in OSAllocFromHeap, or inUse drifts.
    u32 charged = (hdr->size + sizeof(BlockHeader) + 31u) & ~31u;
    sHeaps[heap].inUse -= charged;
    hdr->magic = 0;
    std::free(hdr);
}

u32 OSGetBlockSize(void* ptr)
{
    if (!ptr)
        return 0;
    const BlockHeader* hdr = static_cast<const BlockHeader*>(ptr) - 1;
    return hdr->magic == kBlockMagic ? hdr->size : 0;
}

// Also returns -1 when OSHeapSetBudget has lowered the budget below what is in use.
long OSCheckHeap(OSHeapHandle heap)
{
    std::lock_guard<std::mutex> lock(sHeapLock);
    if (!ValidHeap(heap) || sHeaps[heap].corrupt || sHeaps[heap].inUse > sHeaps[heap].budget)
        return -1;
    return static_cast<long>(sHeaps[heap].budget - sHeaps[heap].inUse);
}

u32 OSHeapBytesInUse(OSHeapHandle heap)
{
    std::lock_guard<std::mutex> lock(sHeapLock);
    return ValidHeap(heap) ? sHeaps[heap].inUse : 0;
}

// Existing blocks are untouched; below the bytes in use, new allocations fail until enough has
// been freed.
void OSHeapSetBudget(OSHeapHandle heap, u32 bytes)
{
    std::lock_guard<std::mutex> lock(sHeapLock);
    if (ValidHeap(heap))
        sHeaps[heap].budget = bytes;
}

u32 OSHeapGetBudget(OSHeapHandle heap)
{
    std::lock_guard<std::mutex> lock(sHeapLock);
    return ValidHeap(heap) ? sHeaps[heap].budget : 0;
}

// --- reset, time, reports -------------------------------------------------------------------

static OSResetHook sResetHook = nullptr;
static std::vector<void (*)()> sPreExitHooks;
static std::atomic<int> sResetButton{0};

void OSSetResetHook(OSResetHook hook) { sResetHook = hook; }
void OSAddPreExitHook(void (*hook)()) { sPreExitHooks.push_back(hook); }

// Runs the hooks in the order they were added. The list is kept, so a hook must cope with being
// run again.
void OSRunPreExitHooks()
{
    for (auto hook : sPreExitHooks)
        hook();
}

void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu)
{
    OSRunPreExitHooks();
    if (sResetHook) {
        sResetHook(reset, resetCode, forceMenu);
        return;
    }
    PCConfig& cfg = PCGetConfig();
    if (cfg.headless || cfg.restartArgs.empty()) {
        std::fprintf(stderr, "pinvale: console reset requested; headless run ends (status 3)\n");
        // _Exit and a successful execv both skip the normal stdio clean-up, so buffered output is
        // flushed by hand.
        std::fflush(nullptr);
        std::_Exit(3);
    }
    std::fprintf(stderr, "pinvale: console reset: restarting\n");
    std::fflush(nullptr);
    std::vector<char*> argv;
    for (auto& a : cfg.restartArgs)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv needs a null pointer at the end of the list. It returns only on failure, so the lines
    // after it are the error path.
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "pinvale: restart failed\n");
    std::_Exit(3);
}

BOOL OSGetResetButtonState() { return sResetButton.load() ? TRUE : FALSE; }
void PCSetResetButtonState(BOOL down) { sResetButton = down ? 1 : 0; }

// A steady clock ignores changes of the wall clock, so OSGetTime never runs backwards.
static const auto sBootTime = std::chrono::steady_clock::now();

OSTime OSGetTime()
{
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - sBootTime).count();
    return static_cast<OSTime>(ns / 1000 * (OS_TIMER_CLOCK / 1000000));
}

// Keeps the low 32 bits and so wraps; unsigned subtraction still gives the right distance across
// one wrap.
OSTick OSGetTick() { return static_cast<OSTick>(OSGetTime()); }

void OSReport(const char* fmt, ...)
{
    if (!PCGetConfig().log)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
}

// Ends through abort, so it raises SIGABRT, while OSFatalMessage exits quietly with status 1.
void OSPanic(const char* file, int line, const char* fmt, ...)
{
    std::fprintf(stderr, "pinvale: panic at %s:%d: ", file, line);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
    std::abort();
}

void OSFatalMessage(const char* msg)
{
    std::fprintf(stderr, "pinvale: fatal: %s\n", msg);
    std::fflush(nullptr);
    std::_Exit(1);
}

static u32 sSoundMode = OS_SOUND_MODE_STEREO;
u32 OSGetSoundMode() { return sSoundMode; }
void OSSetSoundMode(u32 mode) { sSoundMode = mode; }
void DCFlushRange(void*, u32) {}
void DCInvalidateRange(void*, u32) {}
void DCStoreRange(void*, u32) {}
