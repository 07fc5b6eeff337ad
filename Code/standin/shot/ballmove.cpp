// Stand-in for posing the rack: RealPins take the physics pins' poses as racked.
#include "match/scene.h"
#include "physics/p_main.h"
#include "standin/standin.h"

// Turns the physics poses of the pins chosen by the mask into model matrices, skipping slots
// without a model or frame.
void ShowNewPhysicsPinSetup(int mask)
{
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        RpAtomic* pin = RealPins[i];
        RwFrame* frame = pin ? RpAtomicGetFrame(pin) : nullptr;
        if (!frame || !(mask & PinSlotBit(i)))
            continue;
        const PinState& s = Pins[i];
        RwMatrix* m = RwFrameGetMatrix(frame);
        m->right = {s.forward.x, -s.forward.y, s.forward.z};
        m->up = {-s.axis.x, s.axis.y, -s.axis.z};
        // Derived from the other two axes, so it is perpendicular to both.
        RwV3dCrossProduct(&m->at, &m->right, &m->up);
        // Physics units are scaled by four and y is flipped; a physics x of 5 gives 20 + 40 - 61 =
        // -1.
        m->pos = {(4.0f * s.position.x + 40.0f) - 61.0f, -(4.0f * s.position.y), 4.0f * s.position.z};
        // Needed after writing the matrix members directly, before the frame's objects are
        // updated.
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(frame);
    }
}
