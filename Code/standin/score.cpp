// Stand-in for scoring.
#include "standin/standin.h"
#include "standin/trace.h"

void InitializeScoreBoard() { StandinTrace("InitializeScoreBoard"); }
