// Projected shadows and projections on the recording backend: the slots, the light camera, the
// texture mapping, the triangle gathering and batching, the blend by strength, the release.
#include "engine/engine_fixture.h"
#include "match/projection.h"
#include "match/shadow.h"
#include "shell/rware.h"
#include "world/rpworldint.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace {

// Live engine allocations, so a release can be checked to give back all it took.
std::set<void*> sLive;
// While this is set the three allocating hooks return null before touching the heap or sLive,
// which is how a test makes an activation run out of memory. CountFree ignores it, so releases
// still work.
bool sFail = false;
void* CountMalloc(size_t n)
{
    if (sFail)
        return nullptr;
    void* p = std::malloc(n);
    sLive.insert(p);
    return p;
}
void* CountCalloc(size_t n, size_t m)
{
    if (sFail)
        return nullptr;
    void* p = std::calloc(n, m);
    sLive.insert(p);
    return p;
}
// The old address leaves the set before the call, because it may no longer be valid afterwards.
// The result is entered even if the block stayed where it was, so a resize leaves the number of
// entries unchanged, while a null p adds one.
void* CountRealloc(void* p, size_t n)
{
    if (sFail)
        return nullptr;
    sLive.erase(p);
    void* q = std::realloc(p, n);
    sLive.insert(q);
    return q;
}
// Erasing an address the set does not hold does nothing, so a null pointer or a block obtained
// before the hooks went in passes through without upsetting the count.
void CountFree(void* p)
{
    sLive.erase(p);
    std::free(p);
}

// Sets up a bundle with a light and one caster ten units up, with the engine's allocations
// counted. The receiver is left out, since several tests need none; those that do call Receiver or
// build their own shadowWorld, and TearDown destroys whichever is there at the end.
struct ShadowTest : WorldTest {
    _BSPWorld bundle = {};
    RpLight* light = nullptr;
    RpClump* casterClump = nullptr;
    RpAtomic* caster = nullptr;
    RwMemoryFunctions saved{};
    void SetUp() override
    {
        WorldTest::SetUp();
        // The copy has to be taken before the four hooks are assigned, otherwise TearDown would
        // put the hooks back instead of the original functions.
        saved = *RwOsGetMemoryInterface();
        RwOsGetMemoryInterface()->rwmalloc = CountMalloc;
        RwOsGetMemoryInterface()->rwcalloc = CountCalloc;
        RwOsGetMemoryInterface()->rwrealloc = CountRealloc;
        RwOsGetMemoryInterface()->rwfree = CountFree;
        // RwBBox holds its upper corner first, so this is the cube from -100 to 100 on each axis.
        RwBBox bb = {{100, 100, 100}, {-100, -100, -100}};
        bundle.world = RpWorldCreate(&bb);
        light = RpLightCreate(rpLIGHTDIRECTIONAL);
        RwFrame* lf = RwFrameCreate();
        RpLightSetFrame(light, lf);
        // The light shines straight down: right +x, up +z, at -y.
        RwMatrix* lm = RwFrameGetMatrix(lf);
        lm->right = {1, 0, 0};
        lm->up = {0, 0, 1};
        lm->at = {0, -1, 0};
        // The axes were written straight into the matrix, so RwMatrixUpdate must follow to bring
        // its internal flags in line. RwFrameUpdateObjects then marks the frame as changed, so
        // that its world matrix is worked out again from the new axes.
        RwMatrixUpdate(lm);
        RwFrameUpdateObjects(lf);
        bundle.directional = light;
        WorldPointer = &bundle;
        RpGeometry* g = TriangleGeometry(rpGEOMETRYLIGHT);
        casterClump = OneAtomicClump(g, &caster);
        RpGeometryDestroy(g);  // the atomic holds its own reference
        // REPLACE sets the translation outright, which puts the caster's origin at exactly y = 10.
        // The light camera test counts on that number.
        RwV3d up = {0, 10, 0};
        RwFrameTranslate(RpAtomicGetFrame(caster), &up, rwCOMBINEREPLACE);
        ShadowStrength = 0.25f;
        InitializeShadows();
        InitializeProjections();
        RwTraceClear();
    }
    // The order matters: slots are released while WorldPointer still names the bundle and the
    // caster still exists, and the worlds go after them. The memory functions are put back last of
    // these, so what was allocated through the hooks is also freed through them.
    void TearDown() override
    {
        RemoveAllShadows();
        RemoveAllProjections();
        WorldPointer = nullptr;
        RpClumpDestroy(casterClump);
        RwFrame* lf = RpLightGetFrame(light);
        RpLightSetFrame(light, nullptr);
        RwFrameDestroy(lf);
        RpLightDestroy(light);
        if (bundle.shadowWorld)
            RpWorldDestroy(bundle.shadowWorld);
        RpWorldDestroy(bundle.world);
        sFail = false;
        *RwOsGetMemoryInterface() = saved;
        WorldTest::TearDown();
    }
    // A receiver world of n upward triangles (or facing the way given) around x, z.
    void Receiver(int n, RwV3d normalUp = {0, 1, 0}, float size = 0.5f)
    {
        (void)normalUp;
        RwBBox bb = {{100, 100, 100}, {-100, -100, -100}};
        // This overwrites the pointer without destroying a previous world, so a test that already
        // has a shadowWorld must destroy it first.
        bundle.shadowWorld = RpWorldCreate(&bb);
        // Triangles share no vertices, so n of them need 3n. The indices are 16 bits wide, which
        // limits n to 21845.
        RpWorldSector* s = _rpWorldAddSector(bundle.shadowWorld, 3 * n, n);
        for (int k = 0; k < n; k++) {
            // The triangles start on a grid of 25 columns with a step of 0.01, beginning at -0.1.
            // For k = 26 the column and the row are both 1, which gives x = z = -0.09. As size is
            // larger than the step, neighbours overlap.
            float x = static_cast<float>(k % 25) * 0.01f - 0.1f, z = static_cast<float>(k / 25) * 0.01f - 0.1f;
            // Counter-clockwise seen from above: the normal points up.
            s->vertices[3 * k + 0] = {x, 0, z};
            s->vertices[3 * k + 1] = {x, 0, z + size};
            s->vertices[3 * k + 2] = {x + size, 0, z};
            s->triangles[k].vertIndex[0] = static_cast<RwUInt16>(3 * k);
            s->triangles[k].vertIndex[1] = static_cast<RwUInt16>(3 * k + 1);
            s->triangles[k].vertIndex[2] = static_cast<RwUInt16>(3 * k + 2);
            s->triangles[k].matIndex = 0;
        }
        _rpWorldUpdateBounds(bundle.shadowWorld);
    }
};

