// World objects: clones and worlds, reference counts, bounding spheres, streams, lighting.
#include "engine_fixture.h"
#include "world/rpworldint.h"
#include "rtanim.h"
#include "rttoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Checks the world objects through their public calls and through the trace, a record of what was
// drawn, so these tests read no pixels. They follow objects as they are cloned, shared, destroyed
// and written to memory streams and read back, and compare pointers to tell sharing from copying.
// Creation gives the caller one reference, and attaching an object to an owner adds another, which
// is why a geometry is often destroyed right after it is attached. Contains looks up an object's
// address among those the trace reported. The last test instead swaps the engine's allocators to
// measure what the stream readers ask for.
static bool Contains(const std::vector<const void*>& v, const void* p)
{
    return std::find(v.begin(), v.end(), p) != v.end();
}

TEST_F(WorldTest, CloneJoinsTheSourceWorldAndIsDrawnByTheWorldRender)
{
    RwBBox box = {{100, 100, 100}, {-100, -100, -100}};
    RpWorld* world = RpWorldCreate(&box);
    RpGeometry* g = TriangleGeometry(0);
    RpAtomic* src = nullptr;
    RpClump* clump = OneAtomicClump(g, &src);
    RpGeometryDestroy(g);
    RpWorldAddClump(world, clump);

    RpClump* clone = RpClumpClone(clump);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(RpClumpGetWorld(clone), world);
    EXPECT_EQ(RpWorldGetNumClumps(world), 2);
    RpAtomic* copy = FirstAtomic(clone);
    EXPECT_NE(copy, src);
    // Cloning shares the geometry by reference; only the atomic, the clump and their frames are
    // new objects.
    EXPECT_EQ(RpAtomicGetGeometry(copy), RpAtomicGetGeometry(src));
    // The clone has frames of its own, in the same shape.
    EXPECT_NE(RpAtomicGetFrame(copy), RpAtomicGetFrame(src));
    EXPECT_EQ(RwFrameGetParent(RpAtomicGetFrame(copy)), RpClumpGetFrame(clone));

    std::vector<const void*> drawn = AtomicsDrawn([&] { RpWorldRender(world); });
    EXPECT_TRUE(Contains(drawn, src));
    EXPECT_TRUE(Contains(drawn, copy));

    // Moving the clone moves only the clone.
    RwV3d t = {5, 0, 0};
    // Replacing the root frame's matrix sets an absolute position. The atomic's frame is a child
    // of it, so its world matrix follows to x = 5 the next time RwFrameGetLTM is asked for it.
    RwFrameTranslate(RpClumpGetFrame(clone), &t, rwCOMBINEREPLACE);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RpAtomicGetFrame(copy))->pos.x, 5.0f);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RpAtomicGetFrame(src))->pos.x, 0.0f);

    // Out of the world: no longer drawn by it; a clone of a clump in no world joins none.
    RpWorldRemoveClump(world, clone);
    drawn = AtomicsDrawn([&] { RpWorldRender(world); });
    EXPECT_FALSE(Contains(drawn, copy));
    RpClump* loose = RpClumpClone(clone);
    EXPECT_EQ(RpClumpGetWorld(loose), nullptr);

    // Atomics flagged not to render are skipped.
    RpAtomicSetFlags(src, RpAtomicGetFlags(src) & ~rpATOMICRENDER);
    drawn = AtomicsDrawn([&] { RpWorldRender(world); });
    EXPECT_FALSE(Contains(drawn, src));

    RpClumpDestroy(loose);
    RpClumpDestroy(clone);
    RpClumpDestroy(clump);
    RpWorldDestroy(world);
}

