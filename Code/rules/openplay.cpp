/*
 * Hands the bowler to TourneyReactionDetermine and returns its grade unchanged.
 */
#include "rules/openplay.h"

#include "rules/tourney.h"

int OpenPlayReactionDetermine(_MYBOWLER* bowler) { return TourneyReactionDetermine(bowler); }
