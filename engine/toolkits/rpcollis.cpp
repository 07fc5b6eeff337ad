// Collision: the triangles of worlds and geometry that meet a line, point, sphere or box, and
// the atomics whose bounding spheres meet one. Distances: along a line the fraction 0..1 from
// its start; for a sphere the distance of the nearest point over the radius; else 0.
#include "rpcollis.h"

#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>

namespace {
// Answers intersection queries by brute force: each query walks its triangles or atomics in
// storage order, tests them one at a time and hands the hits to a callback. TriMeets and
// SphereMeets choose the test from the primitive's type, and FillTri packs a triangle hit for the
// callback. Hits are not sorted by distance, so a caller wanting the nearest must keep the
// smallest itself. A callback that returns null or zero ends the walk, and the query still returns
// its object.
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Separating-axis test of a triangle and an axis-aligned box.
RwBool TriBox(const RwV3d& a, const RwV3d& b, const RwV3d& c, const RwBBox& box)
{
    RwV3d ctr{(box.sup.x + box.inf.x) * 0.5f, (box.sup.y + box.inf.y) * 0.5f, (box.sup.z + box.inf.z) * 0.5f};
    RwV3d h{(box.sup.x - box.inf.x) * 0.5f, (box.sup.y - box.inf.y) * 0.5f, (box.sup.z - box.inf.z) * 0.5f};
    // An inverted box has negative half extents and meets nothing.
    if (h.x < 0 || h.y < 0 || h.z < 0)
        return FALSE;
    RwV3d v[3] = {Sub(a, ctr), Sub(b, ctr), Sub(c, ctr)};
    RwV3d e[3] = {Sub(v[1], v[0]), Sub(v[2], v[1]), Sub(v[0], v[2])};
    auto axisTest = [&](const RwV3d& ax) {
        RwReal p0 = _rpDot(v[0], ax), p1 = _rpDot(v[1], ax), p2 = _rpDot(v[2], ax);
        // r is the box's half width along the axis. With half extents of 1 and axis x, r is 1, so
        // a triangle spanning 1.5 to 3 from the centre is separated. The strict comparisons make
        // touching count as a hit.
        RwReal r = h.x * std::fabs(ax.x) + h.y * std::fabs(ax.y) + h.z * std::fabs(ax.z);
        RwReal mn = std::min({p0, p1, p2}), mx = std::max({p0, p1, p2});
        return !(mn > r || mx < -r);
    };
    const RwV3d axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const RwV3d& u : axes)
        if (!axisTest(u))
            return FALSE;
    // The triangle's plane is the fourth axis. For a degenerate triangle it is the zero vector,
    // which separates nothing, so the other axes decide.
    RwV3d n = _rpCross(e[0], e[1]);
    if (!axisTest(n))
        return FALSE;
    // The last nine candidates are each box axis crossed with each triangle edge, needed for
    // shapes that are separated only edge to edge.
    for (const RwV3d& u : axes)
        for (const RwV3d& ed : e) {
            RwV3d ax = _rpCross(u, ed);
            // An edge parallel to the box axis gives a product near zero, which has no usable
            // direction.
            if (_rpDot(ax, ax) < 1e-20f)
                continue;
            if (!axisTest(ax))
                return FALSE;
        }
    return TRUE;
}

