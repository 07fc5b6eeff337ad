// Calls of the indoor alley into modules not on this branch yet: the background bowlers, the
// practice set-up views and the split replay's camera placement. The definitions beside this
// header are weak, so the real modules replace them when they land.
#pragma once
#include "rwcore.h"

struct _MYBOWLER;
struct RpAtomic;

// Background bowlers.
void InitializeFakeBowlers();
void DestroyFakeBowlers();
void HandleFakeBowlers();
void RenderFakeBowlers();
void RenderFakeBowlersReflected();
void SetLanePinFrame(int lane, int pin, RwFrame* frame);
void SetReflectedLanePinFrame(int lane, int pin, RwFrame* frame);

// Practice set-up views.
void PracticeCamera(RpAtomic* pin);
void PracticeRenderSelectionTorus(int pin);
void PracticeRenderReflectedSelectionTorus(int pin);

// Split replay: the three sub-cameras placed for the stage; the replay's per-frame drawing.
void ReplayMultiCamOne(RwCamera* camera);
void ReplayMultiCamTwo(RwCamera* camera);
void ReplayMultiCamThree(RwCamera* camera);
extern void (*RenderCallback)(_MYBOWLER* bowler);

// Tests: the side-lane pin frames the stage handed over (NULL where none).
RwFrame* StandinLanePinFrame(int lane, int pin, int reflected);
