/*
 * Checks broad results of whole shots with the computer's ball: pocket hits can strike, a head-on
 * hit leaves pins, and edge balls leave at least three. The last test follows each pin through the
 * per-frame masks. SetUp resets alley, pattern and ball oil before each test, and RollShot racks
 * the pins anew for each shot.
 */
#include "physics_fixture.h"

// Loose outcome properties on the computer's fixed-friction lane at a normal speed.
class PhysicsOutcome : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAlley(ALLEY_INDOOR);
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
    }
    // Straight balls released across the lane, aimed to arrive between xLo and xHi.
    int StrikesInto(float xLo, float xHi)
    {
        int strikes = 0;
        for (float target = xLo; target <= xHi; target += 0.1f)
            for (float x0 = 3.0f; x0 <= 8.0f; x0 += 1.0f) {
                // Sideways speed that covers the offset in the time the ball needs for 180 units
                // at speed 70: from 3.0 to 5.8 it is 2.8 / 180 * 70 = 1.09.
                float vx = (target - x0) / 180.0f * 70.0f;
                if (RollShot(x0, vx, 70.0f, 0.0f, CpuBall()).left == 0)
                    strikes++;
            }
        return strikes;
    }
};

TEST_F(PhysicsOutcome, SomeStraightBallIntoEachPocketStrikes)
{
    EXPECT_GT(StrikesInto(5.8f, 6.4f), 0) << "pocket between pins 1 and 3";
    EXPECT_GT(StrikesInto(4.2f, 4.8f), 0) << "pocket between pins 1 and 2";
}

TEST_F(PhysicsOutcome, HeadOnHitLeavesPins)
{
    ShotResult r = RollShot(5.3f, 0.0f, 70.0f, 0.0f, CpuBall());
    EXPECT_GT(r.left, 0);
    EXPECT_EQ(r.mask & PinSlotBit(0), 0) << "the head pin goes";
}

TEST_F(PhysicsOutcome, EdgeBallLeavesThreeOrMore)
{
    for (float x : {0.6f, 9.8f}) {
        ShotResult r = RollShot(x, 0.0f, 70.0f, 0.0f, CpuBall());
        EXPECT_GE(r.left, 3) << x;
        EXPECT_LT(r.left, 10) << x;
    }
}

TEST_F(PhysicsOutcome, HitPinsAreRecordedFromTheirFirstHitUntilTheyDropOut)
{
    ShotResult r = RollShot(3.0f, (5.5f - 3.0f) / 180.0f * 70.0f, 70.0f, 0.0f, CpuBall());
    ASSERT_EQ(r.left, 0);
    for (int i = 0; i < 10; i++) {
        const int hit = FramePinStartWobble[i];
        // Zero means the pin was never hit, so in a strike each pin needs a positive frame.
        ASSERT_GT(hit, 0) << i;
        const u16 bit = PinSlotBit(i);
        for (int f = 1; f < hit; f++)
            ASSERT_EQ(PhysPinsMask[f] & bit, 0) << "pin " << i << " frame " << f;
        int f = hit;
        // Stops at the first frame without the pin, or at the end of the recording. An absent pin
        // must then stay out of all later frames, while one still present must have no gap at all.
        while (f < NumPhysFrames && (PhysPinsMask[f] & bit))
            f++;
        EXPECT_GT(f, hit) << i;
        if (Pins[i].state == PIN_ABSENT) {
            for (; f < NumPhysFrames; f++)
                ASSERT_EQ(PhysPinsMask[f] & bit, 0) << "pin " << i << " back after dropping";
        } else {
            EXPECT_EQ(f, NumPhysFrames) << "a pin still on the deck is recorded to the end";
        }
        // Zero means the pin never came free; otherwise that cannot come before its first hit.
        if (FramePinActivates[i] != 0) {
            EXPECT_GE(FramePinActivates[i], hit);
        }
    }
}
