// Weak stand-ins for the indoor alley's neighbours (see alleyneighbours.h): each records its
// call; the background bowlers keep the frames handed to them; the practice views place the
// camera over the head pin and the rings at a pin; the split cameras look at the pin deck.
#include "standin/stages/alleyneighbours.h"

#include "match/scene.h"
#include "rpworld.h"
#include "shell/rware.h"
#include "standin/trace.h"

// Supplies weak definitions that let the indoor alley link and run by itself; a strong definition
// of the same name wins at link time without a clash. The pin frames handed over are kept in one
// table that the tests read back, while the camera and ring calls really pose their frames.
// Helpers that are static or have no weak mark are not replaceable this way.
#define ALLEY_WEAK __attribute__((weak))

// Indexed by side (0 direct, 1 reflected), lane and pin. The frames are borrowed: this table does
// not destroy them.
static RwFrame* sLaneFrames[2][13][10];

ALLEY_WEAK void InitializeFakeBowlers() { StandinTrace("InitializeFakeBowlers"); }
ALLEY_WEAK void DestroyFakeBowlers()
{
    // Clears the table without touching the frames, so no pointer outlives the stage that handed
    // it over.
    StandinTrace("DestroyFakeBowlers");
    for (auto& side : sLaneFrames)
        for (auto& lane : side)
            for (RwFrame*& frame : lane)
                frame = nullptr;
}
ALLEY_WEAK void HandleFakeBowlers() { StandinTrace("HandleFakeBowlers"); }
ALLEY_WEAK void RenderFakeBowlers() { StandinTrace("RenderFakeBowlers"); }
ALLEY_WEAK void RenderFakeBowlersReflected() { StandinTrace("RenderFakeBowlersReflected"); }

// Frames outside the 13 lanes and 10 pins are dropped silently, and a null frame empties its slot.
static void KeepFrame(int side, int lane, int pin, RwFrame* frame)
{
    if (lane >= 0 && lane < 13 && pin >= 0 && pin < 10)
        sLaneFrames[side][lane][pin] = frame;
}
ALLEY_WEAK void SetLanePinFrame(int lane, int pin, RwFrame* frame) { KeepFrame(0, lane, pin, frame); }
ALLEY_WEAK void SetReflectedLanePinFrame(int lane, int pin, RwFrame* frame) { KeepFrame(1, lane, pin, frame); }

// Reads what the weak setters stored, so it stays null if strong setters replace them. Any
// non-zero value of reflected selects the mirrored side.
RwFrame* StandinLanePinFrame(int lane, int pin, int reflected)
{
    if (lane < 0 || lane >= 13 || pin < 0 || pin >= 10)
        return nullptr;
    return sLaneFrames[reflected ? 1 : 0][lane][pin];
}

ALLEY_WEAK void PracticeCamera(RpAtomic* pin)
{
    StandinTrace("PracticeCamera");
    RwCamera* camera = WorldPointer ? WorldPointer->camera : nullptr;
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame)
        return;
    const RwV3d x = {1.0f, 0.0f, 0.0f};
    RwFrameRotate(frame, &x, 46.0f, rwCOMBINEREPLACE);
    RwV3d at = {0.0f, 55.0f, -43.0f};
    // Without a pin the camera takes the fixed position above, which is the same offset measured
    // from the origin.
    if (RwFrame* pinFrame = pin ? RpAtomicGetFrame(pin) : nullptr) {
        const RwV3d& p = RwFrameGetMatrix(pinFrame)->pos;
        at = {p.x, p.y + 55.0f, p.z - 43.0f};
    }
    RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}

static void TorusAt(RpClump* torus, int pin, bool mirrored)
{
    RwFrame* frame = torus ? RpClumpGetFrame(torus) : nullptr;
    // The range test must come before RealPins is indexed; a bad pin or a missing model draws
    // nothing.
    if (!frame || pin < 0 || pin >= NUM_REAL_PINS || !RealPins[pin] || !RpAtomicGetFrame(RealPins[pin]))
        return;
    RwV3d p = RwFrameGetMatrix(RpAtomicGetFrame(RealPins[pin]))->pos;
    if (mirrored)
        p.y = -p.y;
    RwFrameGetMatrix(frame)->pos = p;
    RwFrameUpdateObjects(frame);
    RpClumpRender(torus);
}
ALLEY_WEAK void PracticeRenderSelectionTorus(int pin)
{
    StandinTrace("PracticeRenderSelectionTorus");
    TorusAt(PracticeTorus, pin, false);
}
ALLEY_WEAK void PracticeRenderReflectedSelectionTorus(int pin)
{
    StandinTrace("PracticeRenderReflectedSelectionTorus");
    TorusAt(PracticeReflectedTorus, pin, true);
}

// The three split cameras: over the deck from the front, and from either side.
static void PlaceSplit(RwCamera* camera, float turn, float x)
{
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame)
        return;
    const RwV3d up = {0.0f, 1.0f, 0.0f}, right = {1.0f, 0.0f, 0.0f};
    // The order matters: tilt down first, then turn about the upright axis, then move. Moving
    // before the turn would swing the position round the origin.
    RwFrameRotate(frame, &right, 12.0f, rwCOMBINEREPLACE);
    RwFrameRotate(frame, &up, turn, rwCOMBINEPOSTCONCAT);
    const RwV3d at = {x, 30.0f, 610.0f};
    RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}
ALLEY_WEAK void ReplayMultiCamOne(RwCamera* camera)
{
    StandinTrace("ReplayMultiCamOne");
    PlaceSplit(camera, 0.0f, 0.0f);
}
ALLEY_WEAK void ReplayMultiCamTwo(RwCamera* camera)
{
    StandinTrace("ReplayMultiCamTwo");
    // Turn and sideways offset have opposite signs so that the view points back to the middle: 50
    // / tan 25° is about 107, so it crosses x = 0 near z = 717. The third camera mirrors this.
    PlaceSplit(camera, -25.0f, 50.0f);
}
ALLEY_WEAK void ReplayMultiCamThree(RwCamera* camera)
{
    StandinTrace("ReplayMultiCamThree");
    PlaceSplit(camera, 25.0f, -50.0f);
}
// Null until someone sets it, so callers must test it before the call, as the stage's world view
// does.
ALLEY_WEAK void (*RenderCallback)(_MYBOWLER* bowler) = nullptr;
