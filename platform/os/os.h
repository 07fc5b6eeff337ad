// Stand-in for the console operating system library: threads, mutexes, condition variables,
// the "interrupts disabled" lock, the arena and heap allocator, reset and fatal messages.
// Threads are host threads; priorities are advisory. Nothing here spins a core.
#pragma once
#include "types.h"

// --- threads --------------------------------------------------------------------------------
typedef s32 OSPriority;
typedef void* (*OSThreadFunc)(void* param);

struct OSThreadHost;  // host thread state (platform private)

struct OSThread {
    OSThreadHost* host;
    OSPriority priority;
};

// Creates a suspended thread; OSResumeThread starts it. The stack arguments are accepted and
// ignored (the host provides the stack).
BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* param, void* stackTop, u32 stackSize,
                    OSPriority priority, u16 attr);
s32 OSResumeThread(OSThread* thread);
// Suspending the calling thread blocks it until another thread resumes it (or shutdown).
s32 OSSuspendThread(OSThread* thread);
OSThread* OSGetCurrentThread();
// Waits for the thread function to return; releases the host thread. Safe on a never-started thread.
BOOL OSJoinThread(OSThread* thread, void** result);
BOOL OSIsThreadTerminated(OSThread* thread);
// Gives the processor to other threads: a real yield followed by a short sleep.
void OSYieldThread();
void OSSleepMilliseconds(u32 ms);

// --- mutexes and condition variables (recursive, as on the console) ----------------------------
struct OSMutexHost;
struct OSMutex {
    OSMutexHost* host;
};
struct OSCondHost;
struct OSCond {
    OSCondHost* host;
};
void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);
BOOL OSTryLockMutex(OSMutex* mutex);
void OSInitCond(OSCond* cond);
// Releases the mutex (fully, however often it is held), waits for a signal, re-takes the
// mutex as often. Only a signal ends the wait, or the host shutting down (so threads can be joined).
void OSWaitCond(OSCond* cond, OSMutex* mutex);
// Wakes every waiter.
void OSSignalCond(OSCond* cond);

// --- "interrupts": one process-wide recursive lock shared with the audio callback -------------
// Returns the previous state (TRUE = was enabled); OSRestoreInterrupts(TRUE) releases.
BOOL OSDisableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);
BOOL OSEnableInterrupts();

// --- arena and heap -----------------------------------------------------------------------
typedef int OSHeapHandle;
void* OSGetArenaLo();
void* OSGetArenaHi();
void OSSetArenaLo(void* lo);
void OSSetArenaHi(void* hi);
// Prepares the allocator for maxHeaps heaps; returns the new arena low end (past the bookkeeping).
void* OSInitAlloc(void* arenaStart, void* arenaEnd, int maxHeaps);
// A heap over [start, end): its byte budget is end - start. Blocks come from the host allocator.
OSHeapHandle OSCreateHeap(void* start, void* end);
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);
// Free bytes of the heap, or -1 when its bookkeeping is damaged.
long OSCheckHeap(OSHeapHandle heap);
// Size of a block handed out by OSAllocFromHeap.
u32 OSGetBlockSize(void* ptr);
extern volatile OSHeapHandle __OSCurrHeap;
#define OSAlloc(sz) OSAllocFromHeap(__OSCurrHeap, (sz))
#define OSFree(p) OSFreeToHeap(__OSCurrHeap, (p))

// Host extensions for tests and the developer: accounting and an adjustable budget.
u32 OSHeapBytesInUse(OSHeapHandle heap);
void OSHeapSetBudget(OSHeapHandle heap, u32 bytes);
u32 OSHeapGetBudget(OSHeapHandle heap);
// Nominal arena size of the host (default 64 MiB); set before the heap is created.
void OSSetArenaSize(u32 bytes);

// --- reset, time, reports -----------------------------------------------------------------
#define OS_RESET_RESTART 0
#define OS_RESET_HOTRESET 1
#define OS_RESET_SHUTDOWN 2
// Restarts the program: in a window the process re-executes itself, headless runs end with
// exit status 3. Runs the pre-reset hooks first (a queued card write is completed). Does not
// return unless a test hook is installed.
void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);
typedef void (*OSResetHook)(int reset, u32 resetCode, BOOL forceMenu);
// Tests: replaces the restart, after the pre-reset hooks (the hook returns, and so does OSResetSystem).
void OSSetResetHook(OSResetHook hook);
// Work that must run before the process restarts or quits (registered by the card layer).
void OSAddPreExitHook(void (*hook)());
void OSRunPreExitHooks();

BOOL OSGetResetButtonState();
void PCSetResetButtonState(BOOL down);  // host input (a key) or tests

typedef s64 OSTime;
typedef u32 OSTick;
OSTime OSGetTime();
OSTick OSGetTick();
#define OS_TIMER_CLOCK 40500000
#define OSTicksToMilliseconds(t) ((t) / (OS_TIMER_CLOCK / 1000))
#define OSMillisecondsToTicks(ms) ((ms) * (OS_TIMER_CLOCK / 1000))

void OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void OSFatalMessage(const char* msg);

enum { OS_SOUND_MODE_MONO = 0, OS_SOUND_MODE_STEREO = 1 };
u32 OSGetSoundMode();
void OSSetSoundMode(u32 mode);
void DCFlushRange(void* addr, u32 nbytes);
void DCInvalidateRange(void* addr, u32 nbytes);
void DCStoreRange(void* addr, u32 nbytes);