TEST_F(WorldTest, ObjectsDestroyedInAWorldLeaveIt)
{
    RwBBox box = {{10, 10, 10}, {-10, -10, -10}};
    RpWorld* world = RpWorldCreate(&box);
    RwCamera* cam = RwCameraCreate();
    RpWorldAddCamera(world, cam);
    EXPECT_EQ(RwCameraGetWorld(cam), world);
    RpLight* light = RpLightCreate(rpLIGHTAMBIENT);
    RpWorldAddLight(world, light);
    RpGeometry* g = TriangleGeometry(0);
    RpAtomic* loose = RpAtomicCreate();
    RpAtomicSetGeometry(loose, g, 0);
    RpClump* clump = OneAtomicClump(g);
    RpGeometryDestroy(g);
    RpWorldAddAtomic(world, loose);
    RpWorldAddClump(world, clump);
    // Each object is destroyed while still in the world, without a remove call first. The world's
    // lists must drop it at that moment, or the walks and the render below would follow freed
    // pointers.
    RwCameraDestroy(cam);
    RpLightDestroy(light);
    RpAtomicDestroy(loose);
    RpClumpDestroy(clump);
    EXPECT_EQ(RpWorldGetNumClumps(world), 0);
    int atomics = 0, lights = 0;
    RpWorldForAllAtomics(
        world,
        [](RpAtomic* a, void* d) -> RpAtomic* {
            // Returning the object keeps the walk going; a null return would end it early and make
            // the count too small.
            ++*static_cast<int*>(d);
            return a;
        },
        &atomics);
    RpWorldForAllLights(
        world,
        [](RpLight* l, void* d) -> RpLight* {
            ++*static_cast<int*>(d);
            return l;
        },
        &lights);
    EXPECT_EQ(atomics, 0);
    EXPECT_EQ(lights, 0);
    EXPECT_TRUE(AtomicsDrawn([&] { RpWorldRender(world); }).empty());
    EXPECT_TRUE(RpWorldDestroy(world));

    // And a world destroyed first lets go of what is in it.
    world = RpWorldCreate(&box);
    g = TriangleGeometry(0);
    clump = OneAtomicClump(g);
    RpGeometryDestroy(g);
    RpWorldAddClump(world, clump);
    RpWorldDestroy(world);
    EXPECT_EQ(RpClumpGetWorld(clump), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(FirstAtomic(clump)), nullptr);
    RpClumpDestroy(clump);
}

TEST_F(WorldTest, SharedGeometryOutlivesItsFirstOwner)
{
    RpGeometry* g = TriangleGeometry(0);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    // The count is now 3: the creator, a and b. The two destroys that follow bring it to 1, held
    // by b alone.
    RpAtomic* b = RpAtomicClone(a);
    RpGeometryDestroy(g);  // the creator's reference
    RpAtomicDestroy(a);
    ASSERT_EQ(RpAtomicGetGeometry(b), g);
    EXPECT_EQ(RpGeometryGetNumVertices(g), 3);
    EXPECT_FLOAT_EQ(RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0))[1].x, 1.0f);
    // Rendering reads the vertices, so it also shows that the shared geometry is still whole after
    // its first owner is gone.
    std::vector<const void*> drawn = AtomicsDrawn([&] { RpAtomicRender(b); });
    EXPECT_EQ(drawn.size(), 1u);

    // Materials and textures are counted the same way.
    RpMaterial* m = RpGeometryGetMaterial(g, 0);
    RwRaster* r = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE);
    RwTexture* tex = RwTextureCreate(r);
    RpMaterialSetTexture(m, tex);
    RwTextureDestroy(tex);  // the material keeps it
    EXPECT_EQ(RwTextureGetRefCount(tex), 1);
    // This extra reference is what carries the material past the geometry. The texture's single
    // reference belongs to the material, so the texture survives with it, and the final
    // RpMaterialDestroy releases both.
    RpMaterial* shared = RpMaterialAddRef(m);
    RpAtomicDestroy(b);  // last geometry reference: geometry gone, the material survives
    EXPECT_EQ(RpMaterialGetTexture(shared), tex);
    RpMaterialDestroy(shared);
}

