#include "rules/tourney.h"

#include "bowler/bowler.h"
#include "match/replay.h"
#include "physics/p_main.h"
#include "rules/score.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shot/reaction.h"

int RoundNumber = 0;

// --- the standard reaction chooser -----------------------------------------------------------

// The standing pins left by the previous call, whichever bowler it was for.
static int PriorPinMask = 0;

enum { NO_REACTION = -1 };
enum { WIDE_LEFT = 0x2980, WIDE_RIGHT = 0x1260 };

static int Level(int level) { return GetReaction(static_cast<ReactionLevel>(level)); }

// The level when the condition holds, else the other one (NO_REACTION = none).
static int LevelIf(bool condition, int yes, int no)
{
    int level = condition ? yes : no;
    return level == NO_REACTION ? NO_REACTION : Level(level);
}

// Each of these draws once: whether this ball beats the bowler's lifetime rates.
static bool RareStriker(const _MYBOWLER* b)
{
    int draw = RandNum(b->stats.counter[STAT_FIRST_BALLS]);
    return draw > b->stats.counter[STAT_STRIKES];
}
static bool RareSpare(const _MYBOWLER* b)
{
    int draw = RandNum(b->stats.counter[STAT_SECOND_BALLS]);
    return draw > b->stats.counter[STAT_SPARES];
}
static bool RareSpare2(const _MYBOWLER* b)
{
    int draw = RandNum(b->stats.counter[STAT_SECOND_BALLS]);
    return draw + 2 > b->stats.counter[STAT_SPARES];
}
static bool Coin()
{
    int draw = RandNum(2);
    return draw != 0;
}

// -1: the bowler can no longer pass anyone; +1: nobody can catch the bowler; 0 otherwise, and
// always before frame 5 or with no other bowler.
static int MatchStanding(_MYBOWLER* b)
{
    const int best = ScoreGetPredictedScore(b, 1);
    const int current = ScoreGetPredictedScore(b, 0);
    int others = 0;
    int bestOther = 0;
    int worstOther = 0;
    for (_MYBOWLER& other : Bowlers) {
        if (!other.inUse || &other == b)
            continue;
        const int otherBest = ScoreGetPredictedScore(&other, 1);
        const int otherCurrent = ScoreGetPredictedScore(&other, 0);
        if (others == 0 || otherBest > bestOther)
            bestOther = otherBest;
        if (others == 0 || otherCurrent < worstOther)
            worstOther = otherCurrent;
        others++;
    }
    DPRINTF("Best finish %d, Worst finish %d, Best other %d, Worst other %d\n", best, current, bestOther, worstOther);
    DPRINTF("CurrentResult %d, CurrentFrame %d\n", current, b->scoreCell);
    if (others == 0 || b->scoreCell <= 3)
        return 0;
    if (best < worstOther)
        return -1;
    if (current > bestOther)
        return 1;
    return 0;
}

static bool EveryStandingPinWobbled(int mask)
{
    for (int i = 0; i < 14; i++)
        if ((mask & (1 << (14 - i))) && FramePinStartWobble[i] == 0)
            return false;
    return true;
}

static int FirstBallStrike(const _MYBOWLER* b, int standing, int round, int streak)
{
    if (streak == 11)
        return Level(REACTION_LARGEGOOD);
    if (streak == 2) {
        if (standing == -1)
            return Level(REACTION_SMALLGOOD);
        if (round > 2)
            return Level(REACTION_MEDGOOD);
        return LevelIf(RareStriker(b), REACTION_MEDGOOD, REACTION_SMALLGOOD);
    }
    if (streak <= 1) {
        if (b->scoreCell <= 1)
            return Level(REACTION_SMALLGOOD);
        if (standing == -1)
            return LevelIf(RareStriker(b), REACTION_SMALLGOOD, NO_REACTION);
        if (round > 2)
            return Level(REACTION_MEDGOOD);
        if (RareStriker(b))
            return Level(REACTION_SMALLGOOD);
        return LevelIf(Coin(), REACTION_SMALLGOOD, NO_REACTION);
    }
    int result = NO_REACTION;
    if (round > 3) {
        bool rare = RareStriker(b);
        result = Level(rare ? REACTION_LARGEGOOD : REACTION_MEDGOOD);
    }
    int longRun = RandNum(streak);
    int threshold = RandNum(11);
    if (longRun > threshold)
        result = Level(REACTION_MEDGOOD);
    if (standing == -1)
        result = Level(REACTION_SMALLGOOD);
    return result;
}

