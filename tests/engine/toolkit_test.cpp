// Splines, collision, tables of contents, level of detail, material effects.
#include "engine_fixture.h"
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <set>

// Checks the components one by one within an absolute 1e-4 and goes on after a failure, so one run
// shows all the components that are off. The label tells which call failed.
static void ExpectNear(const RwV3d& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// Four points: the cubic Bezier curve; five: at the middle (P1 + 2 P2 + P3) / 4.
TEST_F(WorldTest, SplinePositionsMatchTheDocumentedCurve)
{
    // The points mirror each other about x = 2. At 0.5 the weights are 1/8, 3/8, 3/8, 1/8, which
    // gives x = (3 + 9 + 4) / 8 = 2 and y = (6 + 6) / 8 = 1.5.
    RwV3d four[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    RpSpline* s = RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, four);
    ASSERT_NE(s, nullptr);
    RwV3d p, t;
    struct Case {
        float where;
        RwV3d expect;
    } cases[] = {
        {0, {0, 0, 0}},
        {0.5f, {2, 1.5f, 0}},
        {1, {4, 0, 0}},
        // Bezier weights at 0.25: 27/64, 27/64, 9/64, 1/64.
        {0.25f, {(27.0f * 1 + 9.0f * 3 + 1.0f * 4) / 64, (27.0f * 2 + 9.0f * 2) / 64, 0}},
    };
    for (const Case& c : cases) {
        // Path type 0 takes the position as the raw curve parameter, so the Bezier weights apply
        // directly. The smooth path used later measures by length instead.
        ASSERT_NE(RpSplineFindPosition(s, 0, c.where, &p, &t), nullptr);
        ExpectNear(p, c.expect.x, c.expect.y, c.expect.z, "plain parameter");
    }
    // Along the smoothed path the middle of a symmetric curve is still its middle, and equal
    // steps cover equal lengths.
    RpSplineFindPosition(s, rpSPLINEPATHSMOOTH, 0.5f, &p, &t);
    ExpectNear(p, 2, 1.5f, 0, "smooth middle");
    ExpectNear(t, 1, 0, 0, "tangent at the top");
    RwV3d a, b, c2;
    RpSplineFindPosition(s, rpSPLINEPATHSMOOTH, 0.1f, &a, nullptr);
    RpSplineFindPosition(s, rpSPLINEPATHSMOOTH, 0.2f, &b, nullptr);
    RpSplineFindPosition(s, rpSPLINEPATHSMOOTH, 0.3f, &c2, nullptr);
    // These are straight chords, not arc lengths, hence the one percent allowance. It is still
    // tight enough: with the raw parameter the chords would be about 0.564 and 0.510, nearly ten
    // percent apart.
    float d1 = std::hypot(b.x - a.x, b.y - a.y), d2 = std::hypot(c2.x - b.x, c2.y - b.y);
    EXPECT_NEAR(d1, d2, 0.01f * d1);
    // The matrix: at along the path, up from the given up, right = up x at.
    RwV3d up = {0, 1, 0};
    RwMatrix m;
    ASSERT_NE(RpSplineFindMatrix(s, rpSPLINEPATHSMOOTH, 0.5f, &up, &m), nullptr);
    ExpectNear(m.at, 1, 0, 0, "at");
    ExpectNear(m.up, 0, 1, 0, "up");
    // (0, 1, 0) x (1, 0, 0) = (0, 0, -1), so swapping the operands would flip the sign and fail
    // here.
    ExpectNear(m.right, 0, 0, -1, "right");
    ExpectNear(m.pos, 2, 1.5f, 0, "pos");

    // Through a stream, then five points.
    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* st) { RpSplineStreamWrite(s, st); });
    RpSplineDestroy(s);
    RwMemory mem;
    RwStream* st = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(st, rwID_SPLINE, nullptr, nullptr));
    s = RpSplineStreamRead(st);
    RwStreamClose(st, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RpSplineGetNumControlPoints(s), 4);
    RpSplineFindPosition(s, 0, 0.5f, &p, nullptr);
    ExpectNear(p, 2, 1.5f, 0, "read back");
    RpSplineDestroy(s);

    // The third point alone has a z, so the middle must give z = (0 + 2 * 2 + 0) / 4 = 1, which
    // checks its double weight on a second axis.
    RwV3d five[5] = {{0, 0, 0}, {1, 4, 0}, {2, 8, 2}, {3, 4, 0}, {4, 0, 0}};
    s = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, five);
    RpSplineFindPosition(s, 0, 0.5f, &p, nullptr);
    ExpectNear(p, 2, (4 + 16 + 4) / 4.0f, 1, "five points, middle");
    RpSplineFindPosition(s, 0, 1.0f, &p, nullptr);
    ExpectNear(p, 4, 0, 0, "five points, end");
    // A count of zero and an unknown type must give null, so there is nothing to destroy after
    // these two calls.
    EXPECT_EQ(RpSplineCreate(0, rpSPLINETYPEOPENLOOPBSPLINE, five), nullptr);
    EXPECT_EQ(RpSplineCreate(3, 7, five), nullptr);
    RpSplineDestroy(s);
}

