/*
 * Rolls balls down the lane and checks the recording that the roll phase and the later pin phase
 * leave in global arrays. A shot goes through a fixed order: rack the pins, call StartPhysics for
 * the roll, call InterpolateBallRollFrames to fill the gaps, then repeat RunPhysics while it
 * returns nonzero. The roll computes every fourth frame, starting with frame 1 after the rack's
 * frame 0, and the three frames between are placeholders until interpolated. Alley, oil pattern
 * and ball oil are shared state, so the tests set what they rely on.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "physics_fixture.h"

namespace {

// The roll phase only (no interpolation): returns the frame count it wrote.
int RollPhaseOnly(float x, float vx, float speed, float spin, BallPhysicsInfo ball, ThrowType type, int* started)
{
    // Racking comes first because it resets the recording; the roll then appends its frames after
    // frame 0.
    SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
    *started = StartPhysics(x, 0.0f, vx, speed, spin, 0.0f, &ball, GetActiveOilPattern(), type);
    return NumPhysFrames;
}

}  // namespace

TEST(PhysicsRoll, LayoutComputedFramesAndEnd)
{
    SetAlley(ALLEY_INDOOR);
    SetNewOilPattern(OIL_BLEND);
    SetBallOil(0);
    int started = 0;
    int frames = RollPhaseOnly(7.0f, -0.5f, 70.0f, -0.4f, UrethaneBall(), THROW_HUMAN, &started);
    ASSERT_EQ(started, 1);
    const int last = frames - 1;
    // Computed frames are 1, 5, 9 and so on, so a remainder of 1 means the roll does not end on a
    // placeholder.
    EXPECT_EQ(last % 4, 1) << "the last roll frame is a computed one";
    for (int f = 1; f <= last; f++) {
        EXPECT_EQ(PhysPinsMask[f], PINMASK_BALL) << f;
        // A roll frame holds just the ball, one record each, so indices run on from the rack's
        // records: with ten pins frame 1 uses record 10 and frame 2 record 11.
        EXPECT_EQ(PhysDataIndex[f], OutputFramesUsedSave + f - 1) << f;
    }
    // Placeholders repeat the previous computed frame until interpolated.
    EXPECT_EQ(std::memcmp(&BallRecord(6), &BallRecord(5), sizeof(RefFrame_t)), 0);
    EXPECT_EQ(BallRecord(1).position.x, 7.0f);
    EXPECT_EQ(BallRecord(1).position.z, 0.0f);

    // The phase ends on the step after which the next move passes 178.34375; the ball is
    // handed over at per-sample speed.
    const float z = BallRecord(last).position.z;
    EXPECT_EQ(Ball.position.z, z);
    // One computed step equals four per-sample moves. At a per-sample speed of 0.5, for example, a
    // step covers 2.0, so the last z would have to lie beyond 176.34375.
    EXPECT_GT(z + Ball.velocity.z * 4.0f, 178.34375f);
    // The step before must not have ended the phase already. The 0.05 allows for the speed
    // changing slightly between the two steps.
    EXPECT_LT(BallRecord(last - 4).position.z + Ball.velocity.z * 4.0f, 178.34375f + 0.05f);
    EXPECT_EQ(SamplesTilFrame, 1);
}

TEST(PhysicsRoll, InterpolationIsTheExactMidpoint)
{
    SetAlley(ALLEY_INDOOR);
    SetNewOilPattern(OIL_BLEND);
    int started = 0;
    int frames = RollPhaseOnly(7.0f, -0.5f, 70.0f, -0.6f, UrethaneBall(), THROW_HUMAN, &started);
    ASSERT_EQ(started, 1);
    std::vector<RefFrame_t> computed;
    // The computed frames are copied out first, since interpolation writes into the same records.
    for (int k = 1; k < frames; k += 4)
        computed.push_back(BallRecord(k));
    InterpolateBallRollFrames();
    for (int k = 1, n = 0; k + 4 < frames; k += 4, n++) {
        const RefFrame_t& a = computed[n];
        const RefFrame_t& b = computed[n + 1];
        EXPECT_EQ(std::memcmp(&BallRecord(k), &a, sizeof a), 0) << "computed frames stay";
        // Midpoints come first and quarters are built on them. With z = 10 at frame 1 and 12 at
        // frame 5, frame 3 gets 11, then frame 2 gets 10.5 and frame 4 gets 11.5.
        const RefFrame_t& m = BallRecord(k + 2);
        EXPECT_EQ(m.position.x, (a.position.x + b.position.x) * 0.5f) << k;
        EXPECT_EQ(m.position.z, (a.position.z + b.position.z) * 0.5f) << k;
        // Directions are summed and normalised instead of halved, because the average of two unit
        // vectors is shorter than 1 unless they are equal.
        Vector_t up = {a.up.x + b.up.x, a.up.y + b.up.y, a.up.z + b.up.z};
        NormalizeVector(&up);
        EXPECT_EQ(std::memcmp(&m.up, &up, sizeof up), 0) << k;
        // Quarter frames from the new midpoint.
        EXPECT_EQ(BallRecord(k + 1).position.z, (a.position.z + m.position.z) * 0.5f);
        EXPECT_EQ(BallRecord(k + 3).position.z, (m.position.z + b.position.z) * 0.5f);
    }
}

TEST(PhysicsRoll, InterpolatingAgainAfterThePinPhaseChangesNothing)
{
    SetAlley(ALLEY_INDOOR);
    // A gutter ball leaves the pins untouched, so its later frames carry the same ball-only mask
    // as roll frames. Interpolation must not take them for placeholders.
    RollShot(1.0f, -3.0f, 70.0f, 0.0f, CpuBall());  // ball-only frames in the pin phase too
    std::vector<RefFrame_t> rec(PhysOrientFrame, PhysOrientFrame + OutputFramesUsed);
    InterpolateBallRollFrames();
    EXPECT_EQ(std::memcmp(rec.data(), PhysOrientFrame, rec.size() * sizeof(RefFrame_t)), 0);
}

TEST(PhysicsRoll, StraightBallOnADryLaneNeverHooks)
{
    SetAlley(ALLEY_INDOOR);
    OilGrid dry{};
    SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
    BallPhysicsInfo ball = UrethaneBall();
    ASSERT_EQ(StartPhysics(5.3f, 0.0f, 0.0f, 70.0f, 0.0f, 0.0f, &ball, &dry, THROW_HUMAN), 1);
    // Only computed frames are visited; the exact comparison holds because nothing pushes a ball
    // without spin or sideways speed off its line.
    for (int f = 1; f < NumPhysFrames; f += 4)
        EXPECT_EQ(BallRecord(f).position.x, 5.3f) << f;
    EXPECT_EQ(Ball.velocity.x, 0.0f);
    EXPECT_EQ(Ball.spinVelocity.x, 0.0f);
    EXPECT_EQ(Ball.sliding, 0) << "a dry lane stops the skid";
}

TEST(PhysicsRoll, SideSpinHooksAwayFromItsSign)
{
    SetAlley(ALLEY_INDOOR);
    OilGrid dry{};
    for (float spin : {-0.5f, 0.5f}) {
        SetupPins(0, 0, 0, 0);
        BallPhysicsInfo ball = UrethaneBall();
        StartPhysics(5.3f, 0.0f, 0.0f, 70.0f, spin, 0.0f, &ball, &dry, THROW_HUMAN);
        // A negative spin must end right of the 5.3 start and a positive one must not.
        EXPECT_EQ(Ball.position.x > 5.3f, spin < 0.0f) << spin;
    }
}

TEST(PhysicsRoll, ShotWithoutABallOrGridIsRefused)
{
    BallPhysicsInfo noRadius = CpuBall();
    noRadius.RG = 0.0f;
    BallPhysicsInfo ball = CpuBall();
    OilGrid grid{};
    struct Case {
        BallPhysicsInfo* ball;
        OilGrid* oil;
    } cases[] = {{nullptr, &grid}, {&ball, nullptr}, {&noRadius, &grid}};
    // Each case racks again, so the ten standing pins and single frame seen afterwards come from
    // that rack and not from an earlier case.
    for (const Case& c : cases) {
        SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
        EXPECT_EQ(StartPhysics(5.3f, 0.0f, 0.0f, 70.0f, 0.0f, 0.0f, c.ball, c.oil, THROW_CPU), 0);
        EXPECT_EQ(RunPhysics(), 0);
        EXPECT_EQ(NumPhysFrames, 1) << "the rack's frame 0 stays";
        EXPECT_EQ(GetPhysicsResultCount(), 10);
    }
}

TEST(PhysicsRoll, SlowBallFillsTheRecordingDuringTheRoll)
{
    SetAlley(ALLEY_INDOOR);
    SetNewOilPattern(OIL_BLEND);
    // Starting from 1 makes sure the 0 checked below was really written by StartPhysics.
    int started = 1;
    int frames = RollPhaseOnly(5.3f, 0.0f, 1.0f, 0.0f, CpuBall(), THROW_CPU, &started);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(PhysicsDone, 1);
    EXPECT_LE(frames, MAX_PHYS_FRAMES);
    // The roll stops when another step of four frames would no longer fit, which leaves fewer than
    // four frames unused.
    EXPECT_GT(frames, MAX_PHYS_FRAMES - 4);
    EXPECT_EQ((frames - 1) % 4, 1);
    EXPECT_EQ(GetPhysicsResultCount(), 10);
    InterpolateBallRollFrames();
    EXPECT_EQ(RunPhysics(), 0);
    EXPECT_EQ(NumPhysFrames, frames) << "nothing is written after the end";
}

struct GutterCase {
    const char* name;
    AlleyKind alley;
    float x, vx, speed;
    bool reachesBackWall;
};

TEST(PhysicsRoll, GutterBalls)
{
    const GutterCase cases[] = {
        {"indoor, left", ALLEY_INDOOR, 1.0f, -3.0f, 70.0f, true},
        {"indoor, right", ALLEY_INDOOR, 9.4f, 3.0f, 70.0f, true},
        {"castle, no centring", ALLEY_CASTLE, 1.0f, -3.0f, 70.0f, true},
        {"tropical, slow ball drops before the far back wall", ALLEY_TROPICAL, 1.0f, -3.0f, 40.0f, false},
    };
    for (const GutterCase& c : cases) {
        SetAlley(c.alley);
        SetNewOilPattern(OIL_BLEND);
        ShotResult r = RollShot(c.x, c.vx, c.speed, 0.0f, CpuBall());
        EXPECT_EQ(r.left, 10) << c.name;
        EXPECT_EQ(r.mask, PINMASK_TENPINS) << c.name;
        for (int i = 0; i < NUM_PIN_SLOTS; i++)
            EXPECT_EQ(FramePinStartWobble[i], 0) << c.name;
        EXPECT_GT(FrameBallHitGutter, 0) << c.name;
        EXPECT_GT(FrameBallPastEnd, FrameBallHitGutter) << c.name;
        if (c.reachesBackWall) {
            EXPECT_GT(FrameBallHitsBackWall, FrameBallPastEnd) << c.name;
            // Recording runs on for 480 frames after the back wall is hit and then stops.
            EXPECT_EQ(NumPhysFrames, FrameBallHitsBackWall + 480) << c.name;
        } else {
            // Zero means the event never happened. Such a shot has no wall hit to time its end, so
            // it runs until the frames are used up or the records come within 11 of their limit.
            EXPECT_EQ(FrameBallHitsBackWall, 0) << c.name;
            EXPECT_TRUE(NumPhysFrames == MAX_PHYS_FRAMES || OutputFramesUsed + 11 >= MAX_PHYS_RECORDS) << c.name;
        }
        // Ball only until it has dropped into the pit, then nothing.
        int f = 1;
        // Finds the first frame without a ball-only mask; from there on each frame must be empty,
        // so the ball may not reappear.
        while (f < NumPhysFrames && PhysPinsMask[f] == PINMASK_BALL)
            f++;
        EXPECT_GE(f, FrameBallPastEnd) << c.name;
        // Since y grows downward, a value above 12 means the ball has fallen more than 12 units.
        EXPECT_GT(BallRecord(f - 1).position.y, 12.0f) << c.name;
        for (; f < NumPhysFrames; f++)
            ASSERT_EQ(PhysPinsMask[f], 0) << c.name << " frame " << f;
        // The ball ran in the channel, beside the lane.
        const float x = BallRecord(FrameBallPastEnd).position.x;
        EXPECT_TRUE(x < 0.0f ? x >= PhysicsWallLeft : x > 10.4f && x <= PhysicsWallRight) << c.name;
    }
    SetAlley(ALLEY_INDOOR);
}

TEST(PhysicsRoll, CentringPullsTheBallToTheChannelMiddle)
{
    // On the indoor alley the gutter ball ends on the channel's centre line; with no
    // centring speed a ball that lands still moving outward keeps going to the line too,
    // while a ball resting where it landed would stay (covered by the castle case above).
    SetAlley(ALLEY_INDOOR);
    RollShot(1.0f, -3.0f, 70.0f, 0.0f, CpuBall());
    // The indoor channel is 2.3125 wide and lies left of x = 0, so its middle is at -1.15625.
    EXPECT_FLOAT_EQ(BallRecord(FrameBallPastEnd).position.x, -PhysicsChannelWidth / 2.0f);
}
