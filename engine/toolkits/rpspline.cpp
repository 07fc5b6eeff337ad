// Splines through control points P0..Pn-1.
//
// Open B-spline (type 1): a clamped uniform B-spline of degree d = min(3, n - 1), knots
// d + 1 zeros, 1, 2, ..., n - d - 1, then d + 1 copies of n - d. The parameter where in 0..1
// maps to u = where * (n - d): the curve starts at P0 and ends at Pn-1; with four points it is
// the cubic Bezier curve of the four. Closed loop (type 2): the uniform periodic cubic B-spline
// of the points taken cyclically, u = where * n.
// Paths: rpSPLINEPATHSMOOTH and rpSPLINEPATHNICEENDS take where as the fraction of the curve's
// length (equal steps of where are equal distances); any other path takes where as the plain
// parameter. Tangents are unit vectors along increasing where.
#include "rpspline.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

// Evaluates positions, tangents and orientation matrices on B-spline curves, and reads and writes
// the curves as stream chunks. RpSplineCreate copies the control points and has BuildArc measure
// the curve; the table has to be rebuilt after a point changes, as RpSplineSetControlPoint does.
// RpSplineFindPosition converts where through ParamAtLength for the length-based paths and then
// calls Eval, which picks the open or the closed formula. RpSplineFindMatrix builds on that
// result, and reading a stream ends in RpSplineCreate, so loaded curves pass the same checks.
struct RpSpline {
    RwInt32 type;
    RwInt32 numCtrlPoints;
    RwV3d* points;
    // Held by pointer because the struct comes from RwCalloc, which runs no constructors;
    // RpSplineDestroy has to delete it.
    std::vector<RwReal>* arc;  // cumulative length at kArcSteps + 1 equal parameter steps
};

