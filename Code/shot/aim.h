// Aiming: the bowler view (the stance) and the arrow view (the aim point), the camera glide
// between them, the bowler close-up intro, and the red aim line from a preview of the roll.
//
// Units: the aim point and the stance are tenths of an inch across the lane from its x = 0
// edge, 5..415; world positions are inches, y up.
#pragma once
#include "rwcore.h"

struct RpAtomic;
struct RpClump;
struct RpSpline;
struct _MYBOWLER;

enum AimScreenStateID {
    AIM_ARROW_VIEW = 0,
    AIM_BOWLER_VIEW = 1,
    AIM_TO_BOWLER = 2,  // gliding towards the bowler view
    AIM_TO_ARROW = 3,   // gliding towards the arrow view
};

enum CloseupScreenStateID {
    CLOSEUP_WAITING = 0,
    CLOSEUP_MOVING = 1,
    CLOSEUP_DONE = 3,
};

enum {
    AIM_LINE_MAX_PAIRS = 750,
    AIM_LINE_MAX_INDICES = 1500,
    AIM_CLOSEUP_WAIT = 100,  // frames the close-up holds still before it moves
    AIM_HOLD_DELAY = 5,      // frames a held input pauses after its press
};

// Tenths of an inch per world inch (10.0, never changed).
extern float CoordScale;
// Aim point across the lane, 5..415.
extern float mAimX;
// Stance; only x is used, 5..415.
extern RwV3d BowlerTranslation;
extern int AimScreenState;
// Position on the aim spline, 0 (arrow view) to 1 (bowler view).
extern float CameraInterp;
// The aim camera: position in world inches and tilt about x in degrees.
extern RwV3d CameraDeltaVector;
extern float CameraDeltaAngle;
extern RpSpline* AimSpline;
extern RpSpline* BowlerLoopSpline;
// The arrow model and its mirror image on the indoor alleys (NULL elsewhere), and the spinning
// atomic of each.
extern RpClump* AimArrow;
extern RpClump* ReflectedAimArrow;
extern RpAtomic* AimArrowAtomic;
extern RpAtomic* AimArrowReflectedAtomic;
extern int CloseupScreenState;
extern float CloseupWaitPeriod;
extern float CloseupInterp;
// The point the close-up looks at (the bowler's head).
extern RwV3d LookAt1;
// Animation seconds per frame for the bowler while aiming.
extern float BowlerAimAnimationSpeed;
// Divisor from stick strength to side-step animation speed.
extern float BowlerAnimScale;

void CreateAimSpline();
void DestroyAimSpline();

// A new random aim point (147..266) and the arrows placed at it.
void InitializeAim();
// The default stance, the model moved to it, and the bowler view.
void InitializeBowlerAim(_MYBOWLER* bowler);
// One aiming frame; 1 when the player starts the approach (only from the arrow view).
int AimMovePointer(_MYBOWLER* bowler, int inputAllowed);
// The bowler-view part of an aiming frame (side-steps); always 0.
int BowlerAimMovePointer(_MYBOWLER* bowler, int inputAllowed);

// The close-up intro around the bowler's head.
void InitializeBowlerCloseup(_MYBOWLER* bowler);
void BowlerCloseupMoveCamera(_MYBOWLER* bowler);
// Ends the intro with the camera at the bowler view (nothing once finished).
void BowlerCloseupCancel();
// 1 once the intro has finished (and before any intro).
int BowlerCloseupDone();
void DestroyBowlerCloseup();

// The red aim line from a roll-phase preview of the shot as it stands, with its arrow head.
void DrawBallAimLine(_MYBOWLER* bowler);
void AimCheckPickedClumps(_MYBOWLER* bowler);
void AimSetState(int state, RwV3d* position, float angle);
void InterpolateCamera(float t, float from, float to);
// Atomic walks storing the atomic in *(RpAtomic**)out: the first stops, the last goes on.
RpAtomic* GetFirstAtomic(RpAtomic* atomic, void* out);
RpAtomic* GetLastAtomic(RpAtomic* atomic, void* out);

// Tests: the last aim line as built (band vertex pairs in world inches, triangle indices, the
// arrow head's three corners; heads 0 when none was drawn).
struct AimLineState {
    const RwV3d* pairs;  // 2 x pairCount vertices
    int pairCount;
    const RwUInt16* indices;
    int indexCount;
    RwV3d head[3];
    int heads;
    float limitZ;
};
AimLineState AimGetLineState();
