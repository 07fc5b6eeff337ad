#include "GCN/gcn.h"

#include "os/os.h"
#include "pc/pcconfig.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "standin/standin.h"
#include "vi/vi.h"

#include <cstring>

float deltaTime = 1.0f;
float totalTime = 0.0f;
int RandomSeed = 0x12345678;
int GCNResetNeeded = 0;
int PadResetCycles[4];

static int timePaused = 0;
static float defaultDeltaTime = 1.0f;

static OSHeapHandle TheHeap = -1;

static OSThread ResetButtonThread;
static u8 ResetButtonStack[4096];
static bool sResetThreadRunning = false;

enum { PAD_BUTTON_B_ID = 8, PAD_BUTTON_X_ID = 9, PAD_BUTTON_START_ID = 11 };

// --- the frame hub ------------------------------------------------------------------------

void RenderStart(_BSPWorld* world, int clear)
{
    (void)world;
    (void)clear;
}

void RenderWorld(RpWorld*) {}

void RenderEnd(_BSPWorld* world, int show)
{
    (void)world;
    RandomSeed += 1;
    if (show) {
        Font_RenderBuffer(1);
        FadeRenderFadePlane(world);
        PlatformRenderEnd();
        if (GameErrorDisplay) {
            GameErrorMenuDraw();
            Font_RenderBuffer(1);
            if (GameErrorTimeOut > 0.0f) {
                GameErrorTimeOut -= deltaTime;
                if (GameErrorTimeOut <= 0.0f) {
                    GameErrorTimeOut = 0.0f;
                    GameErrorDisplay = 0;
                }
            }
        }
    }
    if (show) {
        VIFramePresented(nullptr);
        AudioHeartBeat();
        PlatformHeartBeat();
        if (InputBlocked > 0)
            InputBlocked--;
        if (GameErrorDisplay) {
            GameErrorMenuProcessInput();
            InputConsumeAll();
        }
    }
}

// --- heartbeat and time -------------------------------------------------------------------

void PlatformHeartBeat()
{
    if (!timePaused)
        totalTime += 1.0f;
    PadCycle();
    OSYieldThread();
    for (int i = 0; i < 4; i++) {
        if (PadHeld(i, PAD_BUTTON_START_ID) && PadHeld(i, PAD_BUTTON_X_ID) && PadHeld(i, PAD_BUTTON_B_ID))
            PadResetCycles[i]++;
        else
            PadResetCycles[i] = 0;
        if (PadResetCycles[i] > 30)
            GCNResetNeeded = 1;
    }
    // A host quit request (window closed, --frames reached) ends the program the normal way.
    if (PCQuitRequested())
        ApplicationQuitting = 1;
    if (GCNResetNeeded) {
        DPRINTF("PlatformHeartBeat():  GCNResetNeeded.  Starting Reset sequence.\n");
        if (AudioInitialized == 1) {
            CleanupSound();
            AXQuit();
        }
        VISetBlack(TRUE);
        VIFlush();
        VIWaitForRetrace();
        OSResetSystem(OS_RESET_RESTART, 0, FALSE);
    }
}

void PlatformPauseTime()
{
    // A second pause before a resume keeps the step saved by the first.
    if (!timePaused)
        defaultDeltaTime = deltaTime;
    deltaTime = 0.0f;
    timePaused = 1;
}

void PlatformResumeTime()
{
    timePaused = 0;
    deltaTime = defaultDeltaTime;
}

void PlatformResetDeltaTime() {}
void PlatformRenderEnd() {}
void RenderMetricInformation() {}
void MainMemoryReport() {}

// --- reset button -------------------------------------------------------------------------

