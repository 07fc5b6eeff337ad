// Stand-in for the practice mode: a few frames with the registered bowlers.
#include "bowler/bowler.h"
#include "match/scene.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

// Runs practice as at most thirty frames on the first bowler, and places the camera and the
// selection rings for the pin set-up views. Both placements read a pin's frame matrix, write the
// result to another frame and then tell the objects on that frame that it moved.
_MYBOWLER* PracticeInit()
{
    StandinTrace("PracticeInit");
    return &Bowlers[0];
}

void PracticeLoop()
{
    StandinTrace("PracticeLoop");
    for (int i = 0; i < 30 && !ApplicationQuitting; i++)
        StandinShowFrame();
}

void PracticeCamera(RpAtomic* pin)
{
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    RwFrame* pinFrame = pin ? RpAtomicGetFrame(pin) : nullptr;
    if (!frame)
        return;
    const RwV3d x = {1.0f, 0.0f, 0.0f};
    // Replacing the old pose keeps repeated calls from adding up. The shift is applied after the
    // tilt, so it stays unrotated: a pin at (0, 0, 600) puts the camera at (0, 55, 557).
    RwFrameRotate(frame, &x, 46.0f, rwCOMBINEREPLACE);
    RwV3d at = {0.0f, 55.0f, -43.0f};
    if (pinFrame) {
        const RwV3d& p = RwFrameGetMatrix(pinFrame)->pos;
        at = {p.x, p.y + 55.0f, p.z - 43.0f};
    }
    RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}

static void TorusAtPin(RpClump* torus, int pin, bool mirrored)
{
    if (!torus || pin < 0 || pin >= NUM_REAL_PINS || !RealPins[pin])
        return;
    RwFrame* pinFrame = RpAtomicGetFrame(RealPins[pin]);
    RwFrame* frame = RpClumpGetFrame(torus);
    if (!pinFrame || !frame)
        return;
    // Taken as a copy, so flipping y for the reflection moves the ring and leaves the pin where it
    // is.
    RwV3d p = RwFrameGetMatrix(pinFrame)->pos;
    if (mirrored)
        p.y = -p.y;
    RwFrameGetMatrix(frame)->pos = p;
    RwFrameUpdateObjects(frame);
    RpClumpRender(torus);
}

void PracticeRenderSelectionTorus(int pin) { TorusAtPin(PracticeTorus, pin, false); }

void PracticeRenderReflectedSelectionTorus(int pin) { TorusAtPin(PracticeReflectedTorus, pin, true); }
