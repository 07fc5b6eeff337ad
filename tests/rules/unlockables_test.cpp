/*
 * Checks how unlockable stages, characters and options are granted, queried and explained to the
 * player. A grant sets a flag in the global Unlocked array, builds UnlockString and opens the game
 * error menu as a message box, whose button callback closes it again. Queries read the flags but
 * answer 0 for computer bowlers. Because flags and box are global, the fixture resets both before
 * each test. The last test covers the help box for a locked stage, first its texts and place, then
 * its drawing on the recording backend.
 */
#include "GCN/memcard.h"
#include "rules/unlockables.h"

#include "bowler/bowler.h"
#include "menu/menu.h"
#include "text/textstring.h"
#include "engine/engine_fixture.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <string>

// Null turns into an empty string, so a missing text fails a comparison instead of crashing the
// test. The two cannot be told apart in the result.
static std::u16string Str(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

class Unlockables : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnlockableInit();
        // A box left open by an earlier test would otherwise still show in GameErrorDisplay, which
        // the tests read.
        GameErrorMenuDeactivate(0);
        MemorycardSetKillBoxOff();
        human = _MYBOWLER{};
        human.aiType = AI_HUMAN;
        // The human bowler uses the global flags themselves, so a value a test writes to Unlocked
        // is what a query for this bowler finds.
        human.unlocks = Unlocked;
        // The computer bowler is a copy with the same flags, so any difference in results comes
        // from aiType alone.
        cpu = human;
        cpu.aiType = 3;
    }
    _MYBOWLER human{};
    _MYBOWLER cpu{};
};

TEST_F(Unlockables, DefaultsOpenTheEightDayStagesOnly)
{
    // Flags 0, 2, 4 and so on up to 14 start at 1; the odd ones and those from 16 up start at 0.
    for (int u = 0; u < NUM_UNLOCKABLES; u++)
        EXPECT_EQ(Unlocked[u], (u < 16 && u % 2 == 0) ? 1 : 0) << "flag " << u;
}

TEST_F(Unlockables, GrantShowsTheCongratulationBoxUntilItsButton)
{
    UnlockableUnlock(UNLOCK_PIRATE_NIGHT, &human);
    EXPECT_EQ(Unlocked[UNLOCK_PIRATE_NIGHT], 1);
    EXPECT_EQ(Str(UnlockString), u"You've unlocked the \"Night Ship\" stage!");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Congratulations");
    EXPECT_EQ(GameErrorDisplay, 1);
    EXPECT_EQ(GameErrorTimeOut, 0.0f);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 1);
    ASSERT_EQ(GameErrorMenu.itemCount, 1);
    EXPECT_EQ(Str(GameErrorMenu.items[0].label), u"Continue");
    EXPECT_EQ(Str(GameErrorButtonString), u"Continue");

    // Calling the item's callback directly stands for pressing the button. It must clear the
    // waiting flag as well as close the box.
    GameErrorMenu.items[0].callback(0);
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);
}

TEST_F(Unlockables, LastOtherFlagAlsoGrantsBigHeadOnce)
{
    // Sets each flag below UNLOCK_BIG_HEAD except Newton's, so that granting Newton completes the
    // set and triggers the extra grant.
    for (int u = 0; u < UNLOCK_BIG_HEAD; u++)
        Unlocked[u] = u != UNLOCK_NEWTON;
    UnlockableUnlock(UNLOCK_NEWTON, &human);
    EXPECT_EQ(Unlocked[UNLOCK_BIG_HEAD], 1);
    EXPECT_EQ(Str(UnlockString), u"You've unlocked Newton!\n\nYou've unlocked the \"Big Head Mode\" game option!");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Congratulations");

    // Granted again (the cheats do not test first): the big-head text is not appended again.
    UnlockableUnlock(UNLOCK_NEWTON, &human);
    EXPECT_EQ(Str(UnlockString), u"You've unlocked Newton!");
}

