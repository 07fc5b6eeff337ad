#include "physics/p_main.h"

#include "physics/oil.h"

BallState Ball;
PinState Pins[NUM_PIN_SLOTS];
int PinsToRender[NUM_PIN_SLOTS];
int PhysicsDone;
float PhysicsChannelWidth, PhysicsCenteringSpeed, PhysicsGutterDepth, PhysicsBackWallDistance,
    PhysicsWallLeft, PhysicsWallRight;
float BallMu, BallRG, BallR2OverRG2;
u16 BallOilAbsorb, BallTrackFlare;
int BallAbsorbRate;
float PhysicsBallWeight;
OilGrid* Oil;
ThrowType whichthrow;
u16 PhysPinsMask[MAX_PHYS_FRAMES];
u16 PhysDataIndex[MAX_PHYS_FRAMES];
RefFrame_t PhysOrientFrame[MAX_PHYS_RECORDS];
int NumPhysFrames;
u16 OutputFramesUsed, OutputFramesUsedSave;
int PinsToOutput, SamplesTilFrame;
int FramePinStartWobble[NUM_PIN_SLOTS], FramePinActivates[NUM_PIN_SLOTS];
int FrameBallHitGutter, FrameBallPastEnd, FrameBallHitsBackWall;

void SetupPins(short, int, int, int) {}
void SetupPinsFromTable(short, int, int, float*) {}
void SetAlleyPhysicsParameters(float, float, float, float) {}
short GetPhysicsResultMask() { return 0; }
int GetPhysicsResultCount() { return 0; }
void SetPhysicsResult(int) {}
void NormalizeVector(Vector_t*) {}
void FastNormalizeVector(Vector_t*) {}
float FastNorm(Vector_t*) { return 0; }
void NormalizeOrientVectors() {}
void OutputFrame() {}
void OutputDummyBallRollFrames() {}
void InterpolateBallRollFrames() {}
int StartPhysics(float, float, float, float, float, float, BallPhysicsInfo*, OilGrid*, ThrowType)
{
    return 0;
}
void InitialBallRoll() {}
void DoBallSlip(float, float) {}
void DoBallRotate() {}
void DoGutterBall(float) {}
int RunPhysics() { return 0; }
void CalculateForces() {}
void EulerIntegration() {}
void CollisionDetection() {}
void DoBallPastEnd() {}
void ApplyPinImpulse(int, Vector_t*, Vector_t*) {}
void ApplySpinImpulse(int, Vector_t*, Vector_t*) {}