TEST_F(WorldTest, WorldSphereFollowsFrameAndGoesStaleOnGeometrySwap)
{
    RpGeometry* small = TriangleGeometry(0);
    RpGeometry* big = TriangleGeometry(0);
    // The edit must sit between lock and unlock, because the unlock recomputes the bounding
    // sphere. Vertex 1 moves from x = 1 to x = 9, so the centre moves from 0.5 to 4.5.
    RpGeometryLock(big, rpGEOMETRYLOCKVERTICES);
    RpMorphTargetGetVertices(RpGeometryGetMorphTarget(big, 0))[1] = {9, 0, 0};
    RpGeometryUnlock(big);
    RpAtomic* a = RpAtomicCreate();
    RwFrame* f = RwFrameCreate();
    RpAtomicSetFrame(a, f);
    RpAtomicSetGeometry(a, small, 0);
    RwV3d t = {10, 0, 0};
    RwFrameTranslate(f, &t, rwCOMBINEREPLACE);
    // Asking for the world sphere brings the stored one up to date, which is why it is no longer
    // stale on the next line. Its centre is the frame's 10 plus the small triangle's 0.5.
    const RwSphere* s = RpAtomicGetWorldBoundingSphere(a);
    EXPECT_NEAR(s->center.x, 10.5f, 1e-5f);
    EXPECT_FALSE(RpAtomicWorldBoundingSphereStale(a));

    // Flags of 0 mark the world sphere as out of date, since the new geometry may have other
    // bounds. The next read gives 10 + 4.5 = 14.5.
    RpAtomicSetGeometry(a, big, 0);
    EXPECT_TRUE(RpAtomicWorldBoundingSphereStale(a));
    EXPECT_NEAR(RpAtomicGetWorldBoundingSphere(a)->center.x, 14.5f, 1e-5f);
    // With this flag the caller vouches for the sphere, so the swap does not mark it stale even
    // though the bounds differ here.
    RpAtomicSetGeometry(a, small, rpATOMICSAMEBOUNDINGSPHERE);
    EXPECT_FALSE(RpAtomicWorldBoundingSphereStale(a));

    // Post-concatenation adds to the existing translation, putting the frame at x = 20. Moving the
    // frame makes the sphere stale again, and the next read uses the small triangle: 20 + 0.5.
    RwFrameTranslate(f, &t, rwCOMBINEPOSTCONCAT);
    EXPECT_TRUE(RpAtomicWorldBoundingSphereStale(a));
    EXPECT_NEAR(RpAtomicGetWorldBoundingSphere(a)->center.x, 20.5f, 1e-5f);

    RpGeometryDestroy(small);
    RpGeometryDestroy(big);
    RpAtomicDestroy(a);
    RwFrameDestroy(f);
}

TEST_F(WorldTest, LockedChangesReachTheNextDraw)
{
    RpGeometry* g = TriangleGeometry(0);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RwUInt32 gen = 0;
    // Clearing the trace leaves only this test's records to count. The draw must appear exactly
    // once, so gen ends at 1.
    RwTraceClear();
    RwCameraBeginUpdate(camera);
    // The vertex is changed after the camera update has begun but before the draw. The draw must
    // pick up the new position, not data prepared earlier.
    RpGeometryLock(g, rpGEOMETRYLOCKVERTICES);
    RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0))[0] = {0, 0, -3};
    RpGeometryUnlock(g);
    RpAtomicRender(a);
    RwCameraEndUpdate(camera);
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    for (RwInt32 i = 0; i < n; i++)
        if (r[i].kind == rwTRACEATOMIC) {
            EXPECT_FLOAT_EQ(r[i].firstVertex.z, -3.0f);
            gen++;
        }
    EXPECT_EQ(gen, 1u);
    // Unlocking the vertices recomputed the sphere.
    RwSphere* s = RpMorphTargetGetBoundingSphere(RpGeometryGetMorphTarget(g, 0));
    // The triangle now reaches from z = -3 to z = 0, and the centre is halfway, at -1.5.
    EXPECT_NEAR(s->center.z, -1.5f, 1e-5f);
    RpGeometryDestroy(g);
    RpAtomicDestroy(a);
}

