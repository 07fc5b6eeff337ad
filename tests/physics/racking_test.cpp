/*
 * Racks pins in several ways and compares the global simulation state with exact expected values,
 * then checks a few vector helpers. SetupPins or SetupPinsFromTable fills Pins and PinsToRender
 * and leaves frame 0 of the recording behind, and GetPhysicsResultMask reads the pin states back.
 * In a pin mask slot i is bit 14 - i, so slot 0 is 0x4000 and slot 13 is 0x0002, while bit 0
 * belongs to the ball. The decal tests seed the generator first, because the expected directions
 * depend on the exact sequence of draws.
 */
#include <cstring>

#include "physics_fixture.h"
#include "shell/random.h"

TEST(PhysicsRacking, StandardRackPositionsFrameZeroAndResult)
{
    SetupPins((short)PINMASK_TENPINS, 1, 0, 0);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(Pins[i].state, PIN_STANDING) << i;
        EXPECT_EQ(PinsToRender[i], 1);
    }
    for (int i = 10; i < NUM_PIN_SLOTS; i++) {
        EXPECT_EQ(Pins[i].state, PIN_ABSENT);
        EXPECT_EQ(PinsToRender[i], 0);
    }
    // The sums are spelled out because EXPECT_EQ compares exact floats, and a constant folded by
    // hand, such as 5.3f, may round differently.
    EXPECT_EQ(Pins[0].position.x, 5.2f + 0.1f);
    EXPECT_EQ(Pins[0].position.z, 180.0f);
    EXPECT_EQ(Pins[0].position.y, -1.5f);
    // Pin 7 (slot 6) and pin 10 (slot 9) at the back corners, 12 inches apart in the row.
    EXPECT_EQ(Pins[6].position.x, (5.2f + 1.5f * -3.0f) + 0.1f);
    EXPECT_EQ(Pins[9].position.z, 180.0f + 2.598075f * 3.0f);
    EXPECT_NEAR(Pins[8].position.x - Pins[7].position.x, 3.0f, 1e-5f);
    // Negative y is up: the top lies 1.8125 above the pin's position at -1.5 and the bottom 0.9375
    // below it.
    EXPECT_EQ(Pins[4].topPoint.y, -3.3125f);
    EXPECT_EQ(Pins[4].bottomPoint.y, -0.5625f);
    EXPECT_EQ(Pins[4].neckPoint.y, -2.5f);

    EXPECT_EQ((u16)GetPhysicsResultMask(), PINMASK_TENPINS);
    EXPECT_EQ(GetPhysicsResultCount(), 10);
    EXPECT_EQ(NumPhysFrames, 1);
    // Frame 0 takes one record per standing pin, packed in slot order, so record 3 below belongs
    // to slot 3 only because slots 0 to 2 are racked too.
    EXPECT_EQ(OutputFramesUsed, 10);
    EXPECT_EQ(OutputFramesUsedSave, 10);
    EXPECT_EQ(PhysPinsMask[0], PINMASK_TENPINS);
    EXPECT_EQ(PhysDataIndex[0], 0);
    EXPECT_EQ(PhysOrientFrame[3].position.x, Pins[3].position.x);
    EXPECT_EQ(PhysOrientFrame[3].up.y, -1.0f);
    EXPECT_EQ(PhysicsDone, 0);
}

TEST(PhysicsRacking, ExtraSlotsStandOnTheHeadPinSpot)
{
    // 0x001e sets bits 4 to 1, which are slots 10 to 13.
    SetupPins(0x001e, 0, 0, 0);
    for (int i = 10; i < NUM_PIN_SLOTS; i++) {
        EXPECT_EQ(Pins[i].state, PIN_STANDING);
        EXPECT_EQ(Pins[i].position.x, 5.2f + 0.1f);
        EXPECT_EQ(Pins[i].position.z, 180.0f);
    }
    EXPECT_EQ(GetPhysicsResultCount(), 4);
}

TEST(PhysicsRacking, MaskBitsOutsideTheSlotsAreIgnored)
{
    // Bit 0 would claim a ball record in frame 0; bit 15 has no slot.
    SetupPins((short)0xffff, 0, 0, 0);
    EXPECT_EQ(PhysPinsMask[0], PINMASK_ALLSLOTS);
    EXPECT_EQ(OutputFramesUsed, 14);
    EXPECT_EQ((u16)GetPhysicsResultMask(), PINMASK_ALLSLOTS);
}