// Closest point of a triangle to p.
RwV3d ClosestOnTri(const RwV3d& p, const RwV3d& a, const RwV3d& b, const RwV3d& c)
{
    RwV3d ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    RwReal d1 = _rpDot(ab, ap), d2 = _rpDot(ac, ap);
    // The plane is split into regions belonging to the corners, the edges and the interior. Here p
    // lies behind a along both edges, so a is nearest. The order of the tests matters, since the
    // later ones assume the earlier regions are excluded.
    if (d1 <= 0 && d2 <= 0)
        return a;
    RwV3d bp = Sub(p, b);
    RwReal d3 = _rpDot(ab, bp), d4 = _rpDot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    RwReal vc = d1 * d4 - d3 * d2;
    // vc is the unscaled weight of c; when it is not positive, p is level with or beyond edge ab.
    // For a at the origin, b = (4,0,0) and p = (1,-2,0), d1 is 4 and d3 is -12, so v = 4/16 and
    // the result is (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        RwReal v = d1 / (d1 - d3);
        return RwV3d{a.x + ab.x * v, a.y + ab.y * v, a.z + ab.z * v};
    }
    RwV3d cp = Sub(p, c);
    RwReal d5 = _rpDot(ab, cp), d6 = _rpDot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    RwReal vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        RwReal w = d2 / (d2 - d6);
        return RwV3d{a.x + ac.x * w, a.y + ac.y * w, a.z + ac.z * w};
    }
    RwReal va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        RwReal w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return RwV3d{b.x + (c.x - b.x) * w, b.y + (c.y - b.y) * w, b.z + (c.z - b.z) * w};
    }
    // p projects inside the triangle, so the three weights are scaled to sum to 1 and blend the
    // corners.
    RwReal den = 1.0f / (va + vb + vc);
    RwReal v = vb * den, w = vc * den;
    return RwV3d{a.x + ab.x * v + ac.x * w, a.y + ab.y * v + ac.y * w, a.z + ab.z * v + ac.z * w};
}

// Line (segment start..end) against a triangle, both faces: the fraction along the line.
RwBool LineTri(const RwLine& l, const RwV3d& a, const RwV3d& b, const RwV3d& c, RwReal* t)
{
    // Solves start + t*d = a + u*e1 + v*e2. For the triangle (0,0,0), (1,0,0), (0,1,0) and a line
    // from (0.25,0.25,1) to (0.25,0.25,-3), det is 4, u and v are 0.25 and t is 0.25.
    RwV3d d = Sub(l.end, l.start);
    RwV3d e1 = Sub(b, a), e2 = Sub(c, a);
    RwV3d p = _rpCross(d, e2);
    RwReal det = _rpDot(e1, p);
    // A determinant near zero means the line is parallel to the plane or the triangle has no area.
    // Taking the absolute value keeps both facings.
    if (std::fabs(det) < 1e-12f)
        return FALSE;
    RwReal inv = 1.0f / det;
    RwV3d s = Sub(l.start, a);
    RwReal u = _rpDot(s, p) * inv;
    if (u < 0 || u > 1)
        return FALSE;
    RwV3d q = _rpCross(s, e1);
    RwReal v = _rpDot(d, q) * inv;
    if (v < 0 || u + v > 1)
        return FALSE;
    RwReal tt = _rpDot(e2, q) * inv;
    if (tt < 0 || tt > 1)
        return FALSE;
    *t = tt;
    return TRUE;
}

// Whether a triangle meets the primitive, and the distance reported with it.
RwBool TriMeets(const RpIntersection* is, const RwV3d& a, const RwV3d& b, const RwV3d& c, RwReal* dist)
{
    *dist = 0;
    switch (is->type) {
    case rpINTERSECTLINE:
        return LineTri(is->t.line, a, b, c, dist);
    case rpINTERSECTPOINT: {
        RwV3d q = ClosestOnTri(is->t.point, a, b, c), d = Sub(q, is->t.point);
        // The limit is on the squared distance, so the point may lie up to 0.00001 from the
        // triangle.
        return _rpDot(d, d) <= 1e-10f;
    }
    case rpINTERSECTSPHERE: {
        const RwSphere& s = is->t.sphere;
        RwV3d q = ClosestOnTri(s.center, a, b, c), d = Sub(q, s.center);
        RwReal dd = _rpDot(d, d);
        // With radius 4 and a nearest point 1 away, dd is 1 against 16 and the distance reported
        // is 0.25. A zero radius reports 0 and avoids the division.
        if (dd > s.radius * s.radius)
            return FALSE;
        *dist = s.radius > 0 ? std::sqrt(dd) / s.radius : 0;
        return TRUE;
    }
    case rpINTERSECTBOX:
        return TriBox(a, b, c, is->t.box);
    // rpINTERSECTATOMIC ends up here, so triangle queries report no hits for it.
    default:
        return FALSE;
    }
}

