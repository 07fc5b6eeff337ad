// World drawing on the GL backend (headless context): lighting, environment maps, rendering
// into a camera texture with a parallel camera. Pixels are read back from the camera rasters.
#include "modelkit.h"
#include "vi/vi.h"
#include "engine_fixture.h"

#include <cstring>

namespace {
// Draws small scenes through the GL backend and compares single pixels of the result with colours
// worked out by hand. Begin clears a camera and opens its update, the test renders, and End closes
// the update and copies the raster into pixels and width, which ExpectPixel then reads. A check
// therefore describes the camera last passed to End. The helpers build atomics without a frame, so
// mesh coordinates act as world coordinates. The camera looks along +z with world +x on the
// screen's left.
struct GLWorldTest : WorldTest {
    RwBackendType Backend() const override { return rwBACKENDGL; }
    std::vector<RwUInt8> pixels;
    void SetUp() override
    {
        // The video side has to be up before WorldTest::SetUp opens the engine on the GL backend;
        // TearDown undoes the two in the opposite order.
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        WorldTest::SetUp();
        ASSERT_EQ(RwEngineGetBackend(), rwBACKENDGL);
        // A view window of 0.5 shows x / z from -0.5 to 0.5, so a point lands at column 32 - 64 x
        // / z on the 64-pixel raster that the fixed pixel positions below assume. The centre of a
        // square at x = 1, z = 5 falls at 32 - 12.8 = 19.2, hence the checks at column 19.
        RwV2d vw = {0.5f, 0.5f};
        RwCameraSetViewWindow(camera, &vw);
        RwCameraSetNearClipPlane(camera, 0.1f);
        RwCameraSetFarClipPlane(camera, 100.0f);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        VIHostShutdown();
    }
    void Begin(RwCamera* cam, RwRGBA clear)
    {
        RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        // Without culling, the winding of a mesh cannot decide whether it shows, and nearest
        // filtering keeps neighbouring texels from blending into colours no check expects.
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERNEAREST));
    }
    void End(RwCamera* cam)
    {
        RwCameraEndUpdate(cam);
        RwRaster* r = RwCameraGetRaster(cam);
        pixels.assign(static_cast<size_t>(RwRasterGetWidth(r)) * RwRasterGetHeight(r) * 4, 0);
        ASSERT_TRUE(RwRasterReadPixels(r, pixels.data()));
        width = RwRasterGetWidth(r);
    }
    int width = 0;
    // The tolerance of 4 per channel absorbs rounding in the rasteriser. Alpha is not compared. On
    // a 64-pixel-wide raster, pixel (19, 32) starts at byte (32 x 64 + 19) x 4 = 8268.
    void ExpectPixel(int x, int y, int r, int g, int b, const char* what) const
    {
        const RwUInt8* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
        EXPECT_NEAR(p[0], r, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[1], g, 4) << what << " at " << x << "," << y;
        EXPECT_NEAR(p[2], b, 4) << what << " at " << x << "," << y;
    }
};

// A square of side 2 h facing -z (towards a camera at the origin), centred at (x, y, z); u runs
// from world +x (screen left) to -x, v from top to bottom.
MkMesh FacingSquare(float x, float y, float z, float h)
{
    MkMesh m;
    RwV3d n = {0, 0, -1};
    RwUInt32 a = m.Vertex({x + h, y + h, z}, n, 0, 0);
    RwUInt32 b = m.Vertex({x - h, y + h, z}, n, 1, 0);
    RwUInt32 c = m.Vertex({x - h, y - h, z}, n, 1, 1);
    RwUInt32 d = m.Vertex({x + h, y - h, z}, n, 0, 1);
    m.Quad(a, b, c, d, 0);
    return m;
}

