#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "frontend/mainmenu.h"
#include "card/cardtest.h"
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
#include <filesystem>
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

// Controller 1 presses A every 40 frames from `from` on: each screen of the chain hands over
// and the game-mode menu chooses "Open Play", its first row.
static void PressAEvery40Frames(u32 from)
{
    std::string script;
    for (u32 f = from; f < from + 40000; f += 40)
        script += std::to_string(f) + " 0 A\n" + std::to_string(f + 1) + " 0 -\n";
    ASSERT_TRUE(PADLoadScript(script.c_str(), "boot"));
}

// When the game-mode menu takes the A (its accept sound), the bowler setup that follows gets
// an Up (its cursor wraps to "Play Game") before the next A.
static void PlayOpenPlayFromTheMenus()
{
    PressAEvery40Frames(VIGetPresentCount());
    AudioSetTrace([](int play, SFXENUM, int) {
        if (!play || GameMode != GM_MAINMENU || MainMenuMode != MAINMENU_GAMEMODES || FadeToMode != 0)
            return;
        const u32 now = VIGetPresentCount();
        std::string script = std::to_string(now + 60) + " 0 Up\n" + std::to_string(now + 61) + " 0 -\n";
        for (u32 f = now + 70; f < now + 40000; f += 40)
            script += std::to_string(f) + " 0 A\n" + std::to_string(f + 1) + " 0 -\n";
        PADLoadScript(script.c_str(), "boot");
    });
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
    // A fresh card in slot A: the boot card check finds room and ends at once.
    const std::filesystem::path card = std::filesystem::temp_directory_path() / "pinvale_boot_card";
    std::filesystem::remove_all(card);
    PCGetConfig().cardDir = card.string();
    CARDTestReset();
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
    // Publisher, company, engine, title (then the main menu's picture).
    std::vector<std::string> intro = IntroPictures();
    intro.resize(std::min<size_t>(intro.size(), 4));
    EXPECT_EQ(intro, (std::vector<std::string>{"640x480", "LOGO", "640x480", "563x432"}));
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
    MainRunPass();
    DebugSetSink(nullptr);
    ExpectOrder(StandinTraceLog(), {"MainMenuInit", "OpenPlayLoop"});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Bad menu mode case reached!\n"), lines.end());
    EXPECT_EQ(GameMode, GM_MAINMENU);

    // Shutdown first makes the work that must not be lost (a queued card write).
    static int preExit = 0;
    OSAddPreExitHook([] { preExit++; });
    ApplicationQuitting = 1;
    AudioSetTrace(nullptr);
    MainShutDown();
    EXPECT_EQ(preExit, 1);
}
