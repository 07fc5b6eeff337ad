// The load screen on the recording backend with the generated disc's logo: what a frame draws
// for a target of 0 and above, the count (per archive member unpacked, standing still under a
// box), the timed box, and the lifecycle (the reader's callback, the load world, the dictionary).
#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "engine/engine_fixture.h"
#include "frontend/loadscr.h"
#include "menu/menu.h"
#include "rwhost.h"
#include "shell/input.h"
#include "shell/rware.h"
#include "support/fontload.h"
#include "text/font.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test drives the load screen through its global state and reads back either those globals or
// the recorded draws. SetUp mounts the disc, loads the fonts and reads the logo from the open
// archive, but leaves InitializeLoadScreen to the tests, as each needs its own target. OneFrame
// empties the trace before drawing, so its result holds one frame and nothing from the start-up.
// The globals outlive a test, so TearDown takes them down in order: load screen, logo, dictionary,
// fonts, disc and, last, the engine.
struct LoadScreenTest : ::testing::Test {
    void SetUp() override
    {
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(DolphinTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        TestMountDisc();
        // A fatal failure here skips the test body, yet TearDown still runs, with no logo or
        // dictionary loaded; its null checks cover that case.
        ASSERT_TRUE(TestLoadFonts());
        Font_SetLanguage(LANGUAGE_ENGLISH);
        FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
        LoadScreenLoadTextures();
        FUCClose();
        GameErrorMenuDeactivate(0);
        InputBlocked = 0;
        // With one unit per frame, a box activated for 4.0 stays up for four frames.
        deltaTime = 1.0f;
    }
    void TearDown() override
    {
        // Tests arrive here with the load screen running, already destroyed or not started at all,
        // so the call has to accept each of these.
        DestroyLoadScreen();
        GameErrorMenuDeactivate(0);
        // The logo goes before its dictionary: destroying a dictionary also destroys the textures
        // in it, which would leave this pointer dangling.
        if (pPVLogoTex)
            RwTextureDestroy(pPVLogoTex);
        if (pLoadTexDict)
            RwTexDictionaryDestroy(pLoadTexDict);
        pPVLogoTex = nullptr;
        // LoadScreenLoadTextures keeps a dictionary it finds, so a stale pointer here would hand a
        // destroyed one to the next SetUp.
        pLoadTexDict = nullptr;
        Font_UnloadAll();
        TestUnmountDisc();
        StopEngine();
    }
    // The 2-D draws of one load-screen frame.
    static std::vector<RwTraceRecord> OneFrame()
    {
        RwTraceClear();
        LoadScreenDisplay();
        std::vector<RwTraceRecord> draws;
        for (const RwTraceRecord& r : TraceOf(rwTRACEIM2D))
            draws.push_back(r);
        return draws;
    }
};

}  // namespace

TEST_F(LoadScreenTest, LogoReadIntoItsOwnDictionaryThePreviousOneStaysCurrent)
{
    ASSERT_NE(pLoadTexDict, nullptr);
    ASSERT_NE(pPVLogoTex, nullptr);
    EXPECT_EQ(RwTextureGetDictionary(pPVLogoTex), pLoadTexDict);
    EXPECT_NE(RwTexDictionaryGetCurrent(), pLoadTexDict);
    // A second call keeps the one dictionary.
    RwTexDictionary* dict = pLoadTexDict;
    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    LoadScreenLoadTextures();
    FUCClose();
    EXPECT_EQ(pLoadTexDict, dict);
    ASSERT_NE(pPVLogoTex, nullptr);
}

TEST_F(LoadScreenTest, TargetZeroClearsAndDrawsNothing)
{
    InitializeLoadScreen(0);
    ASSERT_EQ(LoadScreenInitialized, 1);
    ASSERT_NE(LoadWorld.camera, nullptr);
    EXPECT_EQ(LoadDisplayUpdateCount, 0);  // the five empty frames leave it at 0
    EXPECT_TRUE(OneFrame().empty());
    EXPECT_EQ(TraceOf(rwTRACECLEAR).size(), 1u);
    // The step is counted even though nothing was drawn for it.
    EXPECT_EQ(LoadDisplayUpdateCount, 1);
}