// Colour = (prelit + ambient + directional n.l) x material colour, clamped; no lights in the
// world: vertex colours only (black without them); unlit geometry: prelit (else white) x material.
TEST_F(WorldTest, LightingCombinesPrelitAmbientAndDirectional)
{
    RwBBox box = {{10, 10, 10}, {-10, -10, -10}};
    RpWorld* world = RpWorldCreate(&box);
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RwRGBAReal grey = {0.25f, 0.25f, 0.25f, 1};
    RpLightSetColor(ambient, &grey);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwRGBAReal half = {0.5f, 0.5f, 0.5f, 1};
    RpLightSetColor(sun, &half);
    RwFrame* sunFrame = RwFrameCreate();
    RpLightSetFrame(sun, sunFrame);
    // Shining along -z (onto the +z face), 60 degrees off the normal: n.l = 0.5.
    RwV3d y = {0, 1, 0};
    // A light at rest shines along +z; turning it 120 degrees about y gives a direction with z =
    // cos 120 = -0.5. Against the +z normal that is n.l = 0.5, so both lights together add 0.25 +
    // 0.5 x 0.5 = 0.5, or 127.5 of 255.
    RwFrameRotate(sunFrame, &y, 180.0f - 60.0f, rwCOMBINEREPLACE);

    // The expected colours follow from that 127.5. With prelit {100, 200, 0} the sums are 227.5,
    // 327.5 and 127.5, giving 228, a clamped 255 and 128. With material {255, 0, 128} they are
    // 128, 0 and 64. A prelit value counts only when flags contains rpGEOMETRYPRELIT.
    struct Case {
        const char* what;
        RwUInt32 flags;
        RwRGBA prelit, material;
        bool lightsIn;
        RwRGBA expect;
    } cases[] = {
        {"lit, no prelit",
         rpGEOMETRYLIGHT | rpGEOMETRYNORMALS,
         {0, 0, 0, 255},
         {255, 255, 255, 255},
         true,
         {128, 128, 128, 255}},
        {"lit x material",
         rpGEOMETRYLIGHT | rpGEOMETRYNORMALS,
         {0, 0, 0, 255},
         {255, 0, 128, 255},
         true,
         {128, 0, 64, 255}},
        {"prelit + lights",
         rpGEOMETRYLIGHT | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT,
         {100, 200, 0, 255},
         {255, 255, 255, 255},
         true,
         {228, 255, 128, 255}},
        {"prelit, lights out",
         rpGEOMETRYLIGHT | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT,
         {100, 200, 0, 128},
         {255, 255, 255, 255},
         false,
         {100, 200, 0, 128}},
        {"lit, no prelit, lights out",
         rpGEOMETRYLIGHT | rpGEOMETRYNORMALS,
         {0, 0, 0, 255},
         {255, 255, 255, 255},
         false,
         {0, 0, 0, 255}},
        {"unlit geometry ignores lights",
         rpGEOMETRYPRELIT,
         {10, 20, 30, 255},
         {255, 255, 255, 255},
         true,
         {10, 20, 30, 255}},
        {"nothing: material colour", 0, {0, 0, 0, 0}, {40, 50, 60, 255}, true, {40, 50, 60, 255}},
    };
    for (const Case& c : cases) {
        RpGeometry* g = TriangleGeometry(c.flags, c.prelit, c.material);
        RpAtomic* a = RpAtomicCreate();
        RpAtomicSetGeometry(a, g, 0);
        RpGeometryDestroy(g);
        RpWorldAddAtomic(world, a);
        // Neighbouring cases often want the same state, so lights are added while already in the
        // world and removed while already out. Such repeats must change nothing: a light counted
        // twice would turn the second case's red from 128 to 255.
        if (c.lightsIn) {
            RpWorldAddLight(world, ambient);
            RpWorldAddLight(world, sun);
        } else {
            RpWorldRemoveLight(world, ambient);
            RpWorldRemoveLight(world, sun);
        }
        RwRGBA got = ColourDrawn(a);
        // One step of tolerance allows 127.5 to round either way. Alpha takes no part in the
        // lighting and has to match exactly.
        EXPECT_NEAR(got.red, c.expect.red, 1) << c.what;
        EXPECT_NEAR(got.green, c.expect.green, 1) << c.what;
        EXPECT_NEAR(got.blue, c.expect.blue, 1) << c.what;
        EXPECT_EQ(got.alpha, c.expect.alpha) << c.what;
        // Destroying the atomic also takes it out of the world, so the next case starts without
        // it.
        RpAtomicDestroy(a);
    }
    RpLightDestroy(ambient);
    RpLightSetFrame(sun, nullptr);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpWorldDestroy(world);
}