// The normal follows the winding a, b, c. The point is copied but the vertices are pointers, valid
// only as long as the array they came from.
void FillTri(RpCollisionTriangle* ct, RwInt32 index, RwV3d* a, RwV3d* b, RwV3d* c)
{
    ct->normal = _rpNormalize(_rpCross(Sub(*b, *a), Sub(*c, *a)));
    ct->point = *a;
    ct->index = index;
    ct->vertices[0] = a;
    ct->vertices[1] = b;
    ct->vertices[2] = c;
}

// Line against a sphere: the fraction along the line of the first contact.
RwBool LineSphere(const RwLine& l, const RwSphere& s, RwReal* t)
{
    RwV3d d = Sub(l.end, l.start), m = Sub(l.start, s.center);
    RwReal a = _rpDot(d, d), b = _rpDot(m, d), c = _rpDot(m, m) - s.radius * s.radius;
    // A start inside or on the sphere is a contact at once.
    if (c <= 0) {
        *t = 0;
        return TRUE;
    }
    if (a <= 0)
        return FALSE;
    // Quadratic with the factor 2 taken out of b. From (-3,0,0) to (3,0,0) against a unit sphere
    // at the origin, a = 36, b = -18 and c = 8, so disc is 36 and the smaller root, the entry
    // point, is 12/36.
    RwReal disc = b * b - a * c;
    if (disc < 0)
        return FALSE;
    RwReal tt = (-b - std::sqrt(disc)) / a;
    if (tt < 0 || tt > 1)
        return FALSE;
    *t = tt;
    return TRUE;
}

// Tests a bounding sphere against the primitive, comparing squared distances to avoid roots. Only
// the line case sets a distance other than 0.
RwBool SphereMeets(const RpIntersection* is, const RwSphere& s, RwReal* dist)
{
    *dist = 0;
    switch (is->type) {
    case rpINTERSECTLINE:
        return LineSphere(is->t.line, s, dist);
    case rpINTERSECTPOINT: {
        RwV3d d = Sub(is->t.point, s.center);
        return _rpDot(d, d) <= s.radius * s.radius;
    }
    case rpINTERSECTSPHERE: {
        RwV3d d = Sub(is->t.sphere.center, s.center);
        RwReal r = is->t.sphere.radius + s.radius;
        return _rpDot(d, d) <= r * r;
    }
    case rpINTERSECTBOX: {
        const RwBBox& b = is->t.box;
        // Clamping the centre gives the box's nearest point; std::clamp needs inf no greater than
        // sup. For a span of 0 to 2 and a centre at 5, that is 2, so a radius of 3 just touches.
        RwV3d q{std::clamp(s.center.x, b.inf.x, b.sup.x), std::clamp(s.center.y, b.inf.y, b.sup.y),
                std::clamp(s.center.z, b.inf.z, b.sup.z)};
        RwV3d d = Sub(q, s.center);
        return _rpDot(d, d) <= s.radius * s.radius;
    }
    case rpINTERSECTATOMIC: {
        RpAtomic* other = (RpAtomic*)is->t.object;
        if (!other)
            return FALSE;
        const RwSphere* o = RpAtomicGetWorldBoundingSphere(other);
        RwV3d d = Sub(o->center, s.center);
        RwReal r = o->radius + s.radius;
        return _rpDot(d, d) <= r * r;
    }
    default:
        return FALSE;
    }
}
}  // namespace

RwBool RpCollisionPluginAttach() { return TRUE; }

// The index given to the callback counts within its sector, and the vertex pointers lead into the
// sector itself. A stop request leaves both loops.
RpWorld* RpCollisionWorldForAllIntersections(RpWorld* world, RpIntersection* is, RpIntersectionCallBackWorldTriangle cb,
                                             void* data)
{
    if (!world || !is || !cb)
        return NULL;
    for (RpWorldSector* s : *world->sectors)
        for (RwInt32 k = 0; k < s->numTriangles; k++) {
            const RpTriangle& t = s->triangles[k];
            RwV3d* a = &s->vertices[t.vertIndex[0]];
            RwV3d* b = &s->vertices[t.vertIndex[1]];
            RwV3d* c = &s->vertices[t.vertIndex[2]];
            RwReal dist;
            if (!TriMeets(is, *a, *b, *c, &dist))
                continue;
            RpCollisionTriangle ct;
            FillTri(&ct, k, a, b, c);
            if (!cb(is, s, &ct, dist, data))
                return world;
        }
    return world;
}

