// Headless cost of the bowlers in a frame: four generated characters from the disc animated
// (UpdateBowlerAnimation, with the ball in the hand) and drawn (BowlerDraw) each frame on the
// engine's GL backend (Mesa's software GL when headless). Falls back to the recording backend
// (CPU work only) when no GL context can be made, and says so.
//   bowlers_bench [disc folder]   (default: the build's generated disc)
#include <chrono>
#include <cstdio>
#include <vector>

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "match/scene.h"
#include "pc/pcconfig.h"
#include "rwhost.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "vi/vi.h"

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
    std::printf("backend: %s\n", RwEngineGetBackend() == rwBACKENDGL ? "gl" : "trace");
    DefaultTextureRead = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(DolphinTextureRead);
    DVDTestSetSynchronous(TRUE);
    static int fs;
    _rwDolphinFSOpen(&fs, 0, 48);

    _BSPWorld bundle = {};
    RwBBox box = {{2000, 2000, 2000}, {-2000, -2000, -2000}};
    bundle.world = RpWorldCreate(&box);
    bundle.camera = CameraCreate(640, 480, 1);
    RwCameraSetNearClipPlane(bundle.camera, 1.0f);
    RwCameraSetFarClipPlane(bundle.camera, 2000.0f);
    RpWorldAddCamera(bundle.world, bundle.camera);
    bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
    bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
    WorldPointer = &bundle;
    CurrentLevel = 0;
    GameMode = GM_OPENPLAY;
    const RwV3d eye = {0, 80, -295};
    RwFrameTranslate(RwCameraGetFrame(bundle.camera), &eye, rwCOMBINEREPLACE);

    BowlerLoadModelFiles();
    int loaded = 0;
    const BowlerModelType cast[4] = {BOWLER_MARYANNE, BOWLER_BOB, BOWLER_ALIEN, BOWLER_ROBOT};
    _MYBOWLER bowlers[4] = {};
    for (int k = 0; k < 4; k++) {
        bowlers[k].model = cast[k];
        bowlers[k].approachType = aBowlerFiles[cast[k]].approachType;
        BowlerSetModel(&bowlers[k], cast[k]);
        loaded += bowlers[k].clump != nullptr;
        // Two wait in their idles, two bowl.
        ResetBowler(&bowlers[k]);
        ClumpTranslate(bowlers[k].clump, 40.0f * static_cast<float>(k) - 60.0f, 0, 0, rwCOMBINEPOSTCONCAT);
        BowlerSetAnimation(&bowlers[k], k < 2 ? ANIM_IDLE2 : ANIM_APPROACH);
    }
    if (loaded != 4) {
        std::fprintf(stderr, "the bowler models did not load from %s\n", PCGetConfig().discDir.c_str());
        return 1;
    }
    // The ball in the hand: a clump with a frame (its drawing is the ball module's cost).
    BowlingBall = RpClumpCreate();
    RpClumpSetFrame(BowlingBall, RwFrameCreate());
    deltaTime = 1.0f;

    std::vector<RwUInt8> pixels(640 * 480 * 4);
    RwRGBA bg = {30, 30, 40, 255};
    auto frame = [&]() {
        RwCameraClear(bundle.camera, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(bundle.camera);
        for (_MYBOWLER& b : bowlers) {
            UpdateBowlerAnimation(&b, 0.025f);
            BowlerDraw(&b, 0);
        }
        RwCameraEndUpdate(bundle.camera);
    };
    frame();
    RwRasterReadPixels(RwCameraGetRaster(bundle.camera), pixels.data());
    const int frames = 200;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; i++)
        frame();
    RwRasterReadPixels(RwCameraGetRaster(bundle.camera), pixels.data());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
    std::printf("bowlers_frame_ms: %.3f (four bowlers animated and drawn; goal under 4)\n", ms);

    RpClumpDestroy(BowlingBall);
    BowlingBall = nullptr;
    BowlerUnloadModelFiles();
    return 0;
}