TEST_F(WorldTest, ClumpStreamRoundTripKeepsFramesSharingAndMaterials)
{
    RpGeometry* g =
        TriangleGeometry(rpGEOMETRYPRELIT | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT, {1, 2, 3, 4}, {9, 8, 7, 6});
    RpAtomic* first = nullptr;
    RpClump* c = OneAtomicClump(g, &first);
    RwV3d t = {1, 2, 3};
    // The first atomic hangs on a child frame with an offset, while the second is put on the root.
    // The two placements show whether the stream restores which frame each atomic uses.
    RwFrameTranslate(RpAtomicGetFrame(first), &t, rwCOMBINEREPLACE);
    RpAtomic* second = RpAtomicClone(first);  // shares the geometry, on the root frame
    RpAtomicSetFrame(second, RpClumpGetFrame(c));
    RpAtomicSetFlags(second, rpATOMICRENDER);
    RpClumpAddAtomic(c, second);
    RpGeometryDestroy(g);

    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) { ASSERT_NE(RpClumpStreamWrite(c, s), nullptr); });
    // The size function must count each byte written, the outer chunk header included, since bytes
    // begins with the header that RwStreamFindChunk looks for.
    EXPECT_EQ(bytes.size(), RpClumpStreamGetSize(c));
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    // Finding the chunk consumes its header and leaves the stream at the contents, which is where
    // the reader expects to start.
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_CLUMP, nullptr, nullptr));
    RpClump* back = RpClumpStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(RpClumpGetNumAtomics(back), 2);
    std::vector<RpAtomic*> atoms;
    RpClumpForAllAtomics(
        back,
        [](RpAtomic* a, void* d) -> RpAtomic* {
            static_cast<std::vector<RpAtomic*>*>(d)->push_back(a);
            return a;
        },
        &atoms);
    // Equal pointers show that the shared geometry was rebuilt once; two equal copies would fail
    // here.
    EXPECT_EQ(RpAtomicGetGeometry(atoms[0]), RpAtomicGetGeometry(atoms[1])) << "one geometry, shared";
    EXPECT_EQ(RwFrameGetLTM(RpAtomicGetFrame(atoms[0]))->pos.z, 3.0f);
    EXPECT_EQ(RpAtomicGetFrame(atoms[1]), RpClumpGetFrame(back));
    EXPECT_EQ(RpAtomicGetFlags(atoms[1]), (RwUInt32)rpATOMICRENDER);
    RpGeometry* bg = RpAtomicGetGeometry(atoms[0]);
    EXPECT_EQ(RpGeometryGetFlags(bg) & rpGEOMETRYPRELIT, (RwUInt32)rpGEOMETRYPRELIT);
    // The four prelit channels hold different values, so a swapped byte order would show; alpha is
    // the fourth.
    EXPECT_EQ(RpGeometryGetPreLightColors(bg)[2].alpha, 4);
    EXPECT_EQ(RpMaterialGetColor(RpGeometryGetMaterial(bg, 0))->red, 9);
    EXPECT_FLOAT_EQ(RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(bg, 0))[0].z, 1.0f);
    RpClumpDestroy(back);

    // A damaged stream (truncated anywhere, or a vertex index out of range) reads as NULL.
    for (size_t cut : {size_t(20), bytes.size() / 2, bytes.size() - 4}) {
        std::vector<RwUInt8> part(bytes.begin(), bytes.begin() + cut);
        RwStream* ps = ReadFromMemory(part, &mem);
        // Either outcome passes: the chunk is not found, or it is found and the reader gives NULL.
        // The reader runs only when the chunk was found.
        EXPECT_TRUE(!RwStreamFindChunk(ps, rwID_CLUMP, nullptr, nullptr) || RpClumpStreamRead(ps) == nullptr) << cut;
        RwStreamClose(ps, nullptr);
    }
    RpClumpDestroy(c);
}