namespace {
// A 4 x 4 grid of unit squares on y = 0, each split along its (x0, z0)-(x1, z1) diagonal.
RpWorld* GridWorld()
{
    // The world starts with an empty box. Its real bounds come from _rpWorldUpdateBounds at the
    // end, which has to run after the vertices are filled in.
    RwBBox empty = {{0, 0, 0}, {0, 0, 0}};
    RpWorld* w = RpWorldCreate(&empty);
    _rpWorldSetFlags(w, rpGEOMETRYNORMALS);
    // 5 x 5 corners make 25 vertices, and 4 x 4 squares of two triangles make 32. Both counts must
    // match the loops below, which fill the arrays without a check.
    RpWorldSector* s = _rpWorldAddSector(w, 25, 32);
    for (int z = 0; z < 5; z++)
        for (int x = 0; x < 5; x++) {
            s->vertices[z * 5 + x] = {(float)x, 0, (float)z};
            s->normals[z * 5 + x] = {0, 1, 0};
        }
    int t = 0;
    for (int z = 0; z < 4; z++)
        for (int x = 0; x < 4; x++) {
            // Corners of one square: a at (x, z), b one step along x, c one step along z, d across
            // the diagonal. For x = 1, z = 2 they are 11, 12, 16 and 17.
            RwUInt16 a = z * 5 + x, b = a + 1, c = a + 5, d = a + 6;
            // The order of the corners sets the normal. (d - a) x (b - a) = (1, 0, 1) x (1, 0, 0)
            // = (0, 1, 0), and the second triangle also faces up, as the box test expects.
            s->triangles[t++] = {{a, d, b}, 0};
            s->triangles[t++] = {{a, c, d}, 0};
        }
    _rpWorldUpdateBounds(w);
    return w;
}

// A point is inside when it lies on the same side of all three edges. Both windings are accepted,
// and a zero counts for either, so points on an edge belong to both triangles that share it.
bool InTri2D(float px, float pz, const RwV3d& a, const RwV3d& b, const RwV3d& c)
{
    auto side = [](float x0, float z0, float x1, float z1, float x, float z) {
        return (x1 - x0) * (z - z0) - (z1 - z0) * (x - x0);
    };
    float s1 = side(a.x, a.z, b.x, b.z, px, pz), s2 = side(b.x, b.z, c.x, c.z, px, pz),
          s3 = side(c.x, c.z, a.x, a.z, px, pz);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}
}  // namespace

