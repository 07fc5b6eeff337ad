#include "physics/p_collis.h"

void DetectBallPinCollision(int) {}
void BallPinCollision(int, float, float, Vector_t*, Vector_t*, const float*) {}
void DetectPinPinCollision(int, int) {}
void PinPinCollision(int, int, float, float, Vector_t*, Vector_t*, Vector_t*, const float*,
                     const float*)
{
}
void DoWobblePin(int) {}
void DetectPinWallCollision(int) {}
void PinWallCollision(int, float, float, float, Vector_t*, Vector_t*) {}
void PinFloorCollision(int, float, float, float, float, float, Vector_t*) {}