TEST_F(ShadowTest, SlotsFillUpAndStartOverAfterInitialize)
{
    for (int i = 0; i < SHADOW_MAX_OBJECTS; i++)
        ASSERT_EQ(ActivateShadowObject(caster, i == 0 ? 8 : 7, 1.5f), i);
    EXPECT_EQ(ActivateShadowObject(caster, 7, 1.5f), -1) << "the 31st";
    // The second argument of the activation is the power of two of the texture's side: 8 gives 256
    // and 7 gives 128.
    EXPECT_EQ(RwRasterGetWidth(ShadowObjects[0].raster), 256);
    EXPECT_EQ(RwRasterGetWidth(ShadowObjects[1].raster), 128);
    RemoveAllShadows();
    InitializeShadows();
    EXPECT_EQ(ActivateShadowObject(caster, 7, 1.5f), 0);
}

TEST_F(ShadowTest, TheLightCameraLooksAlongTheLightFromBehindTheCaster)
{
    int i = ActivateShadowObject(caster, 7, 3.0f);
    ASSERT_EQ(i, 0);
    const ShadowObject& s = ShadowObjects[i];
    ASSERT_NE(s.camera, nullptr);
    float r = s.sphere.radius * 3.0f;
    EXPECT_FLOAT_EQ(s.scaledRadius, r);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(s.camera), 1.5f * r);
    // A view window is measured from the centre to the edge, so r here makes the texture cover a
    // square of side 2r.
    EXPECT_FLOAT_EQ(RwCameraGetViewWindow(s.camera)->x, r);
    const RwMatrix* m = RwFrameGetLTM(RwCameraGetFrame(s.camera));
    EXPECT_NEAR(m->at.y, -1.0f, 1e-5f);
    // Half the far distance above the caster's centre (10 up plus the sphere's centre).
    EXPECT_NEAR(m->pos.y, s.worldCentre.y + 0.75f * r, 1e-4f);
    EXPECT_NEAR(s.worldCentre.y, 10.0f + s.sphere.center.y, 1e-5f);
}