TEST_F(WorldTest, TriangleWalkReturnsExactlyTheTrianglesMeetingABox)
{
    RpWorld* w = GridWorld();
    RpWorldSector* sec = (*w->sectors)[0];
    // The first box surrounds the grid vertex (1, 1), the second is smaller than a square, the
    // third covers the whole grid and so must give all 32 triangles, and the last lies across the
    // line z = 3.
    struct Box {
        float x0, z0, x1, z1;
    } boxes[] = {{0.6f, 0.6f, 1.4f, 1.4f}, {2.2f, 0.1f, 2.3f, 0.2f}, {-1, -1, 5, 5}, {3.2f, 2.7f, 3.9f, 3.1f}};
    for (const Box& bx : boxes) {
        // Oracle: a triangle meets the box when a sample point of the box's footprint is inside it.
        std::set<int> expect;
        for (int k = 0; k < sec->numTriangles; k++) {
            const RpTriangle& t = sec->triangles[k];
            // Takes about 41 samples along each axis. The 1e-6 keeps the far edge in when the
            // repeated additions round upwards. The inner break ends just the z loop, so the count
            // test in the outer condition ends the search for this triangle.
            for (float x = bx.x0; x <= bx.x1 + 1e-6f && !expect.count(k); x += (bx.x1 - bx.x0) / 40)
                for (float z = bx.z0; z <= bx.z1 + 1e-6f; z += (bx.z1 - bx.z0) / 40)
                    if (InTri2D(x, z, sec->vertices[t.vertIndex[0]], sec->vertices[t.vertIndex[1]],
                                sec->vertices[t.vertIndex[2]])) {
                        expect.insert(k);
                        break;
                    }
        }
        RpIntersection is;
        is.type = rpINTERSECTBOX;
        // The larger corner comes first. The half unit above and below makes the box cut the plane
        // y = 0 that holds the grid.
        is.t.box = {{bx.x1, 0.5f, bx.z1}, {bx.x0, -0.5f, bx.z0}};
        std::set<int> got;
        // The callback is a plain function pointer, so its lambda can't capture and the set
        // travels through the data argument. Returning the triangle keeps the walk going, where
        // null would end it.
        RpCollisionWorldForAllIntersections(
            w, &is,
            [](RpIntersection*, RpWorldSector*, RpCollisionTriangle* ct, RwReal, void* d) -> RpCollisionTriangle* {
                // The index has to be the triangle's place in the sector's array, since the
                // expected set was built from those places.
                static_cast<std::set<int>*>(d)->insert(ct->index);
                EXPECT_NEAR(ct->normal.y, 1.0f, 1e-5f) << "upward normal";
                EXPECT_EQ(ct->point.y, 0.0f);
                return ct;
            },
            &got);
        EXPECT_EQ(got, expect) << "box " << bx.x0 << "," << bx.z0;
    }
    // A box above the plane meets nothing.
    RpIntersection above;
    above.type = rpINTERSECTBOX;
    above.t.box = {{2, 2, 2}, {0, 0.1f, 0}};
    int n = 0;
    RpCollisionWorldForAllIntersections(
        w, &above,
        [](RpIntersection*, RpWorldSector*, RpCollisionTriangle* ct, RwReal, void* d) -> RpCollisionTriangle* {
            ++*static_cast<int*>(d);
            return ct;
        },
        &n);
    EXPECT_EQ(n, 0);
    RpWorldDestroy(w);
}

TEST_F(WorldTest, LinesPickTrianglesAndSpheresByDistance)
{
    RpWorld* w = GridWorld();
    RpIntersection is;
    is.type = rpINTERSECTLINE;
    // Falls straight through the square at x = 1, z = 0, at (0.25, 0.5) within it. That is off the
    // diagonal and the edges, so exactly one triangle is hit. The line runs from y = 4 to y = -4
    // and meets y = 0 halfway, hence 0.5.
    is.t.line = {{1.25f, 4, 0.5f}, {1.25f, -4, 0.5f}};
    struct Hit {
        int count = 0;
        // Distances are fractions of the line from 0 to 1, so -1 can't be taken for a hit.
        float dist = -1;
    } hit;
    RpCollisionWorldForAllIntersections(
        w, &is,
        [](RpIntersection*, RpWorldSector*, RpCollisionTriangle* ct, RwReal d, void* data) -> RpCollisionTriangle* {
            Hit* h = static_cast<Hit*>(data);
            h->count++;
            h->dist = d;
            return ct;
        },
        &hit);
    EXPECT_EQ(hit.count, 1);
    EXPECT_NEAR(hit.dist, 0.5f, 1e-5f);

    // Atomics by their bounding spheres, distance along the line to the sphere.
    RpGeometry* g = TriangleGeometry(0);
    RpAtomic* a = RpAtomicCreate();
    RwFrame* f = RwFrameCreate();
    RwV3d pos = {0, 0, 10};
    RwFrameTranslate(f, &pos, rwCOMBINEREPLACE);
    RpAtomicSetFrame(a, f);
    RpAtomicSetGeometry(a, g, 0);
    // The atomic keeps its own reference, so the creator's can be dropped at once.
    RpGeometryDestroy(g);
    RpWorldAddAtomic(w, a);
    const RwSphere* sph = RpAtomicGetWorldBoundingSphere(a);
    // Runs 20 units along z through the sphere's centre at z = 10. It enters the sphere at 10 -
    // radius, which gives the expected fraction (10 - radius) / 20.
    is.t.line = {{sph->center.x, sph->center.y, 0}, {sph->center.x, sph->center.y, 20}};
    float dist = -1;
    RpWorldForAllAtomicIntersections(
        w, &is,
        [](RpIntersection*, RpWorldSector*, RpAtomic* at, RwReal d, void* data) -> RpAtomic* {
            *static_cast<float*>(data) = d;
            return at;
        },
        &dist);
    EXPECT_NEAR(dist, (10 - sph->radius) / 20, 1e-5f);
    // The atomic's own triangles, in world space.
    is.t.line = {{0.25f, 0.25f, 0}, {0.25f, 0.25f, 20}};
    dist = -1;
    // The line is given in world space, so the atomic's frame must be taken into account: the
    // triangle moved to z = 10 is met at 10 / 20 = 0.5.
    RpAtomicForAllIntersections(
        a, &is,
        [](RpIntersection*, RpCollisionTriangle* ct, RwReal d, void* data) -> RpCollisionTriangle* {
            *static_cast<float*>(data) = d;
            return ct;
        },
        &dist);
    EXPECT_NEAR(dist, 0.5f, 1e-5f);
    RpAtomicDestroy(a);
    RwFrameDestroy(f);
    RpWorldDestroy(w);
}

