// Background bowlers on the generated disc (recording backend: CPU work only): the generation
// of the ten stored frames at stage load (fakebowlers_load_ms) and one frame's update and draw of
// every lane (fakebowlers_frame_us).
#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "dvd/dvd.h"
#include "match/fakebowlers.h"
#include "pc/pcconfig.h"
#include "rwhost.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/ai.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef PINVALE_DISC_DIR
// Prepares just enough of a stage for the background bowlers to run without loading one: an empty
// world, a camera, the AI files and a bare frame for each lane pin and its reflection. It then
// times ten rounds of frame generation, and after that 3000 rounds of update and drawing. The
// bowlers are initialized again between the two measurements, and torn down before the pin frames
// they were given.
#define PINVALE_DISC_DIR "disc"
#endif

using Clock = std::chrono::steady_clock;

int main()
{
    // The environment variable wins over the folder compiled in, so another disc can be measured
    // without a rebuild.
    PCGetConfig().discDir = std::getenv("PINVALE_DISC") ? std::getenv("PINVALE_DISC") : PINVALE_DISC_DIR;
    PCGetConfig().headless = true;
    RwEngineSetBackend(rwBACKENDTRACE);
    if (!RwEngineInit(nullptr, 0, 0) || !AttachPlugins())
        return 1;
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineOpen(&params) || !RwEngineStart())
        return 1;
    RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    DVDTestSetSynchronous(TRUE);
    static int instance;
    _rwDolphinFSOpen(&instance, 0, 48);
    // The AI files are loaded while this archive is open, so the load has to stay between the open
    // and the close.
    FUCOpen(const_cast<char*>("GCNFUCS/AI.FUC"), 0, 0);
    LoadAIFiles();
    FUCClose();
    FakeBowlersAllocate();
    _BSPWorld bundle = {};
    RwBBox bb = {{1000, 1000, 1000}, {-1000, -1000, -1000}};
    bundle.world = RpWorldCreate(&bb);
    bundle.camera = CameraCreate(640, 480, 1);
    WorldPointer = &bundle;
    std::vector<RwFrame*> frames;
    for (int lane = 0; lane < FAKE_LANES; lane++)
        for (int pin = 0; pin < FAKE_LANE_PINS; pin++) {
            // Each pin gets two frames, one real and one reflected. The vector keeps them all so
            // that they can be destroyed at the end.
            frames.push_back(RwFrameCreate());
            SetLanePinFrame(lane, pin, frames.back());
            frames.push_back(RwFrameCreate());
            SetReflectedLanePinFrame(lane, pin, frames.back());
        }
    // A fixed seed gives the random choices the same start on every run, which keeps the timings
    // comparable.
    InitRandom(1);
    InitializeFakeBowlers();
    DestroyFakeBowlers();
    const int loads = 10;
    auto t0 = Clock::now();
    for (int k = 0; k < loads; k++)
        GenerateFakeBowlersBallRoll();
    double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / loads;
    InitializeFakeBowlers();
    for (int lane = 0; lane < FAKE_LANES; lane++)
        FakeBowlerStatus[lane] = lane != 0 && lane != 6 && lane != 7;
    deltaTime = 1.0f;
    const int n = 3000;
    auto t1 = Clock::now();
    for (int k = 0; k < n; k++) {
        HandleFakeBowlers();
        // Set again after each update, so that whatever HandleFakeBowlers did to the statuses, the
        // same lanes are drawn every frame.
        for (int lane = 0; lane < FAKE_LANES; lane++)
            FakeBowlerStatus[lane] = lane != 0 && lane != 6 && lane != 7;
        RwCameraBeginUpdate(bundle.camera);
        RenderFakeBowlers();
        RenderFakeBowlersReflected();
        RwCameraEndUpdate(bundle.camera);
        // Keeps the recording from growing over the 3000 frames; the clearing itself counts
        // towards the frame time.
        RwTraceClear();
    }
    double frameUs = std::chrono::duration<double, std::micro>(Clock::now() - t1).count() / n;
    std::printf("fakebowlers_load_ms: %.1f (the ten stored frames)\n", loadMs);
    std::printf("fakebowlers_frame_us: %.1f (every lane but 0, 6, 7 playing; recording backend)\n", frameUs);
    DestroyFakeBowlers();
    for (RwFrame* f : frames)
        RwFrameDestroy(f);
    // bundle is local to main, so the global pointer must not outlive it.
    WorldPointer = nullptr;
    return 0;
}
