// The score bar that slides up while a bowler aims, and the building blocks of the full-screen
// score sheets: the card backdrop, a ten-frame game, a golf round and a skins game.
//
// Positions are normalised screen units (0..1 across and down). A height h corresponds to the
// width u(h) = h * H / W on screen (RsGlobal), so a frame square is u(h) wide and its mark boxes
// u(h) / 2: they look square whatever the screen.
#pragma once
#include "shell/ortho.h"

struct _MYBOWLER;

// Square types of ScoreDrawStandardSquare.
enum ScoreSquareType {
    SCORE_SQUARE_FRAME = 0,  // two mark boxes
    SCORE_SQUARE_TENTH = 1,  // three mark boxes
    SCORE_SQUARE_SKINS = 2,  // two marks over the whole width; cell 11 is the sudden-death cell
};

// The bar of GameMode for the bowler; slide 0 hides it below the screen, 1 shows it fully.
void ScoreDrawBar(_MYBOWLER* bowler, float slide);
// The two tabs above every bar: the bowler's name on the left, the ball on the right.
void ScoreDrawAimBarTop(_MYBOWLER* bowler, float slide);
// A full-width band of the bar's colours from top + (1 - slide) * 0.2166667 (the bar's rise), height
// high.
void ScoreDrawAimBarBottom(float top, float height, float slide);
void ScoreDrawOpenPlayBar(_MYBOWLER* bowler, float slide);
void ScoreDrawSkinsBar(_MYBOWLER* bowler, float slide);
void ScoreDrawChallengeBar(_MYBOWLER* bowler, float slide);
void ScoreDrawGolfBar(_MYBOWLER* bowler, float slide);
void ScoreDrawPracticeBar(_MYBOWLER* bowler, float slide);

// The score-card backdrop of the sheets: the stage's blank card when blank is non-zero, else its
// score card. A card not loaded draws nothing.
void ScoreDrawCard(int blank);

// The bowler's ten frames spanning exactly width from (x, y), h high, in the font as it is set.
// fill colours the squares (alpha 0: clear).
void ScoreDrawStandardGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill);
// One square of cell 0..12 (ScoreSquareType): marks in the top half, the total in the bottom one.
void ScoreDrawStandardSquare(int font, _MYBOWLER* bowler, int cell, float x, float y, float h, int type,
                             RGBAStruct* fill);
// Two rows of nine holes, the second h / 2 + 0.01 lower; a row spans width - u(h) / 2.
void ScoreDrawGolfGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill);
// One hole 0..17, u(h) wide and h / 2 high, showing its result against par once passed.
void ScoreDrawSmallSquare(int font, _MYBOWLER* bowler, int hole, float x, float y, float h, RGBAStruct* fill);
// Twelve skins squares and the money won, which ends at x + width. The frame counts are copied
// into the board's marks and totals as the squares are drawn.
void ScoreDrawSkinsGame(_MYBOWLER* bowler, int font, float x, float y, float width, float h, RGBAStruct* fill);