namespace {
const RwInt32 kArcSteps = 256;
const RwInt32 kMaxPoints = 65536;

RwV3d Lerp(const RwV3d& a, const RwV3d& b, RwReal t)
{
    return RwV3d{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Evaluates by de Boor's algorithm: it takes the d + 1 points that influence the knot span holding
// u and interpolates between neighbours d times until one is left.
RwV3d EvalOpen(const RpSpline* s, RwReal where)
{
    const RwInt32 n = s->numCtrlPoints;
    if (n == 1)
        return s->points[0];
    // Few points lower the degree: two give a straight line, three a quadratic. Six give d = 3 and
    // span = 3.
    const RwInt32 d = n - 1 < 3 ? n - 1 : 3;
    const RwInt32 span = n - d;
    if (!(where > 0))
        where = 0;  // NaN too
    if (where > 1)
        where = 1;
    RwReal u = where * (RwReal)span;
    // Computes a knot on demand instead of storing the vector. For n = 6 and d = 3, indices 0 to 3
    // give 0, index 4 gives 1, index 5 gives 2, and from 6 on the result is 3.
    auto knot = [&](RwInt32 i) -> RwReal {
        if (i <= d)
            return 0.0f;
        if (i >= n)
            return (RwReal)span;
        return (RwReal)(i - d);
    };
    // Finds k with knot(k) <= u < knot(k + 1). For n = 6 and where = 0.5, u is 1.5 and k is 4,
    // between knots 1 and 2. At where = 1 the sum would be 6, past the last point, so it is held
    // at n - 1.
    RwInt32 k = d + (RwInt32)std::floor(u);
    if (k > n - 1)
        k = n - 1;
    RwV3d p[4];
    for (RwInt32 j = 0; j <= d; j++)
        p[j] = s->points[k - d + j];
    // j runs downwards because p[j] needs p[j - 1] from the previous round; upwards it would read
    // a value already replaced.
    for (RwInt32 r = 1; r <= d; r++)
        for (RwInt32 j = d; j >= r; j--) {
            RwInt32 i = k - d + j;
            RwReal den = knot(i + d - r + 1) - knot(i);
            // Continuing with n = 6 and u = 1.5: for r = 1 and j = 3, i is 4, den is 3 - 1 = 2 and
            // a is 0.5 / 2 = 0.25.
            RwReal a = den > 0 ? (u - knot(i)) / den : 0.0f;
            p[j] = Lerp(p[j - 1], p[j], a);
        }
    return p[d];
}

RwV3d EvalClosed(const RpSpline* s, RwReal where)
{
    const RwInt32 n = s->numCtrlPoints;
    where -= std::floor(where);
    // A tiny negative where, such as -1e-9, becomes exactly 1 in single precision once its floor
    // is subtracted; that is the start of the loop again.
    if (!(where >= 0 && where < 1))
        where = 0;  // NaN, or rounding up to 1
    // The whole part selects the segment and the rest is the position in it: five points and where
    // = 0.5 give u = 2.5, segment 2 and t = 0.5.
    RwReal u = where * (RwReal)n;
    RwInt32 seg = (RwInt32)std::floor(u);
    RwReal t = u - (RwReal)seg;
    if (seg >= n)
        seg = n - 1;
    // Adding n - 1 rather than subtracting 1 keeps the index from going negative: segment 0 of
    // five points uses point 4. The modulo also lets loops of fewer than four points work by
    // repeating them.
    const RwV3d& p0 = s->points[(seg + n - 1) % n];
    const RwV3d& p1 = s->points[seg % n];
    const RwV3d& p2 = s->points[(seg + 1) % n];
    const RwV3d& p3 = s->points[(seg + 2) % n];
    RwReal t2 = t * t, t3 = t2 * t;
    // The four weights sum to 1. At t = 0 they are 1/6, 4/6, 1/6 and 0, so the loop generally
    // passes near its control points and not through them.
    RwReal b0 = (1 - t) * (1 - t) * (1 - t) / 6.0f;
    RwReal b1 = (3 * t3 - 6 * t2 + 4) / 6.0f;
    RwReal b2 = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6.0f;
    RwReal b3 = t3 / 6.0f;
    return RwV3d{b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y,
                 b0 * p0.z + b1 * p1.z + b2 * p2.z + b3 * p3.z};
}

RwV3d Eval(const RpSpline* s, RwReal where)
{
    return s->type == rpSPLINETYPECLOSEDLOOPBSPLINE ? EvalClosed(s, where) : EvalOpen(s, where);
}

// Adds up 256 straight chords, so the stored length is an approximation that cuts slightly inside
// the bends.
void BuildArc(RpSpline* s)
{
    s->arc->assign(kArcSteps + 1, 0.0f);
    RwV3d prev = Eval(s, 0.0f);
    for (RwInt32 k = 1; k <= kArcSteps; k++) {
        RwV3d p = Eval(s, (RwReal)k / kArcSteps);
        RwV3d d{p.x - prev.x, p.y - prev.y, p.z - prev.z};
        (*s->arc)[k] = (*s->arc)[k - 1] + std::sqrt(_rpDot(d, d));
        prev = p;
    }
}

// Plain parameter at a fraction of the length.
RwReal ParamAtLength(const RpSpline* s, RwReal frac)
{
    const std::vector<RwReal>& a = *s->arc;
    RwReal total = a.back();
    // A curve without usable length, such as one with a single point, cannot be divided by
    // distance, so the fraction serves as the parameter.
    if (!(total > 0) || !std::isfinite(total))
        return frac;
    // Loops wrap, 1.25 becoming 0.25, while open curves stop at their ends.
    if (s->type == rpSPLINETYPECLOSEDLOOPBSPLINE)
        frac -= std::floor(frac);
    if (frac <= 0)
        return 0;
    if (frac >= 1)
        return 1;
    RwReal want = frac * total;
    // The search keeps a[lo] < want <= a[hi]; it holds at the start because the fraction lies
    // strictly between 0 and 1.
    RwInt32 lo = 0, hi = kArcSteps;
    while (hi - lo > 1) {
        RwInt32 mid = (lo + hi) / 2;
        if (a[mid] < want)
            lo = mid;
        else
            hi = mid;
    }
    // Interpolates within the step found: with want = 5, a[100] = 4 and a[101] = 6, t is 0.5 and
    // the parameter 100.5 / 256, about 0.393.
    RwReal seg = a[hi] - a[lo];
    RwReal t = seg > 0 ? (want - a[lo]) / seg : 0;
    if (!(t >= 0))
        t = 0;
    if (t > 1)
        t = 1;
    return ((RwReal)lo + t) / kArcSteps;
}

RwBool Smooth(RwInt32 path) { return path == rpSPLINEPATHSMOOTH || path == rpSPLINEPATHNICEENDS; }
}  // namespace

RwBool RpSplinePluginAttach() { return TRUE; }

RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, RwV3d* ctrlPoints)
{
    if (numCtrlPoints < 1 || numCtrlPoints > kMaxPoints)
        return NULL;
    // This is also the check on the type read from a stream, which RpSplineStreamRead passes on
    // untested.
    if (type != rpSPLINETYPEOPENLOOPBSPLINE && type != rpSPLINETYPECLOSEDLOOPBSPLINE)
        return NULL;
    RpSpline* s = (RpSpline*)RwCalloc(1, sizeof(RpSpline));
    if (!s)
        return NULL;
    s->type = type;
    s->numCtrlPoints = numCtrlPoints;
    s->points = (RwV3d*)RwCalloc(numCtrlPoints, sizeof(RwV3d));
    if (!s->points) {
        RwFree(s);
        return NULL;
    }
    // Without ctrlPoints the points stay at the origin, to be set later by
    // RpSplineSetControlPoint.
    if (ctrlPoints)
        std::memcpy(s->points, ctrlPoints, numCtrlPoints * sizeof(RwV3d));
    s->arc = new std::vector<RwReal>();
    BuildArc(s);
    return s;
}

RwBool RpSplineDestroy(RpSpline* s)
{
    if (!s)
        return FALSE;
    delete s->arc;
    RwFree(s->points);
    RwFree(s);
    return TRUE;
}

RwInt32 RpSplineGetNumControlPoints(const RpSpline* s) { return s ? s->numCtrlPoints : 0; }

// Hands out a copy, so writing to it changes neither the curve nor its length table.
RwV3d* RpSplineGetControlPoint(RpSpline* s, RwInt32 control, RwV3d* point)
{
    if (!s || !point || control < 0 || control >= s->numCtrlPoints)
        return NULL;
    *point = s->points[control];
    return point;
}

RpSpline* RpSplineSetControlPoint(RpSpline* s, RwInt32 control, RwV3d* point)
{
    if (!s || !point || control < 0 || control >= s->numCtrlPoints)
        return NULL;
    s->points[control] = *point;
    // The whole table is measured again for each point set, 257 evaluations a call, which adds up
    // when many points are moved.
    BuildArc(s);
    return s;
}

RwV3d* RpSplineFindPosition(RpSpline* s, RwInt32 path, RwReal where, RwV3d* pos, RwV3d* tangent)
{
    if (!s || !pos || !std::isfinite(where))
        return NULL;
    RwReal u = Smooth(path) ? ParamAtLength(s, where) : where;
    *pos = Eval(s, u);
    if (tangent) {
        // A quarter of a table step, 1/1024. The tangent is the direction between the points this
        // far before and after u.
        const RwReal e = 1.0f / (4.0f * kArcSteps);
        RwReal a = u - e, b = u + e;
        // At the ends of an open curve the difference becomes one-sided; on a loop EvalClosed
        // wraps the parameters itself.
        if (s->type != rpSPLINETYPECLOSEDLOOPBSPLINE) {
            if (a < 0)
                a = 0;
            if (b > 1)
                b = 1;
        }
        RwV3d pa = Eval(s, a), pb = Eval(s, b);
        *tangent = _rpNormalize(RwV3d{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z});
    }
    return pos;
}

RwMatrix* RpSplineFindMatrix(RpSpline* s, RwInt32 path, RwReal where, RwV3d* up, RwMatrix* m)
{
    if (!s || !m)
        return NULL;
    RwV3d pos, at;
    if (!RpSplineFindPosition(s, path, where, &pos, &at))
        return NULL;
    RwV3d u = up ? _rpNormalize(*up) : RwV3d{0, 1, 0};
    RwV3d right = _rpCross(u, at);
    // An up vector almost parallel to the tangent leaves no usable cross product. With the default
    // up and a tangent along +Y, the z axis takes over and gives right = (-1, 0, 0) and up = (0,
    // 0, 1).
    if (_rpDot(right, right) < 1e-12f)
        right = _rpCross(RwV3d{0, 0, 1}, at);
    // Reached when the z axis fails too, for instance with both up and tangent along z.
    if (_rpDot(right, right) < 1e-12f)
        right = RwV3d{1, 0, 0};
    right = _rpNormalize(right);
    // at and right are perpendicular unit vectors here, so their product needs no normalising. The
    // caller's up is thus only a hint.
    RwV3d realUp = _rpCross(at, right);
    std::memset(m, 0, sizeof(*m));
    m->right = right;
    m->up = realUp;
    m->at = at;
    m->pos = pos;
    m->flags = rwMATRIXTYPEORTHONORMAL;
    return m;
}

// The path argument is ignored, since it alters how where is spread along the curve and not the
// curve's length.
RwReal RpSplineFindLength(RpSpline* s, RwInt32) { return s ? s->arc->back() : 0.0f; }

// Chunk 0x0C contents: point count, type, then the points.
RwInt32 RpSplineStreamGetSize(const RpSpline* s) { return s ? rwCHUNKHEADERSIZE + 8 + s->numCtrlPoints * 12 : 0; }

const RpSpline* RpSplineStreamWrite(const RpSpline* s, RwStream* st)
{
    if (!s || !st)
        return NULL;
    if (!RwStreamWriteChunkHeader(st, rwID_SPLINE, RpSplineStreamGetSize(s) - rwCHUNKHEADERSIZE))
        return NULL;
    RwInt32 head[2] = {s->numCtrlPoints, s->type};
    if (!RwStreamWrite(st, head, 8) || !RwStreamWrite(st, s->points, s->numCtrlPoints * 12))
        return NULL;
    return s;
}

// Expects the chunk header to have been consumed already, as RwStreamFindChunk does in
// RpSplineRead.
RpSpline* RpSplineStreamRead(RwStream* st)
{
    if (!st)
        return NULL;
    RwInt32 head[2];
    // The count is limited before it sizes the vector below.
    if (RwStreamRead(st, head, 8) != 8 || head[0] < 1 || head[0] > kMaxPoints)
        return NULL;
    std::vector<RwV3d> pts(head[0]);
    if (!_rpReadReals(st, (RwReal*)pts.data(), head[0] * 3))
        return NULL;
    return RpSplineCreate(head[0], head[1], pts.data());
}

RpSpline* RpSplineRead(const RwChar* name)
{
    RwStream* st = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, name);
    if (!st)
        return NULL;
    RpSpline* s = NULL;
    if (RwStreamFindChunk(st, rwID_SPLINE, NULL, NULL))
        s = RpSplineStreamRead(st);
    RwStreamClose(st, NULL);
    return s;
}

RwBool RpSplineWrite(RpSpline* s, const RwChar* name)
{
    if (!s)
        return FALSE;
    RwStream* st = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, name);
    if (!st)
        return FALSE;
    RwBool ok = RpSplineStreamWrite(s, st) != NULL;
    RwStreamClose(st, NULL);
    return ok;
}
