// Headless GL pictures of the shot overlays with the generated disc's shared match assets: the
// two-click meter at three moments, the spin meter at 10 and 100 percent for both hands, the
// ball selection page with three balls, and every ball side by side. The pictures land in
// screenshots/shot/ of the build folder; the checks make sure each overlay really drew.
#include "frontend/autosave.h"
#include "engine/engine_fixture.h"

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "frontend/mainmenu.h"
#include "match/scene.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "pc/pcconfig.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ball.h"
#include "shot/meter.h"
#include "standin/standin.h"
#include "text/font.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct ShotPictures : ::testing::Test {
    RwCamera* cam = nullptr;
    _BSPWorld bundle{};
    RwImage* shot = nullptr;
    RwTexture* card = nullptr;
    int instance = 0;
    _MYBOWLER bowler{};
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "shot";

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
        RwCameraSetFarClipPlane(cam, 30000.0f);
        RwRect rect = {0, 0, 640, 480};
        CameraSize(cam, &rect, 0.4f, 4.0f / 3.0f);
        bundle.camera = cam;
        WorldPointer = &bundle;
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        _rwDolphinFSOpen(&instance, 0, 48);
        FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1);
        Font_Load(FONT_ARIALBD);
        FUCClose();
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        Font_Init();
        Font_Load(FONT_ARIALNARROW);
        RwImageSetPath("ART\\INTRO\\");
        BoxLineTexture = RwTextureRead("BLINE", nullptr);
        BoxCornerTexture = RwTextureRead("BCORNER", nullptr);
        FUCClose();
        CurrentLevel = 0;
        FUCOpen(const_cast<char*>("GCNFUCS/BWLALLEY.FUC"), 0, 0);
        Font_Load(FONT_FRESCPT);
        LoadSharedSceneTextures();
        EnvMap2 = EnvMap;  // GLOSS stands in for the stage's map
        LoadSharedSceneGeometry();
        FUCClose();
        _rwDolphinFSClose(&instance, 0, 48);  // host files again, for the screenshots
        Font_SetLanguage(LANGUAGE_ENGLISH);
        PauseMenuSetInGameStyle(0);
        card = MakeCard();
        BlankScoreCard = card;
        bowler = _MYBOWLER{};
        bowler.pad = PADID_1;
        bowler.strength = 10;
        bowler.curve = 10;
        bowler.spin = 100.0f;
        deltaTime = 1.0f;
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        PauseMenuSetScreen(nullptr);
        PauseMenuEnd(0);
        PauseMenuStyle = MenuStyle[1];
        UnloadBallGeometry();
        for (RpClump** c :
             {&AimArrow, &ReflectedAimArrow, &PAMeter, &PAMeter2, &SpinIcon, &PracticeTorus, &PracticeReflectedTorus}) {
            DestroyClump(*c);
            *c = nullptr;
        }
        if (PinAlphaMask)
            RwImageDestroy(PinAlphaMask);
        PinAlphaMask = nullptr;
        BlankScoreCard = nullptr;
        RwTextureDestroy(card);
        BoxLineTexture = BoxCornerTexture = nullptr;
        Font_UnloadAll();
        WorldPointer = &GeometryWorld;
        CameraDestroy(cam);
        RwTexDictionaryDestroy(RwTexDictionaryGetCurrent());
        StopEngine();
        VIHostShutdown();
    }

    // A cream score card with a ruled grid (the stage's blank card is not on the stand-in disc).
    static RwTexture* MakeCard()
    {
        const int size = 128;
        RwImage* im = RwImageCreate(size, size, 32);
        RwImageAllocatePixels(im);
        RwUInt8* px = RwImageGetPixels(im);
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                RwUInt8* p = px + y * RwImageGetStride(im) + x * 4;
                const bool edge = x < 3 || y < 3 || x >= size - 3 || y >= size - 3;
                const bool rule = (y % 16 == 0 && y > 16) || (x % 12 == 0 && y > 16 && y < 80);
                const RwUInt8 c = edge ? 120 : rule ? 190 : 238;
                p[0] = c;
                p[1] = static_cast<RwUInt8>(c - (edge ? 20 : 8));
                p[2] = static_cast<RwUInt8>(c - (edge ? 60 : 30));
                p[3] = 255;
            }
        RwInt32 w = 0, h = 0, d = 0, flags = 0;
        RwImageFindRasterFormat(im, rwRASTERTYPETEXTURE, &w, &h, &d, &flags);
        RwRaster* raster = RwRasterCreate(w, h, d, flags);
        RwRasterSetFromImage(raster, im);
        RwImageDestroy(im);
        return RwTextureCreate(raster);
    }

    // A lane scene behind the overlays: a dusky hall over a wooden lane.
    static void DrawLane()
    {
        RGBAStruct wall1 = {30, 40, 70, 255}, wall2 = {90, 70, 60, 255};
        RGBAStruct wood1 = {190, 140, 80, 255}, wood2 = {120, 80, 40, 255};
        RenderQuad(nullptr, 0, 0, 1, 0, 0, 0.5f, 1, 0.5f, &wall1, &wall2, 0);
        RenderQuad(nullptr, 0.44f, 0.5f, 0.56f, 0.5f, 0.05f, 1, 0.95f, 1, &wood1, &wood2, 0);
        RGBAStruct pin = {245, 245, 245, 255};
        for (int i = 0; i < 4; i++) {
            const float x = 0.46f + 0.022f * static_cast<float>(i);
            RenderQuad(nullptr, x, 0.46f, x + 0.01f, 0.46f, x, 0.51f, x + 0.01f, 0.51f, &pin, nullptr, 0);
        }
    }

    void Begin()
    {
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        DrawLane();
    }
    void End(const std::string& file)
    {
        Font_RenderBuffer(1);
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
    const RwUInt8* Pixel(float x, float y) const
    {
        static const RwUInt8 none[4] = {0, 0, 0, 0};
        if (!shot)
            return none;
        return RwImageGetPixels(shot) + static_cast<int>(y * 480.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 640.0f) * 4;
    }
    // Brings the running bar to value in one frame (the next frame's click sets the line there).
    void RunTo(float value, float rate)
    {
        deltaTime = value / rate;
        HandleMeter(&bowler);
        deltaTime = 1.0f;
    }
    // The camera as the aiming view leaves it for the spin meter: identity moved by (slide, -6, 0).
    void SpinMeterFrame(float slide, const std::string& file)
    {
        RwFrame* frame = RwCameraGetFrame(cam);
        RwMatrixSetIdentity(RwFrameGetMatrix(frame));
        CameraTranslate(cam, slide, -6.0f, 0.0f, rwCOMBINEPOSTCONCAT);
        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        DrawLane();
        RenderSpinMeter(&bowler, slide);
        End(file);
    }
    static bool Coloured(const RwUInt8* p) { return std::abs(p[0] - p[1]) > 20 || std::abs(p[1] - p[2]) > 20; }
};

}  // namespace

