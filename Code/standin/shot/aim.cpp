// Stand-in for aiming: the aim point and the arrow models.
#include "shot/aim.h"

float mAimX = 0.0f;
RpClump* AimArrow = nullptr;
RpClump* ReflectedAimArrow = nullptr;
