// The standard reaction chooser: the grade it asks for, with the random draws scripted by
// reseeding the generator and replaying the draws the chooser must make.
#include "rules/openplay.h"
#include "rules/tourney.h"

#include "bowler/bowler.h"
#include "rules_fixture.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shot/reaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

// The grades as plain ints, so they mix with "no reaction" (-1).
static const int kNone = -1;
static const int kMedBad = REACTION_MEDBAD;
static const int kSmallBad = REACTION_SMALLBAD;
static const int kSmallGood = REACTION_SMALLGOOD;
static const int kMedGood = REACTION_MEDGOOD;
static const int kLargeGood = REACTION_LARGEGOOD;

class Chooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FullRackReadsBack());
        for (_MYBOWLER& slot : Bowlers)
            slot = _MYBOWLER{};
        b = &Bowlers[0];
        StartGame(b, 2);
        GameMode = GM_OPENPLAY;
        RoundNumber = 0;
    }
    void TearDown() override
    {
        GameMode = 0;
        RoundNumber = 0;
    }

    // The grade asked of GetReaction for a shot that leaves `leave`, or kNone.
    int Choose(int leave, const int* wobbled = nullptr)
    {
        RollLeaving(b, leave);
        if (wobbled)
            for (int i = 0; i < NUM_PIN_SLOTS; i++)
                FramePinStartWobble[i] = wobbled[i];
        ReactionTestTakeLevel();
        const int reaction = OpenPlayReactionDetermine(b);
        const int level = ReactionTestTakeLevel();
        if (reaction == kNone)
            return kNone;
        EXPECT_GE(reaction, 7);
        EXPECT_LE(reaction, 21);
        return level;
    }

    // From several seeds: the chooser's grade equals what `replay` derives from the same seed's
    // draws; the draw must go both ways over the seeds. The shot is set up again by `setup`.
    void Scripted(const std::function<void()>& setup, int leave, const std::function<int()>& replay)
    {
        std::set<int> seen;
        for (int seed = 1; seed <= 48; seed++) {
            setup();
            InitRandom(seed);
            const int expected = replay();
            InitRandom(seed);
            EXPECT_EQ(Choose(leave), expected) << "seed " << seed;
            seen.insert(expected);
        }
        EXPECT_EQ(seen.size(), 2u) << "the scripted draw never went both ways";
    }

    // A finished game for another slot.
    void OtherFinished(int slot, const std::vector<int>& balls)
    {
        StartGame(&Bowlers[slot], 2);
        BowlAll(&Bowlers[slot], balls);
    }

    void Restart(const std::vector<int>& balls)
    {
        StartGame(b, 2);
        BowlAll(b, balls);
    }

    _MYBOWLER* b = nullptr;
};

TEST_F(Chooser, EarlyStrikesAreSmallGood)
{
    OtherFinished(1, std::vector<int>(12, 10));  // far ahead, but it is frame 1
    EXPECT_EQ(Choose(0), kSmallGood);
    ScoreBall(b);
    EXPECT_EQ(Choose(0), kSmallGood);  // a double in frame 2
}

TEST_F(Chooser, TwelfthStrikeIsLargeGood)
{
    Restart(std::vector<int>(11, 10));
    EXPECT_EQ(Choose(0), kLargeGood);
}

TEST_F(Chooser, Turkey)
{
    Restart({10, 10});
    EXPECT_EQ(Choose(0), kSmallGood);  // no lifetime balls: never a rare striker

    RoundNumber = 3;  // rounds count in the tournament only
    Restart({10, 10});
    EXPECT_EQ(Choose(0), kSmallGood);
    GameMode = GM_TOURNEY;
    Restart({10, 10});
    EXPECT_EQ(Choose(0), kMedGood);

    GameMode = GM_OPENPLAY;
    Scripted(
        [&] {
            Restart({10, 10});
            b->stats.counter[STAT_FIRST_BALLS] = 2;
            b->stats.counter[STAT_STRIKES] = 0;
        },
        0, [] { return RandNum(2) > 0 ? kMedGood : kSmallGood; });
}

TEST_F(Chooser, LongRunDrawsTheStreakAgainstEleven)
{
    Scripted(
        [&] {
            Restart({10, 10, 10, 10});
        },
        0,
        [] {
            const int run = RandNum(4);
            const int threshold = RandNum(11);
            return run > threshold ? kMedGood : kNone;
        });

    // Late in a tournament a run is always graded; a bowler who cannot pass anyone gets small.
    GameMode = GM_TOURNEY;
    RoundNumber = 4;
    Restart({10, 10, 10, 10, 10});
    EXPECT_EQ(Choose(0), kMedGood);
    OtherFinished(1, std::vector<int>(12, 10));
    Restart({0, 0, 10, 10, 10});  // at most 30 + 30 + 30 + 180 < 300
    EXPECT_EQ(Choose(0), kSmallGood);
}