TEST_F(ShotPictures, MeterAtThreeMoments)
{
    // Rising power, no line yet.
    InitMeter();
    RunTo(150.0f, 4.0f);
    Begin();
    RenderMeter();
    End("meter_power.png");
    EXPECT_TRUE(Coloured(Pixel(0.25f, 0.85f))) << "power fill";

    // No click: the power line at 245 and the accuracy bar running at 7.9 a frame.
    InitMeter();
    while (MeterGetState().status == 0)
        HandleMeter(&bowler);
    RunTo(120.0f, 7.9f);
    Begin();
    RenderMeter();
    End("meter_accuracy.png");
    EXPECT_TRUE(Coloured(Pixel(0.78f, 0.915f))) << "accuracy fill";

    while (MeterGetState().status == 1)
        HandleMeter(&bowler);
    Begin();
    RenderMeter();
    End("meter_done.png");
    // The power line at 245 is black on the full bar.
    const float lineX = 0.1875f + 0.625f * 245.0f / 250.0f + 0.0015f;
    const RwUInt8* line = Pixel(lineX, 0.85f);
    EXPECT_LT(line[0] + line[1] + line[2], 120);
}

TEST_F(ShotPictures, SpinMeterForBothHands)
{
    SetBall(0);
    const struct {
        int left;
        float spin;
        const char* file;
    } cases[] = {{0, 10.0f, "spin_right_10.png"},
                 {0, 100.0f, "spin_right_100.png"},
                 {1, 10.0f, "spin_left_10.png"},
                 {1, 100.0f, "spin_left_100.png"}};
    for (const auto& c : cases) {
        bowler.leftHanded = c.left;
        bowler.spin = c.spin;
        InitSpinMeter(&bowler);
        for (int i = 0; i < 5; i++)
            HandleSpinMeter(&bowler);
        SpinMeterFrame(0.0f, c.file);
        // The dial shows round the ball at the screen's right.
        EXPECT_TRUE(Coloured(Pixel(0.84f, 0.62f)) || Coloured(Pixel(0.9f, 0.62f))) << c.file;
    }
    // Still sliding in (t about 0.9), the icon and the text are further right, together.
    bowler.spin = 55.0f;
    InitSpinMeter(&bowler);
    SpinMeterFrame(4.0f, "spin_sliding.png");
    EXPECT_TRUE(Coloured(Pixel(0.93f, 0.62f)) || Coloured(Pixel(0.98f, 0.62f)));
}

