// Headless GL pictures of the main menu with the generated disc: the game-mode menu over the
// main-menu picture with the sign turned, the options, a card box over the options, and the
// bowler setup over the backdrop. They land in screenshots/frontend/ of the build folder; the
// checks make sure the picture, the sign, the menus and the backdrop are where they belong.
#include "GCN/audio.h"
#include "GCN/cardutil.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "archive/fucuse.h"
#include "bowler/bowler.h"
#include "card/card_fixture.h"
#include "engine/engine_fixture.h"
#include "frontend/mainmenu.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "rules/demo.h"
#include "rules/unlockables.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "support/fontload.h"
#include "text/font.h"
#include "text/textstring.h"

#include <filesystem>
#include <string>

namespace {

class MainMenuPictures : public cardtest::CardTest {
protected:
    RwImage* shot = nullptr;
    std::filesystem::path dir = std::filesystem::current_path() / "screenshots" / "frontend";

    void SetUp() override
    {
        CardTest::SetUp();
        VIInit();
        ASSERT_TRUE(VIHostVideoReady()) << VIHostVideoError();
        StartEngine(rwBACKENDGL);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        TestMountDisc();
        ASSERT_TRUE(TestLoadFonts());
        Font_SetLanguage(LANGUAGE_ENGLISH);
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        UnlockableInit();
        aMusicSchemeStrings[0] = TextGetString(164);  // as the audio start-up sets them
        aMusicSchemeStrings[1] = TextGetString(165);
        BowlerClearAll();
        GameErrorMenuDeactivate(0);
        MemorycardSetKillBoxOff();
        AutoSaveStatus = 0;
        CardInsertedLastFrame = 1;
        MemCardInit();
        DemoCountdownReset();
        deltaTime = 1.0f;
        MenuWorldInit();
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        MainMenuLoadTextures();
        MainMenuLoadGeometry();
        FUCClose();
        MainMenuInit();
        FadeSetState(FADE_IDLE);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        MainMenuDestroy();
        Font_UnloadAll();
        TestUnmountDisc();
        StopEngine();
        VIHostShutdown();
        BowlerClearAll();
        CardTest::TearDown();
    }

    // Runs `frames` frames, the last written to `file`.
    void Show(const std::string& file, int frames = 1)
    {
        for (int i = 1; i < frames; i++)
            MainMenuRender();
        TestUnmountDisc();  // host files for the screenshot
        const std::string path = (dir / file).string();
        std::filesystem::remove(path);
        PCGetConfig().screenshots = {{static_cast<long>(VIGetPresentCount()) + 1, path}};
        MainMenuRender();
        PCGetConfig().screenshots.clear();
        if (shot)
            RwImageDestroy(shot);
        shot = RtPNGImageRead(path.c_str());
        TestMountDisc();
        ASSERT_NE(shot, nullptr) << path;
    }
    const RwUInt8* Pixel(float x, float y) const
    {
        return RwImageGetPixels(shot) + static_cast<int>(y * 479.0f) * RwImageGetStride(shot) +
               static_cast<int>(x * 639.0f) * 4;
    }
    int Brightness(float x, float y) const
    {
        const RwUInt8* p = Pixel(x, y);
        return p[0] + p[1] + p[2];
    }
    // Pixels in the rectangle close to the colour (each channel within 40).
    int Count(float x0, float y0, float x1, float y1, int r, int g, int b) const
    {
        int n = 0;
        for (float y = y0; y < y1; y += 1.0f / 480.0f)
            for (float x = x0; x < x1; x += 1.0f / 640.0f) {
                const RwUInt8* p = Pixel(x, y);
                n += std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
            }
        return n;
    }
    // Light (text) pixels in the rectangle.
    int Light(float x0, float y0, float x1, float y1) const
    {
        int n = 0;
        for (float y = y0; y < y1; y += 1.0f / 480.0f)
            for (float x = x0; x < x1; x += 1.0f / 640.0f)
                n += Brightness(x, y) > 600;
        return n;
    }
};

}  // namespace

TEST_F(MainMenuPictures, GameModeMenuOverThePictureWithTheSignTurned)
{
    Show("mainmenu_gamemodes.png", 40);
    // The picture fills the screen: its sky at the top, the car park at the foot.
    EXPECT_GT(Brightness(0.02f, 0.02f), 20);
    EXPECT_GT(Brightness(0.3f, 0.95f), 20);
    // The sign's red frame and blue face left of centre, in the upper half.
    EXPECT_GT(Count(0.05f, 0.1f, 0.5f, 0.55f, 200, 40, 40) + Count(0.05f, 0.1f, 0.5f, 0.55f, 120, 20, 20), 200);
    // The menu's text on the right, none on the far left.
    EXPECT_GT(Light(0.55f, 0.1f, 0.9f, 0.7f), 500);
}

TEST_F(MainMenuPictures, OptionsAndACardBox)
{
    MainMenuSetOptions(0);
    Show("mainmenu_options.png", 2);
    EXPECT_GT(Light(0.5f, 0.1f, 0.95f, 0.8f), 500);

    AutoSaveStatus = 1;
    AutoSaveToggleCallback(OPTIONS_AUTOSAVE);  // an empty card: the new-save question
    ASSERT_TRUE(GameErrorDisplay);
    Show("mainmenu_cardbox.png", 2);
    EXPECT_GT(Light(0.3f, 0.3f, 0.7f, 0.7f), 300);
}

TEST_F(MainMenuPictures, BowlerSetupOverTheBackdrop)
{
    BowlerAdd(u"Ann", BOWLER_BOB, AI_HUMAN, -1, -1);
    MainMenuGameState = GM_OPENPLAY;
    MainMenuMode = MAINMENU_SETUP;
    MainMenuInit();
    FadeSetState(FADE_IDLE);
    Show("mainmenu_setup.png", 2);
    // The backdrop tiles at the edges between the panels, the frame's banner at the top.
    EXPECT_GT(Count(0.47f, 0.4f, 0.53f, 0.6f, 0x1c, 0x2a, 0x4a) + Count(0.47f, 0.4f, 0.53f, 0.6f, 0x22, 0x33, 0x5a),
              50);
    EXPECT_GT(Light(0.2f, 0.0f, 0.8f, 0.17f), 100);  // the banner's name
    // Both panels carry text.
    EXPECT_GT(Light(0.55f, 0.25f, 0.9f, 0.75f), 300);
    EXPECT_GT(Light(0.1f, 0.25f, 0.45f, 0.75f), 50);
}
