// Stand-in for aiming: the aim point and the arrow models.
#include "shot/aim.h"
#include "standin/trace.h"

float mAimX = 0.0f;
float CoordScale = 10.0f;
RpClump* AimArrow = nullptr;
RpClump* ReflectedAimArrow = nullptr;

void BowlerCloseupCancel() { StandinTrace("BowlerCloseupCancel"); }
