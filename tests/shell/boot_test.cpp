#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "shell/main.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Boot, StartUpOrderThenIntroChainThenGameAndBack)
{
    StandinTraceClear();
    MainStartUp();
    EXPECT_EQ(GameMode, GM_PUBLISHERLOGO);
    std::vector<std::string> boot = StandinTraceLog();
    ExpectOrder(boot, {"Font_SetLanguage", "RsRwInitialize", "GCNDiskErrorDisplayInit", "Font_Load",
                       "FakeBowlersAllocate", "RwTextureSetAutoMipmapping", "PadInit", "MemCardInit",
                       "UnlockableInit", "FUCSetErrorCallback", "MemCardLoadIconData", "Font_Init",
                       "LoadScreenLoadTextures", "InitializeLoadScreen(0)", "MemoryCardCheckInit",
                       "MemoryCardCheckDestroy", "GameErrorMenuDeactivate", "InitializeLoadScreen(191)",
                       "ReactionInitialize", "BowlerClearAll", "AudioInit", "InitializeScoreBoard",
                       "BowlerLoadModelFiles"});

    StandinTraceClear();
    MainRunPass();  // intro chain, the main menu starts an open-play game, back to the menu
    const std::vector<std::string> first = StandinTraceLog();
    ExpectOrder(first, {"MenuWorldInit", "MainMenuLoadTextures", "StageSelectLoadTextures",
                        "CharacterSelectLoadTextures", "NameEntrySetupGeometry", "SetAnisotropicAll",
                        "TalvoInit", "TalvoDestroy", "CompanyLogoInit", "RenderwareInit", "PinvaleInit",
                        "MainMenuInit", "CleanupSound", "NameEntryDestroy", "CharacterSelectDestroy",
                        "StageSelectDestroy", "UnLoadLetterFXAssets", "MainMenuDestroy", "Font_UnloadNonResident",
                        "BowlerAdd", "OpenPlayInit", "InitializeLoadScreen(157)", "BowlerSetModels",
                        "LoadSceneAssets", "DestroyLoadScreen", "FlybyLoop", "OpenPlayLoop", "UnloadSceneAssets",
                        "InitializeLoadScreen(70)"});
    EXPECT_EQ(GameMode, GM_MAINMENU);
    EXPECT_TRUE(Bowlers[0].inUse);

    StandinTraceClear();
    MainRunPass();  // straight to the main menu; slot 0 is taken, so no default bowler
    const std::vector<std::string> second = StandinTraceLog();
    EXPECT_EQ(std::count(second.begin(), second.end(), "TalvoInit"), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), "BowlerAdd"), 0);
    ExpectOrder(second, {"MainMenuInit", "OpenPlayInit", "OpenPlayLoop"});

    ApplicationQuitting = 1;
    MainShutDown();
}