TEST_F(Chooser, StandingInTheMatchFromFrameFive)
{
    const int full = FULL_RACK;
    // Alone on the lane: standing 0, so a complete miss draws between small and medium bad.
    Scripted([&] { Restart({9, 0, 9, 0, 9, 0, 9, 0}); }, full, [] { return RandNum(2) != 0 ? kSmallBad : kMedBad; });

    // Nobody can catch the bowler: +1.
    OtherFinished(1, std::vector<int>(20, 0));
    Restart({9, 0, 9, 0, 9, 0, 9, 0});
    EXPECT_EQ(Choose(full), kSmallBad);

    // The bowler can no longer pass anyone: -1.
    OtherFinished(1, std::vector<int>(12, 10));
    OtherFinished(2, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 9});
    Restart(std::vector<int>(8, 0));
    EXPECT_EQ(Choose(full), kNone);

    // The same in frame 4 still counts as standing 0.
    Scripted([&] { Restart(std::vector<int>(6, 0)); }, full, [] { return RandNum(2) != 0 ? kSmallBad : kMedBad; });
}

TEST_F(Chooser, Splits)
{
    const int wideSplit = PinSet({7, 10});
    const int split = PinSet({4, 5});
    Scripted([&] { Restart({}); }, wideSplit, [] { return RandNum(2) != 0 ? kSmallBad : kMedBad; });
    Restart({10, 10, 10});
    EXPECT_EQ(Choose(wideSplit), kMedBad);  // it broke a run of three

    Restart({});
    EXPECT_EQ(Choose(split), kSmallBad);
    Scripted([&] { Restart({10, 10, 10}); }, split, [] { return RandNum(2) != 0 ? kSmallBad : kMedBad; });
}

TEST_F(Chooser, EveryPinLeftHadWobbled)
{
    const int leave = PinSet({1, 2});
    int wobble[NUM_PIN_SLOTS] = {};
    wobble[0] = 40;
    wobble[1] = 41;
    std::set<int> seen;
    for (int seed = 1; seed <= 48; seed++) {
        Restart({});
        InitRandom(seed);
        const int expected = RandNum(2) != 0 ? kSmallBad : kMedBad;
        InitRandom(seed);
        EXPECT_EQ(Choose(leave, wobble), expected);
        seen.insert(expected);
    }
    EXPECT_EQ(seen.size(), 2u);

    // One standing pin that never wobbled: an ordinary leave, no reaction without lifetime balls.
    wobble[1] = 0;
    Restart({});
    EXPECT_EQ(Choose(leave, wobble), kNone);

    // An ordinary leave late in a tournament draws against the pins left.
    GameMode = GM_TOURNEY;
    RoundNumber = 3;
    Scripted([&] { Restart({}); }, leave, [] { return RandNum(2) != 0 ? kSmallBad : kNone; });
}

TEST_F(Chooser, SecondBalls)
{
    const int split = PinSet({7, 10});
    const int leave = PinSet({2, 4, 5});

    // A split converted.
    Restart({});
    Choose(split);
    ScoreBall(b);
    EXPECT_EQ(Choose(0), kSmallGood);
    GameMode = GM_TOURNEY;
    RoundNumber = 3;
    Restart({});
    Choose(split);
    ScoreBall(b);
    EXPECT_EQ(Choose(0), kMedGood);

    // A split left standing: nothing before the late rounds.
    GameMode = GM_OPENPLAY;
    Restart({});
    Choose(split);
    ScoreBall(b);
    EXPECT_EQ(Choose(PinSet({7})), kNone);

    // An ordinary spare: with no lifetime second balls "rare" holds while spares < 2.
    Restart({});
    Choose(leave);
    ScoreBall(b);
    EXPECT_EQ(Choose(0), kSmallGood);
    Restart({});
    b->stats.counter[STAT_SPARES] = 5;
    Choose(leave);
    ScoreBall(b);
    EXPECT_EQ(Choose(0), kNone);

    // Nothing knocked down, and an ordinary miss.
    Restart({});
    Choose(leave);
    ScoreBall(b);
    EXPECT_EQ(Choose(leave), kSmallBad);
    Restart({});
    Choose(leave);
    ScoreBall(b);
    EXPECT_EQ(Choose(PinSet({4})), kSmallBad);
    GameMode = GM_TOURNEY;
    Restart({});
    Choose(leave);
    ScoreBall(b);
    EXPECT_EQ(Choose(leave), kMedBad);
}
