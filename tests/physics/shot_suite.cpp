/*
 * Plays long series of shots through the physics and folds what they record into one 64-bit
 * number, so that two builds can be compared by a single value. RunShotSuiteHash walks fixed
 * tables of alleys and releases, while RunRandomSweepHash draws its settings from a private
 * generator; both pass their results to a Hasher. A shot is racked, started, interpolated and run
 * to its end before it is hashed. Ball oil, the lane's oil and the pins carry over between shots,
 * so both functions set a known start, and the order of shots and draws is part of the result.
 */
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
            // Each byte is mixed in and then multiplied, wrapping modulo 2^64, so the order of the
            // data counts as well as its content.
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Int(int v) { Bytes(&v, sizeof v); }
    // Floats are hashed as raw bytes: a difference in the last bit, or -0 against 0, changes the
    // result.
    void Vec(const Vector_t& v) { Bytes(&v, sizeof v); }
    // The states' values, field by field in a fixed order (not their layout in memory).
    void Pin(const PinState& p)
    {
        Vec(p.position);
        Vec(p.axis);
        Vec(p.forward);
        Int(p.state);
        Vec(p.velocity);
        Vec(p.angularVelocity);
        Vec(p.bottomPoint);
        Vec(p.topPoint);
        Vec(p.neckPoint);
    }
    void AllPins()
    {
        for (const PinState& p : Pins)
            Pin(p);
    }
    void TheBall()
    {
        Vec(Ball.position);
        Vec(Ball.velocity);
        Vec(Ball.spinVelocity);
        Vec(Ball.angularVelocity);
        Vec(Ball.up);
        Vec(Ball.forward);
        Int(Ball.sliding);
        Int(Ball.present);
    }
    void Shot()
    {
        // The counts go in before the arrays they bound. Frames and records past those counts are
        // left out, because leftovers of an earlier, longer shot may lie there.
        Int(NumPhysFrames);
        Int(OutputFramesUsed);
        Int(OutputFramesUsedSave);
        Int(PhysicsDone);
        Bytes(PhysPinsMask, sizeof(u16) * NumPhysFrames);
        Bytes(PhysDataIndex, sizeof(u16) * NumPhysFrames);
        Bytes(PhysOrientFrame, sizeof(RefFrame_t) * OutputFramesUsed);
        AllPins();
        TheBall();
        Bytes(PinsToRender, sizeof PinsToRender);
        Bytes(FramePinStartWobble, sizeof FramePinStartWobble);
        Bytes(FramePinActivates, sizeof FramePinActivates);
        Int(FrameBallHitGutter);
        Int(FrameBallPastEnd);
        Int(FrameBallHitsBackWall);
        Int(GetBallOil());
        Int(GetPhysicsResultMask());
    }
};

// A generator of our own, so the sweep does not depend on the game's sequence.
struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Float() divides by 2^24,
        // so a draw of 8388608 gives 0.5 and lands halfway between lo and hi.
        return s >> 8;
    }
    float Float(float lo, float hi) { return lo + (hi - lo) * (float)Next() / 16777216.0f; }
    // n must be above zero, as it is the divisor.
    int Int(int n) { return (int)(Next() % (uint32_t)n); }
};

struct Alley {
    float w, s, d, b;
};

// The sweep picks from this table with Int(5), so that number has to follow when rows are added or
// removed.
const Alley kAlleys[] = {
    {9.25f, 1.0f, 3.5f, 30.0f}, {9.25f, 1.0f, 3.5f, 25.0f},    {9.25f, 0.0f, 2.5f, 30.0f},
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
        // n goes up by five per alley, so the alleys start at n = 0, 5, 10, 15 and 20, and the
        // pattern is that number modulo the pattern count.
        SetNewOilPattern((OilPattern)(n % NUM_OIL_PATTERNS));
        for (const Release& r : kReleases) {
            // Throw type, decal variant and ball cycle with periods 4, 2 and 3, which pairs them
            // differently over the 25 shots. Shot 7, for example, uses type 3, variant 1 and ball
            // 1.
            int type = n % 4;
            SetupPins((short)PINMASK_TENPINS, 1, 0, n % 2);
            int more = StartPhysics(r.x, 0.0f, r.vx, r.speed, r.spin, 0.0f, &kBalls[n % 3], GetActiveOilPattern(),
                                    (ThrowType)type);
            InterpolateBallRollFrames();
            // A zero from StartPhysics means there is no pin phase to run, but the shot is still
            // hashed.
            if (more)
                while (RunPhysics()) {}
            hash.Int(NumPhysFrames);
            hash.Int(OutputFramesUsed);
            hash.Bytes(PhysPinsMask, sizeof(u16) * NumPhysFrames);
            hash.Bytes(PhysDataIndex, sizeof(u16) * NumPhysFrames);
            hash.Bytes(PhysOrientFrame, sizeof(RefFrame_t) * OutputFramesUsed);
            hash.AllPins();
            hash.Bytes(FramePinStartWobble, sizeof FramePinStartWobble);
            hash.Bytes(FramePinActivates, sizeof FramePinActivates);
            hash.Int(FrameBallHitGutter);
            hash.Int(FrameBallPastEnd);
            hash.Int(FrameBallHitsBackWall);
            hash.Int(GetBallOil());
            n++;
        }
    }
    // The grid is hashed once at the end, so whatever the shots did to the oil since the last
    // pattern was set counts too.
    hash.Bytes(GetActiveOilPattern(), sizeof(OilGrid));
    return hash.h;
}