TEST_F(Unlockables, CheatsAreHeadedCheatEnabled)
{
    UnlockableUnlock(UNLOCK_AUTOSTRIKE, &human);
    EXPECT_EQ(Unlocked[UNLOCK_AUTOSTRIKE], 1);
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Cheat Enabled");
    EXPECT_EQ(Str(UnlockString), u"Autostrike enabled.  Press left shoulder during ball roll to score all pins.");

    // The all-stages marker has a text; nothing is missing even for the reserved flag.
    UnlockableUnlock(UNLOCK_RESERVED, nullptr);
    // A null bowler does not count as a computer bowler, so the grant goes through.
    EXPECT_EQ(Unlocked[UNLOCK_RESERVED], 1);
    EXPECT_EQ(Str(UnlockString), u"Cheat Enabled");
    // The bowling alley has no unlock text: an empty message.
    UnlockableUnlock(UNLOCK_BOWLING_ALLEY, &human);
    EXPECT_EQ(Str(UnlockString), u"");
}

TEST_F(Unlockables, ComputerBowlersNeitherGrantNorHold)
{
    UnlockableUnlock(UNLOCK_CASTLE_NIGHT, &cpu);
    EXPECT_EQ(Unlocked[UNLOCK_CASTLE_NIGHT], 0);
    EXPECT_EQ(GameErrorDisplay, 0);

    Unlocked[UNLOCK_CASTLE_NIGHT] = 7;  // any non-zero flag reads as 1
    // This bowler shares the flag that now holds 7, yet gets 0.
    EXPECT_EQ(UnlockableIsUnlocked(UNLOCK_CASTLE_NIGHT, &cpu), 0);
    EXPECT_EQ(UnlockableIsUnlocked(UNLOCK_CASTLE_NIGHT, &human), 1);
    EXPECT_EQ(UnlockableIsUnlocked(UNLOCK_CASTLE_NIGHT, nullptr), 1);
    EXPECT_EQ(UnlockableIsUnlocked(UNLOCK_ALIEN_ALLEY, nullptr), 0);
    // Values outside the flags, above and below, read as locked.
    EXPECT_EQ(UnlockableIsUnlocked(static_cast<UNLOCKABLE>(24), nullptr), 0);
    EXPECT_EQ(UnlockableIsUnlocked(static_cast<UNLOCKABLE>(-1), nullptr), 0);
}

TEST_F(Unlockables, LockedHelpBoxIsCentred)
{
    UnlockableSetHelp(UNLOCK_ALIEN_ALLEY, 0.5f, 0.6f, 0.4f, 0.2f);
    EXPECT_EQ(UnlockableHelpMenu.style.drawBackground, MenuStyle[4].drawBackground);
    EXPECT_EQ(UnlockableHelpMenu.style.topBottomInset, MenuStyle[4].topBottomInset);
    EXPECT_EQ(Str(UnlockableHelpMenu.headline), u"LOCKED");
    EXPECT_EQ(Str(UnlockableHelpMenu.message), u"Score at least 180 in a Tournament game to unlock this stage.");
    // The call passes the centre of the box, while the menu stores its top left corner, so half
    // the measured size is taken off.
    EXPECT_FLOAT_EQ(UnlockableHelpMenu.x, 0.5f - MenuGetWidth(&UnlockableHelpMenu) / 2.0f);
    EXPECT_FLOAT_EQ(UnlockableHelpMenu.y, 0.6f - MenuGetHeight(&UnlockableHelpMenu) / 2.0f);

    // Drawn in the box style: one background quad on the recording backend.
    StartEngine(rwBACKENDTRACE);
    RwCamera* camera = TestCamera(640, 480);
    ASSERT_TRUE(RwCameraBeginUpdate(camera));
    // Clearing the trace just before the draw leaves only the help box's own quads to count.
    RwTraceClear();
    UnlockableDrawHelp();
    EXPECT_EQ(TraceOf(rwTRACEIM2D).size(), 1u);
    RwCameraEndUpdate(camera);
    // The camera was made by the running engine, so it has to go before the engine stops.
    DestroyTestCamera(camera);
    StopEngine();
}
