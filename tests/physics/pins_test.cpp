/*
 * Tests the pins: wobbling, collisions between two pins, and contact with deck, walls, ceiling and
 * channel. Most tests clear the rack, place pins by hand with PlacePin, call one physics routine
 * or a number of samples, and then read the global Pins array. The pair and surface tests are
 * tables of named cases run in one loop. Throughout, y grows downwards, so an upright pin has the
 * axis (0, -1, 0) and a negative vertical speed means rising.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include "physics_fixture.h"

namespace {

// Compares bytes, so even a change in the last bit of a float counts. It is used against snapshots
// made with memcpy.
bool SamePin(const PinState& a, const PinState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One pin-phase sample without the ball.
void Sample()
{
    // The order matters: forces feed the integration, the integration disturbs the orientation
    // vectors, which are then brought back to unit length, and collisions are tested last on the
    // new positions.
    CalculateForces();
    EulerIntegration();
    NormalizeOrientVectors();
    CollisionDetection();
}

void NoBall()
{
    // Besides being marked absent, the ball is parked at rest far below the deck, and its
    // end-of-lane flags are cleared so that no earlier shot affects the samples.
    Ball.present = 0;
    Ball.position = {5.0f, 20.0f, 100.0f};
    Ball.velocity = {0, 0, 0};
    FrameBallPastEnd = 0;
    FrameBallHitsBackWall = 0;
}

// The centre-distance estimate used by the pin-pair test.
float Estimate(Vector_t v)
{
    // Approximates a length without a square root: 0.9264 times the largest component plus 0.3872
    // times each of the others. For (3, 0, 4) this gives 3.7056 + 1.1616 = 4.867 instead of 5.
    // When y is the largest, subtracting 0.5392 * big lowers the weight of big from 0.9264 to
    // 0.3872, so both branches follow the same rule.
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    float big = ax >= az ? ax : az, small = ax >= az ? az : ax;
    float d2 = 0.9264f * big + 0.3872f * small;
    return ay <= big ? d2 + 0.3872f * ay : d2 + (0.9264f * ay - 0.5392f * big);
}

}  // namespace

TEST(PhysicsWobble, LightHitLeavesALoneHeadPinWobblingAndStanding)
{
    SetAlley(ALLEY_INDOOR);
    // The ball runs 1.6 to the side of the head-on line at x = 5.3, and the mask 0x4000 racks slot
    // 0 alone.
    ShotResult r = RollShot(5.3f + 1.6f, 0.0f, 70.0f, 0.0f, CpuBall(), THROW_CPU, 0x4000);
    EXPECT_EQ(Pins[0].state, PIN_WOBBLING);
    EXPECT_EQ(r.mask, 0x4000);
    EXPECT_EQ(r.left, 1);
    // Must exceed 1 so that the frame before the hit, read below, is a valid frame too.
    EXPECT_GT(FramePinStartWobble[0], 1);
    EXPECT_EQ(FramePinActivates[0], 0);
    // The axis lies within about 8 degrees of upright, as the cosine of 8.1 degrees is 0.99.
    EXPECT_LT(Pins[0].axis.y, -0.99f) << "it settled back upright";
    EXPECT_NEAR(Pins[0].position.y, -1.5f, 0.01f);
    // Recorded from the hit to the end of the shot.
    EXPECT_EQ(PhysPinsMask[FramePinStartWobble[0] - 1] & 0x4000, 0);
    EXPECT_NE(PhysPinsMask[FramePinStartWobble[0]] & 0x4000, 0);
    EXPECT_NE(PhysPinsMask[NumPhysFrames - 1] & 0x4000, 0);
}

TEST(PhysicsWobble, RimLeavingTheDeckFreesThePinAndTestsItAtOnce)
{
    ClearRack();
    SetAlley(ALLEY_INDOOR);
    // The pin's centre is just past the lane edge at x = 10.4, and the pin is sinking at 0.05.
    PlacePin(0, PIN_WOBBLING, {10.45f, -1.4f, 100.0f}, {0, -1, 0}, {0.0f, 0.05f, 0.0f});
    DoWobblePin(0);
    EXPECT_EQ(Pins[0].state, PIN_FREE);
    // ClearRack sets the frame counter to 7, so a stamped frame can be told from 0, which means
    // that it never happened.
    EXPECT_EQ(FramePinActivates[0], NumPhysFrames);
    // A downward speed below the starting 0.05 shows that the freed pin was tested against the
    // lane within this call and not one sample later.
    EXPECT_LT(Pins[0].velocity.y, 0.05f) << "the lane edge was met in the same sample";
}

TEST(PhysicsWobble, LeaningPastTheLimitFreesThePin)
{
    ClearRack();
    // The axis has unit length and leans about 37 degrees from upright, as the sine is 0.6.
    PlacePin(0, PIN_WOBBLING, {5.0f, -1.4f, 100.0f}, {0.6f, -0.8f, 0.0f});
    DoWobblePin(0);
    EXPECT_EQ(Pins[0].state, PIN_FREE);
}

// One row of the pair table: run sets up the pins and triggers the contact, check looks at the
// outcome. Rows that loop over several set-ups do their checking inside run and leave check empty.
struct PairCase {
    const char* name;
    std::function<void()> run;
    std::function<void()> check;
};

TEST(PhysicsPinPin, Cases)
{
    SetAlley(ALLEY_INDOOR);
    // Shared by the rows through capture by reference; a row that reads them in check must fill
    // them in its own run.
    PinState before[NUM_PIN_SLOTS];
    Vector_t delta{};
    auto snapshot = [&] { std::memcpy(before, Pins, sizeof before); };

    const PairCase cases[] = {
        {"standing pin and upright wobbling pin 1.2 to its right, either slot order",
         [&] {
             for (int order = 0; order < 2; order++) {
                 ClearRack();
                 // The two states swap slots while the call stays (0, 1), so both branches of the
                 // pair test are used.
                 int standing = order, wobbling = 1 - order;
                 PlacePin(standing, PIN_STANDING, {5.0f, -1.5f, 100.0f});
                 PlacePin(wobbling, PIN_WOBBLING, {6.2f, -1.5f, 100.0f}, {0, -1, 0}, {-0.05f, 0, 0});
                 DetectPinPinCollision(0, 1);
                 const PinState& a = Pins[standing];
                 const PinState& b = Pins[wobbling];
                 EXPECT_EQ(a.state, PIN_WOBBLING) << order;
                 // Only the standing pin gets a start frame; the other was already wobbling, so
                 // its entry stays 0.
                 EXPECT_EQ(FramePinStartWobble[standing], NumPhysFrames) << order;
                 EXPECT_EQ(FramePinStartWobble[wobbling], 0) << order;
                 EXPECT_LT(a.velocity.x, 0.0f);
                 // Both pins weigh the same, so the sum of their speeds must remain the -0.05 that
                 // the wobbling pin brought in.
                 EXPECT_NEAR(a.velocity.x + b.velocity.x, -0.05f, 1e-6f) << "momentum";
                 // Offsets along the centre line give a pure push: no spin, no lift.
                 EXPECT_EQ(a.angularVelocity.x, 0.0f);
                 EXPECT_EQ(a.angularVelocity.y, 0.0f);
                 EXPECT_EQ(a.angularVelocity.z, 0.0f);
                 EXPECT_EQ(b.angularVelocity.z, 0.0f);
                 EXPECT_EQ(a.velocity.y, 0.0f);
                 // Slot i uses bit 30 - i of the output mask, so slot 0 is bit 30 and slot 1 is
                 // bit 29.
                 EXPECT_NE(PinsToOutput & (1 << (30 - standing)), 0);
             }
         },
         [] {}},
        {"standing and free pin more than 2.875 apart across the lane are rejected",
         [&] {
             ClearRack();
             PlacePin(0, PIN_STANDING, {5.0f, -1.5f, 100.0f});
             PlacePin(1, PIN_FREE, {7.9f, -1.5f, 100.0f}, {0, -1, 0}, {-1.0f, 0, 0});
             // The centres are 2.9 apart in x and closing fast, so unchanged bytes show that
             // distance alone rejected the pair.
             snapshot();
             DetectPinPinCollision(0, 1);
         },
         [&] {
             EXPECT_TRUE(SamePin(Pins[0], before[0]));
             EXPECT_TRUE(SamePin(Pins[1], before[1]));
         }},
        {"two free pins at an estimate of exactly 4.5 meet top to top; just above, nothing",
         [&] {
             // A direction along which the estimate exceeds the true length, so the tops
             // touch while the centres are 4.5 apart by the estimate.
             Vector_t dir = {1.0f, 0.418f, 0.418f};
             NormalizeVector(&dir);
             // Scaled to a true length of 4.18, this direction has an estimate of about 4.498. The
             // loop then moves x one float at a time until the estimate is exactly 4.5, and the
             // step limit keeps it from running forever.
             Vector_t v = {dir.x * 4.18f, dir.y * 4.18f, dir.z * 4.18f};
             for (int k = 0; k < 100000 && Estimate(v) != 4.5f; k++)
                 v.x = std::nextafter(v.x, Estimate(v) < 4.5f ? 10.0f : 0.0f);
             ASSERT_EQ(Estimate(v), 4.5f);
             for (int beyond = 0; beyond < 2; beyond++) {
                 Vector_t w = v;
                 // The second pass moves x on to the first float whose estimate exceeds 4.5; the
                 // first pass skips the loop and tests the limit itself.
                 while (beyond && Estimate(w) <= 4.5f)
                     w.x = std::nextafter(w.x, 10.0f);
                 ClearRack();
                 Vector_t pa = {0.0f, 0.0f, 0.0f};  // so that B - A is w exactly
                 PlacePin(0, PIN_FREE, pa, dir, {dir.x * 0.05f, dir.y * 0.05f, dir.z * 0.05f});
                 // The pins face each other along dir, so their tops are 4.18 - 2 * 1.8125 = 0.555
                 // apart between the centres.
                 PlacePin(1, PIN_FREE, {pa.x + w.x, pa.y + w.y, pa.z + w.z}, {-dir.x, -dir.y, -dir.z});
                 DetectPinPinCollision(0, 1);
                 // Pin 1 starts at rest, so a sideways speed can only come from the contact.
                 bool moved = Pins[1].velocity.x != 0.0f;
                 EXPECT_EQ(moved, beyond == 0) << beyond;
             }
         },
         [] {}},
        {"separating along both normals: nothing changes, delta is overwritten",
         [&] {
             ClearRack();
             PlacePin(0, PIN_STANDING, {5.0f, -1.5f, 100.0f});
             PlacePin(1, PIN_WOBBLING, {6.0f, -1.5f, 100.0f}, {0, -1, 0}, {0.05f, 0, 0});
             snapshot();
             // Delta runs from the centre of slot 0 to that of slot 1, and oa and ob run from each
             // centre to the contact point. The fourth argument is the contact distance, the third
             // the measured one.
             delta = {1.0f, 0.0f, 0.0f};
             Vector_t oa = {0.5f, 0, 0}, ob = {-0.5f, 0, 0};
             PinPinCollision(0, 1, 0.9264f, 1.25f, &delta, &oa, &ob, NormTable2, NormTable2);
         },
         [&] {
             EXPECT_TRUE(SamePin(Pins[0], before[0]));
             EXPECT_TRUE(SamePin(Pins[1], before[1]));
             EXPECT_EQ(Pins[0].state, PIN_STANDING);
             EXPECT_EQ(FramePinStartWobble[0], 0);
             // The routine divides delta by the distance it was given, and 0.9264 is the estimate
             // for a length of 1, so the normal comes out as 1.079 and not 1.
             EXPECT_EQ(delta.x, 1.0f / 0.9264f) << "the plain centre-line normal";
         }},
        {"spheres exactly at their contact distance touch without a time correction",
         [&] {
             ClearRack();
             PlacePin(0, PIN_FREE, {5.0f, -1.5f, 100.0f}, {0, -1, 0}, {0.02f, 0, 0});
             PlacePin(1, PIN_FREE, {6.25f, -1.5f, 100.0f});
             snapshot();
             // Measured and contact distance are both 1.25, so there is no overlap to undo and the
             // positions must keep their exact bits while the speeds change.
             delta = {1.25f, 0, 0};
             Vector_t oa = {0.625f, 0, 0}, ob = {-0.625f, 0, 0};
             PinPinCollision(0, 1, 1.25f, 1.25f, &delta, &oa, &ob, NormTable2, NormTable2);
         },
         [&] {
             EXPECT_EQ(std::memcmp(&Pins[0].position, &before[0].position, sizeof(Vector_t)), 0);
             EXPECT_EQ(std::memcmp(&Pins[1].position, &before[1].position, sizeof(Vector_t)), 0);
             EXPECT_GT(Pins[1].velocity.x, 0.0f);
             EXPECT_LT(Pins[0].velocity.x, 0.02f);
         }},
        {"an overlap time above two samples is cut to 2.0",
         [&] {
             ClearRack();
             PlacePin(0, PIN_FREE, {5.0f, -1.5f, 100.0f}, {0, -1, 0}, {0.001f, 0, 0});
             PlacePin(1, PIN_FREE, {5.5f, -1.5f, 100.0f});
             snapshot();
             // The overlap is 1.25 - 0.4632 = 0.7868 at a closing speed of only 0.001, which would
             // mean backing up by hundreds of samples without the cut.
             delta = {0.5f, 0, 0};
             Vector_t oa = {0.25f, 0, 0}, ob = {-0.25f, 0, 0};
             PinPinCollision(0, 1, 0.4632f, 1.25f, &delta, &oa, &ob, NormTable2, NormTable2);
         },
         [&] {
             // Backed up along the old velocity, advanced along the new one, 2 samples each.
             float dv0 = Pins[0].velocity.x - before[0].velocity.x;
             float dv1 = Pins[1].velocity.x - before[1].velocity.x;
             EXPECT_NEAR(Pins[0].position.x - before[0].position.x, 2.0f * dv0, 1e-6f);
             EXPECT_NEAR(Pins[1].position.x - before[1].position.x, 2.0f * dv1, 1e-6f);
             EXPECT_GT(dv1, 0.0f);
         }},
        {"a contact below the base uses table entry 0: pushed along the axis",
         [&] {
             ClearRack();
             PlacePin(0, PIN_FREE, {5.0f, -1.5f, 100.0f}, {0, -1, 0}, {0.05f, 0, 0});
             PlacePin(1, PIN_FREE, {6.0f, -1.5f, 100.0f});
             delta = {1.0f, 0, 0};
             // The offset of 2.0 points down the pin, well past its base at 0.9375 from the
             // centre.
             Vector_t oa = {0.5f, 2.0f, 0}, ob = {-0.5f, 0, 0};
             PinPinCollision(0, 1, 0.9264f, 1.25f, &delta, &oa, &ob, NormTable1, NormTable2);
         },
         [&] {
             EXPECT_GT(delta.y, 0.99f) << "normal along the pin's axis";
             // The approach was purely sideways, so a mainly vertical push shows that the normal
             // from the table was used and not the centre line.
             EXPECT_GT(std::fabs(Pins[1].velocity.y), 10.0f * std::fabs(Pins[1].velocity.x));
         }},
        {"a wobbling pin hit by a free pin stays wobbling; a standing one starts, any order",
         [&] {
             for (int lowFree = 0; lowFree < 2; lowFree++)
                 for (int target : {PIN_WOBBLING, PIN_STANDING}) {
                     ClearRack();
                     // The free pin takes the lower slot in one pass and the higher in the other,
                     // while the call keeps the lower slot first.
                     int free = lowFree ? 2 : 5, hit = lowFree ? 5 : 2;
                     PlacePin(hit, target, {5.0f, -1.5f, 100.0f});
                     PlacePin(free, PIN_FREE, {5.0f, -1.5f, 101.1f}, {0, -1, 0}, {0, 0, -0.08f});
                     DetectPinPinCollision(2, 5);
                     EXPECT_EQ(Pins[hit].state, PIN_WOBBLING) << lowFree << target;
                     // The frame is stamped when a pin goes from standing to wobbling, so a pin
                     // that was already wobbling keeps 0.
                     EXPECT_EQ(FramePinStartWobble[hit], target == PIN_STANDING ? NumPhysFrames : 0)
                         << lowFree << target;
                     EXPECT_EQ(Pins[free].state, PIN_FREE);
                     EXPECT_LT(Pins[hit].velocity.z, 0.0f);
                 }
         },
         [] {}},
        {"the collision pass tests a standing pin against a wobbling one of either slot",
         [&] {
             // Goes through the whole collision pass instead of the pair routine, to show that the
             // pass picks this pair with the standing pin in either slot.
             for (int low = 0; low < 2; low++) {
                 ClearRack();
                 NoBall();
                 int standing = low ? 3 : 7, wobbling = low ? 7 : 3;
                 PlacePin(standing, PIN_STANDING, {5.0f, -1.5f, 100.0f});
                 PlacePin(wobbling, PIN_WOBBLING, {6.1f, -1.5f, 100.0f}, {0, -1, 0}, {-0.05f, 0, 0});
                 CollisionDetection();
                 EXPECT_EQ(Pins[standing].state, PIN_WOBBLING) << low;
             }
         },
         [] {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        c.check();
    }
}

// One row of the surface table: a single free pin in slot 0, the alley it is in, and the check on
// its final state.
struct SurfaceCase {
    const char* name;
    AlleyKind alley;
    Vector_t pos, axis, vel;
    int samples;  // 0: one DetectPinWallCollision call
    std::function<void(const PinState&)> check;
};

TEST(PhysicsPinSurfaces, Cases)
{
    const Vector_t lying = {0.0f, 0.0f, 1.0f};
    const SurfaceCase cases[] = {
        {"ceiling stops a flying pin, restitution below one",
         ALLEY_INDOOR,
         {5.0f, -4.7f, 100.0f},
         {1, 0, 0},
         {0, -0.1f, 0},
         0,
         [](const PinState& p) {
             // Positive means down, away from the ceiling, and staying under 0.1 means that some
             // speed was lost in the bounce.
             EXPECT_GT(p.velocity.y, 0.0f);
             EXPECT_LT(p.velocity.y, 0.1f);
         }},
        {"back wall throws the pin back",
         ALLEY_INDOOR,
         {5.0f, 5.0f, 196.546875f - 0.5f},
         {1, 0, 0},
         {0, 0, 0.1f},
         0,
         [](const PinState& p) {
             EXPECT_LT(p.velocity.z, 0.0f);
             EXPECT_GT(p.velocity.z, -0.1f);
         }},
        {"left side wall",
         ALLEY_INDOOR,
         {-2.3125f + 0.5f, 0.3f, 100.0f},
         lying,
         {-0.1f, 0, 0},
         0,
         [](const PinState& p) { EXPECT_GT(p.velocity.x, 0.0f); }},
        {"right side wall",
         ALLEY_PIRATE,
         {10.4f + 18.0f - 0.5f, 0.3f, 100.0f},
         lying,
         {0.1f, 0, 0},
         0,
         [](const PinState& p) { EXPECT_LT(p.velocity.x, 0.0f); }},
        {"a pin lying on the deck is held there",
         ALLEY_INDOOR,
         {5.0f, -0.56f, 100.0f},
         lying,
         {0, 0, 0},
         300,
         [](const PinState& p) {
             EXPECT_EQ(p.state, PIN_FREE);
             EXPECT_NEAR(p.position.y, -0.56f, 0.03f);
             EXPECT_NEAR(p.position.x, 5.0f, 0.05f);
             EXPECT_NEAR(p.position.z, 100.0f, 0.5f);
             // Allows a tilt of about 11.5 degrees, because a pin at rest on belly and head does
             // not lie quite level.
             EXPECT_LT(std::fabs(p.axis.y), 0.2f) << "resting on its belly and head";
             EXPECT_LT(std::fabs(p.velocity.x) + std::fabs(p.velocity.z), 5e-3f);
         }},
        {"sliding off the lane: edge, channel floor, friction brings it to rest",
         ALLEY_INDOOR,
         {0.4f, -0.56f, 100.0f},
         lying,
         {-0.04f, 0, 0},
         400,
         [](const PinState& p) {
             // Left of the lane edge at 0 but short of the side wall at -2.3125, so the pin lies
             // in the channel.
             EXPECT_LT(p.position.x, 0.0f);
             EXPECT_GT(p.position.x, -2.3125f);
             // The channel floor is 0.875 below the lane, and a lying pin's centre is 0.56 above
             // what it rests on, which gives 0.315.
             EXPECT_NEAR(p.position.y, 0.875f - 0.56f, 0.05f);
             EXPECT_LT(std::fabs(p.velocity.x) + std::fabs(p.velocity.z), 1e-3f);
         }},
        {"tropical: a pin leaving the lane falls into the deep channel and drops out",
         ALLEY_TROPICAL,
         {0.4f, -0.56f, 100.0f},
         lying,
         {-0.04f, 0, 0},
         600,
         [](const PinState& p) {
             EXPECT_EQ(p.state, PIN_ABSENT);
             // The pin is taken out while still falling: past 12.5, but before 14.44, where its
             // centre would be if it lay at a depth of 15.
             EXPECT_GT(p.position.y, 12.5f);
             EXPECT_LT(p.position.y, 15.0f - 0.56f);
         }},
        {"pushed past the end of the deck it drops out of the simulation",
         ALLEY_INDOOR,
         {5.0f, -0.56f, 188.8f},
         {1, 0, 0},
         {0, 0, 0.05f},
         300,
         [](const PinState& p) {
             EXPECT_EQ(p.state, PIN_ABSENT);
             // Dropping out must also clear the pin's output bit, which the loop below sets before
             // the samples.
             EXPECT_EQ(PinsToOutput & (1 << 30), 0);
         }},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetAlley(c.alley);
        ClearRack();
        NoBall();
        PlacePin(0, PIN_FREE, c.pos, c.axis, c.vel);
        // PlacePin does not touch the output mask, so slot 0's bit is set by hand; otherwise the
        // drop-out case would find it clear from the start.
        PinsToOutput = 1 << 30;
        // A single direct call leaves out forces and integration, so the speed change checked
        // comes from the surface alone.
        if (c.samples == 0)
            DetectPinWallCollision(0);
        for (int k = 0; k < c.samples; k++)
            Sample();
        for (float f : {Pins[0].position.x, Pins[0].position.y, Pins[0].velocity.x, Pins[0].velocity.y, Pins[0].axis.x})
            ASSERT_TRUE(std::isfinite(f));
        c.check(Pins[0]);
    }
    // Alley parameters are global, so the indoor values are put back for whatever runs next.
    SetAlley(ALLEY_INDOOR);
}
