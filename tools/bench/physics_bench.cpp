// Whole shots (racking, roll phase, interpolation, pin phase) per second on one core, for a
// fixed mix of pocket strikes, gutter balls and light hits on the indoor alley: the median of
// nine timed runs (run it pinned to one core, e.g. under taskset).
// `physics_bench N` instead rolls the mix exactly N times (for instruction counts under
// callgrind) and prints nothing but the tally.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "physics/oil.h"
#include "physics/p_main.h"

namespace {

struct BenchShot {
    u16 rack;
    float x, vx, speed, spin;
};

const BenchShot kMix[] = {
    {PINMASK_TENPINS, 3.0f, (5.5f - 3.0f) / 180.0f * 70.0f, 70.0f, 0.0f},  // pocket strike
    {PINMASK_TENPINS, 6.0f, (5.5f - 6.0f) / 180.0f * 70.0f, 70.0f, 0.0f},  // pocket strike
    {PINMASK_TENPINS, 1.0f, -3.0f, 70.0f, 0.0f},                           // gutter ball
    {PINMASK_TENPINS, 9.4f, 3.0f, 65.0f, 0.0f},                            // gutter ball
    {0x4000, 6.9f, 0.0f, 70.0f, 0.0f},                                     // light hit
    {PINMASK_TENPINS, 0.6f, 0.0f, 70.0f, 0.0f},                            // light edge hit
};

BallPhysicsInfo kBall = {0.27f, 0.7f, 61, 245, -1, 16.0f};

void Shot(const BenchShot& s)
{
    SetupPins((short)s.rack, 0, 0, 0);
    if (StartPhysics(s.x, 0.0f, s.vx, s.speed, s.spin, 0.0f, &kBall, GetActiveOilPattern(), THROW_CPU)) {
        InterpolateBallRollFrames();
        while (RunPhysics()) {}
    } else {
        InterpolateBallRollFrames();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
    SetNewOilPattern(OIL_BLEND);
    using Clock = std::chrono::steady_clock;
    const int kMixSize = (int)(sizeof kMix / sizeof kMix[0]);
    if (argc > 1) {
        int rounds = std::atoi(argv[1]);
        int standing = 0;
        for (int k = 0; k < rounds; k++)
            for (const BenchShot& s : kMix) {
                Shot(s);
                standing += GetPhysicsResultCount();
            }
        std::fprintf(stderr, "(%d shots, %d pins left standing in all)\n", rounds * kMixSize, standing);
        return 0;
    }
    for (int k = 0; k < 60; k++)  // warm up
        Shot(kMix[k % kMixSize]);
    // Nine runs of a third of a second; the median stands (the spread goes to stderr).
    enum { kRuns = 9 };
    double rate[kRuns];
    long shots = 0;
    int standing = 0;
    for (int run = 0; run < kRuns; run++) {
        long n = 0;
        auto start = Clock::now();
        double seconds = 0.0;
        while (seconds < 0.33) {
            for (int k = 0; k < kMixSize; k++) {
                Shot(kMix[k]);
                standing += GetPhysicsResultCount();
            }
            n += kMixSize;
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        rate[run] = (double)n / seconds;
        shots += n;
    }
    std::sort(rate, rate + kRuns);
    std::printf("physics_shots_per_second: %.0f\n", rate[kRuns / 2]);
    std::fprintf(stderr, "(%ld shots, %d pins left standing in all; runs %.0f to %.0f)\n", shots, standing, rate[0],
                 rate[kRuns - 1]);
    return 0;
}
