// Match cameras: one camera per phase of a throw (approach, ball roll, pin view, reaction),
// fixed by the player's options or drawn at random without repeating the last one; the update
// functions the stage renderers call every frame; the look-at helpers.
#pragma once
#include "rwcore.h"

typedef void (*CameraCallback)(RwCamera* camera);

// Camera options (saved with the settings), 0 = random; a value outside its table counts as 0.
extern int ApproachCamScheme;  // 0..6
extern int BallCamScheme;      // 0..5
extern int PinCamScheme;       // 0..4

extern CameraCallback ApproachCameraCallbackArray[6];
extern CameraCallback PinViewCameraCallbackArray[5];
// Indices of the cameras in use (99 = none chosen yet) and their callbacks (NULL before a choice).
extern int CurrentApproachCamera;
extern int CurrentBallRollCamera;
extern int CurrentPinViewCamera;
extern int CurrentReactionCamera;
extern CameraCallback ApproachCameraCallback;
extern CameraCallback BallRollCameraCallback;
extern CameraCallback PinViewCameraCallback;
extern CameraCallback ReactionCameraCallback;
// 1 while the ball is short of the switch line: a pin view is still to be chosen for this roll.
extern int BallRoll;

void CameraApproachOne(RwCamera* camera);
void CameraApproachTwo(RwCamera* camera);
void CameraApproachThree(RwCamera* camera);
void CameraApproachFour(RwCamera* camera);
void CameraApproachFive(RwCamera* camera);
void CameraApproachSix(RwCamera* camera);
void CameraBallRollOne(RwCamera* camera);
void CameraBallRollTwo(RwCamera* camera);
void CameraBallRollThree(RwCamera* camera);
void CameraBallRollFour(RwCamera* camera);
void CameraBallRollFive(RwCamera* camera);
void CameraPinViewOne(RwCamera* camera);
void CameraPinViewTwo(RwCamera* camera);
void CameraPinViewThree(RwCamera* camera);
void CameraPinViewFour(RwCamera* camera);
void CameraPinViewFive(RwCamera* camera);
void CameraReactionOne(RwCamera* camera);
void CameraReactionTwo(RwCamera* camera);
void CameraReactionThree(RwCamera* camera);
void CameraReactionFour(RwCamera* camera);

void CameraSelectApproachCamera();
void CameraSelectBallRollCamera();
void CameraSelectPinViewCamera();
void CameraSelectReactionCamera();

void CameraUpdateApproachCamera(RwCamera* camera);
void CameraUpdateReactionCamera(RwCamera* camera);
// 0 while the ball-roll camera is in use, 1 once the pin view has taken over (ball z >= 640).
int CameraUpdateBallRollCamera(RwCamera* camera, int inReplay);

int GetApproachCameraNumber();
int GetBallRollCameraNumber();
int GetPinCameraNumber();

// Replay controls.
void BallRollCameraNext();
void BallRollCameraPrevious();
void PinViewCameraNext();
void PinViewCameraPrevious();
void ApproachCameraNext();
void ApproachCameraPrevious();
// 1 when pin view index 4 is not allowed on the current stage (the indoor alleys).
int CameraRestrictedPinViewCamera(int index);

// Places the camera at eye looking at target, level with the world.
void CameraLookAt(RwCamera* camera, RwV3d* eye, RwV3d* target);
// The camera's frame at eye looking at target; up NULL means (0, -1, 0), which gives a level,
// world-up camera. A degenerate view (eye at target, or looking along up) leaves the camera.
void RwCameraLookAt(RwCamera* camera, RwV3d* eye, RwV3d* target, RwV3d* up);
void MatrixLookAt(RwMatrix* m, RwV3d* eye, RwV3d* target, RwV3d* up);

// The camera override hook: none, so callers use the world's own camera.
RwCamera* CameraControlGetCamera();
RwCamera* CameraRead(char* name);
