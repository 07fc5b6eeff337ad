// Stand-in for the bowler module's character models and animations.
#include "standin/standin.h"
#include "bowler/bowler.h"
#include "standin/trace.h"

// Accepts the model and animation calls without loading anything: the loaders only trace, the
// texture dictionary starts null, and UpdateBowlerAnimation returns 0 and leaves the bowler
// untouched.
void BowlerLoadModelFiles() { StandinTrace("BowlerLoadModelFiles"); }
void BowlerUnloadModelFiles() { StandinTrace("BowlerUnloadModelFiles"); }
void BowlerSetModels() { StandinTrace("BowlerSetModels"); }
void BowlerSetAllAnimationFileIDs() { StandinTrace("BowlerSetAllAnimationFileIDs"); }
RwTexDictionary* pBowlerTexDict = nullptr;
int UpdateBowlerAnimation(_MYBOWLER*, float) { return 0; }
