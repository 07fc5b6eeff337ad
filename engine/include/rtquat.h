// Quaternions (rotation keys of the hierarchical animation).
#pragma once
#include "rwcore.h"

// Stores a rotation as four floats, with functions that convert it to and from the engine's
// matrices, combine, interpolate and normalise it.
struct RtQuat {
    RwV3d imag;
    // The scalar part comes last in memory, so the identity rotation reads 0, 0, 0, 1.
    RwReal real;
};
RtQuat* RtQuatConvertFromMatrix(RtQuat* qpQuat, const RwMatrix* mpMatrix);
RwMatrix* RtQuatConvertToMatrix(const RtQuat* qpQuat, RwMatrix* mpMatrix);
RtQuat* RtQuatRotate(RtQuat* quat, const RwV3d* axis, RwReal angle, RwOpCombineType combineOp);
RtQuat* RtQuatMultiply(RtQuat* qpQuat, const RtQuat* qpQ1, const RtQuat* qpQ2);
RtQuat* RtQuatSlerp(RtQuat* qpResult, const RtQuat* qpQ1, const RtQuat* qpQ2, RwReal t);
RwReal RtQuatModulus(const RtQuat* q);
RtQuat* RtQuatNormalize(RtQuat* out, const RtQuat* in);
