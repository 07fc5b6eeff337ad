// Collision detection and response: ball-pin, pin-pin, pin against the surroundings, wobble.
#pragma once

#include "physics/p_main.h"

// These functions detect contacts and apply the response, working on pins by slot index.
// CollisionDetection in p_main.cpp drives them each sample: moving pins are paired first, then
// each pin meets the ball, then free pins meet the walls and wobbling pins wobble.
void DetectBallPinCollision(int pin);
void BallPinCollision(int pin, float distance, float contactDistance, Vector_t* toSphere, Vector_t* offset,
                      const float* profileTable);
void DetectPinPinCollision(int i, int j);
void PinPinCollision(int a, int b, float dist, float contactDist, Vector_t* delta, Vector_t* offsetA, Vector_t* offsetB,
                     const float* tableA, const float* tableB);
void DoWobblePin(int pin);
void DetectPinWallCollision(int pin);
void PinWallCollision(int pin, float distance, float radius, float restitution, Vector_t* normal, Vector_t* offset);
void PinFloorCollision(int pin, float distance, float radius, float restitution, float staticFactor,
                       float kineticFactor, Vector_t* offset);
