// Cost of an empty shown frame and of a frame of 10,000 2-D quads on the headless GL context.
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "rwhost.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "vi/vi.h"

#include <chrono>
#include <cstdio>

// Draws the same frame with 0 and with 10,000 quads and prints the mean time of each, so that the
// fixed cost of a shown frame can be told from the cost of the quads. The frame lambda clears,
// draws and shows, and measure repeats it between two readings of Seconds. Without a GL context
// the program stops, since it has no other backend to turn to.
static double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int main()
{
    PCGetConfig().headless = true;
    VIInit();
    if (!VIHostVideoReady()) {
        std::fprintf(stderr, "no GL context: %s\n", VIHostVideoError());
        return 1;
    }
    RwEngineSetBackend(rwBACKENDGL);
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr, 0, 0) || !RwEngineOpen(&params) || !RwEngineStart()) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    RsGlobal = {640, 480};
    RwCamera* cam = CameraCreate(640, 480, 1);
    RwRGBA black = {0, 0, 0, 255};
    RGBAStruct a = {255, 128, 0, 200}, b = {0, 128, 255, 100};

    auto frame = [&](int quads) {
        RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(cam);
        for (int i = 0; i < quads; i++) {
            // Lays the quads out as a 100 by 100 grid over the unit square: quad 257 lands at x
            // 0.57, y 0.02. Each is 0.01 wide and high, so 10,000 of them fill the square without
            // overlapping.
            float x = static_cast<float>(i % 100) / 100.0f, y = static_cast<float>(i / 100) / 100.0f;
            // i & 3 runs the last argument through 0, 1, 2 and 3, so neighbouring quads differ in
            // it.
            RenderQuad(nullptr, x, y, x + 0.01f, y, x, y + 0.01f, x + 0.01f, y + 0.01f, &a, &b, i & 3);
        }
        RwCameraEndUpdate(cam);
        RwCameraShowRaster(cam, nullptr, 0);
    };
    auto measure = [&](int quads, int frames) {
        // Run before the clock is read, so that first-use costs stay out of the mean.
        frame(quads);  // warm up
        double t0 = Seconds();
        for (int i = 0; i < frames; i++)
            frame(quads);
        return (Seconds() - t0) / frames;
    };
    double empty = measure(0, 200);
    double quads = measure(10000, 20);
    std::printf("empty_shown_frame_ms: %.3f\n", empty * 1000.0);
    std::printf("quads_10000_frame_ms: %.3f\n", quads * 1000.0);
    CameraDestroy(cam);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    VIHostShutdown();
    return 0;
}