TEST(PhysicsRacking, DecalDrawsFollowTheFixedOrder)
{
    // Indoor variant: RandNum(2) picks which component is the eighth-step one.
    InitRandom(99);
    // The loop repeats the rack's draws in the same order, three RandNum calls per pin in either
    // branch. A draw of 4 gives 1 - 4 * 0.125 = 0.5; with 1.0 as the other component the direction
    // normalises to about (0.447, 0, 0.894).
    Vector_t expect[10];
    for (int i = 0; i < 10; i++) {
        Vector_t f{0, 0, 0};
        if (RandNum(2) != 0) {
            f.x = 1.0f - (float)RandNum(16) * 0.125f;
            f.z = RandNum(2) != 0 ? 1.0f : -1.0f;
        } else {
            f.x = RandNum(2) != 0 ? 1.0f : -1.0f;
            f.z = 1.0f - (float)RandNum(16) * 0.125f;
        }
        NormalizeVector(&f);
        expect[i] = f;
    }
    // Taken after the expected draws, this value shows later that SetupPins used up exactly as
    // many numbers, no more and no fewer.
    unsigned next = genrand();
    InitRandom(99);
    SetupPins((short)PINMASK_TENPINS, 1, 0, 0);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(Pins[i].forward.x, expect[i].x) << i;
        EXPECT_EQ(Pins[i].forward.y, 0.0f);
        EXPECT_EQ(Pins[i].forward.z, expect[i].z) << i;
    }
    EXPECT_EQ(genrand(), next);

    // Outdoor variant: x = -1, z from a side draw and a percentage.
    InitRandom(7);
    // The side must be drawn before the percentage. With d = 25 the z component is -0.75 if side
    // is nonzero and 0.75 if it is 0, before normalising.
    int side = RandNum(2), d = RandNum(100);
    Vector_t f{-1.0f, 0.0f, side ? (float)d / 100.0f - 1.0f : 1.0f - (float)d / 100.0f};
    NormalizeVector(&f);
    InitRandom(7);
    SetupPins(0x4000, 1, 0, 1);
    EXPECT_EQ(Pins[0].forward.x, f.x);
    EXPECT_EQ(Pins[0].forward.z, f.z);
}

TEST(PhysicsRacking, FixedAndKeptDecals)
{
    InitRandom(5);
    SetupPins((short)PINMASK_TENPINS, 1, 0, 0);
    unsigned afterRandom = genrand();
    InitRandom(5);
    // With both flags set the fixed direction wins, yet the generator must end in the same place
    // as without it, so later random events do not shift.
    SetupPins((short)PINMASK_TENPINS, 1, 1, 0);
    EXPECT_EQ(genrand(), afterRandom) << "the draws still happen with a fixed decal";
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(Pins[i].forward.x, 1.0f);
        EXPECT_EQ(Pins[i].forward.z, 0.0f);
    }

    InitRandom(11);
    SetupPins((short)PINMASK_TENPINS, 1, 0, 0);
    Vector_t kept[10];
    for (int i = 0; i < 10; i++)
        kept[i] = Pins[i].forward;
    // Reseeding twice gives the number a rack without draws would leave next in line.
    InitRandom(12);
    unsigned first = genrand();
    InitRandom(12);
    SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
    EXPECT_EQ(genrand(), first) << "no draws without random decals";
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(std::memcmp(&kept[i], &Pins[i].forward, sizeof(Vector_t)), 0) << i;
}

TEST(PhysicsRacking, RerackAfterAShotPutsBackTheDecalsThePinsTurnedAway)
{
    SetAlley(ALLEY_INDOOR);
    InitRandom(21);
    SetupPins((short)PINMASK_TENPINS, 1, 0, 0);
    Vector_t racked[10];
    for (int i = 0; i < 10; i++)
        racked[i] = Pins[i].forward;
    // A head-on shot: the pins it knocks over turn, their decal directions with them.
    ShotResult r = RollShot(5.3f, 0.0f, 70.0f, 0.0f, CpuBall());
    ASSERT_LT(r.left, 10);
    int turned = 0;
    for (int i = 0; i < 10; i++)
        turned += std::memcmp(&racked[i], &Pins[i].forward, sizeof(Vector_t)) != 0;
    ASSERT_GT(turned, 0) << "the shot must turn a pin for the re-rack to have something to undo";
    // With random decals off the directions must come from what was racked, not from the current
    // Pins, which the shot has changed.
    SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(std::memcmp(&racked[i], &Pins[i].forward, sizeof(Vector_t)), 0) << i;
        EXPECT_EQ(Pins[i].axis.y, -1.0f) << i;
    }
}

