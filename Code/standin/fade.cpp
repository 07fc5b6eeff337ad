// Stand-in for the fade module.
#include "standin/standin.h"
#include "standin/trace.h"

void FadeSetSpeed(int) { StandinTrace("FadeSetSpeed"); }
void FadeRenderFadePlane(_BSPWorld*) {}
