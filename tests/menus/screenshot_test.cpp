// Headless GL pictures of the five preset styles and of the pause menu over a test scene, with the
// fonts and box textures of the generated disc. The pictures land in screenshots/menus/ of the
// build folder; the checks make sure each box really covers its part of the scene.
#include "frontend/autosave.h"
#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "engine/engine_fixture.h"
#include "pc/pcconfig.h"
#include "text/font.h"
#include "archive/fucuse.h"
#include "shell/main.h"
#include "menu/menu.h"
#include "shell/ortho.h"
#include "menu/pausemenu.h"
#include "shell/rware.h"
#include "frontend/mainmenu.h"
#include "match/scene.h"
#include "standin/standin.h"
#include "support/fontload.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The archive must stay open during RwTextureRead, because the path set here lies inside it. The
// caller has to mount the disc and install the texture read callback first.
RwTexture* ReadTexture(const char* archive, const char* path, const char* name)
{
    FUCOpen(const_cast<char*>(archive), 0, 0);
    RwImageSetPath(path);
    RwTexture* t = RwTextureRead(name, nullptr);
    FUCClose();
    return t;
}

// Draws with the real GL backend and reads the result back from a PNG file. The fixture owns the
// last picture in shot, and each new capture frees the one before.
struct MenuPictures : ::testing::Test {
    RwCamera* cam = nullptr;
    RwImage* shot = nullptr;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "menus";

    void SetUp() override
    {
        // The video host must be up before the GL engine starts. If it cannot start, the test
        // fails here with the host's own message.
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        cam = CameraCreate(640, 480, 1);
        ASSERT_NE(cam, nullptr);
        // Fonts and box textures can only be read between mounting and unmounting, so all loading
        // is done in this stretch.
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        BoxLineTexture = ReadTexture("GCNFUCS/MAINMENU.FUC", "ART\\INTRO\\", "BLINE");
        BoxCornerTexture = ReadTexture("GCNFUCS/MAINMENU.FUC", "ART\\INTRO\\", "BCORNER");
        PauseCard = ReadTexture("GCNFUCS/BWLALLEY.FUC", "ART\\BWLALLEY\\", "PAUSE");
        TestUnmountDisc();  // host files again, for the screenshots
        Font_SetLanguage(LANGUAGE_ENGLISH);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // Withdraws the screenshot request, which sits in the global configuration and would
        // otherwise outlast this test.
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        // These globals outlive the fixture, so they are cleared before the engine that holds
        // their textures stops.
        BoxLineTexture = BoxCornerTexture = PauseCard = nullptr;
        Font_UnloadAll();
        CameraDestroy(cam);
        StopEngine();
        VIHostShutdown();
    }

    // A stand-in scene: a dusk sky over a wooden lane, with a line of text.
    void DrawScene()
    {
        RGBAStruct sky1 = {40, 60, 120, 255}, sky2 = {200, 120, 80, 255};
        RGBAStruct wood1 = {170, 120, 60, 255}, wood2 = {110, 70, 30, 255};
        RenderQuad(nullptr, 0, 0, 1, 0, 0, 0.55f, 1, 0.55f, &sky1, &sky2, 0);
        // The lane narrows with distance: from 0.1 to 0.9 at the bottom edge to 0.42 to 0.58 at
        // the horizon, y 0.55.
        RenderQuad(nullptr, 0.42f, 0.55f, 0.58f, 0.55f, 0.1f, 1, 0.9f, 1, &wood1, &wood2, 0);
        RGBAStruct pin = {245, 245, 245, 255};
        for (int i = 0; i < 4; i++) {
            // The left edges fall at 0.455, 0.482, 0.509 and 0.536, so the four pins stay within
            // the far end of the lane.
            const float x = 0.455f + 0.027f * static_cast<float>(i);
            RenderQuad(nullptr, x, 0.50f, x + 0.012f, 0.50f, x, 0.56f, x + 0.012f, 0.56f, &pin, nullptr, 0);
        }
        Font_SetSize(FONT_ARIALBD, 24);
        Font_SetRGBA(FONT_ARIALBD, 255, 255, 255, 255);
        Font_DrawStrFloat(u"Frame 4   Player 1   87", FONT_ARIALBD, cam, 0.05f, 0.08f);
    }

    void Capture(const std::string& file)
    {
        const std::string path = (dir / file).string();
        // An old picture is deleted first; otherwise a failed capture would read back the file of
        // an earlier run and pass.
        std::filesystem::remove(path);
        // Requests are keyed by frame number. With 7 frames presented so far this asks for frame
        // 8, the one RwCameraShowRaster is about to present.
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        RwCameraShowRaster(cam, nullptr, 0);
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        ASSERT_NE(shot, nullptr) << path;
    }
    // Turns a normalised position into a pixel of four bytes. Pixel(0.5, 0.25) is row 120, byte
    // 1280 of that row. Both values must stay below 1, since x = 1 would already give column 640.
    const RwUInt8* Pixel(float x, float y) const
    {
        static const RwUInt8 none[4] = {0, 0, 0, 0};
        // A failed assertion in Capture only leaves Capture, so the test goes on and may ask for
        // pixels without a picture.
        if (!shot)
            return none;
        return RwImageGetPixels(shot) + static_cast<int>(y * 480.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 640.0f) * 4;
    }
};

