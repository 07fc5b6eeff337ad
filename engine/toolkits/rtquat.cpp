// Quaternions. A quaternion q rotates v to q v q*; its matrix holds the rotated axes as rows
// (right = q x q*, up = q y q*, at = q z q*), matching the row-vector matrices.
#include "rtquat.h"

#include <cmath>
#include <cstring>

// Converts rotations between matrices and quaternions, and combines, interpolates and normalises
// them. RtQuatRotate builds a quaternion from an axis and angle and merges it through
// RtQuatMultiply, while RtQuatSlerp finishes in RtQuatNormalize, which relies on RtQuatModulus. No
// state is kept between calls, and a null pointer yields NULL, or zero from the modulus.
RtQuat* RtQuatConvertFromMatrix(RtQuat* q, const RwMatrix* m)
{
    if (!q || !m)
        return NULL;
    // R[i][j]: component i of axis j.
    const RwReal r00 = m->right.x, r10 = m->right.y, r20 = m->right.z;
    const RwReal r01 = m->up.x, r11 = m->up.y, r21 = m->up.z;
    const RwReal r02 = m->at.x, r12 = m->at.y, r22 = m->at.z;
    const RwReal tr = r00 + r11 + r22;
    // A positive trace keeps the square root well away from zero. The identity has trace 3, so s =
    // 0.25, real = 1 and the imaginary part is 0.
    if (tr > 0.0f) {
        RwReal s = 0.5f / std::sqrt(tr + 1.0f);
        q->real = 0.25f / s;
        q->imag = {(r21 - r12) * s, (r02 - r20) * s, (r10 - r01) * s};
    } else if (r00 > r11 && r00 > r22) {
        // The largest diagonal term picks the divisor, so it cannot be near zero. A half turn
        // about x has diagonal 1, -1, -1, giving s = 4, real = 0 and imag.x = 1.
        RwReal s = 2.0f * std::sqrt(1.0f + r00 - r11 - r22);
        q->real = (r21 - r12) / s;
        q->imag = {0.25f * s, (r01 + r10) / s, (r02 + r20) / s};
    } else if (r11 > r22) {
        RwReal s = 2.0f * std::sqrt(1.0f + r11 - r00 - r22);
        q->real = (r02 - r20) / s;
        q->imag = {(r01 + r10) / s, 0.25f * s, (r12 + r21) / s};
    } else {
        RwReal s = 2.0f * std::sqrt(1.0f + r22 - r00 - r11);
        q->real = (r10 - r01) / s;
        q->imag = {(r02 + r20) / s, (r12 + r21) / s, 0.25f * s};
    }
    return q;
}

RwMatrix* RtQuatConvertToMatrix(const RtQuat* q, RwMatrix* m)
{
    if (!q || !m)
        return NULL;
    const RwReal x = q->imag.x, y = q->imag.y, z = q->imag.z, w = q->real;
    // Clears the position and every field not set below. The formulas assume a unit quaternion, as
    // no length is divided out.
    std::memset(m, 0, sizeof(*m));
    m->right = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    m->up = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    m->at = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    return m;
}

RtQuat* RtQuatMultiply(RtQuat* out, const RtQuat* a, const RtQuat* b)
{
    if (!out || !a || !b)
        return NULL;
    // Built in a local because out may be a or b, as it is when RtQuatRotate calls this.
    RtQuat r;
    r.real = a->real * b->real - a->imag.x * b->imag.x - a->imag.y * b->imag.y - a->imag.z * b->imag.z;
    r.imag.x = a->real * b->imag.x + a->imag.x * b->real + a->imag.y * b->imag.z - a->imag.z * b->imag.y;
    r.imag.y = a->real * b->imag.y - a->imag.x * b->imag.z + a->imag.y * b->real + a->imag.z * b->imag.x;
    r.imag.z = a->real * b->imag.z + a->imag.x * b->imag.y - a->imag.y * b->imag.x + a->imag.z * b->real;
    *out = r;
    return out;
}

// angle in degrees about the (normalised) axis. Pre-concatenation applies the rotation before
// the existing one, post-concatenation after it.
RtQuat* RtQuatRotate(RtQuat* q, const RwV3d* axis, RwReal angle, RwOpCombineType combineOp)
{
    if (!q || !axis)
        return NULL;
    RwReal len = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    if (len <= 0.0f)
        return NULL;
    RwReal half = angle * (rwPI / 180.0f) * 0.5f;
    // Dividing by len normalises the axis: (0, 0, 2) turned by 180 degrees gives imag (0, 0, 1)
    // and real 0.
    RwReal s = std::sin(half) / len;
    RtQuat r{{axis->x * s, axis->y * s, axis->z * s}, std::cos(half)};
    switch (combineOp) {
    case rwCOMBINEREPLACE:
        *q = r;
        break;
    case rwCOMBINEPRECONCAT:
        RtQuatMultiply(q, q, &r);
        break;
    case rwCOMBINEPOSTCONCAT:
        RtQuatMultiply(q, &r, q);
        break;
    default:
        return NULL;
    }
    return q;
}

RtQuat* RtQuatSlerp(RtQuat* out, const RtQuat* a, const RtQuat* b, RwReal t)
{
    if (!out || !a || !b)
        return NULL;
    RwReal d = a->imag.x * b->imag.x + a->imag.y * b->imag.y + a->imag.z * b->imag.z + a->real * b->real;
    RwReal sign = 1.0f;
    // q and -q are the same rotation, so flipping b's sign takes the shorter arc.
    if (d < 0.0f) {
        d = -d;
        sign = -1.0f;
    }
    RwReal wa, wb;
    // Near d = 1 the sine approaches zero and the division breaks down, so close inputs are
    // blended linearly and the normalise below restores unit length.
    if (d < 0.9995f) {
        RwReal th = std::acos(d), s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    } else {
        wa = 1 - t;
        wb = t;
    }
    wb *= sign;
    RtQuat r{{wa * a->imag.x + wb * b->imag.x, wa * a->imag.y + wb * b->imag.y, wa * a->imag.z + wb * b->imag.z},
             wa * a->real + wb * b->real};
    RtQuatNormalize(out, &r);
    return out;
}

RwReal RtQuatModulus(const RtQuat* q)
{
    if (!q)
        return 0.0f;
    return std::sqrt(q->imag.x * q->imag.x + q->imag.y * q->imag.y + q->imag.z * q->imag.z + q->real * q->real);
}

RtQuat* RtQuatNormalize(RtQuat* out, const RtQuat* in)
{
    if (!out || !in)
        return NULL;
    RwReal m = RtQuatModulus(in);
    // A zero quaternion has no direction to keep, so it becomes the identity.
    if (m <= 0.0f) {
        *out = RtQuat{{0, 0, 0}, 1};
        return out;
    }
    *out = RtQuat{{in->imag.x / m, in->imag.y / m, in->imag.z / m}, in->real / m};
    return out;
}
