// The throw's release step (starting values, replay entry, the whole simulation, pin-sound frames,
// playback start) for a fixed mix of human and computer shots on the indoor alley: the median and
// the slowest single release over nine timed rounds, in milliseconds per release. The goal is well inside one
// 16.7 ms frame, since the release runs inside a single displayed frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bowler/bowler.h"
#include "match/scene.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rules/score.h"
#include "shell/main.h"
#include "shot/aim.h"
#include "shot/meter.h"
#include "shot/reaction.h"
#include "shot/throw.h"

namespace {

struct BenchShot {
    int computer;
    float stance, aim;       // human: tenths of an inch across the lane
    ThrowShotValues values;  // computer
    int oil;                 // OilDispersion
};

const BenchShot kMix[] = {
    {0, 210.0f, 190.0f, {}, 1},                     // human, the pocket
    {0, 140.0f, 211.0f, {}, 0},                     // human, from the left
    {0, 20.0f, 5.0f, {}, 1},                        // human, gutter
    {1, 0, 0, {6.5f, -0.35f, 75.0f, -0.3f, 0}, 1},  // computer, strike line
    {1, 0, 0, {3.0f, 0.97f, 70.0f, 0.0f, 1}, 0},    // computer, straight
    {1, 0, 0, {9.4f, 3.0f, 65.0f, 0.0f, 0}, 1},     // computer, gutter
};

int NoReaction(_MYBOWLER*) { return -1; }

void Release(_MYBOWLER* b, const BenchShot& s)
{
    b->aiType = s.computer ? 1 : AI_HUMAN;
    b->replayCount = 0;
    OilDispersion = s.oil;
    BowlerTranslation.x = s.stance;
    mAimX = s.aim;
    SetupPins(static_cast<short>(FULL_RACK), 0, 0, 0);
    ThrowRelease(b, s.values, nullptr, nullptr);
}

}  // namespace

int main()
{
    SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
    SetNewOilPattern(OIL_BLEND);
    GameMode = GM_OPENPLAY;
    ReactionTestSetChooser(NoReaction);
    _MYBOWLER* b = &Bowlers[0];
    *b = _MYBOWLER{};
    b->inUse = 1;
    b->strength = 10;
    b->curve = 10;
    b->spin = 50.0f;
    b->standingPins = FULL_RACK;
    InitMeter();

    using Clock = std::chrono::steady_clock;
    const int kMixSize = static_cast<int>(sizeof kMix / sizeof kMix[0]);
    const int kRepeats = 5;
    std::vector<double> rounds;
    double slowest = 0.0;
    long frames = 0;
    for (int round = 0; round < 9; round++) {
        double total = 0.0;
        for (int k = 0; k < kRepeats; k++)
            for (const BenchShot& s : kMix) {
                const Clock::time_point t0 = Clock::now();
                Release(b, s);
                frames += NumPhysFrames;
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                total += ms;
                slowest = std::max(slowest, ms);
            }
        rounds.push_back(total / (kRepeats * kMixSize));
    }
    std::sort(rounds.begin(), rounds.end());
    std::fprintf(stderr, "(%d releases, %ld recorded frames in all)\n", 9 * kRepeats * kMixSize, frames);
    std::printf("throw_release_ms: %.3f\n", rounds[rounds.size() / 2]);
    std::printf("throw_release_ms_slowest: %.3f\n", slowest);
    return 0;
}