TEST_F(WorldTest, WorldStreamRoundTripAndStaticGeometryIsDrawn)
{
    // The box starts as a single point, so the bounds checked later can only come from
    // _rpWorldUpdateBounds measuring the sector's vertices.
    RwBBox empty = {{0, 0, 0}, {0, 0, 0}};
    RpWorld* w = RpWorldCreate(&empty);
    _rpWorldSetFlags(w, rpGEOMETRYPRELIT | rpGEOMETRYTEXTURED);
    // Room for three vertices and one triangle, filled in by hand below. The flags set just before
    // name the prelight colours and texture coordinates that the sector carries.
    RpWorldSector* sec = _rpWorldAddSector(w, 3, 1);
    ASSERT_NE(sec, nullptr);
    sec->vertices[1] = {2, 0, 0};
    sec->vertices[2] = {0, 0, 2};
    for (int i = 0; i < 3; i++)
        sec->preLitLum[i] = {50, 60, 70, 255};
    sec->texCoords[0][2] = {0.5f, 1.0f};
    sec->triangles[0] = {{0, 1, 2}, 0};
    RpMaterial* m = RpMaterialCreate();
    // The world adds the material to its list, takes a reference and returns its index. That index
    // has to be 0, because the triangle above already refers to material 0.
    EXPECT_EQ(_rpWorldMaterialIndex(w, m), 0);
    RpMaterialDestroy(m);
    _rpWorldUpdateBounds(w);
    EXPECT_FLOAT_EQ(RpWorldGetBBox(w)->sup.x, 2.0f);

    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) { ASSERT_NE(RpWorldStreamWrite(w, s), nullptr); });
    EXPECT_EQ(bytes.size(), RpWorldStreamGetSize(w));
    // The source goes before anything is read, so the world read back cannot lean on its data.
    RpWorldDestroy(w);
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_WORLD, nullptr, nullptr));
    RpWorld* back = RpWorldStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RpWorldGetNumMaterials(back), 1);
    EXPECT_FLOAT_EQ(RpWorldGetBBox(back)->sup.z, 2.0f);
    int sectors = 0;
    RpWorldForAllWorldSectors(
        back,
        [](RpWorldSector* sc, void* d) -> RpWorldSector* {
            ++*static_cast<int*>(d);
            EXPECT_EQ(sc->preLitLum[1].green, 60);
            EXPECT_FLOAT_EQ(sc->texCoords[0][2].v, 1.0f);
            return sc;
        },
        &sectors);
    // The checks inside the callback run only if there is a sector to visit; this count makes sure
    // they did.
    EXPECT_EQ(sectors, 1);
    // The world render announces the world, then draws its atomics.
    RpAtomic* a = RpAtomicCreate();
    RpGeometry* g = TriangleGeometry(0);
    RpAtomicSetGeometry(a, g, 0);
    RpGeometryDestroy(g);
    RpWorldAddAtomic(back, a);
    RwTraceClear();
    RwCameraBeginUpdate(camera);
    RpWorldRender(back);
    RwCameraEndUpdate(camera);
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    // Both positions start at -1, meaning not found. A missing world record fails the first check
    // below, and a missing atomic record fails the second, since -1 is never greater than a found
    // position.
    int worldAt = -1, atomicAt = -1;
    for (RwInt32 i = 0; i < n; i++) {
        if (r[i].kind == rwTRACEWORLD && r[i].object == back)
            worldAt = i;
        if (r[i].kind == rwTRACEATOMIC && r[i].object == a)
            atomicAt = i;
    }
    EXPECT_GE(worldAt, 0);
    EXPECT_GT(atomicAt, worldAt);
    RpAtomicDestroy(a);
    RpWorldDestroy(back);
}