RpAtomic* AtomicOf(const MkMesh& mesh, bool prelit, bool lit, RwRGBA colour = {255, 255, 255, 255})
{
    MkMaterial mat;
    mat.colour = colour;
    RpGeometry* g = MkMeshToGeometry(mesh, {mat}, prelit, lit);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    // The atomic holds its own reference by now, so this drops only the creator's, and destroying
    // the atomic later frees the geometry too.
    RpGeometryDestroy(g);
    return a;
}

RwTexture* TextureOf(int w, int h, const std::vector<RwRGBA>& texels)
{
    RwRaster* r = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* p = RwRasterLock(r, 0, rwRASTERLOCKWRITE);
    // The texels go in as one run, so texels must hold w x h entries and rows must lie back to
    // back; the 2 x 1 map used here has a single row.
    std::memcpy(p, texels.data(), texels.size() * 4);
    RwRasterUnlock(r);
    RwTexture* t = RwTextureCreate(r);
    RwTextureSetFilterMode(t, rwFILTERNEAREST);
    return t;
}
}  // namespace

TEST_F(GLWorldTest, LitAndPrelitOnlyMeshes)
{
    RwBBox box = {{50, 50, 50}, {-50, -50, -50}};
    RpWorld* world = RpWorldCreate(&box);
    RpLight* ambient = RpLightCreate(rpLIGHTAMBIENT);
    RwRGBAReal a = {0.2f, 0.2f, 0.2f, 1};
    RpLightSetColor(ambient, &a);
    RpLight* sun = RpLightCreate(rpLIGHTDIRECTIONAL);  // frame at rest: shines along +z, into the squares
    RwRGBAReal s = {0.6f, 0.6f, 0.6f, 1};
    RpLightSetColor(sun, &s);
    RwFrame* sunFrame = RwFrameCreate();
    RpLightSetFrame(sun, sunFrame);
    RpWorldAddLight(world, ambient);
    RpWorldAddLight(world, sun);

    // The normal faces the sun squarely, so the light is 0.2 + 0.6 = 0.8: 255 becomes 204 and 128
    // becomes 102.
    RpAtomic* lit = AtomicOf(FacingSquare(1, 0, 5, 0.6f), false, true, {255, 128, 255, 255});
    MkMesh greenMesh = FacingSquare(-1, 0, 5, 0.6f);
    greenMesh.Paint({0, 200, 0, 255});
    // Prelit but not lit, so neither light changes the painted green in either render.
    RpAtomic* prelit = AtomicOf(greenMesh, true, false);
    RpWorldAddAtomic(world, lit);
    RpWorldAddAtomic(world, prelit);

    Begin(camera, {0, 0, 64, 255});
    RpWorldRender(world);
    End(camera);
    ExpectPixel(19, 32, 204, 102, 204, "lit: 0.8 x material, on the screen's left (world +x)");
    ExpectPixel(45, 32, 0, 200, 0, "prelit only: vertex colours");
    ExpectPixel(32, 5, 0, 0, 64, "background");

    // Lights out of the world: vertex colours only (the lit square has none: black).
    RpWorldRemoveLight(world, ambient);
    RpWorldRemoveLight(world, sun);
    Begin(camera, {0, 0, 64, 255});
    RpWorldRender(world);
    End(camera);
    ExpectPixel(19, 32, 0, 0, 0, "no lights");
    ExpectPixel(45, 32, 0, 200, 0, "prelit unchanged");

    RpAtomicDestroy(lit);
    RpAtomicDestroy(prelit);
    RpLightDestroy(ambient);
    // The light lets go of its frame first, so the light and the frame can be destroyed
    // separately.
    RpLightSetFrame(sun, nullptr);
    RpLightDestroy(sun);
    RwFrameDestroy(sunFrame);
    RpWorldDestroy(world);
}

