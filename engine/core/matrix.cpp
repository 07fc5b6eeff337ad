// Vectors and matrices. Matrices map row vectors: p' = x*right + y*up + z*at + pos.
#include "core/rwinternal.h"

#include <cmath>

// Provides vector arithmetic and builds, combines, inverts and classifies matrices made of three
// axis rows and a position. Point and vector transforms and matrix products all go through Xform,
// and rotate, translate and scale each build a small matrix that RwMatrixTransform combines with
// the target. The flags record what is known about the axes and whether the matrix is an identity,
// so code that changes a matrix has to lower or recompute them. Results are generally built in
// locals before being stored, which lets output and input be the same object.
RwReal RwV3dLength(const RwV3d* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
RwReal RwV2dLength(const RwV2d* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
// Returns the length before scaling: (3, 0, 4) gives 5 and writes (0.6, 0, 0.8). A zero vector
// gives 0 and a zero result instead of a division by zero, and callers below use that 0 to pick a
// fallback axis.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in)
{
    RwReal len = RwV3dLength(in);
    if (len > 0.0f) {
        RwReal r = 1.0f / len;
        *out = {in->x * r, in->y * r, in->z * r};
    } else {
        *out = {0.0f, 0.0f, 0.0f};
    }
    return len;
}
RwReal RwV2dNormalize(RwV2d* out, const RwV2d* in)
{
    RwReal len = RwV2dLength(in);
    if (len > 0.0f)
        *out = {in->x / len, in->y / len};
    else
        *out = {0.0f, 0.0f};
    return len;
}
RwReal RwV3dDotProduct(const RwV3d* a, const RwV3d* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
void RwV3dCrossProduct(RwV3d* out, const RwV3d* a, const RwV3d* b)
{
    // The local result is needed because out may be a or b; writing x directly would spoil the
    // terms for y and z.
    RwV3d r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = r;
}
void RwV3dAdd(RwV3d* out, const RwV3d* a, const RwV3d* b) { *out = {a->x + b->x, a->y + b->y, a->z + b->z}; }
void RwV3dSub(RwV3d* out, const RwV3d* a, const RwV3d* b) { *out = {a->x - b->x, a->y - b->y, a->z - b->z}; }
void RwV3dScale(RwV3d* out, const RwV3d* in, RwReal s) { *out = {in->x * s, in->y * s, in->z * s}; }
// Adds to what out already holds, so out must be set beforehand.
void RwV3dIncrementScaled(RwV3d* out, const RwV3d* in, RwReal s)
{
    out->x += in->x * s;
    out->y += in->y * s;
    out->z += in->z * s;
}
void RwV3dNegate(RwV3d* out, const RwV3d* in) { *out = {-in->x, -in->y, -in->z}; }
void RwV3dAssign(RwV3d* out, const RwV3d* in) { *out = *in; }
void RwV3dLineNormal(RwV3d* out, const RwV3d* in) { RwV3dNormalize(out, in); }

// Multiplies a row vector by the three axes. The position is added only for points, so directions
// are unaffected by translation.
static RwV3d Xform(const RwV3d& p, const RwMatrix& m, bool point)
{
    RwV3d r = {p.x * m.right.x + p.y * m.up.x + p.z * m.at.x, p.x * m.right.y + p.y * m.up.y + p.z * m.at.y,
               p.x * m.right.z + p.y * m.up.z + p.z * m.at.z};
    if (point) {
        r.x += m.pos.x;
        r.y += m.pos.y;
        r.z += m.pos.z;
    }
    return r;
}
RwV3d* RwV3dTransformPoint(RwV3d* out, const RwV3d* p, const RwMatrix* m)
{
    *out = Xform(*p, *m, true);
    return out;
}
// Works in place when out equals p, as each element is read before it is written. A count of zero
// or less writes nothing.
RwV3d* RwV3dTransformPoints(RwV3d* out, const RwV3d* p, RwInt32 n, const RwMatrix* m)
{
    for (RwInt32 i = 0; i < n; i++)
        out[i] = Xform(p[i], *m, true);
    return out;
}
RwV3d* RwV3dTransformVector(RwV3d* out, const RwV3d* v, const RwMatrix* m)
{
    *out = Xform(*v, *m, false);
    return out;
}
RwV3d* RwV3dTransformVectors(RwV3d* out, const RwV3d* v, RwInt32 n, const RwMatrix* m)
{
    for (RwInt32 i = 0; i < n; i++)
        out[i] = Xform(v[i], *m, false);
    return out;
}

// Returns null when memory runs out. The matrix comes from RwMalloc and is released with
// RwMatrixDestroy.
RwMatrix* RwMatrixCreate()
{
    RwMatrix* m = static_cast<RwMatrix*>(RwMalloc(sizeof(RwMatrix)));
    if (m)
        RwMatrixSetIdentity(m);
    return m;
}
RwBool RwMatrixDestroy(RwMatrix* m)
{
    if (!m)
        return FALSE;
    RwFree(m);
    return TRUE;
}
RwMatrix* RwMatrixSetIdentity(RwMatrix* m)
{
    *m = {};
    m->right.x = m->up.y = m->at.z = 1.0f;
    m->flags = rwMATRIXTYPEORTHONORMAL | rwMATRIXINTERNALIDENTITY;
    return m;
}
RwMatrix* RwMatrixCopy(RwMatrix* dst, const RwMatrix* src)
{
    *dst = *src;
    return dst;
}
// For row vectors the product applies a first and then b. The axes of a are carried through b as
// directions and its position as a point.
RwMatrix* RwMatrixMultiply(RwMatrix* dst, const RwMatrix* a, const RwMatrix* b)
{
    RwMatrix r = {};
    r.right = Xform(a->right, *b, false);
    r.up = Xform(a->up, *b, false);
    r.at = Xform(a->at, *b, false);
    r.pos = Xform(a->pos, *b, true);
    // Only type bits that both factors carry survive, so the product claims no more than either
    // input. The identity bit is left out.
    r.flags = (a->flags & b->flags) & rwMATRIXTYPEMASK;
    *dst = r;
    return dst;
}
// Pre-concatenation applies t before m, and post-concatenation applies it after. If m scales by 2
// and t moves by 1 along x, the resulting x position is 2 in the first case and 1 in the second.
// An unknown op returns null and leaves m alone.
RwMatrix* RwMatrixTransform(RwMatrix* m, const RwMatrix* t, RwOpCombineType op)
{
    switch (op) {
    case rwCOMBINEREPLACE:
        *m = *t;
        break;
    case rwCOMBINEPRECONCAT:
        RwMatrixMultiply(m, t, m);
        break;
    case rwCOMBINEPOSTCONCAT:
        RwMatrixMultiply(m, m, t);
        break;
    default:
        return nullptr;
    }
    // The identity bit is dropped without looking at the values; RwMatrixOptimize can set it
    // again.
    m->flags &= ~rwMATRIXINTERNALIDENTITY;
    return m;
}
// The angle is in degrees, and the axis need not have unit length. A zero axis is replaced by z.
RwMatrix* RwMatrixRotate(RwMatrix* m, const RwV3d* axis, RwReal angle, RwOpCombineType op)
{
    RwV3d a;
    if (RwV3dNormalize(&a, axis) == 0.0f)
        a = {0.0f, 0.0f, 1.0f};
    RwReal rad = angle * (rwPI / 180.0f);
    RwReal c = std::cos(rad), s = std::sin(rad), t = 1.0f - c;
    RwMatrix r = {};
    // Builds the axis-angle rotation row by row. For 90 degrees about z, c is 0 and s is 1, so
    // right becomes (0, 1, 0) and up becomes (-1, 0, 0).
    r.right = {c + a.x * a.x * t, a.x * a.y * t + a.z * s, a.x * a.z * t - a.y * s};
    r.up = {a.x * a.y * t - a.z * s, c + a.y * a.y * t, a.y * a.z * t + a.x * s};
    r.at = {a.x * a.z * t + a.y * s, a.y * a.z * t - a.x * s, c + a.z * a.z * t};
    r.flags = rwMATRIXTYPEORTHONORMAL;
    return RwMatrixTransform(m, &r, op);
}
RwMatrix* RwMatrixTranslate(RwMatrix* m, const RwV3d* v, RwOpCombineType op)
{
    RwMatrix t;
    RwMatrixSetIdentity(&t);
    t.pos = *v;
    // Replaces the flags from the identity call, since the matrix now has an offset; its axes are
    // still orthonormal.
    t.flags = rwMATRIXTYPEORTHONORMAL;
    return RwMatrixTransform(m, &t, op);
}
RwMatrix* RwMatrixScale(RwMatrix* m, const RwV3d* v, RwOpCombineType op)
{
    RwMatrix t;
    RwMatrixSetIdentity(&t);
    t.right.x = v->x;
    t.up.y = v->y;
    t.at.z = v->z;
    // Scaled axes can't be taken as unit length, so no type is claimed.
    t.flags = 0;
    RwMatrix* r = RwMatrixTransform(m, &t, op);
    if (r)
        r->flags &= ~rwMATRIXTYPEMASK;
    return r;
}
RwMatrix* RwMatrixInvert(RwMatrix* dst, const RwMatrix* s)
{
    // General 3x3 inverse (rows right, up, at) and the translation.
    const RwV3d &r = s->right, &u = s->up, &a = s->at;
    // These cofactors form the first row of the inverse and also give the determinant. For a
    // uniform scale of 2, c00 is 4 and det is 8, so the inverse has 0.5 on the diagonal.
    RwReal c00 = u.y * a.z - u.z * a.y, c01 = r.z * a.y - r.y * a.z, c02 = r.y * u.z - r.z * u.y;
    RwReal det = r.x * c00 + u.x * c01 + a.x * c02;
    // Only an exact zero counts as singular. In that case dst is left unwritten.
    if (det == 0.0f)
        return nullptr;
    RwReal id = 1.0f / det;
    RwMatrix m = {};
    m.right = {c00 * id, c01 * id, c02 * id};
    m.up = {(u.z * a.x - u.x * a.z) * id, (r.x * a.z - r.z * a.x) * id, (r.z * u.x - r.x * u.z) * id};
    m.at = {(u.x * a.y - u.y * a.x) * id, (r.y * a.x - r.x * a.y) * id, (r.x * u.y - r.y * u.x) * id};
    // The inverse must undo the translation after the axes, so the position goes through the new
    // axes and is negated: scale 2 with x position 4 gives -2.
    RwV3d p = Xform(s->pos, m, false);
    m.pos = {-p.x, -p.y, -p.z};
    m.flags = s->flags & rwMATRIXTYPEMASK;
    *dst = m;
    return dst;
}
RwMatrix* RwMatrixOrthoNormalize(RwMatrix* dst, const RwMatrix* src)
{
    // Keep the at direction, rebuild up from it, right from both.
    RwMatrix m = *src;
    RwV3d at, up, right;
    if (RwV3dNormalize(&at, &m.at) == 0.0f)
        at = {0.0f, 0.0f, 1.0f};
    // Removes the part of up that lies along at. With at (0, 0, 1) and up (0, 1, 1), d is 1 and up
    // becomes (0, 1, 0).
    RwReal d = RwV3dDotProduct(&m.up, &at);
    up = {m.up.x - at.x * d, m.up.y - at.y * d, m.up.z - at.z * d};
    // Up was zero or parallel to at, so another axis is tried. Taking y only while at is not close
    // to it keeps the trial from being parallel too.
    if (RwV3dNormalize(&up, &up) == 0.0f) {
        RwV3d trial = std::fabs(at.y) < 0.9f ? RwV3d{0.0f, 1.0f, 0.0f} : RwV3d{1.0f, 0.0f, 0.0f};
        d = RwV3dDotProduct(&trial, &at);
        up = {trial.x - at.x * d, trial.y - at.y * d, trial.z - at.z * d};
        RwV3dNormalize(&up, &up);
    }
    RwV3dCrossProduct(&right, &up, &at);
    // Keep the handedness of the source.
    if (RwV3dDotProduct(&right, &m.right) < 0.0f)
        RwV3dNegate(&right, &right);
    m.right = right;
    m.up = up;
    m.at = at;
    m.flags = (m.flags & ~rwMATRIXTYPEMASK & ~rwMATRIXINTERNALIDENTITY) | rwMATRIXTYPEORTHONORMAL;
    *dst = m;
    return dst;
}
// Measures the matrix and sets its type and identity bits to match, within a small tolerance. The
// axes and position are not altered, and other flag bits are kept.
RwMatrix* RwMatrixOptimize(RwMatrix* m, const void*)
{
    const RwReal eps = 1e-5f;
    auto near = [&](RwReal a, RwReal b) { return std::fabs(a - b) < eps; };
    RwUInt32 flags = m->flags & ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    RwReal rr = RwV3dDotProduct(&m->right, &m->right), uu = RwV3dDotProduct(&m->up, &m->up),
           aa = RwV3dDotProduct(&m->at, &m->at);
    // Perpendicular axes make the matrix at least orthogonal; it is orthonormal only if the
    // squared lengths are also near 1.
    bool orth = near(RwV3dDotProduct(&m->right, &m->up), 0) && near(RwV3dDotProduct(&m->right, &m->at), 0) &&
                near(RwV3dDotProduct(&m->up, &m->at), 0);
    if (orth)
        flags |= (near(rr, 1) && near(uu, 1) && near(aa, 1)) ? rwMATRIXTYPEORTHONORMAL : rwMATRIXTYPEORTHOGONAL;
    else
        flags |= rwMATRIXTYPENORMAL;
    if (near(m->right.x, 1) && near(m->up.y, 1) && near(m->at.z, 1) && near(rr, 1) && near(uu, 1) && near(aa, 1) &&
        near(m->pos.x, 0) && near(m->pos.y, 0) && near(m->pos.z, 0))
        flags |= rwMATRIXINTERNALIDENTITY;
    m->flags = flags;
    return m;
}
// Withdraws the type and identity claims without measuring anything, unlike RwMatrixOptimize.
RwMatrix* RwMatrixUpdate(RwMatrix* m)
{
    m->flags &= ~(rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    return m;
}
RwInt32 RwMatrixGetFlags(const RwMatrix* m) { return static_cast<RwInt32>(m->flags); }
RwBool RwMatrixQueryRotate(const RwMatrix* m, RwV3d* axis, RwReal* angle, RwV3d* center)
{
    RwReal tr = m->right.x + m->up.y + m->at.z;
    // The trace of a rotation is 1 + 2cos(angle), so a trace of 1 gives a cosine of 0 and an angle
    // of 90 degrees. Rounding can push the value just past 1 or -1, where acos has no result,
    // hence the clamp.
    RwReal c = (tr - 1.0f) * 0.5f;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    // Differences across the diagonal cancel the symmetric part of a rotation and leave the axis
    // times twice the sine.
    RwV3d ax = {m->up.z - m->at.y, m->at.x - m->right.z, m->right.y - m->up.x};
    if (RwV3dNormalize(axis, &ax) == 0.0f)
        *axis = {0.0f, 0.0f, 1.0f};
    *angle = std::acos(c) * (180.0f / rwPI);
    if (center)
        *center = m->pos;
    return TRUE;
}
