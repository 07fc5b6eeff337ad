// The model kit's output, read back through the engine's readers: structure on the recording
// backend, and each kind of model drawn headless to a PNG (in the test temp folder) for a look.
#include "modelkit.h"
#include "rpskin.h"
#include "rtpng.h"
#include "vi/vi.h"
#include "world/rpworldint.h"
#include "engine_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

// Written and read back (the built object destroyed).
static RpClump* ThroughStream(RpClump* built)
{
    // Takes over the built clump: it is written to bytes and destroyed before the read, so the
    // result can share nothing with it. The caller owns what comes back and must check it for null
    // before use.
    std::vector<RwUInt8> bytes = MkWriteClump(built);
    RpClumpDestroy(built);
    return MkReadClump(bytes);
}

// The world overload follows the same ownership rule: the argument is gone on return, and only the
// result is left to destroy.
static RpWorld* ThroughStream(RpWorld* built)
{
    std::vector<RwUInt8> bytes = MkWriteWorld(built);
    RpWorldDestroy(built);
    return MkReadWorld(bytes);
}

TEST_F(WorldTest, KitFiguresAnimationsAndLetterSetsReadBack)
{
    auto bones = MkHumanoidBones(20, 70);
    // Stops here on a wrong count, because bones 14 and 16 are indexed directly further down.
    ASSERT_EQ(bones.size(), 20u);
    RpClump* fig = ThroughStream(MkFigure(bones, true));
    ASSERT_NE(fig, nullptr);
    RpAtomic* a = FirstAtomic(fig);
    RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(a));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 20u);
    // The rest pose: head top at the figure's height.
    const RwSphere* s = RpMorphTargetGetBoundingSphere(RpGeometryGetMorphTarget(RpAtomicGetGeometry(a), 0));
    // Centre plus radius is only an upper bound on the highest vertex, hence the wide tolerance:
    // anything from 58 to 82 passes for a figure of height 70.
    EXPECT_NEAR(s->center.y + s->radius, 70, 12);

    // One track per bone, indexed like the bones. Only bone 14 gets a key, a 90 degree turn about
    // x at time 10, and the other tracks stay empty.
    std::vector<std::vector<MkBoneKey>> tracks(bones.size());
    tracks[14] = {{10, {1, 0, 0}, 90, {0, 0, 0}}};
    RtAnimAnimation* anim = MkBoneAnimation(bones, tracks, 20);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(anim), 20u);
    // Through the stream, and played: the right arm is raised at time 10 (and held to the end).
    std::vector<RwUInt8> bytes = MkWriteAnimation(anim);
    RtAnimAnimationDestroy(anim);
    RwMemory mem;
    RwStream* st = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(st, rwID_ANIMANIMATION, nullptr, nullptr));
    anim = RtAnimAnimationStreamRead(st);
    RwStreamClose(st, nullptr);
    ASSERT_NE(anim, nullptr);
    RwFrame* b0 = nullptr;
    // The callback returns null, which ends the walk after the first child, so b0 is the first
    // frame under the clump's root. The hierarchy is looked up on that frame.
    RwFrameForAllChildren(
        RpClumpGetFrame(fig),
        [](RwFrame* f, void* d) -> RwFrame* {
            *static_cast<RwFrame**>(d) = f;
            return nullptr;
        },
        &b0);
    RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(b0);
    ASSERT_NE(h, nullptr);
    RpHAnimHierarchyAttach(h);
    RpSkinAtomicSetHAnimHierarchy(a, h);
    // The animation has to be set before the time, since the time picks keys out of the current
    // animation. The matrices change only when they are updated afterwards.
    RpHAnimHierarchySetCurrentAnim(h, anim);
    RpHAnimHierarchySetCurrentAnimTime(h, 10);
    RpHAnimHierarchyUpdateMatrices(h);
    // This points at the hierarchy's own array rather than a copy, so the same pointer shows the
    // new pose after the second update below.
    const RwMatrix* m = RpHAnimHierarchyGetMatrixArray(h);
    // Turning up = (0, 1, 0) by 90 degrees about x gives (0, 0, 1), so z is the component to look
    // at.
    EXPECT_NEAR(m[14].up.z, 1.0f, 1e-4f) << "upper arm turned 90 degrees about x";
    EXPECT_NEAR(m[16].pos.y, m[14].pos.y, 1e-3f) << "the hand level with the shoulder";
    RpHAnimHierarchySetCurrentAnimTime(h, 5);
    RpHAnimHierarchyUpdateMatrices(h);
    // The time goes backwards from 10 to 5 here. Half of the 90 degrees is 45, and cos 45 =
    // sqrt(0.5), about 0.707.
    EXPECT_NEAR(m[14].up.y, std::sqrt(0.5f), 1e-4f) << "half way up at time 5";
    RtAnimAnimationDestroy(anim);
    RpClumpDestroy(fig);

    // Letter set: table then one clump per letter, gids naming the characters.
    std::vector<RpClump*> letters = {MkClump({MkText('A', 1, 0.2f)}, {MkMaterial{}}, true, false),
                                     MkClump({MkText('b', 1, 0.2f)}, {MkMaterial{}}, true, false)};
    // The ids are given in the same order as the clumps, so entry 1 of the table belongs to the
    // second letter.
    bytes = MkWriteClumpsWithTOC(letters, {'A', 'b'});
    for (RpClump* c : letters)
        RpClumpDestroy(c);
    st = ReadFromMemory(bytes, &mem);
    // The stream is only read forwards, so the table must be taken before the clumps. The later
    // search for a clump goes on from where the table ended.
    ASSERT_TRUE(RwStreamFindChunk(st, rwID_TOC, nullptr, nullptr));
    RtTOC* toc = RtTOCStreamRead(st);
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(RtTOCGetNumEntries(toc), 2);
    EXPECT_EQ(RtTOCGetEntry(toc, 1)->gid, (RwUInt32)'b');
    ASSERT_TRUE(RwStreamFindChunk(st, rwID_CLUMP, nullptr, nullptr));
    RpClump* first = RpClumpStreamRead(st);
    RwStreamClose(st, nullptr);
    ASSERT_NE(first, nullptr);
    // A plain box takes 12 triangles, so more than that shows the letter has a shape of its own.
    EXPECT_GT(RpGeometryGetNumTriangles(RpAtomicGetGeometry(FirstAtomic(first))), 12);
    RpClumpDestroy(first);
    RtTOCDestroy(toc);
}

