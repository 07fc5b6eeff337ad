/*
 * Turns the pins each ball knocked down into marks, running totals and an end-of-game flag. A
 * bowled shot enters through ScoreUpdateStandardScore, which stores its count in frameCounts, has
 * ScoreComputeBoard rebuild the whole board, and from cell 9 on folds the bonus cells into the
 * tenth. Folding copies marks, so it has to come after the computation. An unknown total makes
 * every later total unknown too. The streak and prediction functions read the folded board and
 * change nothing.
 */
#include "rules/score.h"

#include "bowler/bowler.h"
#include "match/replay.h"
#include "physics/p_main.h"
#include "rules/unlockables.h"
#include "text/font.h"

// The score screens' fonts; the shell sets them for the stage at every game start.
FONT ScoreNameFont = FONT_ARIALBD;
FONT ScoreNumberFont = FONT_ARIALBD;
FONT ScoreHeadlineFont = FONT_ARIALBD;
int ScoreNameFS = 22;
int ScoreNumberFS = 16;
int ScoreHeadlineFS = 28;

// A cell past the board counts as empty wherever the rules look ahead.
static int FirstMark(const ScoreFrame* board, int cell) { return cell < SCORE_CELLS ? board[cell].first : SCORE_EMPTY; }

void ScoreClearBoard(ScoreFrame board[SCORE_CELLS])
{
    for (int i = 0; i < SCORE_CELLS; i++) {
        board[i].first = SCORE_EMPTY;
        board[i].second = SCORE_EMPTY;
        board[i].third = SCORE_EMPTY;
        board[i].total = SCORE_EMPTY;
        board[i].split[0] = 0;
        board[i].split[1] = 0;
        board[i].split[2] = 0;
    }
}

void ScoreClearCounts(FrameCounts counts[SCORE_CELLS])
{
    for (int i = 0; i < SCORE_CELLS; i++) {
        counts[i].first = SCORE_EMPTY;
        counts[i].second = SCORE_EMPTY;
        counts[i].third = SCORE_EMPTY;
    }
}

// The running total of cell j from the marks, or SCORE_EMPTY while a ball it needs is unknown.
static int CellTotal(const ScoreFrame* board, int j, int previous)
{
    if (previous == SCORE_EMPTY)
        return SCORE_EMPTY;
    const ScoreFrame& cell = board[j];
    if (cell.first == SCORE_STRIKE) {
        int next = FirstMark(board, j + 1);
        if (next == SCORE_EMPTY)
            return SCORE_EMPTY;
        if (next == SCORE_STRIKE) {
            int after = FirstMark(board, j + 2);
            if (after == SCORE_EMPTY)
                return SCORE_EMPTY;
            // Marks are codes, not pin counts, so strikes are added as tens: strike, strike, 7
            // gives 10 + 10 + 7, and three strikes give 30.
            return after == SCORE_STRIKE ? previous + 30 : previous + 20 + after;
        }
        int nextSecond = board[j + 1].second;
        // A spare is worth ten over both bonus balls, however they divide. It is tested before the
        // sum below, which would otherwise add the code 11 as pins.
        if (nextSecond == SCORE_SPARE)
            return previous + 20;
        if (nextSecond == SCORE_EMPTY)
            return SCORE_EMPTY;
        return previous + 10 + next + nextSecond;
    }
    if (cell.second == SCORE_SPARE) {
        int next = FirstMark(board, j + 1);
        if (next == SCORE_EMPTY)
            return SCORE_EMPTY;
        return next == SCORE_STRIKE ? previous + 20 : previous + 10 + next;
    }
    if (cell.first == SCORE_EMPTY || cell.second == SCORE_EMPTY)
        return SCORE_EMPTY;
    return previous + cell.first + cell.second;
}

void ScoreComputeBoard(const FrameCounts counts[SCORE_CELLS], ScoreFrame board[SCORE_CELLS])
{
    // Marks come in a pass of their own because the total of a cell looks ahead to the marks of
    // the next two cells.
    for (int j = 0; j < SCORE_CELLS; j++) {
        ScoreFrame& cell = board[j];
        cell.total = SCORE_EMPTY;
        if (counts[j].first != SCORE_EMPTY)
            cell.first = counts[j].first == 10 ? SCORE_STRIKE : counts[j].first;
        // 7 then 3 makes a spare, and so does 0 then 10. After a strike cell.first is 12, so the
        // sum cannot be 10.
        if (counts[j].second != SCORE_EMPTY)
            cell.second = cell.first + counts[j].second == 10 ? SCORE_SPARE : counts[j].second;
    }
    int previous = 0;
    for (int j = 0; j < SCORE_CELLS; j++) {
        board[j].total = static_cast<s16>(CellTotal(board, j, previous));
        previous = board[j].total;
    }
}

