// Aiming: the aim point and the aim arrow.
#pragma once

struct RpClump;

// Aim point across the lane in tenths of an inch, 5..415.
extern float mAimX;
// The arrow model and its mirror image on the indoor alleys (NULL elsewhere).
extern RpClump* AimArrow;
extern RpClump* ReflectedAimArrow;

// Ends the bowler close-up intro (the skip of a letter message).
void BowlerCloseupCancel();
// Tenths of an inch per world inch (10.0, never changed).
extern float CoordScale;
