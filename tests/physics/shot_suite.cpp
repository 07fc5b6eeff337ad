#include "shot_suite.h"

#include <cstring>

#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/random.h"

namespace {

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Int(int v) { Bytes(&v, sizeof v); }
};

struct Alley {
    float w, s, d, b;
};

const Alley kAlleys[] = {
    {9.25f, 1.0f, 3.5f, 30.0f}, {9.25f, 1.0f, 3.5f, 25.0f}, {9.25f, 0.0f, 2.5f, 30.0f},
    {72.0f, 0.0f, 3.5f, 30.0f}, {200.0f, 0.0f, 60.0f, 200.0f},
};

struct Release {
    float x, vx, speed, spin;
};

const Release kReleases[] = {
    {6.0f, -0.2f, 70.0f, 0.0f},    // pocket
    {5.3f, 0.0f, 73.88f, 0.0f},    // head on
    {8.5f, -1.3f, 66.0f, -0.55f},  // hook
    {1.5f, -1.0f, 60.0f, 0.0f},    // gutter
    {7.0f, 0.0f, 45.0f, 0.8f},     // slow hook
};

BallPhysicsInfo kBalls[] = {
    {0.27f, 0.7f, 61, 245, -1, 16.0f},
    {0.5f, 0.6175f, 20, 184, 1, 12.0f},
    {0.85f, 0.9f, 122, 245, -1, 12.0f},
};

}  // namespace

uint64_t RunShotSuiteHash()
{
    Hasher hash;
    InitRandom(0x12345678);
    SetBallOil(0);
    int n = 0;
    for (const Alley& a : kAlleys) {
        SetAlleyPhysicsParameters(a.w, a.s, a.d, a.b);
        SetNewOilPattern((OilPattern)(n % NUM_OIL_PATTERNS));
        for (const Release& r : kReleases) {
            int type = n % 4;
            SetupPins((short)PINMASK_TENPINS, 1, 0, n % 2);
            int more = StartPhysics(r.x, 0.0f, r.vx, r.speed, r.spin, 0.0f, &kBalls[n % 3],
                                    GetActiveOilPattern(), (ThrowType)type);
            InterpolateBallRollFrames();
            if (more)
                while (RunPhysics()) {
                }
            hash.Int(NumPhysFrames);
            hash.Int(OutputFramesUsed);
            hash.Bytes(PhysPinsMask, sizeof(u16) * NumPhysFrames);
            hash.Bytes(PhysDataIndex, sizeof(u16) * NumPhysFrames);
            hash.Bytes(PhysOrientFrame, sizeof(RefFrame_t) * OutputFramesUsed);
            hash.Bytes(Pins, sizeof Pins);
            hash.Bytes(FramePinStartWobble, sizeof FramePinStartWobble);
            hash.Bytes(FramePinActivates, sizeof FramePinActivates);
            hash.Int(FrameBallHitGutter);
            hash.Int(FrameBallPastEnd);
            hash.Int(FrameBallHitsBackWall);
            hash.Int(GetBallOil());
            n++;
        }
    }
    hash.Bytes(GetActiveOilPattern(), sizeof(OilGrid));
    return hash.h;
}
