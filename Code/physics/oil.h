// Lane oil: the oil grid, the built-in patterns and the oil the ball carries.
#pragma once

#include "types.h"

enum { OIL_ROWS = 22, OIL_COLUMNS = 16 };

// Oil amounts: row r covers z 8r..8r+8, column c covers x 0.65c..0.65(c+1).
struct OilGrid {
    u16 cell[OIL_ROWS][OIL_COLUMNS];
};

enum OilPattern : int {
    OIL_BLEND = 0,
    OIL_FLATHVY = 1,
    OIL_FLATLOW = 2,
    OIL_FLATMED = 3,
    OIL_PYRAMID = 4,
    OIL_RAMP = 5,
    OIL_TOPHAT = 6,
    NUM_OIL_PATTERNS = 7,
};

// The oil the ball carries from shot to shot.
extern u16 BallOil;
// The oil dispersion option (saved with the settings): 1 = shots wear the lane's oil.
extern int OilDispersion;

int SetNewOilPattern(OilPattern p);
OilGrid* GetActiveOilPattern();
int GetOilPatternSize();
void SaveActiveOilPattern();
void RestoreActiveOilPattern();

// Read and set the carried oil (the replay store keeps it with each shot).
u16 GetBallOil();
void SetBallOil(u16 oil);

// A built-in pattern, or NULL for a value outside 0..6.
const OilGrid* GetBuiltInOilPattern(int p);
