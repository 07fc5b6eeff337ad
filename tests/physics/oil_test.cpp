/*
 * Tests the lane oil: the built-in patterns, the friction a sliding ball gets from them, and the
 * oil that ball and lane exchange. The friction and wear tests point the global Oil at a local
 * grid, set the ball's globals by hand and call BallSlidingStep once or a few times. The later
 * tests roll whole shots with RollShot and compare the active grid or the recorded frames. Since
 * this state is global, each test sets what it depends on before it calls the physics.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "physics_fixture.h"

TEST(PhysicsOil, BuiltInPatternsAndTheirBounds)
{
    ASSERT_EQ(GetOilPatternSize(), 704);
    ASSERT_EQ(SetNewOilPattern(OIL_BLEND), 1);
    // Fetched once and read again after later SetNewOilPattern calls, so the test relies on the
    // active grid staying at one address while its contents change.
    const OilGrid* g = GetActiveOilPattern();
    EXPECT_EQ(g->cell[0][0], 23014);
    EXPECT_EQ(g->cell[0][7], 60140);
    EXPECT_EQ(g->cell[3][9], 42693);
    EXPECT_EQ(g->cell[8][15], 11448);
    EXPECT_EQ(g->cell[9][0], 10568);
    EXPECT_EQ(g->cell[11][8], 12800);
    EXPECT_EQ(g->cell[13][15], 3019);

    // Row 13 holds half of the rows before it, rounded down: an edge of 30195 becomes 15097, and a
    // middle of 51200 becomes 25600.
    struct Flat {
        OilPattern p;
        u16 mid, edge, mid13, edge13;
    } flats[] = {{OIL_FLATHVY, 51200, 30195, 25600, 15097},
                 {OIL_FLATMED, 30720, 18117, 15360, 9058},
                 {OIL_FLATLOW, 14336, 8455, 7168, 4227}};
    for (const Flat& f : flats) {
        ASSERT_EQ(SetNewOilPattern(f.p), 1);
        EXPECT_EQ(g->cell[0][0], f.edge);
        EXPECT_EQ(g->cell[12][15], f.edge);
        EXPECT_EQ(g->cell[5][7], f.mid);
        EXPECT_EQ(g->cell[13][3], f.mid13);
        EXPECT_EQ(g->cell[13][0], f.edge13);
    }

    // Every pattern is symmetric about the lane's centre and dry beyond its oiled rows.
    const int lastOiledRow[NUM_OIL_PATTERNS] = {13, 13, 13, 13, 13, 15, 13};
    for (int p = 0; p < NUM_OIL_PATTERNS; p++) {
        const OilGrid* b = GetBuiltInOilPattern(p);
        ASSERT_NE(b, nullptr);
        for (int r = 0; r < OIL_ROWS; r++)
            for (int c = 0; c < OIL_COLUMNS; c++) {
                // The last oiled row is inclusive, and up to it even the outermost columns must
                // hold some oil. The pattern at index 5 reaches row 15, the others row 13.
                if (r > lastOiledRow[p]) {
                    EXPECT_EQ(b->cell[r][c], 0) << p << " " << r << " " << c;
                } else {
                    EXPECT_GT(b->cell[r][c], 0) << p << " " << r << " " << c;
                }
                // Column c mirrors column 15 - c, so 0 pairs with 15 and 7 with 8. OIL_BLEND is
                // exempt from this check.
                if (p != OIL_BLEND) {
                    EXPECT_EQ(b->cell[r][c], b->cell[r][15 - c]) << p;
                }
            }
    }
    EXPECT_EQ(GetBuiltInOilPattern(OIL_PYRAMID)->cell[4][7], 44688);
    EXPECT_EQ(GetBuiltInOilPattern(OIL_PYRAMID)->cell[4][1], 14599);
    EXPECT_EQ(GetBuiltInOilPattern(OIL_RAMP)->cell[0][1], 54351);
    EXPECT_EQ(GetBuiltInOilPattern(OIL_RAMP)->cell[8][5], 38400);
    EXPECT_EQ(GetBuiltInOilPattern(OIL_TOPHAT)->cell[0][3], 25994);
    EXPECT_EQ(GetBuiltInOilPattern(OIL_TOPHAT)->cell[13][5], 15360);
}

TEST(PhysicsOil, InvalidPatternKeepsTheGridAndSaveRestoreRoundTrips)
{
    SetNewOilPattern(OIL_TOPHAT);
    OilGrid before = *GetActiveOilPattern();
    // One index on either side of the valid range: both calls must return 0 and leave the active
    // grid byte for byte as it was.
    EXPECT_EQ(SetNewOilPattern((OilPattern)7), 0);
    EXPECT_EQ(SetNewOilPattern((OilPattern)-1), 0);
    EXPECT_EQ(std::memcmp(&before, GetActiveOilPattern(), sizeof before), 0);

    // Loading another pattern between save and restore makes sure that the restore has something
    // to undo.
    SaveActiveOilPattern();
    SetNewOilPattern(OIL_BLEND);
    RestoreActiveOilPattern();
    EXPECT_EQ(std::memcmp(&before, GetActiveOilPattern(), sizeof before), 0);
}

// One sliding step for a ball at (x, z) on a grid holding `cell` everywhere.
struct FrictionCase {
    const char* name;
    ThrowType type;
    float x, z;
    u16 cell;
    u16 ballOil, absorb;
    float ballMu;
    int inGutter;
    float mu;
};

TEST(PhysicsOil, FrictionByOilAmountAndThrowType)
{
    const FrictionCase cases[] = {
        {"dry cell is the ball's own friction", THROW_HUMAN, 5, 50, 0, 0, 20, 0.5f, 0, 0.5f},
        {"light oil, first line", THROW_HUMAN, 5, 50, 2048, 0, 20, 0.5f, 0, 0.25f},
        {"light oil capped by the ball", THROW_HUMAN, 5, 50, 2048, 0, 20, 0.2f, 0, 0.2f},
        {"heavy oil, second line", THROW_HUMAN, 5, 50, 20480, 0, 20, 0.5f, 0, 0.0275f - 0.00041666665f * 10.0f},
        {"carried oil above the hold adds an eighth", THROW_HUMAN_DISPERSION, 5, 50, 1024, 8212, 20, 0.5f, 0, 0.25f},
        {"carried oil within the hold adds nothing", THROW_HUMAN, 5, 50, 2048, 20, 20, 0.5f, 0, 0.25f},
        {"beyond the oil grid", THROW_HUMAN, 5, 176, 20480, 0, 20, 0.5f, 0, 0.5f},
        {"in the gutter", THROW_HUMAN, -0.5f, 50, 20480, 0, 20, 0.5f, 1, 0.5f},
        {"computer lane, front", THROW_CPU, 5, 104.9f, 0, 0, 20, 0.27f, 0, 0.07f},
        {"computer lane, front, no cap", THROW_CPU_DISPERSION, 5, 10, 0, 0, 20, 0.05f, 0, 0.07f},
        {"computer lane, back end", THROW_CPU, 5, 105, 20480, 0, 20, 0.27f, 0, 0.27f},
    };
    for (const FrictionCase& c : cases) {
        // A new grid for each row, because a step with a dispersion throw changes the cell under
        // the ball.
        OilGrid grid;
        for (auto& row : grid.cell)
            for (auto& v : row)
                v = c.cell;
        Oil = &grid;
        whichthrow = c.type;
        Ball.position = {c.x, -1.06875f, c.z};
        FrameBallHitGutter = c.inGutter;
        BallMu = c.ballMu;
        BallOilAbsorb = c.absorb;
        BallTrackFlare = 0;
        BallAbsorbRate = 0;
        SetBallOil(c.ballOil);
        EXPECT_FLOAT_EQ(BallSlidingStep(), c.mu) << c.name;
    }
    // The flag is global, so it is left clear for the tests that follow.
    FrameBallHitGutter = 0;
}

TEST(PhysicsOil, BothFrictionLinesMeetAtTheBreakpoint)
{
    // o = 654 / 119, just below and at the double-precision breakpoint.
    OilGrid grid{};
    Oil = &grid;
    whichthrow = THROW_HUMAN;
    Ball.position = {5.0f, -1.06875f, 40.0f};
    FrameBallHitGutter = 0;
    BallMu = 1.0f;
    BallOilAbsorb = 0;
    BallTrackFlare = 0;
    SetBallOil(0);
    // The ball at x = 5.0 is over column 7, as 5.0 / 0.65 = 7.69, and z = 40 falls in row 5. A
    // plain human throw leaves the cell unworn, so repeated steps read the same value.
    grid.cell[5][7] = 11255;  // o = 5.49560546875
    EXPECT_NEAR(BallSlidingStep(), 0.0252f, 5e-5f);
    grid.cell[5][7] = 11256;  // o = 5.49609375, on the second line
    EXPECT_NEAR(BallSlidingStep(), 0.0252f, 5e-5f);
    // The tolerance above is too wide to tell the lines apart here, as they differ by only about
    // 0.000015; this tight comparison shows that the second line was used.
    EXPECT_FLOAT_EQ(BallSlidingStep(), 0.0275f - 0.00041666665f * 5.49609375f);
}

// Pick-up is cell / 1024, doubled at rate 1 and halved at rate -1: 61440 gives 60, 120 or 30.
// Lay-down is an eighth of the oil above the hold: (820 - 20) / 8 = 100 down and 1 up turn 1024
// into 1123 and 820 into 721. A ball that starts empty lays nothing down in the step that lifts it
// to 60. Flare then takes oil from the ball without returning it to the cell: 60 - 8 = 52.
TEST(PhysicsOil, WearPickUpLayDownAndFlare)
{
    struct Case {
        const char* name;
        u16 cell, ballOil, absorb, flare;
        int rate;
        u16 cellAfter, ballOilAfter;
    } cases[] = {
        {"pick up cell / 1024", 61440, 0, 20, 0, 0, 61380, 60},
        {"faster pick up", 61440, 0, 20, 0, 1, 61320, 120},
        {"slower pick up", 61440, 0, 20, 0, -1, 61410, 30},
        {"a full ball lays oil down", 1024, 820, 20, 0, 0, 1123, 721},
        {"flare after the wear", 61440, 0, 20, 8, 0, 61380, 52},
        {"flare stops at zero", 0, 5, 20, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OilGrid grid{};
        grid.cell[2][3] = c.cell;
        Oil = &grid;
        whichthrow = THROW_HUMAN_DISPERSION;
        Ball.position = {3.0f * 0.65f + 0.1f, -1.06875f, 20.0f};
        FrameBallHitGutter = 0;
        BallMu = 0.5f;
        BallOilAbsorb = c.absorb;
        BallTrackFlare = c.flare;
        BallAbsorbRate = c.rate;
        SetBallOil(c.ballOil);
        BallSlidingStep();
        EXPECT_EQ(grid.cell[2][3], c.cellAfter) << c.name;
        EXPECT_EQ(GetBallOil(), c.ballOilAfter) << c.name;
    }
}

TEST(PhysicsOil, OnlyDispersionShotsWearTheLane)
{
    SetAlley(ALLEY_INDOOR);
    // Copied by value, as the reference that the worn grid is compared with after each shot.
    const OilGrid blend = *GetBuiltInOilPattern(OIL_BLEND);
    struct Case {
        ThrowType type;
        bool wears;
    } cases[] = {
        {THROW_HUMAN, false}, {THROW_CPU_DISPERSION, true}, {THROW_CPU, false}, {THROW_HUMAN_DISPERSION, true}};
    for (const Case& c : cases) {
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
        RollShot(6.0f, -0.2f, 70.0f, 0.0f, UrethaneBall(), c.type);
        const OilGrid* g = GetActiveOilPattern();
        int changed = 0;
        for (int r = 0; r < OIL_ROWS; r++)
            for (int col = 0; col < OIL_COLUMNS; col++)
                if (g->cell[r][col] != blend.cell[r][col]) {
                    changed++;
                    // At steady speed the ball drifts 0.2 * 180 / 70 = 0.51 on its way to the
                    // pins, from x = 6.0 to about 5.49, which is column 9 and then column 8.
                    EXPECT_TRUE(col >= 8 && col <= 9) << "cell off the ball's path " << r;
                }
        EXPECT_EQ(changed > 0, c.wears) << c.type;
        if (!c.wears) {
            EXPECT_EQ(std::memcmp(g, &blend, sizeof blend), 0) << c.type;
        }
    }
}

TEST(PhysicsOil, CarriedOilDecidesWhetherAShotRepeats)
{
    SetAlley(ALLEY_INDOOR);
    SetNewOilPattern(OIL_BLEND);
    auto frames = [](u16 oil) {
        SetBallOil(oil);
        RollShot(7.5f, -0.6f, 68.0f, -0.5f, UrethaneBall(), THROW_HUMAN);
        // The records are copied out because the next shot overwrites the global arrays.
        std::vector<RefFrame_t> rec(PhysOrientFrame, PhysOrientFrame + OutputFramesUsed);
        return std::make_pair(rec, GetBallOil());
    };
    auto a = frames(0);
    auto b = frames(0);
    // THROW_HUMAN does not wear the lane, so all three shots meet the same pattern and the carried
    // oil is the only input that differs.
    auto c = frames(3000);
    ASSERT_EQ(a.first.size(), b.first.size());
    EXPECT_EQ(std::memcmp(a.first.data(), b.first.data(), a.first.size() * sizeof(RefFrame_t)), 0);
    EXPECT_EQ(a.second, b.second);
    bool same = a.first.size() == c.first.size() &&
                std::memcmp(a.first.data(), c.first.data(), a.first.size() * sizeof(RefFrame_t)) == 0;
    EXPECT_FALSE(same);
}