static int FirstBallLeave(const _MYBOWLER* b, int standing, int round, int streak, int mask, int left)
{
    const bool broke = streak > 2;
    const bool split = IsSplit(mask) != 0;
    const bool wide = (mask & WIDE_LEFT) != 0 && (mask & WIDE_RIGHT) != 0;
    if (split && wide) {
        if (standing == 0) {
            if (broke)
                return Level(REACTION_MEDBAD);
            return LevelIf(Coin(), REACTION_SMALLBAD, REACTION_MEDBAD);
        }
        if (!broke)
            return Level(REACTION_SMALLBAD);
        return LevelIf(Coin(), REACTION_SMALLBAD, REACTION_MEDBAD);
    }
    if (split) {
        if (standing == 0) {
            if (!broke)
                return Level(REACTION_SMALLBAD);
            return LevelIf(Coin(), REACTION_SMALLBAD, REACTION_MEDBAD);
        }
        if (broke)
            return Level(REACTION_SMALLBAD);
        return LevelIf(Coin(), REACTION_SMALLBAD, NO_REACTION);
    }
    if (left == 10) {
        if (standing == 0) {
            if (round > 1)
                return Level(REACTION_SMALLBAD);
            return LevelIf(Coin(), REACTION_SMALLBAD, REACTION_MEDBAD);
        }
        return standing == 1 ? Level(REACTION_SMALLBAD) : NO_REACTION;
    }
    if (EveryStandingPinWobbled(mask)) {
        if (standing == 0) {
            if (round > 2)
                return Level(REACTION_SMALLBAD);
            return LevelIf(Coin(), REACTION_SMALLBAD, REACTION_MEDBAD);
        }
        int draw = RandNum(round);
        return LevelIf(draw != 0, REACTION_SMALLBAD, NO_REACTION);
    }
    if (standing == 0) {
        if (round > 2) {
            int draw = RandNum(left);
            return LevelIf(draw != 0, REACTION_SMALLBAD, NO_REACTION);
        }
        return LevelIf(RareStriker(b), REACTION_SMALLBAD, NO_REACTION);
    }
    if (standing == 1)
        return NO_REACTION;
    return LevelIf(RareStriker(b), REACTION_SMALLBAD, NO_REACTION);
}

static int SecondBall(const _MYBOWLER* b, int standing, int round, int mask)
{
    const bool priorSplit = IsSplit(PriorPinMask) != 0;
    if (mask == 0) {
        if (priorSplit) {
            if (standing == 0)
                return Level(round > 2 ? REACTION_MEDGOOD : REACTION_SMALLGOOD);
            return LevelIf(RareSpare2(b), REACTION_SMALLGOOD, NO_REACTION);
        }
        if (standing == 0) {
            if (round > 2)
                return Level(REACTION_SMALLGOOD);
            return LevelIf(RareSpare2(b), REACTION_SMALLGOOD, NO_REACTION);
        }
        if (standing == 1) {
            if (round <= 2)
                return NO_REACTION;
            return LevelIf(RareSpare(b), REACTION_SMALLGOOD, NO_REACTION);
        }
        return NO_REACTION;
    }
    if (mask == PriorPinMask) {
        if (standing == 0 && round > 2)
            return Level(REACTION_MEDBAD);
        return LevelIf(RareSpare(b), NO_REACTION, REACTION_SMALLBAD);
    }
    if (priorSplit) {
        if (standing != 0 || round <= 2)
            return NO_REACTION;
        return Level(REACTION_SMALLBAD);
    }
    if (standing != 0)
        return NO_REACTION;
    if (round <= 2)
        return Level(REACTION_SMALLBAD);
    return LevelIf(RareSpare(b), REACTION_MEDBAD, REACTION_SMALLBAD);
}

int TourneyReactionDetermine(_MYBOWLER* bowler)
{
    const int mask = GetPhysicsResultMask() & 0xffff;
    const int left = GetPhysicsResultCount();
    if (!bowler) {
        PriorPinMask = mask;
        return NO_REACTION;
    }
    const int round = GameMode == GM_TOURNEY ? RoundNumber : 0;
    const int standing = MatchStanding(bowler);

    int result;
    if (bowler->ballInFrame == 0) {
        const int streak = ScoreStrikeStreak(bowler);
        if (left == 0)
            result = FirstBallStrike(bowler, standing, round, streak);
        else
            result = FirstBallLeave(bowler, standing, round, streak, mask, left);
    } else {
        result = SecondBall(bowler, standing, round, mask);
    }
    PriorPinMask = mask;
    return result;
}