TEST_F(WorldTest, KitWorldsSplitIntoSectorsAndKeepCollisionTriangles)
{
    MkMesh grid = MkPlane(100, 100, 200, 200);  // 80,000 triangles, 40,401 vertices
    for (int k = 0; k < 2; k++) {
        MkMesh more = MkPlane(100, 100, 200, 200);
        // The copies go to heights 1 and 2, leaving three separate layers one unit apart.
        more.Translate(0, (float)(k + 1), 0);
        grid.Append(more);
    }
    // Three grids make 3 * 40,401 = 121,203 vertices: too many for one sector of 65,536, yet fewer
    // than two full ones. That is why at least two sectors are expected below.
    ASSERT_LT(grid.pos.size(), 65536u * 2);
    RpWorld* w = MkMeshToWorld(grid, {MkMaterial{}}, true, false);
    ASSERT_NE(w, nullptr);
    RpWorld* back = ThroughStream(w);
    ASSERT_NE(back, nullptr);
    int sectors = 0, tris = 0;
    for (RpWorldSector* s : *back->sectors) {
        sectors++;
        tris += s->numTriangles;
        EXPECT_LE(s->numVertices, 65536);
    }
    EXPECT_GE(sectors, 2);
    // Splitting may duplicate vertices along a cut but must neither lose nor repeat a triangle, so
    // the sector counts add up to exactly 240,000.
    EXPECT_EQ(tris, 3 * 80000);
    EXPECT_NEAR(RpWorldGetBBox(back)->sup.y, 2, 1e-5f);
    // A box around one cell of the lowest grid meets its two triangles only.
    RpIntersection is;
    is.type = rpINTERSECTBOX;
    // The upper corner comes first in an RwBBox. Cells are 100 / 200 = 0.5 wide, so x and z from
    // 0.1 to 0.4 stay inside one cell and cross its diagonal, while y within 0.1 of zero misses
    // the layers at 1 and 2.
    is.t.box = {{0.4f, 0.1f, 0.4f}, {0.1f, -0.1f, 0.1f}};
    int n = 0;
    RpCollisionWorldForAllIntersections(
        back, &is,
        [](RpIntersection*, RpWorldSector*, RpCollisionTriangle* ct, RwReal, void* d) -> RpCollisionTriangle* {
            // Returning the triangle keeps the walk going; a null here would stop the count at
            // one.
            ++*static_cast<int*>(d);
            return ct;
        },
        &n);
    EXPECT_EQ(n, 2);
    RpWorldDestroy(back);
}