TEST_F(GLWorldTest, EnvironmentMappedSphere)
{
    MkMesh sphere = MkSphere(1.5f, 16, 32);
    // The vertices themselves are moved. Painting them black leaves the environment map as the
    // only source of colour on the sphere.
    sphere.Translate(0, 0, 5);
    sphere.Paint({0, 0, 0, 255});
    RpAtomic* a = AtomicOf(sphere, true, false);
    // Map: left texel red, right texel blue.
    RwTexture* env = TextureOf(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}});
    RpMaterial* m = RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0);
    RpMatFXMaterialSetEffects(m, rpMATFXEFFECTENVMAP);
    // The camera's frame is the space in which normals are turned into map coordinates, so left
    // and right on the map follow the camera's axes.
    RpMatFXMaterialSetupEnvMap(m, env, RwCameraGetFrame(camera), FALSE, 1.0f);
    // The material keeps a reference of its own; the map stays usable for the renders below.
    RwTextureDestroy(env);

    Begin(camera, {0, 64, 0, 255});
    RpAtomicRender(a);  // effects not enabled on the atomic: black
    End(camera);
    ExpectPixel(17, 32, 0, 0, 0, "no effects");

    RpMatFXAtomicEnableEffects(a);
    Begin(camera, {0, 64, 0, 255});
    RpAtomicRender(a);
    End(camera);
    // Normals towards the camera's right axis (world +x, the screen's left) read the right half.
    ExpectPixel(17, 32, 0, 0, 255, "screen left");
    ExpectPixel(47, 32, 255, 0, 0, "screen right");
    ExpectPixel(2, 2, 0, 64, 0, "background");

    // The map's contribution scales with the coefficient: 255 x 0.5 = 127.5, which reads back as
    // about 128 over the black vertex colours.
    RpMatFXMaterialSetEnvMapCoefficient(m, 0.5f);
    Begin(camera, {0, 64, 0, 255});
    RpAtomicRender(a);
    End(camera);
    ExpectPixel(17, 32, 0, 0, 128, "half coefficient");
    RpAtomicDestroy(a);
}

TEST_F(GLWorldTest, ParallelCameraTextureFeedsASecondPass)
{
    RwCamera* top = RwCameraCreate();
    RwCameraSetFrame(top, RwFrameCreate());
    RwRaster* target = RwRasterCreate(32, 32, 0, rwRASTERTYPECAMERATEXTURE);
    RwCameraSetRaster(top, target);
    RwCameraSetZRaster(top, RwRasterCreate(32, 32, 0, rwRASTERTYPEZBUFFER));
    RwCameraSetProjection(top, rwPARALLEL);
    RwV2d vw = {2, 2};
    // In a parallel projection the window is in world units: -2 to 2 over 32 pixels is 8 pixels
    // per unit, whatever the depth. Column 8 is x = 1, inside the green square; column 24 is x =
    // -1, where only the red clear shows.
    RwCameraSetViewWindow(top, &vw);
    RwCameraSetNearClipPlane(top, 0.1f);
    RwCameraSetFarClipPlane(top, 100.0f);

    // Pass 1: red, with green over world x 0..3 (the raster's left half).
    MkMesh half = FacingSquare(1.5f, 0, 5, 1.5f);
    half.Paint({0, 255, 0, 255});
    RpAtomic* green = AtomicOf(half, true, false);
    Begin(top, {255, 0, 0, 255});
    RpAtomicRender(green);
    End(top);
    ExpectPixel(8, 16, 0, 255, 0, "texture left");
    ExpectPixel(24, 16, 255, 0, 0, "texture right");
    // The flush comes after the first camera's update has ended and before the second pass samples
    // the raster as a texture.
    RwGameCubeCameraTextureFlush(target, TRUE);

    // Pass 2: the camera texture on a square seen in perspective.
    RwTexture* tex = RwTextureCreate(target);
    RwTextureSetFilterMode(tex, rwFILTERNEAREST);
    // Nothing paints this square, so the pure texture colours expected below rely on the mesh's
    // default vertex colour being white. It spans columns 12.8 to 51.2, with u = 0.5 at the
    // middle.
    RpAtomic* screen = AtomicOf(FacingSquare(0, 0, 5, 1.5f), true, false);
    RpMaterialSetTexture(RpGeometryGetMaterial(RpAtomicGetGeometry(screen), 0), tex);
    Begin(camera, {0, 0, 0, 255});
    RpAtomicRender(screen);
    End(camera);
    ExpectPixel(20, 32, 0, 255, 0, "left of the square: the green half");
    ExpectPixel(44, 32, 255, 0, 0, "right of the square: the red half");
    ExpectPixel(2, 32, 0, 0, 0, "outside");

    RpAtomicDestroy(screen);
    // A texture destroys the raster it holds; detaching it keeps target alive for the camera until
    // its own destroy at the end.
    RwTextureSetRaster(tex, nullptr);
    RwTextureDestroy(tex);
    RpAtomicDestroy(green);
    RwFrame* f = RwCameraGetFrame(top);
    RwCameraSetFrame(top, nullptr);
    RwFrameDestroy(f);
    RwRasterDestroy(RwCameraGetZRaster(top));
    RwCameraDestroy(top);
    RwRasterDestroy(target);
}