TEST_F(LoadScreenTest, FrameDrawsLogoTextAndBar)
{
    InitializeLoadScreen(100);
    // Setting the count directly gives a half-full bar, 50 of 100, without running fifty frames.
    LoadDisplayUpdateCount = 50;
    const std::vector<RwTraceRecord> draws = OneFrame();
    // The logo: 1.5 times its pixels on the 640 x 480 screen, centred, top at 0.1.
    const RwRaster* logo = RwTextureGetRaster(pPVLogoTex);
    bool sawLogo = false, sawText = false;
    for (const RwTraceRecord& r : draws) {
        if (r.raster == logo) {
            sawLogo = true;
            const float w = RwRasterGetWidth(logo) * 1.5f, h = RwRasterGetHeight(logo) * 1.5f;
            // The limits start far outside the screen and reversed, so the first vertex replaces
            // both.
            float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
            for (int i = 0; i < r.numLogged; i++) {
                minX = std::min(minX, r.pos[i].x);
                maxX = std::max(maxX, r.pos[i].x);
                minY = std::min(minY, r.pos[i].y);
                maxY = std::max(maxY, r.pos[i].y);
            }
            EXPECT_NEAR(maxX - minX, w, 1.0f);
            EXPECT_NEAR(maxY - minY, h, 1.0f);
            EXPECT_NEAR((minX + maxX) / 2.0f, 320.0f, 1.0f);
            // A tenth of the 480 lines is 48.
            EXPECT_NEAR(minY, 48.0f, 0.5f);
        }
        if (font_face[FONT_LOAD].texture && r.raster == RwTextureGetRaster(font_face[FONT_LOAD].texture))
            sawText = true;
    }
    EXPECT_TRUE(sawLogo);
    EXPECT_TRUE(sawText);
    EXPECT_EQ(font_face[FONT_LOAD].size, static_cast<int>(FONT_LOADSIZE * 0.75f));
    // The bar: background, fill to half, five lines at alpha 64.
    int lines = 0;
    bool sawFill = false;
    for (const RwTraceRecord& r : draws) {
        if (r.primType == rwPRIMTYPELINELIST && r.colour.alpha == 64)
            lines++;
        if (r.raster == nullptr && r.primType == rwPRIMTYPETRILIST && r.colour.red == 96 && r.colour.green == 128 &&
            r.colour.blue == 192) {
            sawFill = true;
            float maxX = 0;
            for (int i = 0; i < r.numLogged; i++)
                maxX = std::max(maxX, r.pos[i].x);
            // The bar starts at an eighth of the width and spans three quarters, so half full ends
            // at (0.125 + 0.375) * 640 = 320. A count of 51 would end at 324.8, outside the
            // tolerance, so the bar must be drawn from the count as it stood before this frame's
            // own step.
            EXPECT_NEAR(maxX, (0.125f + 0.75f * 0.5f) * 640.0f, 0.5f);
        }
    }
    EXPECT_TRUE(sawFill);
    EXPECT_EQ(lines, 5);
}

TEST_F(LoadScreenTest, CountsOneStepPerMemberUnpacked)
{
    InitializeLoadScreen(191);
    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    RwImageSetPath("ART\\INTRO\\");
    RwTexture* a = RwTextureRead("BGTILE", nullptr);
    RwTexture* b = RwTextureRead("BLINE", nullptr);
    FUCClose();
    // Two textures read give two steps; opening and closing the archive add none.
    EXPECT_EQ(LoadDisplayUpdateCount, 2);
    if (a)
        RwTextureDestroy(a);
    if (b)
        RwTextureDestroy(b);
    // Without the load screen the reader draws nothing.
    DestroyLoadScreen();
    EXPECT_EQ(LoadScreenInitialized, 0);
    EXPECT_EQ(LoadWorld.camera, nullptr);
    EXPECT_EQ(LoadWorld.world, nullptr);
    FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0);
    RwTexture* c = RwTextureRead("BCORNER", nullptr);
    FUCClose();
    // DestroyLoadScreen leaves the count at 2, so a third read that still counted would show here
    // as 3.
    EXPECT_EQ(LoadDisplayUpdateCount, 2);
    if (c)
        RwTextureDestroy(c);
}

TEST_F(LoadScreenTest, TimedBoxClosesAfterItsFramesAndHoldsTheCount)
{
    InitializeLoadScreen(157);
    // Two frames first, so that a held count of 2 can be told from one that was reset to 0.
    LoadScreenDisplay();
    LoadScreenDisplay();
    ASSERT_EQ(LoadDisplayUpdateCount, 2);
    GameErrorMenuCreate(u"Notice", u"A message raised during a load.");
    GameErrorMenuActivate(4.0f);
    for (int frame = 1; frame <= 4; frame++) {
        // Checked before the frame is drawn: the box must still be up at the start of frame 4 and
        // be gone once that frame has run.
        ASSERT_EQ(GameErrorDisplay, 1) << "frame " << frame;
        const std::vector<RwTraceRecord> draws = OneFrame();
        EXPECT_EQ(LoadDisplayUpdateCount, 2) << "frame " << frame;
        EXPECT_FALSE(draws.empty());
    }
    EXPECT_EQ(GameErrorDisplay, 0);
    LoadScreenDisplay();
    EXPECT_EQ(LoadDisplayUpdateCount, 3);
}

TEST_F(LoadScreenTest, SecondStartRebuildsTheWorldAndDestroyIsSafeTwice)
{
    InitializeLoadScreen(70);
    // Started again with no destroy in between, so the call meets a load world that already
    // exists.
    InitializeLoadScreen(70);
    ASSERT_NE(LoadWorld.camera, nullptr);
    EXPECT_EQ(LoadDisplayUpdateTarget, 70);
    EXPECT_EQ(LoadDisplayUpdateCount, 0);
    DestroyLoadScreen();
    DestroyLoadScreen();
    EXPECT_EQ(LoadWorld.camera, nullptr);
    // Without the world a frame still answers the box (the disc wait relies on it).
    GameErrorMenuCreate(u"Notice", u"Timed.");
    GameErrorMenuActivate(1.0f);
    LoadScreenDisplay();
    EXPECT_EQ(GameErrorDisplay, 0);
}
