/*
 * Checks what happens when the ball meets a pin, from single contacts up to whole physics samples.
 * The table test puts one ball and one pin into the global state, calls the pair test directly and
 * compares the result with copies taken before. The other two go through the full collision pass,
 * one during a rolling throw and one on a placed contact. As Ball, Pins and the frame counters are
 * shared globals, each test sets the alley and its pins before anything moves.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include "physics_fixture.h"

namespace {

// The y axis points down, so a standing pin's axis is -y and a smaller y means higher up.
const Vector_t kUpright = {0, -1, 0};
const Vector_t kLying = {1, 0, 0};

// The ball on its own, in the pin phase, with the given pose and velocity.
void PlaceBall(Vector_t pos, Vector_t vel)
{
    Ball.position = pos;
    Ball.velocity = vel;
    Ball.spinVelocity = {0, 0, 0};
    Ball.angularVelocity = {0, 0, 0};
    Ball.up = {0, -1, 0};
    Ball.forward = {1, 0, 0};
    Ball.present = 1;
    Ball.sliding = 0;
    // The momentum check of the first case uses this same 14, so the two must change together.
    PhysicsBallWeight = 14.0f;
}

// One contact to set up, with a check that gets the ball and pin as they were before. The state
// afterwards is read from Ball and Pins[0].
struct BallPinCase {
    const char* name;
    Vector_t ball, ballVel;
    int state;
    Vector_t pin, axis;
    std::function<void(const BallState& before, const PinState& pinBefore)> check;
};

}  // namespace

TEST(PhysicsBallPin, Cases)
{
    const BallPinCase cases[] = {
        {"standing pin on the lane: one contact height, balanced momentum, pin starts wobbling",
         {5.3f, -1.06875f, 178.4f},
         {0.0f, 0.0f, 0.5f},
         PIN_STANDING,
         {5.3f, -1.5f, 180.0f},
         kUpright,
         [](const BallState& b, const PinState&) {
             const PinState& p = Pins[0];
             EXPECT_EQ(p.state, PIN_WOBBLING);
             EXPECT_EQ(FramePinStartWobble[0], NumPhysFrames);
             EXPECT_NE(PinsToOutput & (1 << 30), 0) << "recorded from this frame on";
             EXPECT_EQ(Ball.sliding, 1);
             // Normal (0, -c, dz) / D: the pin is pushed slightly upwards.
             EXPECT_NEAR(p.velocity.y / p.velocity.z, -0.05624998f / 1.6f, 1e-5f);
             EXPECT_EQ(Ball.velocity.y, b.velocity.y) << "the ball's vertical speed is kept";
             const float dBall = Ball.velocity.z - b.velocity.z;
             // Balanced momentum with 14 for the ball and 3.5 for the pin: a ball that loses 0.1
             // along z gives the pin 0.4.
             EXPECT_NEAR(14.0f * dBall + 3.5f * p.velocity.z, 0.0f, 1e-6f);
             EXPECT_LT(dBall, 0.0f);
             // Contact point 0.37656248 below the centre and 0.5875 beyond the axis:
             // (r x n).x / n.z = 0.37656248 - 0.5875 n.y, n.y = -c / D.
             const double d = 0.9264 * 1.6 + 0.3872 * 0.05624998;
             const double rxn = 0.37656248 + 0.5875 * (0.05624998 / d);
             EXPECT_NEAR(p.angularVelocity.x, 1.151864 * rxn * p.velocity.z, 1e-6);
             EXPECT_EQ(p.angularVelocity.y, 0.0f);
         }},
        {"ball moving away from a pin it overlaps: nothing happens",
         {5.3f, -1.06875f, 179.0f},
         {0.0f, 0.0f, -0.3f},
         PIN_STANDING,
         {5.3f, -1.5f, 180.0f},
         kUpright,
         [](const BallState& b, const PinState& before) {
             // Compared byte for byte, so even a changed flag or spin would show, not just a
             // changed velocity.
             EXPECT_EQ(std::memcmp(&Pins[0], &before, sizeof before), 0);
             EXPECT_EQ(std::memcmp(&Ball, &b, sizeof b), 0);
         }},
        {"ball off the lane meets a standing pin as spheres: a steep push",
         {-0.3f, -0.19375f, 180.0f},
         {0.3f, 0.0f, 0.0f},
         PIN_STANDING,
         {0.9f, -1.5f, 180.0f},
         kUpright,
         [](const BallState&, const PinState&) {
             const PinState& p = Pins[0];
             EXPECT_EQ(p.state, PIN_WOBBLING);
             EXPECT_GT(p.velocity.x, 0.0f);
             // The centres are 1.2 apart along x, so the flat contact would give a slope of only
             // about -0.05. The ball is also far below the pin's centre, which makes the real push
             // much steeper.
             EXPECT_LT(p.velocity.y / p.velocity.x, -0.3f) << "not the flat standing contact";
         }},
        {"loose pin beyond 3.31875 is skipped",
         {5.0f, -1.06875f, 100.0f},
         {0.5f, 0.0f, 0.0f},
         PIN_FREE,
         {8.35f, -0.56f, 100.0f},
         kLying,
         [](const BallState& b, const PinState& before) {
             // The gap along x alone is 8.35 - 5.0 = 3.35, just over the limit.
             EXPECT_EQ(std::memcmp(&Pins[0], &before, sizeof before), 0);
             EXPECT_EQ(std::memcmp(&Ball, &b, sizeof b), 0);
         }},
        {"loose pin lying on the deck is struck and stays free",
         {5.0f, -1.06875f, 100.0f},
         {0.0f, 0.0f, 0.5f},
         PIN_FREE,
         {5.0f, -0.56f, 101.5f},
         kLying,
         [](const BallState&, const PinState&) {
             const PinState& p = Pins[0];
             EXPECT_EQ(p.state, PIN_FREE);
             // Only a standing pin starts to wobble, so no starting frame is recorded for one that
             // is already loose.
             EXPECT_EQ(FramePinStartWobble[0], 0);
             EXPECT_GT(p.velocity.z, 0.0f);
             EXPECT_EQ(Ball.sliding, 1);
         }},
    };
    for (const BallPinCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearRack();
        SetAlley(ALLEY_INDOOR);
        PinsToOutput = 0;
        PlacePin(0, c.state, c.pin, c.axis);
        PlaceBall(c.ball, c.ballVel);
        // The copies are taken after placing and before the call, so a case that expects no change
        // compares against exactly its own setup.
        const BallState ballBefore = Ball;
        const PinState pinBefore = Pins[0];
        DetectBallPinCollision(0);
        c.check(ballBefore, pinBefore);
    }
}

// A ball rolling at the head pin hits it in the sample whose integration first brings the
// standing-pin estimate to 1.65625 or below.
TEST(PhysicsBallPin, HeadPinIsHitWhenTheEstimateFirstReachesContact)
{
    SetAlley(ALLEY_INDOOR);
    BallPhysicsInfo ball = CpuBall();
    SetupPins((short)0x4000, 0, 0, 0);
    ASSERT_EQ(StartPhysics(5.3f, 0.0f, 0.0f, 50.0f, 0.0f, 0.0f, &ball, GetActiveOilPattern(), THROW_CPU), 1);
    bool hit = false;
    // The limit of 200 samples ends the loop if the ball never arrives, and the last check then
    // fails.
    for (int sample = 0; sample < 200 && !hit; sample++) {
        const int slidingBefore = Ball.sliding;
        CalculateForces();
        EulerIntegration();
        // Measured after integration and before the collision pass, so these are the positions the
        // pass itself will see.
        const float dz = Pins[0].position.z - Ball.position.z;
        const float dx = std::fabs(Pins[0].position.x - Ball.position.x);
        const float big = dx >= std::fabs(dz) ? dx : std::fabs(dz);
        const float small = dx >= std::fabs(dz) ? std::fabs(dz) : dx;
        const float c = 0.05624998f;
        const float d2 = 0.9264f * big + 0.3872f * small;
        // The largest of the three distances is weighted 0.9264 and the other two 0.3872. When c
        // is the largest, the second branch moves the big weight onto it, as 0.9264 - 0.5392 =
        // 0.3872. Straight ahead of the pin, contact comes at a dz of about 1.764.
        const float d = big >= c ? d2 + 0.3872f * c : d2 + (0.9264f * c - 0.5392f * big);
        NormalizeOrientVectors();
        CollisionDetection();
        hit = Pins[0].state != PIN_STANDING;
        // Checked in every sample and in both directions, so a hit one sample early fails just
        // like one that comes late.
        EXPECT_EQ(hit, d <= 1.65625f) << "sample " << sample << " estimate " << d;
        if (hit) {
            EXPECT_EQ(slidingBefore, 0) << "the ball was rolling";
            EXPECT_EQ(Ball.sliding, 1) << "and slides again";
            EXPECT_EQ(FramePinStartWobble[0], NumPhysFrames);
        }
        OutputFrame();
    }
    EXPECT_TRUE(hit);
}

// The collision pass hands a pin the ball has just set wobbling to the wobble step in the same
// sample: a rim sunk into the deck is put back on it at once.
TEST(PhysicsBallPin, PinSetWobblingIsWobbledInTheSameSample)
{
    ClearRack();
    SetAlley(ALLEY_INDOOR);
    // The pin stands at -1.45 instead of -1.5. With y pointing down, it is sunk 0.05 into the
    // deck.
    PlacePin(0, PIN_STANDING, {5.3f, -1.45f, 180.0f}, kUpright);
    PlaceBall({5.3f, -1.06875f, 178.4f}, {0.0f, 0.0f, 0.05f});
    // The whole pass is called here, not DetectBallPinCollision alone, because the wobble step
    // that lifts the pin belongs to the pass.
    CollisionDetection();
    EXPECT_EQ(Pins[0].state, PIN_WOBBLING);
    EXPECT_NEAR(Pins[0].position.y, -1.5f, 0.005f) << "rim lifted out of the deck";
}
