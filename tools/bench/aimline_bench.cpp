// One aim line per frame: the roll-phase preview of the shot and the band and head it gives,
// drawn on the recording backend (the log cleared between lines). Goal: under 2,000 us.
#include <chrono>
#include <cstdio>

#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rwhost.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/meter.h"

int main()
{
    RwEngineSetBackend(rwBACKENDTRACE);
    RwEngineOpenParams params = {nullptr};
    if (!RwEngineInit(nullptr, 0, 0) || !RwEngineOpen(&params) || !RwEngineStart()) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    RwCamera* cam = CameraCreate(640, 480, 1);
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
    SetNewOilPattern(OIL_BLEND);
    SetupPins(static_cast<short>(PINMASK_TENPINS), 0, 0, 0);

    _MYBOWLER bowler{};
    bowler.strength = 10;
    bowler.curve = 20;
    bowler.accuracy = 20;  // the longest line
    bowler.spin = 100.0f;
    deltaTime = 1.0f;
    InitMeter();
    InitSpinMeter(&bowler);
    InitializeBowlerAim(&bowler);
    mAimX = 190.0f;

    RwCameraBeginUpdate(cam);
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 50; i++) {  // warm up
        DrawBallAimLine(&bowler);
        RwTraceClear();
    }
    const int kLines = 1000;
    double total = 0.0, worst = 0.0;
    for (int i = 0; i < kLines; i++) {
        const auto t0 = Clock::now();
        DrawBallAimLine(&bowler);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        total += us;
        if (us > worst)
            worst = us;
        RwTraceClear();
    }
    RwCameraEndUpdate(cam);
    std::printf("aimline_us: %.1f\n", total / kLines);
    std::printf("aimline_worst_us: %.1f\n", worst);
    std::printf("aimline_pairs: %d\n", AimGetLineState().pairCount);
    CameraDestroy(cam);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    return 0;
}