TEST(PhysicsRacking, TableRackUsesEntryPerSlotAndFixedPointHeights)
{
    PinPositionTable table{};
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        table.pin[i] = {1.0f + 0.5f * (float)i, -1.25f, 150.0f + (float)i};
    // The table is passed as plain floats, three per slot, and is indexed by slot rather than by
    // racked pin: slot 13 reads x = 1 + 0.5 * 13 = 7.5 and z = 163 although only two pins stand.
    SetupPinsFromTable(0x2002, 0, 0, &table.pin[0].x);  // slots 1 and 13
    EXPECT_EQ(Pins[0].state, PIN_ABSENT);
    EXPECT_EQ(Pins[1].state, PIN_STANDING);
    EXPECT_EQ(Pins[1].position.x, 1.5f);
    EXPECT_EQ(Pins[1].position.y, -1.25f);
    EXPECT_EQ(Pins[13].position.z, 163.0f);
    // The end points keep the standard heights even though the table puts the pin's position at
    // -1.25 instead of -1.5.
    EXPECT_EQ(Pins[13].bottomPoint.y, -0.5625f);
    EXPECT_EQ(Pins[13].topPoint.x, 7.5f);
    EXPECT_EQ(PhysPinsMask[0], 0x2002);
    EXPECT_EQ(OutputFramesUsed, 2);
}

TEST(PhysicsRacking, SetPhysicsResultOverridesWhateverTheRack)
{
    SetupPins(0x4000, 0, 0, 0);
    // An argument of 1 reports every slot down and 0 reports all 14 standing, even though only the
    // head pin was racked.
    SetPhysicsResult(1);
    EXPECT_EQ(GetPhysicsResultMask(), 0);
    EXPECT_EQ(GetPhysicsResultCount(), 0);
    SetPhysicsResult(0);
    EXPECT_EQ((u16)GetPhysicsResultMask(), 0x7ffe);
    EXPECT_EQ(GetPhysicsResultCount(), 14);
}

TEST(PhysicsRacking, ResultCountsWobblingAsStandingAndFreeOrAbsentAsDown)
{
    SetupPins((short)PINMASK_TENPINS, 0, 0, 0);
    Pins[0].state = PIN_WOBBLING;
    Pins[1].state = PIN_FREE;
    Pins[2].state = PIN_ABSENT;
    // 0x3000 covers slots 1 and 2, the free and the absent pin; the wobbling pin in slot 0 keeps
    // its bit.
    EXPECT_EQ((u16)GetPhysicsResultMask(), PINMASK_TENPINS & ~0x3000);
    EXPECT_EQ(GetPhysicsResultCount(), 8);
}

TEST(PhysicsRacking, AlleyParametersInPhysicsUnits)
{
    SetAlley(ALLEY_INDOOR);
    EXPECT_EQ(PhysicsChannelWidth, 2.3125f);
    EXPECT_EQ(PhysicsCenteringSpeed, (1.0f / 120.0f) * 0.25f);
    EXPECT_EQ(PhysicsGutterDepth, 0.875f);
    EXPECT_EQ(PhysicsBackWallDistance, 196.546875f);
    EXPECT_EQ(PhysicsWallLeft, -2.3125f);
    EXPECT_EQ(PhysicsWallRight, 10.4f + 2.3125f);
    SetAlley(ALLEY_TROPICAL);
    EXPECT_EQ(PhysicsWallLeft, -50.0f);
    EXPECT_EQ(PhysicsGutterDepth, 15.0f);
    // The back wall is measured from 189.046875: the indoor alley adds 7.5 to it, this one 50.
    EXPECT_EQ(PhysicsBackWallDistance, 189.046875f + 50.0f);
    EXPECT_EQ(PhysicsCenteringSpeed, 0.0f);
    // The alley parameters are globals, so the indoor values are put back for whichever test runs
    // next.
    SetAlley(ALLEY_INDOOR);
}

TEST(PhysicsVectors, NormalizeAndFastNorm)
{
    Vector_t v{3.0f, 0.0f, -4.0f};
    NormalizeVector(&v);
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.z, -0.8f);
    Vector_t w{1.0f, -3.0f, 2.0f};
    // Both factors are 3: the largest magnitude is 3, and the other two add up to 1 + 2. The
    // result, about 3.94, estimates the true length of 3.74.
    EXPECT_FLOAT_EQ(FastNorm(&w), 0.9264f * 3.0f + 0.3872f * 3.0f);
}

TEST(PhysicsVectors, OrientVectorsOfMovingPinsOnly)
{
    ClearRack();
    PlacePin(0, PIN_FREE, {5, -1, 100}, {0.0f, -2.0f, 0.0f});
    // This direction leans along the axis. Removing that part leaves (1, 0, 0), whereas
    // normalising alone would give about 0.707 in x and y.
    Pins[0].forward = {1.0f, 1.0f, 0.0f};
    PlacePin(1, PIN_STANDING, {3, -1.5f, 100}, {0.0f, -2.0f, 0.0f});
    NormalizeOrientVectors();
    EXPECT_EQ(Pins[0].axis.y, -1.0f);
    EXPECT_EQ(Pins[0].forward.x, 1.0f);
    EXPECT_EQ(Pins[0].forward.y, 0.0f);
    EXPECT_EQ(Pins[1].axis.y, -2.0f) << "standing pins are left alone";
}