static void* GCNResetButtonCheck(void*)
{
    static int ResetButtonIsPressed = 0;
    // On the console this loops forever; the host leaves it at shutdown so it can be joined.
    while (!PCShuttingDown()) {
        if (OSGetResetButtonState()) {
            ResetButtonIsPressed = 1;
        } else if (ResetButtonIsPressed) {
            GCNResetNeeded = 1;
            OSSuspendThread(OSGetCurrentThread());
            ResetButtonIsPressed = 0;
        }
        OSYieldThread();
        OSSleepMilliseconds(5);
    }
    return nullptr;
}

void GCNResetButtonThreadBegin()
{
    if (sResetThreadRunning)
        return;
    OSCreateThread(&ResetButtonThread, GCNResetButtonCheck, nullptr, ResetButtonStack + sizeof ResetButtonStack,
                   sizeof ResetButtonStack, 16, 0);
    OSResumeThread(&ResetButtonThread);
    sResetThreadRunning = true;
}

void GCNResetButtonThreadEnd()
{
    if (!sResetThreadRunning)
        return;
    PCBeginShutdown();
    OSJoinThread(&ResetButtonThread, nullptr);
    sResetThreadRunning = false;
}

// --- heap ---------------------------------------------------------------------------------

void* _rwDolphinHeapAlloc(unsigned int size)
{
    if (size == 0)
        return nullptr;
    return OSAllocFromHeap(__OSCurrHeap, size);
}

void _rwDolphinHeapFree(void* p)
{
    if (p)
        OSFreeToHeap(__OSCurrHeap, p);
}

void* _rwDolphinHeapCalloc(unsigned int count, unsigned int size)
{
    unsigned long long total = static_cast<unsigned long long>(count) * size;
    if (total > 0xFFFFFFFFull)
        return nullptr;
    void* p = _rwDolphinHeapAlloc(static_cast<unsigned int>(total));
    if (p)
        std::memset(p, 0, static_cast<size_t>(total));
    return p;
}

void* _rwDolphinHeapRealloc(void* p, unsigned int size)
{
    if (size == 0)
        return nullptr;
    void* q = _rwDolphinHeapAlloc(size);
    if (!q)
        return nullptr;
    if (!p)
        return q;
    u32 old = OSGetBlockSize(p);
    std::memcpy(q, p, old < size ? old : size);
    _rwDolphinHeapFree(p);
    return q;
}

// Filled in once the engine's memory-function table exists.
static void DolphinFillMemoryFunctions(RwMemoryFunctions*) {}

RwMemoryFunctions* GetMemoryFunctions() { return nullptr; }

int DolphinInitMemorySystem(RwMemoryFunctions* functions)
{
    void* lo = OSGetArenaLo();
    void* hi = OSGetArenaHi();
    lo = OSInitAlloc(lo, hi, 1);
    OSSetArenaLo(lo);
    uintptr_t start = (reinterpret_cast<uintptr_t>(lo) + 31u) & ~static_cast<uintptr_t>(31u);
    uintptr_t end = reinterpret_cast<uintptr_t>(hi) & ~static_cast<uintptr_t>(31u);
    TheHeap = OSCreateHeap(reinterpret_cast<void*>(start), reinterpret_cast<void*>(end));
    OSSetCurrentHeap(TheHeap);
    DPRINTF("_rwDolphinHeapInit():  Arena start 0x%x, end 0x%x.  Size:  %d bytes.\n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(lo)), static_cast<unsigned>(reinterpret_cast<uintptr_t>(hi)),
            static_cast<int>(reinterpret_cast<uintptr_t>(hi) - reinterpret_cast<uintptr_t>(lo)));
    OSSetArenaLo(hi);
    DolphinFillMemoryFunctions(functions);
    return 1;
}

int DolphinTermMemorySystem() { return 1; }

int DolphinReportFreeMemory()
{
    long freeBytes = OSCheckHeap(TheHeap);
    if (freeBytes < 0)
        DPRINTF("DolphinReportFreeMemory():  Heap is corrupt!\n");
    return static_cast<int>(freeBytes);
}

void ForceFree() {}
void StoreMallocAddress(void*, int) {}
void ClearMallocAddress(void*, int) {}
