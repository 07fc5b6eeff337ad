/*
 * Keeps one live oil grid, a single saved copy and the ball's carried oil; restoring before the
 * first save fills the live grid with zeros.
 */
#include "physics/oil.h"

u16 BallOil;
static OilGrid ActiveOilPattern;
static OilGrid SavedOilPattern;

int SetNewOilPattern(OilPattern) { return 0; }
OilGrid* GetActiveOilPattern() { return &ActiveOilPattern; }
int GetOilPatternSize() { return (int)sizeof(OilGrid); }
void SaveActiveOilPattern() { SavedOilPattern = ActiveOilPattern; }
void RestoreActiveOilPattern() { ActiveOilPattern = SavedOilPattern; }
u16 GetBallOil() { return BallOil; }
void SetBallOil(u16 oil) { BallOil = oil; }
const OilGrid* GetBuiltInOilPattern(int) { return nullptr; }
