// Headless GL pictures of the projected shadows: a box caster's inverted texture, and its
// shadow on a plane receiver under a slanted light. The pictures land in screenshots/shadows/
// of the build folder; the checks make sure the shadow darkens the plane where the light says.
#include "engine/engine_fixture.h"
#include "match/shadow.h"
#include "modelkit.h"
#include "shell/rware.h"
#include "vi/vi.h"

#include <filesystem>
#include <vector>

namespace {

struct ShadowPictures : ::testing::Test {
    _BSPWorld bundle = {};
    RpClump* box = nullptr;
    RpAtomic* boxAtomic = nullptr;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "shadows";

    void SetUp() override
    {
        AttachWorldPlugins();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        std::vector<MkMaterial> sand(1);
        sand[0].colour = {214, 196, 150, 255};
        // The plane drawn (prelit) and its copy that receives the shadows (upward triangles).
        bundle.world = MkMeshToWorld(MkPlane(240, 240, 20, 20), sand, true, false);
        bundle.shadowWorld = MkMeshToWorld(MkPlane(240, 240, 20, 20), sand, false, false);
        ASSERT_NE(bundle.world, nullptr);
        bundle.camera = CameraCreate(640, 480, 1);
        RwCameraSetFarClipPlane(bundle.camera, 2000);
        RwCameraSetNearClipPlane(bundle.camera, 1);
        CameraSize(bundle.camera, nullptr, 0.5f, 4.0f / 3.0f);
        RpWorldAddCamera(bundle.world, bundle.camera);
        RwFrame* cf = RwCameraGetFrame(bundle.camera);
        RwV3d x = {1, 0, 0};
        RwFrameRotate(cf, &x, 40.0f, rwCOMBINEREPLACE);
        RwV3d eye = {0, 150, -170};
        RwFrameTranslate(cf, &eye, rwCOMBINEPOSTCONCAT);
        bundle.ambient = CreateAmbientLight(nullptr, bundle.world);
        bundle.directional = CreateDirectionalLight(nullptr, bundle.world, 1);
        // The light falls steeply from behind and to the left of the box.
        RwFrame* lf = RpLightGetFrame(bundle.directional);
        RwFrameRotate(lf, &x, 60.0f, rwCOMBINEREPLACE);
        RwV3d y = {0, 1, 0};
        RwFrameRotate(lf, &y, -30.0f, rwCOMBINEPOSTCONCAT);
        WorldPointer = &bundle;
        std::vector<MkMaterial> red(1);
        red[0].colour = {200, 40, 40, 255};
        box = MkClump({MkBox(16, 40, 16)}, red, false, true);
        ASSERT_NE(box, nullptr);
        RpClumpForAllAtomics(box, GetAtomic, &boxAtomic);
        RwV3d up = {0, 20, 0};
        RwFrameTranslate(RpClumpGetFrame(box), &up, rwCOMBINEREPLACE);
        std::filesystem::create_directories(dir);
        InitializeShadows();
    }
    void TearDown() override
    {
        RemoveAllShadows();
        WorldPointer = nullptr;
        RpClumpDestroy(box);
        RpWorldRemoveCamera(bundle.world, bundle.camera);
        RpWorldRemoveLight(bundle.world, bundle.ambient);
        RpWorldRemoveLight(bundle.world, bundle.directional);
        RpLightDestroy(bundle.ambient);
        RwFrame* lightFrame = RpLightGetFrame(bundle.directional);
        RpLightSetFrame(bundle.directional, nullptr);
        RwFrameDestroy(lightFrame);
        RpLightDestroy(bundle.directional);
        RpWorldDestroy(bundle.world);
        RpWorldDestroy(bundle.shadowWorld);
        CameraDestroy(bundle.camera);
        StopEngine();
        VIHostShutdown();
    }
    void Lights(float ambient, float directional)
    {
        RwRGBAReal a = {ambient, ambient, ambient, 1}, d = {directional, directional, directional, 1};
        RpLightSetColor(bundle.ambient, &a);
        RpLightSetColor(bundle.directional, &d);
    }
    static std::vector<RwUInt8> Read(RwRaster* r)
    {
        std::vector<RwUInt8> px(static_cast<size_t>(RwRasterGetWidth(r)) * RwRasterGetHeight(r) * 4);
        EXPECT_TRUE(RwRasterReadPixels(r, px.data()));
        return px;
    }
    void Save(const char* name, std::vector<RwUInt8> px, int w, int h)
    {
        for (size_t k = 3; k < px.size(); k += 4)
            px[k] = 255;
        EXPECT_TRUE(VIWritePNG((dir / name).string().c_str(), px.data(), w, h));
    }
};

int Brightness(const std::vector<RwUInt8>& px, int w, int x, int y)
{
    const RwUInt8* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
    return p[0] + p[1] + p[2];
}

}  // namespace

TEST_F(ShadowPictures, CasterTextureAndShadowOnAPlane)
{
    int slot = ActivateShadowObject(boxAtomic, 8, 1.5f);
    ASSERT_EQ(slot, 0);
    Lights(0, 0);  // the caster draws black, so the inverted texture is white where it stands
    UpdateShadow(slot);
    RwRaster* texture = ShadowObjects[slot].raster;
    std::vector<RwUInt8> tex = Read(texture);
    int tw = RwRasterGetWidth(texture), th = RwRasterGetHeight(texture);
    Save("caster_texture.png", tex, tw, th);
    EXPECT_GT(Brightness(tex, tw, tw / 2, th / 2), 600) << "white where the caster is";
    EXPECT_LT(Brightness(tex, tw, 2, 2), 30) << "black around it";
    EXPECT_LT(Brightness(tex, tw, tw - 3, th - 3), 30);

    // The frame: the plane, its shadow, then the lit box.
    RwRGBA sky = {90, 140, 200, 255};
    RwCameraClear(bundle.camera, &sky, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(bundle.camera));
    Lights(0.4f, 0.75f);
    RpWorldRender(bundle.world);
    ShadowSetStrength(0.6f);
    RenderShadow(slot);
    RpClumpRender(box);
    RwCameraEndUpdate(bundle.camera);
    std::vector<RwUInt8> frame = Read(RwCameraGetRaster(bundle.camera));
    Save("box_on_plane.png", frame, 640, 480);
    // The plane near the screen's edges is unshadowed; the shadow falls on the plane beside the
    // box, away from the light, and is clearly darker.
    int lit = Brightness(frame, 640, 60, 440);
    EXPECT_GT(lit, 400);
    // A filled shadow: a patch of the plane, not an outline, is darkened by about the strength.
    int shadowed = 0;
    for (int y = 100; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const RwUInt8* p = frame.data() + (static_cast<size_t>(y) * 640 + x) * 4;
            int b = p[0] + p[1] + p[2];
            if (p[0] > p[2] && p[0] < 2 * p[2] && b < lit * 6 / 10)  // sand-coloured, dark
                shadowed++;
        }
    EXPECT_GT(shadowed, 800) << "a shadow darkens the plane";
}
