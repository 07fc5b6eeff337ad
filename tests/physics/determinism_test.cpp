/*
 * Checks that the physics gives the same bits wherever it is built and stays within its limits.
 * One test hashes a shot suite in this process and compares it with the text printed by three
 * separately run programs, another pins a random sweep to a fixed hash. The last rolls 3000 random
 * shots and, after each, inspects the recording left in the global physics state.
 */
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "physics_fixture.h"
#include "shot_suite.h"

namespace {

std::string RunProgram(const char* path)
{
    // A program that cannot be started yields an empty string, which cannot equal the 17
    // characters from HashText, so the comparison fails instead of passing silently.
    std::string out;
    FILE* f = popen(path, "r");
    if (!f)
        return out;
    char buf[128];
    while (std::fgets(buf, sizeof buf, f))
        out += buf;
    pclose(f);
    return out;
}

// Pads to 16 hex digits and adds a newline because the text is compared whole with a program's
// output: 0xab becomes fourteen zeros, "ab" and a newline.
std::string HashText(uint64_t h)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016" PRIx64 "\n", h);
    return buf;
}

// A small generator of our own, so the sweep does not depend on the game's sequence.
struct Lcg {
    uint32_t s;
    float Next(float lo, float hi)
    {
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the fraction runs
        // from 0 to 16777215 / 16777216.
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
    }
    int Int(int n)
    {
        s = s * 1664525u + 1013904223u;
        return (int)((s >> 8) % (uint32_t)n);
    }
};

bool Finite(const Vector_t& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(PhysicsDeterminism, SameRecordingAtEveryOptimisationLevel)
{
    const std::string here = HashText(RunShotSuiteHash());
    EXPECT_EQ(HashText(RunShotSuiteHash()), here) << "a re-run in one process";
    EXPECT_EQ(RunProgram(PHYSICS_HASH_O0), here);
    EXPECT_EQ(RunProgram(PHYSICS_HASH_O2), here);
    EXPECT_EQ(RunProgram(PHYSICS_HASH_O3), here);
}

// The recordings of a wide random sweep, pinned to the value the reference build produced:
// any change to the arithmetic, its order or the work skipped shows here.
TEST(PhysicsDeterminism, RandomSweepRecordingsMatchReference)
{
    EXPECT_EQ(HashText(RunRandomSweepHash(4000)), "81a0e217dd7bfe82\n");
}

TEST(PhysicsDeterminism, RandomSweepStaysFiniteAndWithinLimits)
{
    const AlleyKind alleys[] = {ALLEY_INDOOR, ALLEY_LUNAR, ALLEY_CASTLE, ALLEY_PIRATE, ALLEY_TROPICAL};
    const BallPhysicsInfo balls[] = {
        CpuBall(), PlasticBall(), UrethaneBall(), {0.85f, 0.9f, 122, 245, -1, 12.0f}, {0.3f, 0.45f, 40, 0, -1, 20.0f}};
    Lcg rng{12345};
    SetBallOil(0);
    for (int shot = 0; shot < 3000; shot++) {
        SetAlley(alleys[shot % 5]);
        // The lane is re-oiled once in 50 shots and the ball's oil is not reset inside the loop,
        // so shots also start from states left by earlier ones.
        if (shot % 50 == 0)
            SetNewOilPattern((OilPattern)rng.Int(NUM_OIL_PATTERNS));
        u16 mask = PINMASK_TENPINS;
        if (rng.Int(4) == 0)
            mask = (u16)(rng.Int(0x8000) & PINMASK_ALLSLOTS);
        float x = rng.Next(-1.0f, 11.4f);
        float vx = rng.Next(-8.0f, 8.0f);
        float speed = rng.Int(20) == 0 ? rng.Next(0.0f, 30.0f) : rng.Next(30.0f, 120.0f);
        float spin = rng.Next(-1.6f, 1.6f);
        ThrowType type = (ThrowType)rng.Int(4);
        ShotResult r = RollShot(x, vx, speed, spin, balls[rng.Int(5)], type, mask);

        SCOPED_TRACE(shot);
        ASSERT_LE(NumPhysFrames, MAX_PHYS_FRAMES);
        ASSERT_LE(OutputFramesUsed, MAX_PHYS_RECORDS);
        ASSERT_EQ(PhysicsDone, 1);
        ASSERT_LE(r.left, __builtin_popcount(mask));
        ASSERT_EQ(r.mask & ~mask, 0) << "only racked pins can stand";
        int records = 0;
        for (int f = 0; f < NumPhysFrames; f++) {
            // Records are packed with one per set mask bit: frames with 1, 1 and 3 bits start at
            // records 0, 1 and 2 and total 5.
            ASSERT_EQ(PhysDataIndex[f], records) << "frame " << f;
            records += __builtin_popcount(PhysPinsMask[f]);
        }
        ASSERT_EQ(records, OutputFramesUsed);
        for (int k = 0; k < OutputFramesUsed; k++) {
            const RefFrame_t& rec = PhysOrientFrame[k];
            ASSERT_TRUE(Finite(rec.position) && Finite(rec.up) && Finite(rec.forward)) << k;
        }
        for (const PinState& p : Pins)
            ASSERT_TRUE(Finite(p.position) && Finite(p.velocity) && Finite(p.angularVelocity));
    }
}
