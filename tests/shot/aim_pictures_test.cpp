// Headless GL pictures of the aim line and the arrow on a plain lane, seen from the arrow view's
// camera, for a straight and a hooking preview; the arrow is the generated disc's shared model.
// The pictures land in screenshots/aim/ of the build folder; the checks make sure the red line
// really drew where the preview rolled.
#include "engine/engine_fixture.h"

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/meter.h"
#include "text/font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct AimPictures : ::testing::Test {
    RwCamera* cam = nullptr;
    _BSPWorld bundle{};
    RwImage* shot = nullptr;
    int instance = 0;
    _MYBOWLER bowler{};
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "aim";

    void SetUp() override
    {
        AttachWorldPlugins();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        cam = CameraCreate(640, 480, 1);
        ASSERT_NE(cam, nullptr);
        RwCameraSetNearClipPlane(cam, 1.0f);
        RwCameraSetFarClipPlane(cam, 3000.0f);
        RwRect rect = {0, 0, 640, 480};
        CameraSize(cam, &rect, 0.5f, 4.0f / 3.0f);
        bundle.camera = cam;
        WorldPointer = &bundle;
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        _rwDolphinFSOpen(&instance, 0, 48);
        CurrentLevel = 0;
        Font_Init();
        FUCOpen(const_cast<char*>("GCNFUCS/BWLALLEY.FUC"), 0, 0);
        LoadSharedSceneTextures();
        LoadSharedSceneGeometry();
        FUCClose();
        _rwDolphinFSClose(&instance, 0, 48);  // host files again, for the screenshots
        ASSERT_NE(AimArrow, nullptr);

        std::memset(LocalPads, 0, sizeof LocalPads);
        GameErrorDisplay = 0;
        FadeSetState(FADE_IDLE);
        deltaTime = 1.0f;
        bowler = _MYBOWLER{};
        bowler.pad = PADID_1;
        bowler.strength = 10;
        bowler.curve = 20;
        bowler.accuracy = 20;
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        SetNewOilPattern(OIL_BLEND);
        SetupPins(static_cast<short>(PINMASK_TENPINS), 0, 0, 0);
        CreateAimSpline();
        InitMeter();
        InitializeAim();
        InitializeBowlerAim(&bowler);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        DestroyAimSpline();
        UnloadBallGeometry();
        for (RpClump** c :
             {&AimArrow, &ReflectedAimArrow, &PAMeter, &PAMeter2, &SpinIcon, &PracticeTorus, &PracticeReflectedTorus}) {
            DestroyClump(*c);
            *c = nullptr;
        }
        if (PinAlphaMask)
            RwImageDestroy(PinAlphaMask);
        PinAlphaMask = nullptr;
        Font_UnloadAll();
        WorldPointer = &GeometryWorld;
        CameraDestroy(cam);
        RwTexDictionaryDestroy(RwTexDictionaryGetCurrent());
        StopEngine();
        VIHostShutdown();
    }

    static void Quad(float x0, float x1, float z0, float z1, float y, RwUInt8 r, RwUInt8 g, RwUInt8 b)
    {
        RwIm3DVertex v[6];
        const float xs[6] = {x0, x1, x1, x0, x1, x0}, zs[6] = {z0, z0, z1, z0, z1, z1};
        for (int i = 0; i < 6; i++) {
            RwIm3DVertexSetPos(&v[i], xs[i], y, zs[i]);
            RwIm3DVertexSetRGBA(&v[i], r, g, b, 255);
        }
        if (RwIm3DTransform(v, 6, nullptr, rwIM3D_VERTEXXYZ | rwIM3D_VERTEXRGBA)) {
            RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
            RwIm3DEnd();
        }
    }
    // A plain wooden lane between two gutters, with the foul line and the aiming marks.
    static void DrawLane()
    {
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
        Quad(-30.0f, -21.0f, -100.0f, 760.0f, -1.0f, 60, 60, 70);
        Quad(20.6f, 30.0f, -100.0f, 760.0f, -1.0f, 60, 60, 70);
        Quad(-21.0f, 20.6f, -100.0f, 760.0f, 0.0f, 200, 160, 105);
        Quad(-21.0f, 20.6f, -0.5f, 0.5f, 0.01f, 30, 30, 30);
        for (int k = -3; k <= 3; k++)
            Quad(5.0f * static_cast<float>(k) - 0.6f, 5.0f * static_cast<float>(k) + 0.6f, 180.0f, 186.0f, 0.01f, 70,
                 40, 20);
    }

    // The arrow view's camera: turned by the aim angle about x, moved to the aim position.
    void ArrowViewCamera()
    {
        RwMatrixSetIdentity(RwFrameGetMatrix(RwCameraGetFrame(cam)));
        CameraRotate(cam, 1.0f, 0.0f, 0.0f, CameraDeltaAngle, rwCOMBINEREPLACE);
        CameraTranslate(cam, CameraDeltaVector.x, CameraDeltaVector.y, CameraDeltaVector.z, rwCOMBINEPOSTCONCAT);
    }

    void Picture(const std::string& file)
    {
        AimScreenState = AIM_TO_ARROW;
        CameraInterp = 0.02f;
        AimMovePointer(&bowler, 1);  // the glide's last step places the camera and the arrow
        ASSERT_EQ(AimScreenState, AIM_ARROW_VIEW);
        ArrowViewCamera();
        RwRGBA sky = {40, 50, 80, 255};
        RwCameraClear(cam, &sky, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        DrawLane();
        DrawBallAimLine(&bowler);
        RpClumpRender(AimArrow);
        RwCameraEndUpdate(cam);
        const std::string path = (dir / file).string();
        std::filesystem::remove(path);
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        RwCameraShowRaster(cam, nullptr, 0);
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
    }
    // Red pixels in a row of the picture.
    int RedInRow(int y) const
    {
        int n = 0;
        for (int x = 0; x < 640; x++) {
            const RwUInt8* p = RwImageGetPixels(shot) + y * RwImageGetStride(shot) + x * 4;
            if (p[0] > 200 && p[1] < 60 && p[2] < 60)
                n++;
        }
        return n;
    }
};

}  // namespace

// How far the band's middle pair lies off the chord from its first pair to its last, in inches.
static float Bend(const AimLineState& s)
{
    const RwV3d& a = s.pairs[0];
    const RwV3d& m = s.pairs[2 * (s.pairCount / 2)];
    const RwV3d& e = s.pairs[2 * (s.pairCount - 1)];
    return std::fabs(m.x - (a.x + (e.x - a.x) * (m.z - a.z) / (e.z - a.z)));
}

TEST_F(AimPictures, StraightAndHookingPreviews)
{
    const struct {
        float stance, aim, spin;
        const char* file;
        bool hooks;
    } cases[] = {{208.0f, 208.0f, 0.0f, "aimline_straight.png", false},
                 {140.563f, 190.0f, 100.0f, "aimline_hook.png", true}};
    for (const auto& c : cases) {
        BowlerTranslation.x = c.stance;
        mAimX = c.aim;
        bowler.spin = c.spin;
        InitSpinMeter(&bowler);
        Picture(c.file);
        const AimLineState s = AimGetLineState();
        ASSERT_GE(s.pairCount, 2) << c.file;
        // The band shows low in the picture and further up the lane.
        EXPECT_GT(RedInRow(400), 0) << c.file;
        EXPECT_GT(RedInRow(240), 0) << c.file;
        if (c.hooks)
            EXPECT_GT(Bend(s), 2.0f) << c.file;
        else
            EXPECT_LT(Bend(s), 0.5f) << c.file;
    }
}