TEST_F(WorldTest, TableOfContentsListsTheClumpsInOrder)
{
    std::vector<RpClump*> clumps;
    for (int k = 0; k < 3; k++) {
        RpGeometry* g = TriangleGeometry(0);
        RpClump* c = OneAtomicClump(g);
        RpGeometryDestroy(g);
        // The clumps get one, two and three atomics, so the atomic count read back later shows
        // which clump an offset really led to.
        for (int extra = 0; extra < k; extra++) {
            RpAtomic* a = RpAtomicClone(FirstAtomic(c));
            // The clone is given the clump's own frame before it is added, so it belongs to the
            // clump's hierarchy.
            RpAtomicSetFrame(a, RpClumpGetFrame(c));
            RpClumpAddAtomic(c, a);
        }
        clumps.push_back(c);
    }
    std::vector<RwUInt8> body = WriteToMemory([&](RwStream* s) {
        for (RpClump* c : clumps)
            RpClumpStreamWrite(c, s);
    });
    // Table first, offsets moved past it.
    RwMemory mem;
    RwStream* s = ReadFromMemory(body, &mem);
    RtTOC* toc = RtTOCCreate(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(RtTOCGetNumEntries(toc), 3);
    // The offsets were measured in the body alone. The table will stand in front, so they grow by
    // its full written size, and this must happen before it is written.
    for (int k = 0; k < 3; k++)
        RtTOCGetEntry(toc, k)->offset += RtTOCStreamGetSize(toc);
    std::vector<RwUInt8> file = WriteToMemory([&](RwStream* st) { RtTOCStreamWrite(toc, st); });
    RtTOCDestroy(toc);
    file.insert(file.end(), body.begin(), body.end());

    s = ReadFromMemory(file, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_TOC, nullptr, nullptr));
    toc = RtTOCStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(RtTOCGetNumEntries(toc), 3);
    // Starting from 0 also proves that the first offset was moved, as the first clump stood at 0
    // in the body.
    RwUInt32 last = 0;
    for (int k = 0; k < 3; k++) {
        RtTOCEntry* e = RtTOCGetEntry(toc, k);
        EXPECT_EQ(__builtin_bswap32(e->id), (RwUInt32)rwID_CLUMP) << "the type word is held byte-reversed";
        EXPECT_GT(e->offset, last);
        last = e->offset;
        // Each entry leads to its clump.
        s = ReadFromMemory(file, &mem);
        // Skipping is relative to the current position, so the stream is reopened for each entry
        // to make the offset count from the start of the file.
        RwStreamSkip(s, e->offset);
        ASSERT_TRUE(RwStreamFindChunk(s, rwID_CLUMP, nullptr, nullptr));
        RpClump* c = RpClumpStreamRead(s);
        RwStreamClose(s, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(RpClumpGetNumAtomics(c), k + 1);
        RpClumpDestroy(c);
    }
    EXPECT_EQ(RtTOCGetEntry(toc, 3), nullptr);
    RtTOCDestroy(toc);
    for (RpClump* c : clumps)
        RpClumpDestroy(c);
}

TEST_F(WorldTest, LevelOfDetailHookSwapsGeometryAndSkipsEmptyLevels)
{
    RpGeometry* near = TriangleGeometry(0);
    RpGeometry* far = TriangleGeometry(0);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, near, 0);
    RpLODAtomicSetGeometry(a, 0, near);
    RpLODAtomicSetGeometry(a, 2, far);
    // The level slots must hold references of their own. Nothing else keeps far alive after this,
    // and both pointers are still compared below.
    RpGeometryDestroy(near);
    RpGeometryDestroy(far);
    // A static can be read by a lambda without a capture, and the callback needs one that converts
    // to a plain function pointer.
    static int level;
    RpLODAtomicSetLODCallBack(a, [](RpAtomic*) -> RwInt32 { return level; });
    RpLODAtomicHookRender(a);
    // Levels 0 and 2 were filled and level 1 left empty between them, while 12 is a level nothing
    // was set for. The empty cases follow a drawn one, so geometry left over from the last draw
    // would show up.
    struct Case {
        int level;
        RpGeometry* drawn;
    } cases[] = {{0, near}, {2, far}, {1, nullptr}, {12, nullptr}};
    for (const Case& c : cases) {
        level = c.level;
        std::vector<const void*> drawn = AtomicsDrawn([&] { RpAtomicRender(a); });
        if (c.drawn) {
            EXPECT_EQ(drawn.size(), 1u) << c.level;
            EXPECT_EQ(RpAtomicGetGeometry(a), c.drawn) << c.level;
        } else {
            EXPECT_TRUE(drawn.empty()) << c.level;
        }
    }
    RpLODAtomicUnHookRender(a);
    // Unhooking has to bring back the callback that was in place before the hook, here the default
    // one.
    EXPECT_EQ(RpAtomicGetRenderCallBack(a), AtomicDefaultRenderCallBack);
    RpAtomicDestroy(a);
}

