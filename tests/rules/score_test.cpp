// Whole games bowled through the physics result, ScoreUpdateStandardScore and BowlerNextFrame.
#include "rules/score.h"
#include "menu/menu.h"

#include "bowler/bowler.h"
#include "rules/unlockables.h"
#include "rules_fixture.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

// Bowls whole games against the real rack and checks the score board, turn state and unlocks they
// leave behind. Each ball takes the same path: pins are racked from standingPins and knocked down,
// ScoreUpdateStandardScore reads the result into the current cell, then BowlerNextFrame moves the
// cell, ball and rack on. That order matters, because scoring must see the cell and ball before
// they advance. The bowler slots, unlock flags and message box are globals shared by the tests, so
// the fixture resets them before each one.
class BowledGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, since no total means anything if a full rack
        // does not count as ten pins.
        ASSERT_TRUE(FullRackReadsBack());
        UnlockableInit();
        GameErrorMenuDeactivate(0);
        // The loop variable hides the member b, which is pointed at slot 0 only after every slot
        // is blank.
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        b = &Bowlers[0];
        StartGame(b, 2);
    }
    _MYBOWLER* b = nullptr;
};

TEST_F(BowledGame, ClassicGamesEndOnTheirLastBall)
{
    for (const ClassicGame& game : ClassicGames()) {
        SCOPED_TRACE(game.name);
        StartGame(b, 2);
        for (size_t i = 0; i < game.balls.size(); i++) {
            // Fatal, so a game that ends early stops here instead of bowling its remaining balls
            // into a finished board.
            ASSERT_LT(b->frameShown, 10) << "game over before ball " << i + 1;
            Bowl(b, game.balls[i]);
        }
        EXPECT_EQ(b->frameShown, 10);
        for (int f = 0; f < 10; f++)
            EXPECT_EQ(b->scoreFrames[f].total, game.totals[f]) << "frame " << f + 1;
        // With no balls left, the lowest and highest predictions must both meet the final total.
        EXPECT_EQ(ScoreGetPredictedScore(b, 0), game.totals[9]);
        EXPECT_EQ(ScoreGetPredictedScore(b, 1), game.totals[9]);

        // Scoring the last ball again changes nothing.
        ScoreUpdateStandardScore(b);
        EXPECT_EQ(b->scoreFrames[9].total, game.totals[9]);
    }
}