TEST_F(ShadowTest, UpdateDrawsTheCasterThenInvertsTheTexture)
{
    int i = ActivateShadowObject(caster, 7, 1.5f);
    RwV3d move = {2, 0, 0};
    RwFrameTranslate(RpAtomicGetFrame(caster), &move, rwCOMBINEPOSTCONCAT);
    RwTraceClear();
    UpdateShadow(i);
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    // -1 stands for not found. Once clear is known to be at least 0, the two comparisons that
    // follow prove both that the other records exist and that they come in the right order.
    int clear = -1, atomic = -1, invert = -1;
    for (int k = 0; k < n; k++) {
        if (r[k].kind == rwTRACECLEAR && r[k].object == ShadowObjects[i].camera)
            clear = k;
        if (r[k].kind == rwTRACEATOMIC && r[k].object == caster)
            atomic = k;
        if (r[k].kind == rwTRACEIM2D && r[k].camera == ShadowObjects[i].camera)
            invert = k;
    }
    ASSERT_GE(clear, 0);
    EXPECT_EQ(r[clear].colour.alpha, 0);
    EXPECT_EQ(r[clear].value, rwCAMERACLEARIMAGE);
    EXPECT_GT(atomic, clear);
    EXPECT_GT(invert, atomic);
    // The slot was activated before the caster moved, so an x of 2 plus the sphere's centre shows
    // that UpdateShadow works out the centre afresh.
    EXPECT_NEAR(ShadowObjects[i].worldCentre.x, 2.0f + ShadowObjects[i].sphere.center.x, 1e-5f);
}

TEST_F(ShadowTest, TextureMapOfPointsAroundTheLightCamera)
{
    int i = ActivateShadowObject(caster, 7, 1.0f);
    RwCamera* cam = ShadowObjects[i].camera;
    ShadowTextureMap map;
    ShadowTextureMapInit(&map, cam, 0.0f);
    const RwMatrix* m = RwFrameGetLTM(RwCameraGetFrame(cam));
    float w = RwCameraGetViewWindow(cam)->x;
    // The expected values follow u = 0.5 - x / 2w, v = 0.5 - y / 2w and depth = z / w. For (-w, w,
    // 0.5w) that is 1, 0 and 0.5. Depth does not enter u or v, as the projection is parallel.
    struct {
        float x, y, z;  // in the light camera's frame
        float u, v, depth;
    } cases[] = {
        {0, 0, 0, 0.5f, 0.5f, 0},
        {w, 0, w, 0, 0.5f, 1},
        {-w, w, 0.5f * w, 1, 0, 0.5f},
        {0, -w, -w, 0.5f, 1, -1},
    };
    for (auto& c : cases) {
        // Takes the case from the camera's frame to world space, as the position plus x, y and z
        // steps along right, up and at; the map under test has to undo exactly this.
        RwV3d p = {m->pos.x + c.x * m->right.x + c.y * m->up.x + c.z * m->at.x,
                   m->pos.y + c.x * m->right.y + c.y * m->up.y + c.z * m->at.y,
                   m->pos.z + c.x * m->right.z + c.y * m->up.z + c.z * m->at.z};
        float u, v, d;
        ShadowTextureMapPoint(&map, &p, &u, &v, &d);
        EXPECT_NEAR(u, c.u, 1e-4f) << c.x << " " << c.y;
        EXPECT_NEAR(v, c.v, 1e-4f) << c.x << " " << c.y;
        EXPECT_NEAR(d, c.depth, 1e-4f) << c.z;
    }
}

