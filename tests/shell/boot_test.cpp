#include "GCN/gcn.h"
#include "frontend/mainmenu.h"
#include "bowler/bowler.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "rwhost.h"
#include "pad/pad.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "shell/main.h"
#include "standin/standin.h"
#include "standin/trace.h"
#include "vi/vi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The names of `expected` that were traced must appear in the trace in that order.
static void ExpectOrder(const std::vector<std::string>& trace, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const auto& name : expected) {
        if (std::find(trace.begin(), trace.end(), name) == trace.end())
            continue;  // a module that is no longer a stand-in
        auto it = std::find(trace.begin() + static_cast<long>(at), trace.end(), name);
        ASSERT_NE(it, trace.end()) << name << " is out of order";
        at = static_cast<size_t>(it - trace.begin()) + 1;
    }
}

// Controller 1 from now on, in periods of 80 frames: A, then seven presses of Up. Every screen
// of the chain hands over on an A, so each menu opens at the start of a period: the game-mode
// menu goes round its seven rows back to "Open Play" before the A chooses it, and the bowler
// setup's six rows end on "Play Game".
static void PlayOpenPlayFromTheMenus()
{
    std::string script;
    const u32 now = VIGetPresentCount();
    for (u32 f = now; f < now + 40000; f += 80) {
        script += std::to_string(f) + " 0 A\n" + std::to_string(f + 1) + " 0 -\n";
        for (u32 k = 0; k < 7; k++)
            script += std::to_string(f + 40 + 4 * k) + " 0 Up\n" + std::to_string(f + 41 + 4 * k) + " 0 -\n";
    }
    ASSERT_TRUE(PADLoadScript(script.c_str(), "boot"));
}

// The intro pictures in the order they were drawn, one entry per run of frames: the size each
// raster was drawn at (the logos over the whole screen, the title at 0.88 x 0.9) and "LOGO" for
// the company logo's texture quad. (The rasters themselves are gone by the time this reads.)
static std::vector<std::string> IntroPictures()
{
    std::vector<std::string> shown;
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    for (RwInt32 i = 0; i < n; i++) {
        std::string what;
        if (r[i].kind == rwTRACERASTER && r[i].raster)
            what = std::to_string(r[i].rect.w) + "x" + std::to_string(r[i].rect.h);
        else if (r[i].kind == rwTRACEIM2D && std::string(r[i].name) == "LOGO")
            what = "LOGO";
        if (!what.empty() && (shown.empty() || shown.back() != what))
            shown.push_back(what);
    }
    return shown;
}