TEST_F(WorldTest, GeometryWithSeveralMorphTargetsKeepsEachTargetsNormals)
{
    // Each target's normals are read into one allocation of their own (the sanitizer build
    // reports the extra targets' normals as leaked if they are allocated twice).
    RpGeometry* g = TriangleGeometry(rpGEOMETRYNORMALS | rpGEOMETRYLIGHT, {1, 2, 3, 4}, {9, 8, 7, 6});
    // Returns the index of the first added target: the geometry starts with target 0, so the new
    // ones are 1 and 2.
    ASSERT_EQ(RpGeometryAddMorphTargets(g, 2), 1);
    for (RwInt32 k = 0; k < 3; k++) {
        RpMorphTarget* mt = RpGeometryGetMorphTarget(g, k);
        ASSERT_NE(RpMorphTargetGetVertexNormals(mt), nullptr) << k;
        // The y component carries the target's number, so normals read into the wrong target show
        // up as the wrong k.
        for (RwInt32 v = 0; v < RpGeometryGetNumVertices(g); v++)
            RpMorphTargetGetVertexNormals(mt)[v] = RwV3d{0.0f, static_cast<RwReal>(k), 1.0f};
    }
    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) { ASSERT_NE(RpGeometryStreamWrite(g, s), nullptr); });
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_GEOMETRY, nullptr, nullptr));
    RpGeometry* back = RpGeometryStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(RpGeometryGetNumMorphTargets(back), 3);
    EXPECT_TRUE(RpGeometryGetFlags(back) & rpGEOMETRYNORMALS);
    for (RwInt32 k = 0; k < 3; k++)
        EXPECT_EQ(RpMorphTargetGetVertexNormals(RpGeometryGetMorphTarget(back, k))[0].y, static_cast<RwReal>(k)) << k;
    RpGeometryDestroy(back);
    RpGeometryDestroy(g);
}

// The largest single request since the last reset. The two allocators below record a request's
// size before passing it on to the standard library.
static size_t sLargestBlock = 0;
static void* RecordingCalloc(size_t n, size_t m)
{
    sLargestBlock = std::max(sLargestBlock, n * m);
    return std::calloc(n, m);
}
static void* RecordingMalloc(size_t n)
{
    sLargestBlock = std::max(sLargestBlock, n);
    return std::malloc(n);
}

TEST_F(WorldTest, CountsFromAFileAreCheckedAgainstTheBytesLeft)
{
    // A chunk claiming more bytes than the stream holds, and counts promising more records than
    // remain, are refused before anything is allocated for them.
    struct Case {
        const char* what;
        std::vector<RwUInt8> bytes;
    } cases[] = {
        {"geometry of 60,000 vertices whose chunk claims more bytes than the stream holds",
         {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 3, 0x40, 3, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0x60, 0xea, 0,    0,    1, 0,    0, 0, 0, 0, 0, 0}},
        {"geometry of 65,536 vertices whose morph target carries no positions",
         {1, 0, 0, 0, 44, 0, 0, 0, 3, 0x40, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0,
          0, 0, 0, 0, 0,  0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"table of contents of 20,000 entries in 4 bytes", {0x20, 0x4e, 0, 0}},
        {"animation of 10,000,000 key frames in 20 bytes",
         {0, 1, 0, 0, 1, 0, 0, 0, 0x80, 0x96, 0x98, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}},
    };
    // The interface is shared by the whole engine, so a full copy is kept and put back after the
    // loop; otherwise later allocations would still go through the recorders.
    RwMemoryFunctions saved = *RwOsGetMemoryInterface();
    RwOsGetMemoryInterface()->rwcalloc = RecordingCalloc;
    RwOsGetMemoryInterface()->rwmalloc = RecordingMalloc;
    for (Case& c : cases) {
        // Reset for each case, so a large block from one reader cannot count against the next.
        sLargestBlock = 0;
        RwMemory m = {c.bytes.data(), static_cast<RwUInt32>(c.bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        ASSERT_NE(s, nullptr);
        // The first byte doubles as the choice of reader: 1 is a geometry, 0x20 a table of
        // contents, anything else an animation. A new case has to fit this scheme. The readers
        // start directly at the contents here, with no chunk search before them.
        if (c.bytes[0] == 1) {
            EXPECT_EQ(RpGeometryStreamRead(s), nullptr) << c.what;
        } else if (c.bytes[0] == 0x20) {
            EXPECT_EQ(RtTOCStreamRead(s), nullptr) << c.what;
        } else {
            EXPECT_EQ(RtAnimAnimationStreamRead(s), nullptr) << c.what;
        }
        RwStreamClose(s, nullptr);
        // Returning NULL is not enough, as a reader could allocate first and fail later. Positions
        // for 60,000 vertices at 12 bytes each would need 720,000 bytes, far over this limit,
        // while small bookkeeping blocks stay under it.
        EXPECT_LT(sLargestBlock, 4096u) << c.what;
    }
    *RwOsGetMemoryInterface() = saved;
}