TEST_F(ShadowTest, TrianglesFacingAwayOrOutsideAreSkippedAndBigWalksGoInBatches)
{
    int i = ActivateShadowObject(caster, 7, 1.5f);
    // A light camera whose texture covers less than the box (a radius scale of 0.5).
    int narrow = ActivateShadowObject(caster, 7, 0.5f);
    // Facing is decided by the winding. The first triangle's (b - a) x (c - a) is (0, 0.25, 0),
    // against the light's downward direction; swapping two corners turns it to (0, -0.25, 0) and
    // the triangle is dropped. The perpendicular one has a dot product of 0 with the light and is
    // still drawn, so the test for facing away must be strict.
    struct Case {
        const char* what;
        int slot;
        RwV3d a, b, c;
        int drawn;
    } cases[] = {
        {"facing the light", i, {0, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}, 1},
        {"facing away", i, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, 0},
        {"perpendicular to the light", i, {0, 0, 0}, {0, 0.5f, 0}, {0.5f, 0, 0}, 1},
        {"partly outside the texture", narrow, {0.5f, 0, 0}, {0.5f, 0, 0.5f}, {1.1f, 0, 0}, 1},
        {"wholly beside the texture", narrow, {0.9f, 0, 0}, {0.9f, 0, 0.5f}, {1.15f, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        RwBBox bb = {{100, 100, 100}, {-100, -100, -100}};
        if (bundle.shadowWorld)
            RpWorldDestroy(bundle.shadowWorld);
        bundle.shadowWorld = RpWorldCreate(&bb);
        RpWorldSector* s = _rpWorldAddSector(bundle.shadowWorld, 3, 1);
        s->vertices[0] = c.a;
        s->vertices[1] = c.b;
        s->vertices[2] = c.c;
        s->triangles[0].vertIndex[0] = 0;
        s->triangles[0].vertIndex[1] = 1;
        s->triangles[0].vertIndex[2] = 2;
        _rpWorldUpdateBounds(bundle.shadowWorld);
        // The shadow is drawn with immediate mode calls, which need a camera that is being
        // updated. This is the viewing camera, not the slot's light camera.
        RwCameraBeginUpdate(camera);
        RenderShadow(c.slot);
        RwCameraEndUpdate(camera);
        // The count belongs to the latest RenderShadow call; if it added up over calls, the second
        // case would already give 1 instead of 0.
        EXPECT_EQ(ShadowNumTriangles, c.drawn) << c.what;
    }
    RpWorldDestroy(bundle.shadowWorld);
    bundle.shadowWorld = nullptr;

    // With a size of 0.05 the grid reaches no further than 0.19 in x and 0.18 in z, so none of the
    // 600 triangles should be lost at the texture's edge.
    Receiver(600, {0, 1, 0}, 0.05f);
    RwTraceClear();
    RwCameraBeginUpdate(camera);
    RenderShadow(i);
    RwCameraEndUpdate(camera);
    EXPECT_EQ(ShadowNumTriangles, 600);
    std::vector<RwTraceRecord> draws = TraceOf(rwTRACEIM3D);
    ASSERT_EQ(draws.size(), 2u);
    // 600 triangles make 1800 vertices. A batch is sent at 1500, that is 500 triangles, and the
    // remaining 100 go in a second draw.
    EXPECT_EQ(draws[0].numVertices, 1500);
    EXPECT_EQ(draws[1].numVertices, 300);
    EXPECT_EQ(draws[0].raster, ShadowObjects[i].raster);
    // Raised just above the receiver, coloured by the strength.
    EXPECT_NEAR(draws[0].pos[0].y, 0.06f, 1e-6f);
    EXPECT_EQ(draws[0].rgba[0].red, static_cast<RwUInt8>(0.25f * 255));
}

// The sign of the strength picks the destination blend, with 0 counted as positive, and its size
// gives the colour. For both 0.5 and -0.5 that is 127.5, cut to 127.
TEST_F(ShadowTest, StrengthSetsTheBlendAndTheVertexColour)
{
    int i = ActivateShadowObject(caster, 7, 1.5f);
    Receiver(1);
    struct {
        float strength;
        RwInt64 dest;
        RwUInt8 colour;
    } cases[] = {{0.0f, rwBLENDINVSRCCOLOR, 0}, {0.5f, rwBLENDINVSRCCOLOR, 127}, {-0.5f, rwBLENDSRCCOLOR, 127}};
    for (auto& c : cases) {
        ShadowSetStrength(c.strength);
        RwTraceClear();
        RwCameraBeginUpdate(camera);
        RenderShadow(i);
        RwCameraEndUpdate(camera);
        // -1 means no destination blend was seen. The loop keeps the first one set, so a later
        // change in the same trace does not hide the one the shadow was drawn with.
        RwInt64 dest = -1;
        for (const RwTraceRecord& r : TraceOf(rwTRACESTATE))
            if (r.state == rwRENDERSTATEDESTBLEND && dest == -1)
                dest = r.value;
        EXPECT_EQ(dest, c.dest) << c.strength;
        std::vector<RwTraceRecord> draws = TraceOf(rwTRACEIM3D);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].rgba[0].red, c.colour) << c.strength;
    }
}