TEST(Boot, StartUpOrderThenIntroChainThenGameAndBack)
{
    // The recording backend and the generated disc, so the intro pictures can be followed.
    RwEngineSetBackend(rwBACKENDTRACE);
    if (const char* disc = std::getenv("PINVALE_DISC"))
        PCGetConfig().discDir = disc;
    StandinTraceClear();
    MainStartUp();
    EXPECT_EQ(GameMode, GM_PUBLISHERLOGO);
    std::vector<std::string> boot = StandinTraceLog();
    ExpectOrder(boot, {"Font_SetLanguage",
                       "RsRwInitialize",
                       "GCNDiskErrorDisplayInit",
                       "Font_Load",
                       "FakeBowlersAllocate",
                       "RwTextureSetAutoMipmapping",
                       "PadInit",
                       "MemCardInit",
                       "UnlockableInit",
                       "FUCSetErrorCallback",
                       "MemCardLoadIconData",
                       "Font_Init",
                       "LoadScreenLoadTextures",
                       "InitializeLoadScreen(0)",
                       "MemoryCardCheckInit",
                       "MemoryCardCheckDestroy",
                       "GameErrorMenuDeactivate",
                       "InitializeLoadScreen(191)",
                       "ReactionInitialize",
                       "BowlerClearAll",
                       "AudioInit",
                       "InitializeScoreBoard",
                       "BowlerLoadModelFiles"});

    PlayOpenPlayFromTheMenus();
    StandinTraceClear();
    RwTraceClear();
    MainRunPass();  // intro chain, open play chosen in the menus, back to the menu
    // Publisher, company, engine, title.
    EXPECT_EQ(IntroPictures(), (std::vector<std::string>{"640x480", "LOGO", "640x480", "563x432"}));
    const std::vector<std::string> first = StandinTraceLog();
    ExpectOrder(first, {"MenuWorldInit",
                        "MainMenuLoadTextures",
                        "StageSelectLoadTextures",
                        "CharacterSelectLoadTextures",
                        "NameEntrySetupGeometry",
                        "SetAnisotropicAll",
                        "TalvoInit",
                        "TalvoDestroy",
                        "CompanyLogoInit",
                        "RenderwareInit",
                        "PinvaleInit",
                        "MainMenuInit",
                        "CleanupSound",
                        "NameEntryDestroy",
                        "CharacterSelectDestroy",
                        "StageSelectDestroy",
                        "UnLoadLetterFXAssets",
                        "MainMenuDestroy",
                        "Font_UnloadNonResident",
                        "BowlerAdd",
                        "OpenPlayInit",
                        "InitializeLoadScreen(157)",
                        "BowlerSetModels",
                        "LoadSceneAssets",
                        "DestroyLoadScreen",
                        "FlybyLoop",
                        "OpenPlayLoop",
                        "UnloadSceneAssets",
                        "InitializeLoadScreen(70)"});
    EXPECT_EQ(GameMode, GM_MAINMENU);
    EXPECT_TRUE(Bowlers[0].inUse);

    StandinTraceClear();
    PlayOpenPlayFromTheMenus();
    MainRunPass();  // straight to the main menu; slot 0 is taken, so no default bowler
    const std::vector<std::string> second = StandinTraceLog();
    EXPECT_EQ(std::count(second.begin(), second.end(), "TalvoInit"), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), "BowlerAdd"), 0);
    ExpectOrder(second, {"MainMenuInit", "OpenPlayInit", "OpenPlayLoop"});

    // The demo never gets the default bowler and leads back to the title.
    Bowlers[0].inUse = 0;
    GameMode = GM_DEMO;
    StandinTraceClear();
    MainRunPass();
    const std::vector<std::string> demo = StandinTraceLog();
    EXPECT_EQ(std::count(demo.begin(), demo.end(), "BowlerAdd"), 0);
    EXPECT_EQ(std::count(demo.begin(), demo.end(), "BowlerSetModels"), 0);
    ExpectOrder(demo, {"DemoInit", "LoadSceneAssets", "DemoInitializeShadows", "FlybyLoop", "DemoLoop",
                       "UnloadSceneAssets", "InitializeLoadScreen(70)"});
    EXPECT_EQ(GameMode, GM_TITLE);
    EXPECT_FALSE(Bowlers[0].inUse);

    // From the title to a game again: the default bowler is never a locked character, even when
    // the first draw is one, and takes the controller that chose to play.
    int seed = 1;
    for (;; seed++) {
        InitRandom(seed);
        if (RandNum(8) == 7)
            break;
    }
    InitRandom(seed);
    StandinTraceClear();
    PlayOpenPlayFromTheMenus();
    MainRunPass();
    ExpectOrder(StandinTraceLog(), {"PinvaleInit", "MainMenuInit", "BowlerAdd", "OpenPlayInit"});
    ASSERT_TRUE(Bowlers[0].inUse);
    EXPECT_EQ(Bowlers[0].aiType, AI_HUMAN);
    EXPECT_EQ(Bowlers[0].pad, LastMainMenuButton);
    for (int locked : {2, 6, 7})
        EXPECT_NE(Bowlers[0].model, locked);

    // A mode beyond the games falls back to the main menu instead of leaving every pass empty.
    static std::vector<std::string> lines;
    DebugSetSink([](const char* line) { lines.push_back(line); });
    GameMode = GM_DEMO + 1;
    StandinTraceClear();
    PlayOpenPlayFromTheMenus();
    MainRunPass();
    DebugSetSink(nullptr);
    ExpectOrder(StandinTraceLog(), {"MainMenuInit", "OpenPlayLoop"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Bad menu mode case reached!\n"), lines.end());
    EXPECT_EQ(GameMode, GM_MAINMENU);

    // Shutdown first makes the work that must not be lost (a queued card write).
    static int preExit = 0;
    OSAddPreExitHook([] { preExit++; });
    ApplicationQuitting = 1;
    MainShutDown();
    EXPECT_EQ(preExit, 1);
}