TEST_F(BowledGame, TenthFrameMarks)
{
    struct Case {
        const char* name;
        std::vector<int> tenth;
        int first, second, third;
    };
    // The third mark stays SCORE_EMPTY when two balls end the frame. After a strike, 7 then 3
    // makes the third ball the spare, while 0 then 2 stays as plain counts.
    const Case cases[] = {
        {"three strikes", {10, 10, 10}, SCORE_STRIKE, SCORE_STRIKE, SCORE_STRIKE},
        {"strike, 7, 3", {10, 7, 3}, SCORE_STRIKE, 7, SCORE_SPARE},
        {"strike, strike, 4", {10, 10, 4}, SCORE_STRIKE, SCORE_STRIKE, 4},
        {"strike, 0, 2", {10, 0, 2}, SCORE_STRIKE, 0, 2},
        {"9, spare, strike", {9, 1, 10}, 9, SCORE_SPARE, SCORE_STRIKE},
        {"0, spare, 0", {0, 10, 0}, 0, SCORE_SPARE, 0},
        {"7, 2", {7, 2}, 7, 2, SCORE_EMPTY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame(b, 2);
        BowlAll(b, std::vector<int>(18, 0));
        EXPECT_EQ(b->frameShown, 9);
        for (size_t i = 0; i < c.tenth.size(); i++) {
            ASSERT_LT(b->frameShown, 10);
            Bowl(b, c.tenth[i]);
            // Frame index 9 stays shown through the bonus balls and turns to 10 only on the last
            // one.
            EXPECT_EQ(b->frameShown, i + 1 == c.tenth.size() ? 10 : 9);
        }
        EXPECT_EQ(b->scoreFrames[9].first, c.first);
        EXPECT_EQ(b->scoreFrames[9].second, c.second);
        EXPECT_EQ(b->scoreFrames[9].third, c.third);
    }
}

TEST_F(BowledGame, PerfectGameFillsTheBonusCells)
{
    BowlAll(b, std::vector<int>(12, 10));
    // Every strike moves on one cell, so the two bonus strikes land in cells 10 and 11 and the
    // index stops at 12.
    EXPECT_EQ(b->scoreCell, 12);
    EXPECT_EQ(b->frameShown, 10);
    for (int c = 0; c < 12; c++)
        EXPECT_EQ(b->scoreFrames[c].first, SCORE_STRIKE) << "cell " << c;
    EXPECT_EQ(b->scoreFrames[12].first, SCORE_EMPTY);
    EXPECT_EQ(b->scoreFrames[9].total, 300);
}

TEST_F(BowledGame, StrikeWaitsForTwoBalls)
{
    // Four open frames give 28. The strike in frame 5 has seen only the 6, so its total and all
    // later ones stay empty. The 2 then settles both: 28 + 10 + 6 + 2 = 46, and 46 + 8 = 54.
    BowlAll(b, {3, 4, 3, 4, 3, 4, 3, 4, 10, 6});
    EXPECT_EQ(b->scoreFrames[3].total, 28);
    for (int f = 4; f < SCORE_CELLS; f++)
        EXPECT_EQ(b->scoreFrames[f].total, SCORE_EMPTY) << "frame " << f + 1;
    Bowl(b, 2);
    EXPECT_EQ(b->scoreFrames[4].total, 46);
    EXPECT_EQ(b->scoreFrames[5].total, 54);
    EXPECT_EQ(b->scoreFrames[6].total, SCORE_EMPTY);
}

TEST_F(BowledGame, ZeroThenTenIsASpare)
{
    BowlAll(b, {0, 10});
    EXPECT_EQ(b->frameCounts[0].first, 0);
    // The raw count keeps the 10 although the board shows a spare mark, so ten pins on a second
    // ball are not taken for a strike.
    EXPECT_EQ(b->frameCounts[0].second, 10);
    EXPECT_EQ(b->scoreFrames[0].first, 0);
    EXPECT_EQ(b->scoreFrames[0].second, SCORE_SPARE);
    EXPECT_EQ(b->scoreCell, 1);
    EXPECT_EQ(b->standingPins, FULL_RACK);
}

TEST_F(BowledGame, PredictedScoresAfterTheFirstBalls)
{
    EXPECT_EQ(ScoreGetPredictedScore(b, 0), 0);
    EXPECT_EQ(ScoreGetPredictedScore(b, 1), 300);
    Bowl(b, 10);
    EXPECT_EQ(ScoreGetPredictedScore(b, 0), 10);
    EXPECT_EQ(ScoreGetPredictedScore(b, 1), 300);
    Bowl(b, 7);
    // Lowest: 10 + 7 for the strike plus 7 for the open frame, 24. Highest: the 7 becomes a spare,
    // so 20 + 20 + 8 * 30 = 280.
    EXPECT_EQ(ScoreGetPredictedScore(b, 0), 24);
    EXPECT_EQ(ScoreGetPredictedScore(b, 1), 280);
    Bowl(b, 3);
    EXPECT_EQ(ScoreGetPredictedScore(b, 0), 30);
    EXPECT_EQ(ScoreGetPredictedScore(b, 1), 280);
}

TEST_F(BowledGame, SplitFlagsOnlyForBallsMeetingAFullRack)
{
    const int sevenTen = PinSet({7, 10});
    RollLeaving(b, sevenTen);
    ScoreBall(b);
    EXPECT_EQ(b->scoreFrames[0].split[0], 1);
    EXPECT_EQ(b->standingPins, sevenTen);
    RollLeaving(b, PinSet({10}));  // the second ball can leave anything: never flagged
    ScoreBall(b);
    EXPECT_EQ(b->scoreFrames[0].split[0], 1);
    // Two pins left from a full rack are not enough for the flag: 2 and 4 are no split.
    RollLeaving(b, PinSet({2, 4}));
    ScoreBall(b);
    EXPECT_EQ(b->scoreFrames[1].split[0], 0);

    // Tenth frame: strike, a split on the second ball, the third at the leave.
    StartGame(b, 2);
    BowlAll(b, std::vector<int>(18, 0));
    Bowl(b, 10);
    // The strike brought back a full rack, so the second ball can be flagged, under its own index
    // 1.
    RollLeaving(b, PinSet({4, 6}));
    ScoreBall(b);
    RollLeaving(b, PinSet({6}));
    ScoreBall(b);
    EXPECT_EQ(b->frameShown, 10);
    EXPECT_EQ(b->scoreFrames[9].split[0], 0);
    EXPECT_EQ(b->scoreFrames[9].split[1], 1);
    EXPECT_EQ(b->scoreFrames[9].split[2], 0);

    // Tenth frame: a spare, then a split on the fresh rack.
    StartGame(b, 2);
    BowlAll(b, std::vector<int>(18, 0));
    BowlAll(b, {5, 5});
    RollLeaving(b, sevenTen);
    ScoreBall(b);
    EXPECT_EQ(b->scoreFrames[9].split[2], 1);
    EXPECT_EQ(b->scoreFrames[9].third, 8);
}

TEST_F(BowledGame, StrikeStreakAcrossTheTenthFrame)
{
    EXPECT_EQ(ScoreStrikeStreak(b), 0);
    Bowl(b, 7);
    EXPECT_EQ(ScoreStrikeStreak(b), 0);  // second ball in play
    Bowl(b, 2);
    // Fourteen gutter balls fill frames 3 to 8, and frame 9 too would need sixteen, so the next
    // two strikes fall in frame 9 and on the tenth frame's first ball.
    BowlAll(b, std::vector<int>(14, 0));
    BowlAll(b, {10, 10});
    EXPECT_EQ(ScoreStrikeStreak(b), 2);  // ninth and tenth frame's first ball
    Bowl(b, 10);
    EXPECT_EQ(ScoreStrikeStreak(b), 3);  // folded into cell 9
    EXPECT_EQ(b->scoreCell, 11);
    Bowl(b, 10);
    EXPECT_EQ(ScoreStrikeStreak(b), 4);
    EXPECT_EQ(b->frameShown, 10);
}

TEST_F(BowledGame, FourStrikesInARowUnlockForAHumanOnly)
{
    // Six strikes, but the spare in frame 4 splits them into two runs of three, so only the next
    // strike makes four in a row.
    const std::vector<int> run = {10, 10, 10, 9, 1, 10, 10, 10};
    _MYBOWLER* cpu = &Bowlers[1];
    StartGame(cpu, 4);
    BowlAll(cpu, run);
    Bowl(cpu, 10);
    EXPECT_EQ(Unlocked[UNLOCK_PIRATE_NIGHT], 0);

    StartGame(b, AI_HUMAN);
    b->unlocks = Unlocked;
    BowlAll(b, run);
    EXPECT_EQ(Unlocked[UNLOCK_PIRATE_NIGHT], 0);
    EXPECT_EQ(GameErrorDisplay, 0);
    Bowl(b, 10);
    EXPECT_EQ(Unlocked[UNLOCK_PIRATE_NIGHT], 1);
    EXPECT_EQ(GameErrorDisplay, 1);

    // Already open: no second box.
    GameErrorMenuDeactivate(0);
    // This fifth strike still extends the run, so it is the flag already being set that keeps the
    // box closed.
    Bowl(b, 10);
    EXPECT_EQ(GameErrorDisplay, 0);
}

TEST_F(BowledGame, TurnAdvance)
{
    // A first ball leaving pins keeps the cell for the second ball at the leave.
    RollLeaving(b, PinSet({4, 7}));
    // Called without scoring first: the turn advances from the pins left standing, not from the
    // score board.
    BowlerNextFrame(b, FULL_RACK);
    EXPECT_EQ(b->scoreCell, 0);
    EXPECT_EQ(b->ballInFrame, 1);
    EXPECT_EQ(b->standingPins, PinSet({4, 7}));

    // A spare moves on with the rack passed in.
    RollLeaving(b, 0);
    // 0x7c00 holds pins 1 to 5 only, which shows that the new rack is the one passed in and not a
    // fixed full rack.
    BowlerNextFrame(b, 0x7c00);
    EXPECT_EQ(b->scoreCell, 1);
    EXPECT_EQ(b->ballInFrame, 0);
    EXPECT_EQ(b->frameShown, 1);
    EXPECT_EQ(b->standingPins, 0x7c00);

    // A strike on the tenth frame's first ball keeps frame 9 shown.
    b->scoreCell = 9;
    b->frameShown = 9;
    b->standingPins = FULL_RACK;
    RollLeaving(b, 0);
    BowlerNextFrame(b, FULL_RACK);
    EXPECT_EQ(b->scoreCell, 10);
    EXPECT_EQ(b->frameShown, 9);

    // Once the game is over the frame shown stays 10.
    b->frameShown = 10;
    RollLeaving(b, 0);
    BowlerNextFrame(b, FULL_RACK);
    EXPECT_EQ(b->frameShown, 10);
}

TEST(ScoreBoard, InitializeClearsEverySlotButNotTheCounts)
{
    for (_MYBOWLER& b : Bowlers) {
        // Slots not in use must be cleared as well.
        b.inUse = 0;
        b.scoreFrames[4].total = 77;
        b.scoreFrames[9].split[2] = 1;
        b.frameCounts[4].first = 7;
    }
    InitializeScoreBoard();
    for (_MYBOWLER& b : Bowlers) {
        for (const ScoreFrame& f : b.scoreFrames) {
            EXPECT_EQ(f.first, SCORE_EMPTY);
            EXPECT_EQ(f.second, SCORE_EMPTY);
            EXPECT_EQ(f.third, SCORE_EMPTY);
            EXPECT_EQ(f.total, SCORE_EMPTY);
            EXPECT_EQ(f.split[0] | f.split[1] | f.split[2], 0);
        }
        // The counts survive a board reset, which is why StartGame clears them separately.
        EXPECT_EQ(b.frameCounts[4].first, 7);
    }
}