void Nothing(int) {}

}  // namespace

TEST_F(MenuPictures, EachPresetStyleOverTheScene)
{
    static const char16_t* kHeadlines[MENU_STYLE_COUNT] = {u"Plaque", u"Screw Panel", u"Full Raster", u"No Background",
                                                           u"Box"};
    static const char16_t* kNames[3] = {u"Random", u"Behind", u"Overhead"};
    // The menu items are given the addresses of these variables, so they are declared outside the
    // loop and outlive each menu.
    int volume = 12, on = 1, camera = 1, editing = 1;
    float meterStart = 0.45f;
    for (int p = 0; p < MENU_STYLE_COUNT; p++) {
        MenuStruct menu{};
        MenuInitialize(&menu);
        // A copy, so that preset 2 can be given the card without changing the shared table.
        MenuStyleInfoStruct style = MenuStyle[p];
        if (p == 2)
            style.backgroundTexture = PauseCard;
        MenuSetStyle(&menu, &style);
        MenuSetHeadline(&menu, kHeadlines[p]);
        MenuSetMessage(&menu, u"Choose the options for this game.");
        MenuSetMinWidth(&menu, 0.55f);
        MenuAddButton(&menu, u"Start Game", Nothing);
        MenuAddButton(&menu, u"Locked Stage", Nothing);
        MenuAddInteger(&menu, u"Music Volume", &volume, 0, 20, Nothing);
        MenuAddBool(&menu, u"Auto Save", &on, Nothing);
        MenuAddToggle(&menu, u"Camera", &camera, 3, kNames, Nothing);
        MenuAddMeter(&menu, u"Effects", &meterStart, &volume, 0, 20, Nothing);
        MenuAddStringEntry(&menu, u"Name", u"Ann", &editing, Nothing);
        MenuProhibitItem(&menu, 1, 1);
        MenuSetActiveItem(&menu, 0);
        // Centring comes after the items, since width and height depend on them. A box at the
        // minimum width of 0.55 starts at x = 0.225.
        MenuSetPosition(&menu, 0.5f - MenuGetWidth(&menu) / 2.0f, 0.5f - MenuGetHeight(&menu) / 2.0f);
        totalTime = 30.0f;  // the active item at its selected colour

        RwRGBA black = {0, 0, 0, 255};
        RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        ASSERT_TRUE(RwCameraBeginUpdate(cam));
        DrawScene();
        MenuDraw(&menu, 0);
        // Text is buffered until this call, so it has to come before the camera update ends.
        Font_RenderBuffer(1);
        RwCameraEndUpdate(cam);
        Capture("preset" + std::to_string(p) + ".png");

        // Inside the box, beside the text, the background shows its own colour (preset 3 has none:
        // the scene shows through).
        const float x = menu.x + 0.01f, y = menu.y + menu.height * 0.5f;
        // Preset 0 is sampled about five pixels further in than the others.
        const RwUInt8* px = Pixel(x + (p == 0 ? 0.008f : 0.0f), y);
        // The reference lies at the same height because the sky's colour changes from top to
        // bottom. At x = 0.02 it is well to the left of a centred box.
        const RwUInt8* scene = Pixel(0.02f, y);
        const bool differs = px[0] != scene[0] || px[1] != scene[1] || px[2] != scene[2];
        EXPECT_EQ(differs, p != 3) << "preset " << p;
    }
}

TEST_F(MenuPictures, PauseMenuOverADarkenedScene)
{
    // The style has to be chosen before PauseMenuCreate, which builds the menu from the current
    // PauseMenuStyle.
    PauseMenuSetInGameStyle(0);
    PauseMenuCreate(u"Game Paused");
    PauseMenuInsertItem(u"Resume Game", PauseMenuEnd);
    PauseMenuInsertItem(u"Score Card", Nothing);
    PauseMenuInsertItem(u"Audio Settings", Nothing);
    PauseMenuInsertItem(u"Quit Game", Nothing);
    // Opened directly, without a controller. The game mode and the closed dialog set below are
    // what the pause logic needs to run the menu normally.
    PauseMenuActivate(0, 0);
    GameMode = GM_OPENPLAY;
    AutoSaveExit(0);
    _MYBOWLER bowler{};
    bowler.pad = PADID_1;
    totalTime = 30.0f;

    RwRGBA black = {0, 0, 0, 255};
    RwCameraClear(cam, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    DrawScene();
    PauseMenuSelection(&bowler);
    Font_RenderBuffer(1);
    RwCameraEndUpdate(cam);
    Capture("pause.png");
    PauseMenuEnd(0);
    PauseMenuStyle = MenuStyle[1];

    // The scene is darkened to about a fifth; the card inside the box is light.
    const RwUInt8* sky = Pixel(0.02f, 0.02f);
    // The sky's blue starts near 120. Black at alpha 200 leaves 55/255 of it, about 26, which lies
    // between the two limits.
    EXPECT_LT(sky[2], 40);
    EXPECT_GT(sky[2], 15);
    const RwUInt8* card = Pixel(PauseMenu.x + 0.02f, PauseMenu.y + PauseMenu.height * 0.5f);
    EXPECT_GT(card[0], 200);
}
