/*
 * Ties the game's frames to the console. A frame begins with RenderStart and ends with RenderEnd,
 * which for a shown frame draws the text, the fade and the error box, presents the picture and
 * runs PlatformHeartBeat. The heartbeat counts time, cycles the pads and acts on quit and reset
 * requests; GCNResetNeeded is raised by its own button check or by the reset-button thread. The
 * rest is the engine's heap: DolphinInitMemorySystem must make it and fill the function table
 * before the allocation functions are used.
 */
#include "GCN/gcn.h"

#include "GCN/audio.h"
#include "GCN/pad.h"
#include "ax/ax.h"
#include "os/os.h"
#include "rpworld.h"
#include "shell/rware.h"
#include "shell/input.h"
#include "menu/menu.h"
#include "rwcore.h"
#include "pc/pcconfig.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "match/camera.h"
#include "standin/standin.h"
#include "text/font.h"
#include "menu/fade.h"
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

static RwRGBA BackgroundColor = {0, 0, 0, 0};

const RwRGBA* GCNBackgroundColor() { return &BackgroundColor; }

void RenderStart(_BSPWorld* world, int clear)
{
    RwCamera* camera = CameraControlGetCamera();
    // Camera control's camera comes first and the world's own is the fallback; with neither, no
    // update is begun.
    if (!camera && world)
        camera = world->camera;
    if (!camera)
        return;
    if (clear)
        RwCameraClear(camera, &BackgroundColor, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(camera);
}

void RenderWorld(RpWorld* world)
{
    if (world)
        RpWorldRender(world);
}

void RenderEnd(_BSPWorld* world, int show)
{
    RandomSeed += 1;
    if (show) {
        // The order decides what covers what: the frame's text lies under the fade and the error
        // box over it. The text buffer is rendered again after MenuDraw so that the box's own text
        // appears in the same frame.
        Font_RenderBuffer(1);
        FadeRenderFadePlane(world);
        PlatformRenderEnd();
        if (GameErrorDisplay) {
            MenuDraw(&GameErrorMenu, 0);
            Font_RenderBuffer(1);
            // A time-out of zero or less does not run down, so such a box stays until something
            // else clears GameErrorDisplay. With deltaTime at 1, a time-out of 60 closes the box
            // on its 60th shown frame; while time is paused deltaTime is 0 and the count stands
            // still.
            if (GameErrorTimeOut > 0.0f) {
                GameErrorTimeOut -= deltaTime;
                if (GameErrorTimeOut <= 0.0f) {
                    GameErrorTimeOut = 0.0f;
                    GameErrorDisplay = 0;
                }
            }
        }
    }
    RwCamera* camera = world ? world->camera : nullptr;
    if (camera)
        RwCameraEndUpdate(camera);
    if (show) {
        if (camera) {
            RwCameraShowRaster(camera, nullptr, 0);
            RwCameraSetNearClipPlane(camera, 1.0f);
        } else {
            VIFramePresented(nullptr);  // nothing to show: the frame still counts
        }
        AudioHeartBeat();
        PlatformHeartBeat();
        if (InputBlocked > 0)
            InputBlocked--;
        // Tested again because the time-out above may have closed the box during this frame.
        if (GameErrorDisplay) {
            MenuProcess(&GameErrorMenu, 15);
            InputCheck(15, IM_ANYINPUT, 1);
        }
    }
}

// --- heartbeat and time -------------------------------------------------------------------

void PlatformHeartBeat()
{
    // Counts heartbeats, not frames: passes of the disc wait advance it too.
    if (!timePaused)
        totalTime += 1.0f;
    PadCycle();
    OSYieldThread();
    for (int i = 0; i < 4; i++) {
        const LocalPad& pad = LocalPads[i];
        if (pad.current[PAD_BUTTON_START_ID] && pad.current[PAD_BUTTON_X_ID] && pad.current[PAD_BUTTON_B_ID])
            PadResetCycles[i]++;
        else
            PadResetCycles[i] = 0;
        // The count restarts when one of the three buttons is up, so the reset comes on the 31st
        // heartbeat in a row with them held.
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
        // The black setting takes effect at a retrace after the flush, so the wait lets the screen
        // go dark before the restart.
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

// Puts back the step saved by the pause, so a change made to deltaTime while paused is lost.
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
        // The reset is asked for when the button is released, not when it is pressed. The thread
        // then suspends itself and leaves the restart to PlatformHeartBeat.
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
    // The stack grows downwards, so its top is passed. A new thread starts suspended, hence the
    // resume.
    OSCreateThread(&ResetButtonThread, GCNResetButtonCheck, nullptr, ResetButtonStack + sizeof ResetButtonStack,
                   sizeof ResetButtonStack, 16, 0);
    OSResumeThread(&ResetButtonThread);
    sResetThreadRunning = true;
}

void GCNResetButtonThreadEnd()
{
    if (!sResetThreadRunning)
        return;
    // Shutdown is announced first because the thread's loop ends on PCShuttingDown; joining before
    // that would wait on a loop with no reason to end.
    PCBeginShutdown();
    OSJoinThread(&ResetButtonThread, nullptr);
    sResetThreadRunning = false;
}

// --- heap ---------------------------------------------------------------------------------

void* _rwDolphinHeapAlloc(size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return nullptr;
    return OSAllocFromHeap(__OSCurrHeap, static_cast<u32>(size));
}

void _rwDolphinHeapFree(void* p)
{
    if (p)
        OSFreeToHeap(__OSCurrHeap, p);
}

void* _rwDolphinHeapCalloc(size_t count, size_t size)
{
    if (size != 0 && count > 0xFFFFFFFFu / size)
        return nullptr;  // count x size overflows
    size_t total = count * size;
    void* p = _rwDolphinHeapAlloc(total);
    if (p)
        std::memset(p, 0, total);
    return p;
}

void* _rwDolphinHeapRealloc(void* p, size_t size)
{
    // A size of zero or a failed allocation answers null and leaves the old block allocated, still
    // the caller's. Success moves the data to a new block, so pointers into the old one are no
    // longer valid.
    if (size == 0)
        return nullptr;
    void* q = _rwDolphinHeapAlloc(size);
    if (!q)
        return nullptr;
    if (!p)
        return q;
    u32 old = OSGetBlockSize(p);
    std::memcpy(q, p, static_cast<size_t>(old) < size ? static_cast<size_t>(old) : size);
    _rwDolphinHeapFree(p);
    return q;
}

static void* custom_malloc(size_t) { return nullptr; }
static void custom_free(void*) {}
static void* custom_realloc(void*, size_t) { return nullptr; }
static void* custom_calloc(size_t, size_t) { return nullptr; }

// The entries start as stubs that allocate nothing; the table must go through
// DolphinInitMemorySystem before memory can be had from it.
RwMemoryFunctions* GetMemoryFunctions()
{
    static RwMemoryFunctions functions = {custom_malloc, custom_free, custom_realloc, custom_calloc};
    return &functions;
}

static void FillMemoryFunctions(RwMemoryFunctions* functions)
{
    if (functions) {
        functions->rwmalloc = _rwDolphinHeapAlloc;
        functions->rwfree = _rwDolphinHeapFree;
        functions->rwrealloc = _rwDolphinHeapRealloc;
        functions->rwcalloc = _rwDolphinHeapCalloc;
    }
}

int DolphinInitMemorySystem(RwMemoryFunctions* functions)
{
    // The heap owns the whole arena once made: a second start of the engine reuses it.
    if (TheHeap >= 0) {
        OSSetCurrentHeap(TheHeap);
        FillMemoryFunctions(functions);
        return 1;
    }
    void* lo = OSGetArenaLo();
    void* hi = OSGetArenaHi();
    // OSInitAlloc keeps its heap table at the bottom of the arena and answers the new low end. The
    // bounds are then drawn inwards to 32 bytes: 0x1001 becomes 0x1020, and 0x203F becomes 0x2020.
    lo = OSInitAlloc(lo, hi, 1);
    OSSetArenaLo(lo);
    uintptr_t start = (reinterpret_cast<uintptr_t>(lo) + 31u) & ~static_cast<uintptr_t>(31u);
    uintptr_t end = reinterpret_cast<uintptr_t>(hi) & ~static_cast<uintptr_t>(31u);
    TheHeap = OSCreateHeap(reinterpret_cast<void*>(start), reinterpret_cast<void*>(end));
    if (TheHeap < 0)
        return 0;
    OSSetCurrentHeap(TheHeap);
    DPRINTF("_rwDolphinHeapInit():  Arena start 0x%x, end 0x%x.  Size:  %d bytes.\n",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(lo)),
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(hi)),
            static_cast<int>(reinterpret_cast<uintptr_t>(hi) - reinterpret_cast<uintptr_t>(lo)));
    // Leaves the arena empty, so a later arena allocation cannot overlap the heap.
    OSSetArenaLo(hi);
    FillMemoryFunctions(functions);
    return 1;
}

// The heap stays in place, since a later DolphinInitMemorySystem takes it up again through
// TheHeap.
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