int ScoreFoldTenthFrame(ScoreFrame board[SCORE_CELLS])
{
    ScoreFrame& tenth = board[9];
    const ScoreFrame& bonus1 = board[10];
    const ScoreFrame& bonus2 = board[11];
    if (tenth.first == SCORE_STRIKE) {
        // A strike closes cell 10 like any frame, which puts the second bonus ball in cell 11.
        // Otherwise both bonus balls are in cell 10: X, 7, 3 folds to X, 7, spare.
        if (bonus1.first == SCORE_STRIKE) {
            tenth.second = bonus1.first;
            tenth.third = bonus2.first;
            tenth.split[1] = bonus1.split[0];
            tenth.split[2] = bonus2.split[0];
            return bonus2.first != SCORE_EMPTY ? 1 : 0;
        }
        tenth.second = bonus1.first;
        tenth.third = bonus1.second;
        tenth.split[1] = bonus1.split[0];
        tenth.split[2] = bonus1.split[1];
        return bonus1.first != SCORE_EMPTY && bonus1.second != SCORE_EMPTY ? 1 : 0;
    }
    if (tenth.second == SCORE_SPARE) {
        if (bonus1.first == SCORE_EMPTY)
            return 0;
        tenth.third = bonus1.first;
        tenth.split[2] = bonus1.split[0];
        return 1;
    }
    if (tenth.first != SCORE_EMPTY && tenth.second != SCORE_EMPTY)
        return 1;
    return 0;
}

int ScoreStreakOfBoard(const ScoreFrame board[SCORE_CELLS], int cell)
{
    int c = cell < 9 ? cell : 9;
    int streak = 0;
    for (; c >= 0; c--) {
        const ScoreFrame& f = board[c];
        // Newest ball first, so the walk runs backwards in time through the tenth frame too. A
        // perfect game counts 9 + 3 = 12.
        const s16 tenth[3] = {f.third, f.second, f.first};
        const int count = c == 9 ? 3 : 1;
        const s16* marks = c == 9 ? tenth : &f.first;
        for (int i = 0; i < count; i++) {
            // Balls not yet thrown are skipped, so a frame still to be bowled does not end the
            // streak.
            if (marks[i] == SCORE_EMPTY)
                continue;
            if (marks[i] != SCORE_STRIKE)
                return streak;
            streak++;
        }
    }
    return streak;
}

int ScorePredictOfBoard(const ScoreFrame board[SCORE_CELLS], int maximum)
{
    int score = 0;
    for (int j = 0; j < 10; j++) {
        const ScoreFrame& f = board[j];
        // In the tenth frame the ball after a strike is the cell's own second mark.
        const int following = j < 9 ? board[j + 1].first : f.second;
        if (f.total != SCORE_EMPTY) {
            // Totals are cumulative, so a known one replaces the sum so far; the branches below
            // add an estimate for one frame.
            score = f.total;
        } else if (f.first == SCORE_EMPTY) {
            score += maximum ? 30 : 0;
        } else if (f.first == SCORE_STRIKE) {
            // With 7 after the strike the best is a spare there, 10 + 10 = 20, and the score
            // already made is 10 + 7 = 17.
            if (following == SCORE_STRIKE)
                score += maximum ? 30 : 20;
            else if (following == SCORE_EMPTY)
                score += maximum ? 30 : 10;
            else
                score += maximum ? 20 : 10 + following;
        } else if (f.second == SCORE_SPARE) {
            score += maximum ? 20 : 10;
        } else if (f.second == SCORE_EMPTY) {
            score += maximum ? 20 : f.first;
        } else {
            // Two balls without a spare whose total waits on an earlier frame.
            score += f.first + f.second;
        }
    }
    return score;
}

void InitializeBowlerScoreBoard(_MYBOWLER* bowler)
{
    if (bowler)
        ScoreClearBoard(bowler->scoreFrames);
}

void InitializeScoreBoard()
{
    for (_MYBOWLER& b : Bowlers)
        ScoreClearBoard(b.scoreFrames);
}

void ScoreUpdateStandardScore(_MYBOWLER* bowler)
{
    if (!bowler)
        return;
    const int cell = bowler->scoreCell;
    if (cell < 0 || cell >= SCORE_CELLS)
        return;

    // The physics result covers the whole rack, so this is the cell's pins down after all its
    // balls. With 7 down first and one pin left after the second, down is 9 and the second ball
    // scores 2.
    const int down = 10 - GetPhysicsResultCount();
    FrameCounts& counts = bowler->frameCounts[cell];
    if (bowler->ballInFrame == 0) {
        counts.first = static_cast<s16>(down);
        bowler->scoreFrames[cell].split[0] = static_cast<u8>(IsSplit(GetPhysicsResultMask()));
    } else {
        const int first = counts.first == SCORE_EMPTY ? 0 : counts.first;
        counts.second = static_cast<s16>(down - first);
    }

    // The whole board is redone because this ball may settle the totals of earlier strikes and
    // spares.
    ScoreComputeBoard(bowler->frameCounts, bowler->scoreFrames);

    if (cell > 8) {
        bowler->frameShown = 9;
        if (ScoreFoldTenthFrame(bowler->scoreFrames))
            bowler->frameShown = 10;
    }

    // Four strikes in a row are needed. The check follows the fold so that bonus strikes, by then
    // in cell 9, count as well.
    if (ScoreStrikeStreak(bowler) > 3 && bowler->aiType == AI_HUMAN &&
        UnlockableIsUnlocked(UNLOCK_PIRATE_NIGHT, nullptr) == 0)
        UnlockableUnlock(UNLOCK_PIRATE_NIGHT, bowler);
}

int ScoreGetPredictedScore(_MYBOWLER* bowler, int maximum)
{
    return bowler ? ScorePredictOfBoard(bowler->scoreFrames, maximum) : 0;
}

int ScoreStrikeStreak(_MYBOWLER* bowler)
{
    return bowler ? ScoreStreakOfBoard(bowler->scoreFrames, bowler->scoreCell) : 0;
}
