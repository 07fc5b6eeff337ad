// Standard ten-pin scoring on a bowler's board of thirteen score cells.
//
// Cells 0..8 are frames 1..9, cell 9 the tenth frame; cells 10 and 11 take the tenth frame's
// bonus balls as if they were further frames and are folded back into cell 9; cell 12 is only
// look-ahead. The core (ScoreComputeBoard, ScoreFoldTenthFrame) is a pure function of the
// counts, so simulated games score by the same rules as bowled ones.
#pragma once
#include "types.h"

struct _MYBOWLER;

inline constexpr int SCORE_CELLS = 13;
inline constexpr int SCORE_EMPTY = 301;  // a ball not thrown, or a running total not yet known
inline constexpr int SCORE_STRIKE = 12;
inline constexpr int SCORE_SPARE = 11;

// One score cell: the marks of its balls (SCORE_EMPTY, SCORE_STRIKE, SCORE_SPARE or 0..9), the
// running total up to and including the cell, and the split flags: [0] the first ball left a
// split, [1] and [2] the tenth frame's second and third balls (cell 9 only).
struct ScoreFrame {
    s16 first;
    s16 second;
    s16 third;
    s16 total;
    u8 split[3];
};

// The pins knocked down by each ball of a cell; SCORE_EMPTY = not thrown.
struct FrameCounts {
    s16 first;
    s16 second;
    s16 third;
};

// --- the pure core ------------------------------------------------------------------------
// All marks and running totals to SCORE_EMPTY, all split flags to 0.
void ScoreClearBoard(ScoreFrame board[SCORE_CELLS]);
// All counts to SCORE_EMPTY.
void ScoreClearCounts(FrameCounts counts[SCORE_CELLS]);
// Marks and running totals of every cell from the counts. Marks of balls not thrown are left as
// they are; split flags are not touched.
void ScoreComputeBoard(const FrameCounts counts[SCORE_CELLS], ScoreFrame board[SCORE_CELLS]);
// Copies the tenth frame's bonus balls (cells 10, 11) into cell 9. Returns 1 when the tenth
// frame is complete (the game is over), else 0.
int ScoreFoldTenthFrame(ScoreFrame board[SCORE_CELLS]);
// Strikes in a row ending at cell min(cell, 9), walking down to cell 0.
int ScoreStreakOfBoard(const ScoreFrame board[SCORE_CELLS], int cell);
// The score already made (maximum 0) or the best still reachable (maximum != 0).
int ScorePredictOfBoard(const ScoreFrame board[SCORE_CELLS], int maximum);

// --- the bowler's board -------------------------------------------------------------------
void InitializeBowlerScoreBoard(_MYBOWLER* bowler);
void InitializeScoreBoard();
// Records the ball just simulated (read from the physics result) and rescores the board. Call
// after the shot and before BowlerNextFrame.
void ScoreUpdateStandardScore(_MYBOWLER* bowler);
int ScoreGetPredictedScore(_MYBOWLER* bowler, int maximum);
int ScoreStrikeStreak(_MYBOWLER* bowler);