// Immediate 3-D draws small and large: a draw larger than the kept vertex buffers grows them,
// and enough of them to go round the buffers several times; every draw lands.
TEST_F(GLWorldTest, ImmediateDrawsOfEverySizeLand)
{
    auto triangle = [](RwIm3DVertex* v, float x, RwUInt32 colour) {
        const RwV3d corner[3] = {{x + 1.0f, -1.0f, 10.0f}, {x - 1.0f, -1.0f, 10.0f}, {x, 1.0f, 10.0f}};
        for (int k = 0; k < 3; k++) {
            v[k] = RwIm3DVertex{};
            v[k].objVertex = corner[k];
            v[k].color = colour;
        }
    };
    const RwUInt32 red = 0xffff0000u, green = 0xff00ff00u, blue = 0xff0000ffu;
    std::vector<RwIm3DVertex> big(60000);  // one green triangle, then degenerate ones
    triangle(big.data(), 0.0f, green);
    // From index 3 on, each group of three vertices is one repeated point, so those triangles
    // cover no pixels while their data still has to go through the buffers.
    for (size_t k = 3; k < big.size(); k++)
        big[k] = big[0];
    RwIm3DVertex small[3];

    Begin(camera, {0, 0, 0, 255});
    triangle(small, 3.0f, red);  // screen left
    ASSERT_TRUE(RwIm3DTransform(small, 3, nullptr, rwIM3D_VERTEXRGBA));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    RwIm3DEnd();
    // The large draws sit between two small ones in the same update, so the first red triangle
    // must survive the buffers growing and the last blue one must work after it.
    for (int pass = 0; pass < 12; pass++) {
        ASSERT_TRUE(RwIm3DTransform(big.data(), static_cast<RwUInt32>(big.size()), nullptr, rwIM3D_VERTEXRGBA));
        ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
        RwIm3DEnd();
    }
    triangle(small, -3.0f, blue);  // screen right
    ASSERT_TRUE(RwIm3DTransform(small, 3, nullptr, rwIM3D_VERTEXRGBA));
    ASSERT_TRUE(RwIm3DRenderPrimitive(rwPRIMTYPETRILIST));
    RwIm3DEnd();
    End(camera);

    const int w = RwRasterGetWidth(RwCameraGetRaster(camera)), h = RwRasterGetHeight(RwCameraGetRaster(camera));
    // At z = 10, x = 3 gives 3 / 10 / 0.5 = 0.6 of the half width, which is 3/10 of the full
    // width. With w = 64 that is 19 columns either side of the centre: 13 and 51.
    ExpectPixel(w / 2 - w * 3 / 10, h / 2, 255, 0, 0, "first small draw");
    ExpectPixel(w / 2, h / 2, 0, 255, 0, "large draws");
    ExpectPixel(w / 2 + w * 3 / 10, h / 2, 0, 0, 255, "last small draw");
    ExpectPixel(2, 2, 0, 0, 0, "background");
}