TEST_F(ShotPictures, BallPageWithThreeBalls)
{
    GameMode = GM_OPENPLAY;
    AutoSaveExit(0);
    PauseMenuCreate(u"Game Paused");
    for (BallEnum b : {0, 7, 10, 8}) {
        bowler.ball = b;
        SetBall(b);
        InitBallSelectScreen(&bowler);
        for (int i = 0; i < 40; i++)
            ShowBallSelectBall(&bowler);
        Begin();
        ShowBallSelect(&bowler);
        End("ballpage_" + std::to_string(b) + ".png");
        // The ball sits between the headline and the texts.
        const RwUInt8* mid = Pixel(0.5f, 0.41f);
        EXPECT_GT(mid[0] + mid[1] + mid[2], 60) << b;
        BallSelectFinish(0);
    }
}

TEST_F(ShotPictures, EveryBallSideBySide)
{
    RwFrame* frame = RwCameraGetFrame(cam);
    RwMatrixSetIdentity(RwFrameGetMatrix(frame));
    RwFrameUpdateObjects(frame);
    RwRGBA grey = {60, 64, 72, 255};
    RwCameraClear(cam, &grey, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    for (int i = 0; i < NUM_BALLS; i++) {
        RpClump* ball = aBalls[i].ball;
        ASSERT_NE(ball, nullptr) << i;
        const float col = static_cast<float>(i % 5), row = static_cast<float>(i / 5);
        ClumpRotate(ball, 0.0f, 1.0f, 0.0f, 30.0f, rwCOMBINEREPLACE);
        if (i == 7 || i == 10 || i == 11)
            ClumpRotate(ball, 1.0f, 0.0f, 0.0f, 270.0f, rwCOMBINEPRECONCAT);
        ClumpTranslate(ball, (2.0f - col) * 11.0f, (1.0f - row) * 11.0f, 60.0f, rwCOMBINEPOSTCONCAT);
        RpClumpRender(ball);
    }
    End("balls_all.png");
}

TEST_F(ShotPictures, DetailsKeepTheirSizeUnlessTheirTextsWouldMeet)
{
    // The bowling alley's items style (font 6 at 30): the longest name and cover would meet, so
    // the texts get smaller until each line's two texts fit between 0.2 and 0.8 with a gap.
    const int font = PauseMenuStyle.items.font, size = PauseMenuStyle.items.size;
    ASSERT_EQ(font, FONT_FRESCPT);
    Font_SetSize(font, size);
    const float wide = Font_GetWidthFloat(u"Paradise Hammer", font) + Font_GetWidthFloat(u"Cover: Coconut", font);
    ASSERT_GT(wide, 0.58f);
    const int fitted = BallSelectDetailsSize(8, font, size);
    EXPECT_LT(fitted, size);
    Font_SetSize(font, fitted);
    EXPECT_LE(Font_GetWidthFloat(u"Paradise Hammer", font) + Font_GetWidthFloat(u"Cover: Coconut", font), 0.58f);
    // Where the texts fit, the style's size stays.
    EXPECT_EQ(BallSelectDetailsSize(8, font, 14), 14);
}