uint64_t RunRandomSweepHash(int shots)
{
    Hasher hash;
    Lcg rng{20261226u};
    InitRandom(0x2468ace0);
    SetBallOil(0);
    SetupPins((short)PINMASK_ALLSLOTS, 1, 0, 0);  // every slot's pose and decal, whatever ran before
    for (int n = 0; n < shots; n++) {
        // Forty shots share one pattern, so wear on the oil can build up across them.
        if (n % 40 == 0)
            SetNewOilPattern((OilPattern)rng.Int(NUM_OIL_PATTERNS));
        if (n % 7 == 0) {
            if (rng.Int(3) == 0) {
                // A braced list evaluates its draws from left to right. Passed directly as
                // function arguments, they could be drawn in another order by another compiler and
                // change the hash.
                const Alley a = {rng.Float(0.0f, 200.0f), rng.Float(0.0f, 2.0f), rng.Float(0.0f, 60.0f),
                                 rng.Float(0.0f, 200.0f)};
                SetAlleyPhysicsParameters(a.w, a.s, a.d, a.b);
            } else {
                const Alley& a = kAlleys[rng.Int(5)];
                SetAlleyPhysicsParameters(a.w, a.s, a.d, a.b);
            }
        }
        int mask = PINMASK_TENPINS;
        int kind = rng.Int(8);
        // Kind 0 takes any 16 bits, including the ball's bit and bit 15, which has no slot. Kind 1
        // takes a random subset of the ten pins plus the ball's bit; the other six kinds keep the
        // full rack.
        if (kind == 0)
            mask = (int)rng.Next() & 0xffff;
        else if (kind == 1)
            mask = ((int)rng.Next() & PINMASK_TENPINS) | PINMASK_BALL;
        // All three are drawn even though a table rack ignores fixedDecal, so the later draws do
        // not depend on that choice.
        int randomDecal = rng.Int(2), fixedDecal = rng.Int(3), variant = rng.Int(2);
        if (rng.Int(6) == 0) {
            // Standard spots, jittered (sometimes into touching or overlapping pins).
            float table[3 * NUM_PIN_SLOTS];
            for (int i = 0; i < NUM_PIN_SLOTS; i++) {
                static const int kCol[NUM_PIN_SLOTS] = {0, -1, 1, -2, 0, 2, -3, -1, 1, 3, -4, 4, -5, 5};
                static const int kRow[NUM_PIN_SLOTS] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
                // Columns are 1.5 apart and rows 2.598075. Slot 6, in column -3 and row 3, sits at
                // x = 0.8 and z = 187.794 before a jitter of up to 0.6 each way.
                table[3 * i] = 5.3f + 1.5f * (float)kCol[i] + rng.Float(-0.6f, 0.6f);
                table[3 * i + 1] = -1.5f;
                table[3 * i + 2] = 180.0f + 2.598075f * (float)kRow[i] + rng.Float(-0.6f, 0.6f);
            }
            SetupPinsFromTable((short)mask, randomDecal, variant, table);
        } else {
            SetupPins((short)mask, randomDecal, fixedDecal, variant);
        }
        BallPhysicsInfo ball = kBalls[rng.Int(3)];
        // One ball in three is replaced by random values, drawn in the order of the braces; its
        // last integer ranges from -2 to 3.
        if (rng.Int(3) == 0)
            ball = {rng.Float(0.05f, 0.9f), rng.Float(0.4f, 1.0f), (u16)rng.Int(200),
                    (u16)rng.Int(300),      rng.Int(6) - 2,        rng.Float(6.0f, 16.0f)};
        float x = rng.Float(-1.5f, 11.9f);
        // The position down the lane is drawn only when the first draw is 0, so the number of
        // draws varies per shot but repeats from run to run.
        float z = rng.Int(4) == 0 ? rng.Float(0.0f, 170.0f) : 0.0f;
        float vx = rng.Float(-8.0f, 8.0f);
        float speed = rng.Int(15) == 0 ? rng.Float(0.0f, 30.0f) : rng.Float(30.0f, 130.0f);
        float sx = rng.Float(-1.8f, 1.8f);
        float sz = rng.Int(4) == 0 ? rng.Float(-1.0f, 1.0f) : 0.0f;
        ThrowType type = (ThrowType)rng.Int(4);
        int more = StartPhysics(x, z, vx, speed, sx, sz, &ball, GetActiveOilPattern(), type);
        if (rng.Int(10) != 0)  // the aim-line preview leaves the placeholders
            InterpolateBallRollFrames();
        if (more)
            while (RunPhysics()) {}
        hash.Shot();
    }
    hash.Bytes(GetActiveOilPattern(), sizeof(OilGrid));
    return hash.h;
}