namespace {
// Swaps the recording backend for the GL one and adds a small camera, a world and two lights.
// SetUp builds them and TearDown releases them, while Look lends each model to the world for a
// single picture.
struct KitLookTest : WorldTest {
    RwBackendType Backend() const override { return rwBACKENDGL; }
    RwCamera* big = nullptr;
    RpWorld* world = nullptr;
    RpLight* lights[2] = {};
    RwFrame* sunFrame = nullptr;
    void SetUp() override
    {
        // Video has to be up before the base fixture starts the engine, because Backend() selects
        // GL for it. TearDown closes the two in the opposite order.
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        WorldTest::SetUp();
        big = RwCameraCreate();
        RwCameraSetFrame(big, RwFrameCreate());
        RwCameraSetRaster(big, RwRasterCreate(160, 120, 0, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(big, RwRasterCreate(160, 120, 0, rwRASTERTYPEZBUFFER));
        // 0.5 / 0.375 is the same 4:3 ratio as 160 by 120, so models are not stretched.
        RwV2d vw = {0.5f, 0.375f};
        RwCameraSetViewWindow(big, &vw);
        RwCameraSetNearClipPlane(big, 0.05f);
        RwCameraSetFarClipPlane(big, 5000.0f);
        RwBBox box = {{1000, 1000, 1000}, {-1000, -1000, -1000}};
        world = RpWorldCreate(&box);
        lights[0] = RpLightCreate(rpLIGHTAMBIENT);
        RwRGBAReal amb = {0.35f, 0.35f, 0.35f, 1}, key = {0.7f, 0.7f, 0.7f, 1};
        RpLightSetColor(lights[0], &amb);
        lights[1] = RpLightCreate(rpLIGHTDIRECTIONAL);
        RpLightSetColor(lights[1], &key);
        sunFrame = RwFrameCreate();
        RwV3d x = {1, 0, 0}, y = {0, 1, 0};
        // The first turn replaces whatever the frame held and the second is applied after it,
        // about the world's y axis. Swapping them would give another direction.
        RwFrameRotate(sunFrame, &x, 35, rwCOMBINEREPLACE);
        RwFrameRotate(sunFrame, &y, -45, rwCOMBINEPOSTCONCAT);
        RpLightSetFrame(lights[1], sunFrame);
        RpWorldAddLight(world, lights[0]);
        RpWorldAddLight(world, lights[1]);
    }
    void TearDown() override
    {
        // The light lets go of its frame before the frame is destroyed, so it is not left pointing
        // at freed memory.
        RpLightSetFrame(lights[1], nullptr);
        RwFrameDestroy(sunFrame);
        RpLightDestroy(lights[0]);
        RpLightDestroy(lights[1]);
        RpWorldDestroy(world);
        // The frame is fetched before it is detached, since the camera no longer knows it
        // afterwards. Both rasters are also reached through the camera, so the camera itself goes
        // last.
        RwFrame* f = RwCameraGetFrame(big);
        RwCameraSetFrame(big, nullptr);
        RwFrameDestroy(f);
        RwRasterDestroy(RwCameraGetRaster(big));
        RwRasterDestroy(RwCameraGetZRaster(big));
        RwCameraDestroy(big);
        WorldTest::TearDown();
        VIHostShutdown();
    }
    // Draws the clump (or world) seen from the front-left-above so it fills the picture, writes
    // the PNG and counts the pixels that are not background.
    int Look(const char* name, RpClump* clump, RpWorld* stat = nullptr)
    {
        RwSphere s = {{0, 0, 0}, 1};
        if (clump) {
            RpAtomic* a = FirstAtomic(clump);
            // Only the first atomic decides the framing, so a clump with further atomics could
            // reach outside the picture.
            s = *RpAtomicGetWorldBoundingSphere(a);
            RpWorldAddClump(world, clump);
        } else if (stat) {
            const RwBBox* b = RpWorldGetBBox(stat);
            s.center = {(b->sup.x + b->inf.x) / 2, (b->sup.y + b->inf.y) / 2, (b->sup.z + b->inf.z) / 2};
            // Half the box's diagonal is the radius of the sphere that passes through its corners.
            s.radius = std::sqrt((b->sup.x - b->inf.x) * (b->sup.x - b->inf.x) +
                                 (b->sup.y - b->inf.y) * (b->sup.y - b->inf.y) +
                                 (b->sup.z - b->inf.z) * (b->sup.z - b->inf.z)) /
                       2;
        }
        RwFrame* f = RwCameraGetFrame(big);
        RwV3d x = {1, 0, 0}, y = {0, 1, 0};
        // Replacing also clears the position left by an earlier call, so the later translation
        // starts from the origin.
        RwFrameRotate(f, &x, 25, rwCOMBINEREPLACE);
        RwFrameRotate(f, &y, 30, rwCOMBINEPOSTCONCAT);
        const RwMatrix* m = RwFrameGetMatrix(f);
        // The view window reaches 0.375 up and down per unit of distance, so at 2.8 radii it
        // covers 0.375 * 2.8 = 1.05 radii each way from the centre, and 1.4 radii sideways.
        RwReal d = s.radius * 2.8f;
        // Steps back from the centre against the view direction. The matrix must be read before
        // the frame is moved.
        RwV3d pos = {s.center.x - m->at.x * d, s.center.y - m->at.y * d, s.center.z - m->at.z * d};
        RwFrameTranslate(f, &pos, rwCOMBINEPOSTCONCAT);
        RwRGBA bg = {40, 40, 48, 255};
        RwCameraClear(big, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(big);
        // A world passed in is drawn by itself and without the fixture's lights, which belong to
        // the other world.
        if (stat)
            RpWorldRender(stat);
        RpWorldRender(world);
        RwCameraEndUpdate(big);
        // The clump was only lent to the world, and taking it out again lets the caller destroy
        // it.
        if (clump)
            RpWorldRemoveClump(world, clump);
        RwImage* img = RwImageCreate(160, 120, 32);
        RwImageAllocatePixels(img);
        RwRasterReadPixels(RwCameraGetRaster(big), RwImageGetPixels(img));
        int shown = 0;
        const RwUInt8* p = RwImageGetPixels(img);
        // Sums the differences of the three colour channels. A pixel of (44, 44, 52) differs by
        // exactly 12 and still counts as background, while (45, 44, 52) counts as shown.
        for (int i = 0; i < 160 * 120; i++)
            if (std::abs(p[i * 4] - bg.red) + std::abs(p[i * 4 + 1] - bg.green) + std::abs(p[i * 4 + 2] - bg.blue) > 12)
                shown++;
        std::string path = ::testing::TempDir() + "modelkit_" + name + ".png";
        EXPECT_NE(RtPNGImageWrite(img, path.c_str()), nullptr) << path;
        RwImageDestroy(img);
        return shown;
    }
};
}  // namespace

TEST_F(KitLookTest, EveryKindOfModelDrawsToAPicture)
{
    MkMaterial wood;
    wood.colour = {200, 150, 90, 255};
    // The outline starts and ends at x = 0, so the turned shape closes on its axis at both ends.
    std::vector<RwV2d> pin = {{0, 0},        {0.6f, 0},    {0.9f, 1},    {1.1f, 2.2f}, {0.6f, 3.6f},
                              {0.45f, 4.2f}, {0.7f, 5.2f}, {0.4f, 5.9f}, {0, 6}};
    struct Item {
        const char* name;
        MkMesh mesh;
        bool lit;
    } items[] = {
        {"box", MkBox(2, 1, 1.5f), true},
        {"cylinder", MkCylinder(1, 2, 24), true},
        {"lathe", MkLathe(pin, 24), true},
        {"sphere", MkSphere(1, 12, 24), true},
        {"plane", MkPlane(4, 3, 4, 3), false},
        {"strip", MkStrip({{0, 0, 0}, {1, 0.2f, 2}, {3, 0.4f, 3}}, {{1, 0, 0}, {2, 0.2f, 2}, {3, 0.4f, 4}}), false},
        {"text", MkText('R', 2, 0.4f), true},
    };
    for (Item& it : items) {
        ASSERT_FALSE(it.mesh.tris.empty()) << it.name;
        // Shading alters the mesh, so it has to come before the clump is built from it.
        it.mesh.Shade({255, 255, 255, 255}, 0.5f, 0.5f);
        // The two flags are opposites: an item is built with one or the other, never with both.
        RpClump* c = ThroughStream(MkClump({it.mesh}, {wood}, !it.lit, it.lit));
        ASSERT_NE(c, nullptr) << it.name;
        // 300 of the 19,200 pixels is under 2 percent, which shows that something was drawn
        // without fixing its shape.
        EXPECT_GT(Look(it.name, c), 300) << it.name;
        RpClumpDestroy(c);
    }
    // A figure posed by its animation.
    auto bones = MkHumanoidBones(17, 70);
    RpClump* fig = ThroughStream(MkFigure(bones, true));
    ASSERT_NE(fig, nullptr);
    std::vector<std::vector<MkBoneKey>> tracks(bones.size());
    tracks[14] = {{10, {1, 0, 0}, 120, {0, 0, 0}}};
    tracks[1] = {{10, {1, 0, 0}, -30, {0, 0, 0}}};
    RtAnimAnimation* anim = MkBoneAnimation(bones, tracks, 20);
    RpAtomic* a = FirstAtomic(fig);
    RpHAnimHierarchy* h = nullptr;
    RwFrameForAllChildren(
        RpClumpGetFrame(fig),
        [](RwFrame* f, void* d) -> RwFrame* {
            *static_cast<RpHAnimHierarchy**>(d) = RpHAnimFrameGetHierarchy(f);
            return nullptr;
        },
        &h);
    ASSERT_NE(h, nullptr);
    RpHAnimHierarchyAttach(h);
    RpSkinAtomicSetHAnimHierarchy(a, h);
    RpHAnimHierarchySetCurrentAnim(h, anim);
    RpHAnimHierarchySetCurrentAnimTime(h, 10);
    // The pose is computed at time 10, where both keys apply in full, and has to be ready before
    // Look draws the skin.
    RpHAnimHierarchyUpdateMatrices(h);
    EXPECT_GT(Look("figure", fig), 300);
    RpClumpDestroy(fig);
    RtAnimAnimationDestroy(anim);
    // A world with a few props.
    MkMesh ground = MkPlane(20, 20, 10, 10, 4);
    MkMesh hut = MkBox(3, 2, 3);
    // The hut is 2 high and raised by half of that. It is then merged into the ground, so both are
    // shaded together and become one world.
    hut.Translate(2, 1, 2);
    ground.Append(hut);
    ground.Shade({120, 200, 120, 255}, 0.5f, 0.5f);
    RpWorld* w = ThroughStream(MkMeshToWorld(ground, {MkMaterial{}}, true, false));
    ASSERT_NE(w, nullptr);
    EXPECT_GT(Look("world", nullptr, w), 300);
    RpWorldDestroy(w);
}

// Damaged streams (bytes overwritten anywhere) read as NULL or as a usable object, never a crash.
TEST_F(WorldTest, DamagedStreamsAreRefusedOrReadSafely)
{
    auto bones = MkHumanoidBones(17, 10);
    RpClump* fig = MkFigure(bones, true);
    RpGeometry* g = RpAtomicGetGeometry(FirstAtomic(fig));
    // The morph target and the environment map below put extra data into the clump's stream,
    // giving the damage more kinds of content to hit.
    ASSERT_TRUE(MkAddMorphTarget(fig, MkNormalDeltas(fig, 0.5f, 2.0f), "swell"));
    EXPECT_FALSE(MkAddMorphTarget(fig, MkNormalDeltas(fig, 0.5f))) << "one target per geometry";
    RpMatFXMaterialSetEffects(RpGeometryGetMaterial(g, 0), rpMATFXEFFECTENVMAP);
    std::vector<std::vector<MkBoneKey>> tracks(bones.size());
    tracks[3] = {{5, {1, 0, 0}, 30, {0, 0, 0}}};
    RtAnimAnimation* anim = MkBoneAnimation(bones, tracks, 10);
    RpDMorphAnimation* dm = MkDMorphAnimation({{{0, 1, 5}, {1, 0, 5}}}, true);
    RwV3d pts[3] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}};
    RpSpline* sp = RpSplineCreate(3, rpSPLINETYPEOPENLOOPBSPLINE, pts);
    MkMesh ground = MkPlane(4, 4, 2, 2);
    RpWorld* w = MkMeshToWorld(ground, {MkMaterial{}}, true, false);
    // Each entry pairs the chunk to look for with undamaged bytes. All of them are written here,
    // so the objects can be destroyed before the trials start.
    struct Kind {
        RwUInt32 chunk;
        std::vector<RwUInt8> bytes;
    } kinds[] = {{rwID_CLUMP, MkWriteClump(fig)},
                 {rwID_WORLD, MkWriteWorld(w)},
                 {rwID_ANIMANIMATION, MkWriteAnimation(anim)},
                 {rwID_DMORPHANIMATION, MkWriteDMorph(dm)},
                 {rwID_SPLINE, MkWriteSpline(sp)},
                 {rwID_TOC, MkWriteClumpsWithTOC({fig}, {})}};
    RpClumpDestroy(fig);
    RtAnimAnimationDestroy(anim);
    RpDMorphAnimationDestroy(dm);
    RpSplineDestroy(sp);
    RpWorldDestroy(w);
    // A fixed seed gives the same damage on every run, so a failing trial can be repeated. The
    // arithmetic is unsigned and simply wraps.
    RwUInt32 seed = 12345;
    auto next = [&]() { return seed = seed * 1664525u + 1013904223u; };
    for (Kind& k : kinds) {
        ASSERT_FALSE(k.bytes.empty());
        for (int trial = 0; trial < 300; trial++) {
            // Starting from a fresh copy keeps the damage of one trial out of the next.
            std::vector<RwUInt8> b = k.bytes;
            // Writes 1 to 4 bytes: trial 0 writes one, trial 3 writes four and trial 4 one again.
            // The same position may come up twice.
            for (int n = 0; n < 1 + trial % 4; n++) {
                // A chunk header is 12 bytes long. For a stream of 112 bytes this picks positions
                // 12 to 111, so the outer chunk can still be found.
                size_t at = 12 + next() % (b.size() - 12);  // keep the outer header
                // Odd trials write 0xff, which tends to turn counts, lengths and indices into huge
                // or negative values; even trials write arbitrary bytes.
                b[at] = (trial & 1) ? 0xff : (RwUInt8)next();
            }
            RwMemory mem;
            RwStream* s = ReadFromMemory(b, &mem);
            if (RwStreamFindChunk(s, k.chunk, nullptr, nullptr)) {
                switch (k.chunk) {
                case rwID_CLUMP:
                    if (RpClump* c = RpClumpStreamRead(s)) {
                        // Reading alone may not follow every index, so an accepted clump is also
                        // drawn before it is destroyed.
                        AtomicsDrawn([&] { RpClumpRender(c); });
                        RpClumpDestroy(c);
                    }
                    break;
                case rwID_WORLD:
                    if (RpWorld* rw = RpWorldStreamRead(s)) {
                        AtomicsDrawn([&] { RpWorldRender(rw); });
                        RpWorldDestroy(rw);
                    }
                    break;
                case rwID_ANIMANIMATION:
                    if (RtAnimAnimation* a = RtAnimAnimationStreamRead(s))
                        RtAnimAnimationDestroy(a);
                    break;
                case rwID_DMORPHANIMATION:
                    if (RpDMorphAnimation* a = RpDMorphAnimationStreamRead(s))
                        RpDMorphAnimationDestroy(a);
                    break;
                case rwID_SPLINE:
                    if (RpSpline* p = RpSplineStreamRead(s)) {
                        RwV3d pos;
                        // Evaluating a point half way makes an accepted spline use its control
                        // points.
                        RpSplineFindPosition(p, rpSPLINEPATHSMOOTH, 0.5f, &pos, nullptr);
                        RpSplineDestroy(p);
                    }
                    break;
                case rwID_TOC:
                    if (RtTOC* t = RtTOCStreamRead(s))
                        RtTOCDestroy(t);
                    break;
                }
            }
            RwStreamClose(s, nullptr);
        }
    }
}
