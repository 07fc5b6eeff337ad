// The scoring core as a pure function of the counts (the form simulated games use).
#include "rules/score.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

#include <vector>

// Lays the balls of a game out in cells as the bowled turn does (a strike moves on, the tenth
// frame's bonus balls go to cells 10 and 11) and scores it with the core alone.
struct CoreGame {
    FrameCounts counts[SCORE_CELLS];
    ScoreFrame board[SCORE_CELLS];
    int over = 0;

    explicit CoreGame(const std::vector<int>& balls)
    {
        ScoreClearCounts(counts);
        ScoreClearBoard(board);
        int cell = 0;
        int ball = 0;
        for (int pins : balls) {
            if (ball == 0) {
                counts[cell].first = static_cast<s16>(pins);
                if (pins == 10)
                    cell++;
                else
                    ball = 1;
            } else {
                counts[cell].second = static_cast<s16>(pins);
                ball = 0;
                cell++;
            }
            ScoreComputeBoard(counts, board);
            over = ScoreFoldTenthFrame(board);
        }
    }
};

TEST(ScoreCore, ClassicGamesTotalFrameByFrame)
{
    for (const ClassicGame& game : ClassicGames()) {
        SCOPED_TRACE(game.name);
        CoreGame g(game.balls);
        EXPECT_EQ(g.over, 1);
        for (int f = 0; f < 10; f++)
            EXPECT_EQ(g.board[f].total, game.totals[f]) << "frame " << f + 1;
    }
}

TEST(ScoreCore, TotalsWaitForEveryBallTheyNeed)
{
    // Strike, strike: neither known until the third ball.
    CoreGame twoStrikes({10, 10});
    EXPECT_EQ(twoStrikes.board[0].total, SCORE_EMPTY);
    EXPECT_EQ(twoStrikes.board[1].total, SCORE_EMPTY);
    CoreGame threeStrikes({10, 10, 4});
    EXPECT_EQ(threeStrikes.board[0].total, 24);
    EXPECT_EQ(threeStrikes.board[1].total, SCORE_EMPTY);

    // A spare waits for one ball only.
    CoreGame spare({6, 4});
    EXPECT_EQ(spare.board[0].total, SCORE_EMPTY);
    CoreGame spareNext({6, 4, 3});
    EXPECT_EQ(spareNext.board[0].total, 13);
    EXPECT_EQ(spareNext.board[1].total, SCORE_EMPTY);
    EXPECT_EQ(spareNext.over, 0);
}

TEST(ScoreCore, MarksNeverHoldTen)
{
    CoreGame g({0, 10, 10, 3, 7});
    EXPECT_EQ(g.board[0].first, 0);
    EXPECT_EQ(g.board[0].second, SCORE_SPARE);
    EXPECT_EQ(g.board[1].first, SCORE_STRIKE);
    EXPECT_EQ(g.board[2].first, 3);
    EXPECT_EQ(g.board[2].second, SCORE_SPARE);
}

TEST(ScoreCore, PredictionFromTheBoard)
{
    ScoreFrame fresh[SCORE_CELLS];
    ScoreClearBoard(fresh);
    EXPECT_EQ(ScorePredictOfBoard(fresh, 0), 0);
    EXPECT_EQ(ScorePredictOfBoard(fresh, 1), 300);

    CoreGame strikeThenSeven({10, 7});
    EXPECT_EQ(ScorePredictOfBoard(strikeThenSeven.board, 0), 24);
    EXPECT_EQ(ScorePredictOfBoard(strikeThenSeven.board, 1), 280);

    // Known totals win: an open first frame then a strike pending.
    CoreGame openThenStrike({3, 4, 10});
    EXPECT_EQ(ScorePredictOfBoard(openThenStrike.board, 0), 17);
    EXPECT_EQ(ScorePredictOfBoard(openThenStrike.board, 1), 7 + 30 * 9);

    // Nine gutter frames, then the tenth frame's strike waiting for its bonus balls.
    std::vector<int> balls(18, 0);
    balls.push_back(10);
    CoreGame tenthStrike(balls);
    EXPECT_EQ(ScorePredictOfBoard(tenthStrike.board, 0), 10);
    EXPECT_EQ(ScorePredictOfBoard(tenthStrike.board, 1), 30);
    balls.push_back(6);
    CoreGame tenthStrikeSix(balls);
    EXPECT_EQ(ScorePredictOfBoard(tenthStrikeSix.board, 0), 16);
    EXPECT_EQ(ScorePredictOfBoard(tenthStrikeSix.board, 1), 20);

    CoreGame perfect(std::vector<int>(12, 10));
    EXPECT_EQ(ScorePredictOfBoard(perfect.board, 0), 300);
    EXPECT_EQ(ScorePredictOfBoard(perfect.board, 1), 300);
}

TEST(ScoreCore, StreakWalksThroughTheTenthFrameMarks)
{
    ScoreFrame fresh[SCORE_CELLS];
    ScoreClearBoard(fresh);
    EXPECT_EQ(ScoreStreakOfBoard(fresh, 0), 0);

    CoreGame perfect(std::vector<int>(12, 10));
    EXPECT_EQ(ScoreStreakOfBoard(perfect.board, 12), 12);

    // Open frames, then X X 9 in the tenth: the run ended by the 9.
    std::vector<int> balls(18, 0);
    for (int pins : {10, 10, 9})
        balls.push_back(pins);
    CoreGame endedByNine(balls);
    EXPECT_EQ(ScoreStreakOfBoard(endedByNine.board, 11), 0);
    balls.pop_back();
    CoreGame double10(balls);
    EXPECT_EQ(ScoreStreakOfBoard(double10.board, 11), 2);

    // A spare in the tenth ends the count even after strikes before it.
    std::vector<int> spare(16, 0);
    for (int pins : {10, 3, 7, 10})
        spare.push_back(pins);
    CoreGame spareTenth(spare);
    EXPECT_EQ(ScoreStreakOfBoard(spareTenth.board, 10), 1);
}
