// What a replay draws besides the scene: the video-recorder overlay of the full replay, the
// blinking REPLAY sign of the pin-action replay, and the three windows and cameras of its split
// view.
#pragma once
#include "rwcore.h"

struct _MYBOWLER;

// The overlay (the full replay's RenderCallback): panel, timecode, camera and replay numbers,
// the description, the position slider and the eight buttons, lit for five frames after use.
void ReplayRenderVCROverlay(_MYBOWLER* bowler);
// The REPLAY sign (the pin-action replay's RenderCallback): shown 21 frames, hidden 10.
void ReplayRenderReplaySign(_MYBOWLER* bowler);
// Sizes the three sub-cameras of the world bundle's split view and makes their rasters windows
// of the split view's full-screen camera's rasters. Cameras that are missing are skipped.
void UpdateSubRasters();
// The window of sub-camera i (0 top, 1 bottom left, 2 bottom right) on a w x h screen.
RwRect ReplaySubRasterRect(int i, int w, int h);
// Place sub-cameras 0, 1 and 2 for the current stage (each split-view frame).
void ReplayMultiCamOne(RwCamera* camera);
void ReplayMultiCamTwo(RwCamera* camera);
void ReplayMultiCamThree(RwCamera* camera);

// The timecode text of a playback frame ("02:05" at 250).
void ReplayTimecode(float frame, char16_t* out, int size);
// The knob's centre x on the slider for a playback frame.
float ReplayKnobCentre(float frame);
// 1 while the button of a control's activation slot is lit (used within the last five frames).
int ReplayButtonLit(int slot);
// 1 while the REPLAY sign shows; its clock.
int ReplaySignVisible();
float ReplaySignClock();
void ReplaySetSignClock(float clock);
