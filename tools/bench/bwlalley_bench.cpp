// Cost of the indoor alley's ball-roll view, its busiest (both passes, 14 lanes of pins, the
// background bowlers), on the headless GL backend: level 0 loaded from the generated disc, the
// ball rolling down the lane, one view per frame ended with a shown frame.
//   bwlalley_bench [disc folder]   (default: the build's generated disc)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "match/camera.h"
#include "match/fakebowlers.h"
#include "match/scene.h"
#include "pc/pcconfig.h"
#include "physics/p_main.h"
#include "rtbmp.h"
#include "rwhost.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "stages/bwlalley.h"
#include "text/font.h"
#include "vi/vi.h"

// Brings up the engine, the disc file system and the alley in the order they depend on each other,
// then times 240 views one by one and prints their median and 95th percentile. The texture reader
// and synchronous disc reads are set before anything is loaded, and WorldPointer is set before the
// scene assets load. Each round moves the ball and its reflection outside the timed part, then
// renders and ends the frame inside it. Teardown unloads the assets first and closes the engine
// afterwards.
int main(int argc, char** argv)
{
    PCGetConfig().headless = true;
    PCGetConfig().discDir = argc > 1 ? argv[1] : PINVALE_BENCH_DISC;
    VIInit();
    const RwBackendType backend = VIHostVideoReady() ? rwBACKENDGL : rwBACKENDTRACE;
    RwEngineSetBackend(backend);
    RwEngineInit(nullptr, 0, 0);
    AttachPlugins();
    RwEngineOpenParams params = {nullptr};
    RwEngineOpen(&params);
    if (!RwEngineStart()) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RsGlobal = {640, 480};
    DefaultTextureRead = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(DolphinTextureRead);
    DVDTestSetSynchronous(TRUE);
    static int fs;
    _rwDolphinFSOpen(&fs, 0, 48);
    FakeBowlersAllocate();

    CurrentLevel = LEVEL_BOWLINGALLEY;
    GameMode = GM_OPENPLAY;
    WorldPointer = &GeometryWorld;
    BowlerLoadModelFiles();
    LoadSceneAssets();
    // Checks both the world and the first pin, since the pin setup and the drawing below need a
    // loaded scene.
    if (!GeometryWorld.world || !RealPins[0]) {
        std::fprintf(stderr, "the alley did not load from %s\n", PCGetConfig().discDir.c_str());
        return 1;
    }
    SetBall(5);
    SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, nullptr);
    ShowNewPhysicsPinSetup(FULL_RACK);
    CameraSelectBallRollCamera();
    deltaTime = 1.0f;

    const int frames = 240;
    std::vector<double> ms;
    for (int f = 0; f < frames; f++) {
        for (RpClump* ball : {BowlingBall, ReflectedBowlingBall})
            if (RwFrame* frame = ball ? RpClumpGetFrame(ball) : nullptr) {
                // The reflection sits at the same x and z with its height negated, mirrored in the
                // plane y = 0. z grows by 2.5 a frame, from 0 to 597.5 at frame 239.
                RwFrameGetMatrix(frame)->pos = {2.0f, ball == BowlingBall ? 4.275f : -4.275f, 2.5f * f};
                RwFrameUpdateObjects(frame);
            }
        const auto start = std::chrono::steady_clock::now();
        RenderBowlingAlleyWorld(&Bowlers[0], 0);
        RenderEnd(WorldPointer, 1);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Sorting lets the figures be picked by index: of 240 samples, 120 is the median and 228 the
    // 95th percentile. No warm-up runs before the loop, and the median is little moved by a few
    // slow first frames.
    std::sort(ms.begin(), ms.end());
    std::printf("backend: %s\n", backend == rwBACKENDGL ? "headless GL" : "recording");
    std::printf("bwlalley_roll_view_ms: %.3f\n", ms[ms.size() / 2]);
    std::printf("bwlalley_roll_view_ms_p95: %.3f\n", ms[ms.size() * 95 / 100]);
    UnloadSceneAssets();
    BowlerUnloadModelFiles();
    _rwDolphinFSClose(&fs, 0, 48);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    VIHostShutdown();
    return 0;
}
