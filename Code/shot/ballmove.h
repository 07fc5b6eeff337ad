// Ball-roll playback: posing the ball and pins (and their floor mirrors) from the recording,
// two recorded frames a displayed frame, the gutter, back-wall and pin sounds at their frames,
// and the tropical stages' splashes.
#pragma once
#include "GCN/audio.h"
#include "physics/p_main.h"
#include "rpworld.h"

struct _MYBOWLER;

// 1 = draw the mirror image of pin slot i (every writer sets all fourteen).
extern int RefPinsToRender[NUM_PIN_SLOTS];

extern float DisplayBallPathFrame;
extern int FramePinCrash;
extern int FrameLastPinHit;
extern int FrameExtraPinHit;
extern int NumPinsHit;
extern SFXENUM pPinCrashSfx;
extern SFXENUM pExtraPinSfx;

// The water line of the tropical stages (world inches).
constexpr float kSplashWaterLine = -25.9617f;

// The frame matrix of a recorded pose in world inches (normal or floor mirror).
void PhysicsPoseMatrix(const RefFrame_t* pose, int reflected, RwMatrix* out);
void PhysicsPosition(RpAtomic* atomic, RefFrame_t* pose, int reflected, int extra);
void PhysicsPositionClump(RpClump* clump, RefFrame_t* pose, int reflected, int extra);
void ShowNewPhysicsPinSetup(int mask);
void TurnOnOffReflectedPins();
void SetPinSoundFrames(int standingMask);
void InitDisplayBallPath();
int displayBallPath(_MYBOWLER* bowler, int hold);