// Uses morph target 0 as stored, so the primitive must be in the geometry's own space.
RpGeometry* RpCollisionGeometryForAllIntersections(RpGeometry* g, RpIntersection* is,
                                                   RpIntersectionCallBackGeometryTriangle cb, void* data)
{
    if (!g || !is || !cb || g->numMorphTargets < 1)
        return NULL;
    RwV3d* v = g->morphTarget[0].verts;
    for (RwInt32 k = 0; k < g->numTriangles; k++) {
        const RpTriangle& t = g->triangles[k];
        RwReal dist;
        if (!TriMeets(is, v[t.vertIndex[0]], v[t.vertIndex[1]], v[t.vertIndex[2]], &dist))
            continue;
        RpCollisionTriangle ct;
        FillTri(&ct, k, &v[t.vertIndex[0]], &v[t.vertIndex[1]], &v[t.vertIndex[2]]);
        if (!cb(is, &ct, dist, data))
            break;
    }
    return g;
}

// The queries need no prepared data, so building returns its argument and any non-null geometry
// counts as having it.
RpGeometry* RpCollisionGeometryBuildData(RpGeometry* g, void*) { return g; }
RwBool RpCollisionGeometryQueryData(RpGeometry* g) { return g != NULL; }
RpWorld* RpCollisionWorldBuildData(RpWorld* world, void*) { return world; }

RpWorld* RpWorldForAllAtomicIntersections(RpWorld* world, RpIntersection* is, RpIntersectionCallBackAtomic cb,
                                          void* data)
{
    if (!world || !is || !cb)
        return NULL;
    // Iterating over a copy lets the callback add or remove atomics in the world. It must not
    // destroy one still to be visited, since the copy keeps the pointer.
    std::vector<RpAtomic*> list = *world->atomics;
    // Every hit is passed the world's first sector, or NULL if there is none, wherever the atomic
    // lies.
    RpWorldSector* sector = world->sectors->empty() ? NULL : (*world->sectors)[0];
    for (RpAtomic* a : list) {
        if (!(a->flags & rpATOMICCOLLISIONTEST))
            continue;
        // An atomic used as the primitive would otherwise always meet itself.
        if (is->type == rpINTERSECTATOMIC && is->t.object == a)
            continue;
        RwReal dist;
        if (!SphereMeets(is, *RpAtomicGetWorldBoundingSphere(a), &dist))
            continue;
        if (!cb(is, sector, a, dist, data))
            break;
    }
    return world;
}

// The atomic's triangles in world space (the vertices handed out are a temporary copy).
RpAtomic* RpAtomicForAllIntersections(RpAtomic* atomic, RpIntersection* is, RpIntersectionCallBackGeometryTriangle cb,
                                      void* data)
{
    if (!atomic || !is || !cb)
        return NULL;
    RpGeometry* g = atomic->geometry;
    if (!g || g->numMorphTargets < 1)
        return atomic;
    RwFrame* f = RpAtomicGetFrame(atomic);
    // Lets the primitive stay in world space while the geometry remains untouched. Without a frame
    // the vertices stay in the geometry's space.
    std::vector<RwV3d> v(g->morphTarget[0].verts, g->morphTarget[0].verts + g->numVertices);
    if (f) {
        const RwMatrix* ltm = RwFrameGetLTM(f);
        for (RwV3d& p : v)
            p = _rpXformPoint(p, *ltm);
    }
    for (RwInt32 k = 0; k < g->numTriangles; k++) {
        const RpTriangle& t = g->triangles[k];
        RwReal dist;
        if (!TriMeets(is, v[t.vertIndex[0]], v[t.vertIndex[1]], v[t.vertIndex[2]], &dist))
            continue;
        RpCollisionTriangle ct;
        // The pointers lead into v, which is gone when this function returns, so a callback must
        // copy the positions it wants to keep.
        FillTri(&ct, k, &v[t.vertIndex[0]], &v[t.vertIndex[1]], &v[t.vertIndex[2]]);
        if (!cb(is, &ct, dist, data))
            break;
    }
    return atomic;
}
