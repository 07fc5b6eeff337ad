// Stand-in for the reaction loader.
#include "standin/standin.h"
#include "standin/trace.h"

void ReactionInitialize() { StandinTrace("ReactionInitialize"); }
void ReactionDestroy() { StandinTrace("ReactionDestroy"); }