TEST_F(ShadowTest, LightUpdateStopsAtTheFirstFreeSlotButPassesACameralessOne)
{
    ActivateShadowObject(caster, 7, 1.5f);
    sFail = true;
    EXPECT_EQ(ActivateShadowObject(caster, 7, 1.5f), 1) << "a slot that could not be made stays taken";
    sFail = false;
    EXPECT_EQ(ShadowObjects[1].camera, nullptr);
    ActivateShadowObject(caster, 7, 1.5f);  // 2
    ActivateShadowObject(caster, 7, 1.5f);  // 3
    ActivateShadowObject(caster, 7, 1.5f);  // 4
    // Slot 3 set aside: slots 0, 1, 2 and 4 used.
    ShadowObject parked = ShadowObjects[3];
    // Clearing the flag alone makes the slot look free while its camera and raster still exist.
    // The parked copy goes back at the end of the test, or the release would miss them.
    ShadowObjects[3].inUse = 0;
    // Turn the light to shine along +z and update.
    RwMatrix* lm = RwFrameGetMatrix(RpLightGetFrame(light));
    lm->up = {0, 1, 0};
    lm->at = {0, 0, 1};
    RwMatrixUpdate(lm);
    RwFrameUpdateObjects(RpLightGetFrame(light));
    ShadowLightUpdate();
    // Slot 1 must not be asked for here, since its camera is null.
    auto at = [](int k) { return RwFrameGetLTM(RwCameraGetFrame(ShadowObjects[k].camera))->at; };
    EXPECT_NEAR(at(0).z, 1.0f, 1e-5f);
    EXPECT_NEAR(at(2).z, 1.0f, 1e-5f) << "past the camera-less slot 1";
    EXPECT_NEAR(at(4).y, -1.0f, 1e-5f) << "beyond the first free slot, slot 4 keeps its turn";
    // The camera-less slot is skipped by the update and the projection.
    UpdateShadow(1);
    EXPECT_EQ(RenderShadow(1), 1);
    ShadowObjects[3] = parked;  // released with the rest
}

TEST_F(ShadowTest, ReleasesGiveBackEverythingTheSlotsTook)
{
    // Taken after SetUp, so the fixture's own blocks are part of the baseline. The check that the
    // set grew keeps the final comparison from passing merely because nothing was allocated.
    size_t before = sLive.size();
    for (int k = 0; k < 5; k++)
        ActivateShadowObject(caster, k == 0 ? 8 : 7, 1.5f);
    ActivateProjectionObject(caster, nullptr);
    EXPECT_GT(sLive.size(), before);
    RemoveAllShadows();
    RemoveAllProjections();
    EXPECT_EQ(sLive.size(), before);
}

TEST_F(ShadowTest, ProjectionsAddTheTextureAndLeaveTheWorldTheyWereAddedTo)
{
    int i = ActivateProjectionObject(caster, nullptr);
    ASSERT_EQ(i, 0);
    EXPECT_FLOAT_EQ(RwCameraGetFarClipPlane(ProjectionObjects[i].camera), 1.1f * ProjectionObjects[i].radius);
    Receiver(3);
    // Projections draw onto the bundle's world; give it the receiver's triangles.
    std::swap(bundle.world, bundle.shadowWorld);
    RwTraceClear();
    RwCameraBeginUpdate(camera);
    RenderProjection(i);
    RwCameraEndUpdate(camera);
    std::swap(bundle.world, bundle.shadowWorld);
    EXPECT_EQ(ProjectionNumTriangles, 3);
    RwInt64 src = -1, dest = -1;
    for (const RwTraceRecord& r : TraceOf(rwTRACESTATE)) {
        if (r.state == rwRENDERSTATESRCBLEND && src == -1)
            src = r.value;
        if (r.state == rwRENDERSTATEDESTBLEND && dest == -1)
            dest = r.value;
    }
    // ONE and ONE add the texture to what is on screen, unlike the shadows, whose destination
    // factor depends on the source colour.
    EXPECT_EQ(src, rwBLENDONE);
    EXPECT_EQ(dest, rwBLENDONE);
    std::vector<RwTraceRecord> draws = TraceOf(rwTRACEIM3D);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].pos[0].y, 0.0f, 1e-6f) << "no raise";
    // Another bundle current at release: the camera still leaves the world it joined.
    _BSPWorld other = {};
    WorldPointer = &other;
    RemoveAllProjections();
    // Put back before the test ends, as other is a local and the pointer must not outlive it.
    WorldPointer = &bundle;
    EXPECT_EQ(ProjectionObjects[i].camera, nullptr);
}

}  // namespace