TEST_F(WorldTest, EnvironmentMapSettingsPerMaterialAndStream)
{
    RpGeometry* g = TriangleGeometry(rpGEOMETRYNORMALS);
    RpMaterial* m = RpGeometryGetMaterial(g, 0);
    RwTexture* env = RwTextureCreate(RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE));
    RwTextureSetName(env, "envmap");
    RwFrame* f = RwFrameCreate();
    RpMatFXMaterialSetEffects(m, rpMATFXEFFECTENVMAP);
    RpMatFXMaterialSetupEnvMap(m, env, f, FALSE, 0.5f);
    // Drops the creator's reference. The material must have taken its own for the texture to be
    // found in the next check.
    RwTextureDestroy(env);
    EXPECT_EQ(RpMatFXMaterialGetEnvMapTexture(m), env);
    EXPECT_EQ(RpMatFXMaterialGetEnvMapFrame(m), f);
    EXPECT_FLOAT_EQ(RpMatFXMaterialGetEnvMapCoefficient(m), 0.5f);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    // The material already has its effect, but the atomic must report none until it is enabled
    // there: the two settings are separate.
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(a));
    RpMatFXAtomicEnableEffects(a);
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(a));
    // The effect, its coefficient and the map's name travel with the geometry.
    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) { RpGeometryStreamWrite(g, s); });
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_GEOMETRY, nullptr, nullptr));
    RpGeometry* back = RpGeometryStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(back, nullptr);
    RpMaterial* bm = RpGeometryGetMaterial(back, 0);
    EXPECT_EQ(RpMatFXMaterialGetEffects(bm), rpMATFXEFFECTENVMAP);
    EXPECT_FLOAT_EQ(RpMatFXMaterialGetEnvMapCoefficient(bm), 0.5f);
    RpGeometryDestroy(back);
    RpGeometryDestroy(g);
    RpAtomicDestroy(a);
    // The frame goes last because the material refers to it, and the material lives until both the
    // geometry's creator and the atomic have let go.
    RwFrameDestroy(f);
}
