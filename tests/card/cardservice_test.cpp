// The card service: the delayed write and callbacks, the queue that drops nothing, insertion and
// removal, the kill box, the settings auto-load, writes made before quitting, texts.
#include "GCN/audio.h"
#include "frontend/mainmenu.h"
#include "GCN/cardutil.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "card_fixture.h"
#include "match/camera.h"
#include "physics/oil.h"
#include "menu/menu.h"
#include "os/os.h"
#include "rules/unlockables.h"
#include "shell/main.h"
#include "standin/standin.h"
#include "text/textstring.h"

#include <functional>

using namespace cardtest;

namespace {

// Shared by both callbacks, it keeps who was called, with which result and in what order. SetUp
// empties it before each test.
std::vector<std::pair<char, DEVICERESULT>> sOrder;
void CallbackA(DEVICERESULT r) { sOrder.push_back({'A', r}); }
void CallbackB(DEVICERESULT r) { sOrder.push_back({'B', r}); }

// A null text becomes an empty string, so that it can be compared without a check.
std::u16string Str(const char16_t* t) { return t ? std::u16string(t) : std::u16string(); }

// The service keeps its state in globals, so SetUp puts each one the tests depend on back to a
// known value, and TearDown shuts the service down before the card fixture goes. The helpers make
// a card, run passes and read the box on screen.
class CardServiceTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        // The headers are written into the files, so zeroing them keeps the contents from
        // depending on an earlier test.
        std::memset(&Settings_CARDHeaderRGB5A3, 0, sizeof Settings_CARDHeaderRGB5A3);
        std::memset(&Bowlers_CARDHeaderRGB5A3, 0, sizeof Bowlers_CARDHeaderRGB5A3);
        MusicScheme = 1;
        MusicVolume = 15;
        EffectVolume = 15;
        OilDispersion = 1;
        ApproachCamScheme = BallCamScheme = PinCamScheme = 0;
        UnlockableInit();
        BowlerSaveDataCorrupt = 0;
        AutoSaveStatus = 1;
        CurrentCallback = nullptr;
        // -1 means that no write is waiting.
        DelayedWriteCount = -1;
        CardInsertedLastFrame = 0;
        // The card is looked at in this mode; in GM_DEMO the service leaves it alone, as the
        // insertion test shows.
        GameMode = GM_MAINMENU;
        GameErrorMenuDeactivate(0);
        MemorycardSetKillBoxOff();
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        MemCardInit();
        sOrder.clear();
    }
    void TearDown() override
    {
        // Done before the shutdown, so that a write a test left waiting is not carried into it.
        DelayedWriteCount = -1;
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        CardTest::TearDown();
    }
    // One pass is one MemCardUpdate, the call the game makes each frame; the countdown of a queued
    // write is measured in these.
    void Passes(int n)
    {
        for (int i = 0; i < n; i++)
            MemCardUpdate();
    }
    // A card holding SETTINGS (music volume `volume`) and BOWLERS with one profile.
    void MakeCard(int volume, bool bowlers = true, bool corruptBowlers = false)
    {
        // The volume is swapped only while SETTINGS is written and then put back, so a later load
        // of the card shows as a change from the game's own value.
        int saved = MusicVolume;
        MusicVolume = volume;
        MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
        // Writes at once what the line above queued; the card is complete without running any
        // passes.
        MemCardFlushDelayedWrite();
        MusicVolume = saved;
        if (bowlers) {
            MemCardEnsureBowlersMirror();
            BowlerSaveData.slots[2].inUse = 1;
            BowlerSaveData.slots[2].id = 77;
            BowlerSaveData.slots[2].character = 3;
            BowlerSaveData.slots[2].spin = 20;
            // Has to come after the last change to the slots, or the record would count as corrupt
            // when it is loaded.
            MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
            MemCardCreateFile2(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
            if (corruptBowlers)
                CARDTestFlipBytes("BOWLERS", 0x2040 + 100, 1);
        }
        // The profile is wiped from memory, so finding slot 2 in use later means that it came from
        // the card.
        MemCardClearBowlerSave(0);
        AutoSaveStatus = 1;
        CurrentCallback = nullptr;
    }
    // GameErrorMenu is read only while a box is up, so what the last box left in it is not taken
    // for a new one.
    std::u16string Box() const { return GameErrorDisplay ? Str(GameErrorMenu.message) : u""; }
    std::vector<std::u16string> Buttons() const
    {
        std::vector<std::u16string> labels;
        for (int i = 0; GameErrorDisplay && i < GameErrorMenu.itemCount; i++)
            labels.push_back(Str(GameErrorMenu.items[i].label));
        return labels;
    }
    // Calls the button's callback as a press would. The callback may replace the whole box, so Box
    // and Buttons have to be asked again afterwards.
    void Press(int button) { GameErrorMenu.items[button].callback(button); }
    std::vector<u8> CardData(const std::string& name)
    {
        fs::path host = HostFileOf(name);
        Gci g;
        // Missing and unreadable files both give an empty vector; otherwise the data comes without
        // the 64-byte header.
        if (host.empty() || !ParseGci(Slurp(host), &g))
            return {};
        return g.data;
    }
};

}  // namespace

// The write waits for ten passes so that several changes in a row cost one write. Both the file
// and its callback have to appear on the tenth pass, and neither sooner.
TEST_F(CardServiceTest, AQueuedWriteRunsOnTheTenthPassWithItsCallback)
{
    Passes(1);  // the card is seen
    // The pass above may raise a box for the new card; it is taken down so that the write is the
    // only thing going on.
    GameErrorMenuDeactivate(0);
    MemCardCreateUnlocableFile(nullptr, 0, CallbackA, nullptr);
    for (int pass = 1; pass <= 10; pass++) {
        MemCardUpdate();
        EXPECT_EQ(HostFileOf("SETTINGS").empty(), pass < 10) << pass;
        EXPECT_EQ(sOrder.size(), pass < 10 ? 0u : 1u) << pass;
    }
    EXPECT_EQ(sOrder[0].second, DEVICE_RESULT_DONE);
    // Another operation's callback runs on the first pass after it.
    MemCardFormat(0, CallbackB);
    // The format itself is done, but its callback waits for the next pass and is not run inside
    // the call.
    EXPECT_EQ(sOrder.size(), 1u);
    MemCardUpdate();
    ASSERT_EQ(sOrder.size(), 2u);
    EXPECT_EQ(sOrder[1].first, 'B');
}

// Covers what can happen to a write that is still waiting: another file is queued, the same file
// is queued again, or the card is pulled. In each case every callback is run once.
TEST_F(CardServiceTest, TheQueueNeverDropsAWrite)
{
    Passes(1);
    GameErrorMenuDeactivate(0);
    MemCardEnsureBowlersMirror();
    BowlerSaveData.slots[0].inUse = 1;
    BowlerSaveData.slots[0].character = 1;
    BowlerSaveData.slots[0].spin = 50;
    BowlerSaveData.slots[0].strength = 7;
    MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    MemCardCreateUnlocableFile(nullptr, 0, CallbackA, nullptr);
    // Only three of the ten passes, so SETTINGS is still waiting when BOWLERS is queued. That
    // forces it out at once, while BOWLERS starts a wait of its own.
    Passes(3);
    MemCardCreateFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, CallbackB, nullptr);
    EXPECT_FALSE(HostFileOf("SETTINGS").empty());  // performed at once
    EXPECT_TRUE(HostFileOf("BOWLERS").empty());
    // The record was copied when queued.
    BowlerSaveData.slots[0].strength = 19;
    MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    Passes(10);
    ASSERT_EQ(sOrder.size(), 2u);
    EXPECT_EQ(sOrder[0], std::make_pair('A', DEVICE_RESULT_DONE));
    EXPECT_EQ(sOrder[1], std::make_pair('B', DEVICE_RESULT_DONE));
    std::vector<u8> data = CardData("BOWLERS");
    // The record ends at 0x2040 + 788 = 9044 bytes, more than one 8192-byte block, so the file
    // takes two.
    ASSERT_EQ(data.size(), 16384u);
    // The strength of slot 0 is byte 8 + 36 + 3 = 47 of the record, which itself begins at 0x2040.
    EXPECT_EQ(data[0x2040 + 8 + 36 + 3], 7);
    // Twice the waiting time more, to show that neither callback is run a second time.
    Passes(20);
    EXPECT_EQ(sOrder.size(), 2u);

    // The same file twice: the newer record is written and both callbacks get its result.
    sOrder.clear();
    MusicVolume = 3;
    MemCardCreateUnlocableFile(nullptr, 0, CallbackA, nullptr);
    MusicVolume = 4;
    MemCardCreateUnlocableFile(nullptr, 0, CallbackB, nullptr);
    Passes(10);
    EXPECT_EQ(sOrder.size(), 2u);
    // Set to a value that neither record holds, so the 4 can only come from the card, and it
    // proves that the newer record won.
    MusicVolume = 0;
    MemoryCardAutoLoad(0);
    EXPECT_EQ(MusicVolume, 4);

    // Pulling the card cancels the pending write: callback 3, nothing written.
    sOrder.clear();
    auto before = Snapshot();
    MemCardCreateUnlocableFile(nullptr, 0, CallbackA, nullptr);
    Passes(2);
    CARDTestPull();
    // With the two passes before the pull this is well past the tenth, so a write that was still
    // pending would have shown.
    Passes(12);
    ASSERT_EQ(sOrder.size(), 1u);
    EXPECT_EQ(sOrder[0], std::make_pair('A', DEVICE_RESULT_NOCARD));
    EXPECT_EQ(Snapshot(), before);
}

// No pass runs here at all: the write and its callback have to come from the exit hooks and from
// the reset, since the game will not call MemCardUpdate again after either.
TEST_F(CardServiceTest, QuitAndResetMakeTheQueuedWrite)
{
    MemCardCreateUnlocableFile(nullptr, 0, CallbackA, nullptr);
    OSRunPreExitHooks();
    EXPECT_FALSE(HostFileOf("SETTINGS").empty());
    ASSERT_EQ(sOrder.size(), 1u);
    EXPECT_EQ(sOrder[0].second, DEVICE_RESULT_DONE);
    // Static, because a lambda that captures nothing can still reach it, and only such a lambda
    // converts to the plain function pointer the hook takes.
    static int resets = 0;
    OSSetResetHook([](int, u32, BOOL) { resets++; });
    // A new volume, so the load at the end tells this write from the one made by the exit hooks.
    MusicVolume = 2;
    MemCardCreateUnlocableFile(nullptr, 0, CallbackB, nullptr);
    OSResetSystem(OS_RESET_RESTART, 0, FALSE);
    // The hook is global and is taken off before the checks, so that no failure leaves it behind.
    OSSetResetHook(nullptr);
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(sOrder.size(), 2u);
    EXPECT_EQ(sOrder[1].first, 'B');
    MusicVolume = 0;
    MemoryCardAutoLoad(0);
    EXPECT_EQ(MusicVolume, 2);
}

// Each case prepares a card, lets one pass see it, applies an event and then compares the box, its
// buttons, auto-save, the fault flags and the loaded profile after two more passes.
TEST_F(CardServiceTest, InsertionAndRemoval)
{
    const std::u16string question = Str(TextGetString(3));
    const std::u16string disabled = u"Autosave has been disabled";
    const std::u16string noCard = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";
    struct Case {
        const char* what;
        std::function<void()> before;  // the card and the state before the first pass
        std::function<void()> event;   // between the first pass and the second
        std::u16string box;
        std::vector<std::u16string> buttons;
        int autoSave;
        // How many of the broken, encoding and device flags are set. A sum of 1 says that one
        // fault was noticed, not which one.
        int flagSum;
        int profile;  // slot 2 of the image in use
    } cases[] = {
        {"insert with SETTINGS", [&] { MakeCard(9); }, [] {}, question, {u"YES", u"NO"}, 1, 0, 0},
        {"insert without SETTINGS",
         [&] {
             MakeCard(9);
             CARDMount(0, nullptr, nullptr);
             // Leaves BOWLERS alone on the card. Without SETTINGS no question is asked: auto-save
             // goes off and the profile is loaded straight away.
             CARDDelete(0, "SETTINGS");
             CARDUnmount(0);
         },
         [] {},
         u"",
         {},
         0,
         0,
         1},
        {"insert a broken card", [&] { CARDTestSetCondition(CARD_TEST_UNFORMATTED); }, [] {}, u"", {}, 1, 1, 0},
        {"insert a foreign card", [&] { CARDTestSetCondition(CARD_TEST_ENCODING); }, [] {}, u"", {}, 1, 1, 0},
        {"insert another device", [&] { CARDTestSetSlot(CARD_TEST_SLOT_OTHER); }, [] {}, u"", {}, 1, 1, 0},
        {"pull, no box, auto-save on",
         [&] {
             MakeCard(9);
             CARDMount(0, nullptr, nullptr);
             CARDDelete(0, "SETTINGS");
             CARDUnmount(0);
         },
         [] {
             // The first pass has turned auto-save off because SETTINGS is missing, so it is
             // turned on again here. Pulling the card then has something to disable, and the
             // player is told.
             AutoSaveStatus = 1;
             CARDTestPull();
         },
         disabled,
         {u"OK"},
         0,
         0,
         0},
        {"pull, no box, auto-save off",
         [&] {
             MakeCard(9);
             CARDMount(0, nullptr, nullptr);
             CARDDelete(0, "SETTINGS");
             CARDUnmount(0);
         },
         [] {
             // With auto-save already off, the pull takes nothing away from the player and raises
             // no box.
             AutoSaveStatus = 0;
             CARDTestPull();
         },
         u"",
         {},
         0,
         0,
         0},
        {"pull under the question, auto-save off",
         [&] { MakeCard(9); },
         [] {
             // The question was waiting for an answer about this card, so the pull replaces it
             // with the missing-card box even though auto-save is off.
             AutoSaveStatus = 0;
             CARDTestPull();
         },
         noCard,
         {u"Continue", u"Retry"},
         0,
         0,
         0},
        {"pull under the question, auto-save on",
         [&] { MakeCard(9); },
         [] { CARDTestPull(); },
         disabled,
         {u"OK"},
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CARDTestReset();
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove(e.path());
        // Makes the first pass treat the card as newly inserted; without it only the first case
        // would see an arrival.
        CardInsertedLastFrame = 0;
        GameErrorMenuDeactivate(0);
        MemorycardSetKillBoxOff();
        MemCardClearBowlerSave(0);
        c.before();
        // Set after the preparation, which may have changed it, so each case starts its first pass
        // with auto-save on and no fault flags.
        AutoSaveStatus = 1;
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        MemCardUpdate();
        c.event();
        MemCardUpdate();
        MemCardUpdate();  // a box is raised once
        EXPECT_EQ(Box(), c.box);
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(AutoSaveStatus, c.autoSave);
        EXPECT_EQ(GCMemoryCardIsBroken + GCMemoryCardIsWrongEncoding + GCMemoryCardIsWrongDevice, c.flagSum);
        EXPECT_EQ(BowlerSaveData.slots[2].inUse, c.profile);
        // The service waits for an answer only while the question is the box on screen; a box that
        // replaced it has to end the wait.
        EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, c.box == question ? 1 : 0);
    }
    // In the demo nothing happens until it ends.
    CARDTestReset();
    MakeCard(9);
    GameErrorMenuDeactivate(0);
    CardInsertedLastFrame = 0;
    GameMode = GM_DEMO;
    // The arrival must not be used up during these passes. Once the mode changes, a single pass
    // still finds the card new and asks.
    Passes(3);
    EXPECT_EQ(Box(), u"");
    GameMode = GM_TITLE;
    MemCardUpdate();
    EXPECT_EQ(Box(), question);
}

// Follows the player through the boxes: YES, erase the damaged file, load again and turn auto-save
// on. It checks what is already in effect at each stage.
TEST_F(CardServiceTest, YesWithCorruptBowlersEndsOnTheCorruptBox)
{
    Unlocked[UNLOCK_BONES] = 0;
    MakeCard(9, true, true);
    // The card's SETTINGS opens the bones character.
    MemCardClearBowlerSave(0);
    // SETTINGS is written a second time with the character open and volume 9. Both values are then
    // set back in memory, so that what comes from the card can be told apart.
    Unlocked[UNLOCK_BONES] = 1;
    MusicVolume = 9;
    MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
    MemCardFlushDelayedWrite();
    Unlocked[UNLOCK_BONES] = 0;
    MusicVolume = 15;
    AutoSaveStatus = 1;
    MemCardUpdate();
    ASSERT_EQ(Box(), Str(TextGetString(3)));
    Press(0);  // YES
    EXPECT_EQ(Box(), u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A contains corrupted data.  "
                     u"The File must be erased.");
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Erase file", u"Continue without loading", u"Retry"}));
    EXPECT_EQ(MusicVolume, 15);  // the options as they were
    // The character is open although the volume is unchanged: the unlocks from SETTINGS take
    // effect even when the load stops at BOWLERS, while the options wait for a load that succeeds.
    EXPECT_EQ(Unlocked[UNLOCK_BONES], 1);
    EXPECT_EQ(BowlerSaveDataCorrupt, 1);
    EXPECT_EQ(AutoSaveStatus, 0);
    Press(0);  // Erase file
    EXPECT_TRUE(HostFileOf("BOWLERS").empty());
    // Only the damaged file goes; the settings stay for the second load.
    EXPECT_FALSE(HostFileOf("SETTINGS").empty());
    EXPECT_EQ(Box(), u"The Pinvale Bowling file has been erased.");
    Press(0);  // OK: the load again
    EXPECT_EQ(Box(), Str(TextGetString(4)));
    // With BOWLERS gone the load runs to its end, and the volume from the card takes effect at
    // last.
    EXPECT_EQ(MusicVolume, 9);
    EXPECT_EQ(BowlerSaveDataCorrupt, 0);
    Press(0);  // YES to auto-save
    EXPECT_EQ(AutoSaveStatus, 1);
    EXPECT_EQ(GameErrorDisplay, 0);
}

// Checks the numbers that the status calls answer for each condition, that asking leaves no mount
// behind, and that a busy slot is not mistaken for an empty one.
TEST_F(CardServiceTest, StatusQueriesAndBusyProbes)
{
    CARDTestSetSlot(CARD_TEST_SLOT_OTHER);
    EXPECT_EQ(MemCardGetInsertedStatus(0), 0);
    EXPECT_EQ(MemoryCardGetStatus(), 7);
    EXPECT_EQ(MemCardIsWrongDevice(), 1);
    CARDTestSetSlot(CARD_TEST_SLOT_CARD);
    const struct {
        // The condition to set and the number that MemoryCardGetStatus answers for it. The sound
        // card is last, so the calls after the loop meet a good card.
        int condition;
        int status;
    } cases[] = {{CARD_TEST_ENCODING, 5}, {CARD_TEST_DAMAGED, 6}, {CARD_TEST_UNFORMATTED, 9}, {CARD_TEST_SOUND, 0}};
    for (const auto& c : cases) {
        CARDTestSetCondition(c.condition);
        EXPECT_EQ(MemoryCardGetStatus(), c.status);
    }
    // The last answer was 0, yet all three flags are still set: a later good status does not clear
    // what an earlier one found.
    EXPECT_EQ(MemCardIsWrongEncoding() + MemCardIsExpired() + MemCardIsCardBroken(), 3);
    // It releases the card: a file opened by this thread closes with the last unmount.
    CARDFileInfo f;
    EXPECT_EQ(CARDOpen(0, "X", &f), CARD_RESULT_NOCARD);
    EXPECT_EQ(MemCardGetMaxNumberOfDevices(), 1);
    EXPECT_EQ(MemCardNumberOfDevicesInserted(), 1);
    EXPECT_EQ(MemCardGetFreeSpace(0), 9999);
    MemCardSetCurrentCard(0);
    MemCardSetCurrentSaveSlot(4);
    EXPECT_EQ(MemCardGetCurrentCard(), 0);
    EXPECT_EQ(MemCardGetCurrentSaveSlot(), 4);
    // A busy probe keeps the last answer: a card that stays busy is not taken for pulled.
    MemCardUpdate();
    GameErrorMenuDeactivate(0);
    EXPECT_EQ(CardInsertedLastFrame, 1);
    // A count far above what the pass can use, so the probe stays busy however often it is tried.
    CARDTestInject(CARD_FN_PROBE, 1, CARD_RESULT_BUSY, 1000);
    MemCardUpdate();
    EXPECT_EQ(CardInsertedLastFrame, 1);
    EXPECT_EQ(GameErrorDisplay, 0);
    // Takes the injection away first; otherwise the pull would be hidden behind the busy answer.
    CARDTestReset();
    CARDTestPull();
    MemCardUpdate();
    EXPECT_EQ(CardInsertedLastFrame, 0);
}

// Compares each text with its exact wording and also checks where it lives and whether asking for
// it changes auto-save. Two of the failure messages turn auto-save off as a side effect of being
// fetched.
TEST_F(CardServiceTest, EveryMessageAndPanelText)
{
    const std::u16string freeSpace =
        u"There is insufficient space to save all types of new files to the Memory Card in Slot A. Pinvale Bowling "
        u"requires: \n1 file and 2 blocks to save Settings.\n1 file and 2 blocks to save Bowlers.\nExisting files "
        u"may be loaded and overwritten.";
    const std::u16string noCard = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";
    const struct {
        const char* what;
        std::function<const char16_t*()> call;
        std::u16string text;
        int autoSaveAfter;  // -1: unchanged
        // True when the text is built in the shared MemoryCardMessage, where the next such call
        // overwrites it; false when the pointer leads elsewhere.
        bool copied;
    } texts[] = {
        {"AutosaveSuccess", [] { return MemoryCardGetAutosaveSuccess(0); }, u"Autosave successful.", -1, true},
        {"SaveSuccess", [] { return MemoryCardGetSaveSuccess(0); }, u"Save Successful.", -1, true},
        {"SaveFail", [] { return MemoryCardGetSaveFail(0); },
         u"Save Failed in slot A.  Autosave has been disabled, to enable Autosave, please use the Options menu.", 0,
         true},
        {"FreeSpaceFail", [] { return MemoryCardGetFreeSpaceFail(0); }, freeSpace, -1, true},
        {"FreeSpaceFailBowlers", [] { return MemoryCardGetFreeSpaceFailBowlers(0); }, freeSpace, -1, true},
        {"FreeSpaceFailSettings", [] { return MemoryCardGetFreeSpaceFailSettings(0); }, freeSpace, -1, true},
        {"Format", [] { return MemoryCardGetFormatMessage(0); },
         u"Formatting the Memory Card will erase all previously saved data. Continue?", -1, true},
        {"Formatting", [] { return MemoryCardGetFormattingMessage(0); },
         u"Formatting. Please do not touch the Memory Card in Slot A or the POWER Button.", -1, true},
        {"Broken", [] { return MemoryCardGetBrokenMessage(); }, Str(TextGetString(6)), -1, true},
        {"WrongDevice", [] { return MemoryCardGetWrongDeviceMessage(); }, Str(TextGetString(7)), -1, true},
        {"WrongEncoding", [] { return MemoryCardGetWrongEncodingMessage(); }, u"The Memory Card in Slot A is corrupt.",
         -1, true},
        {"Saving", [] { return MemoryCardGetSavingMessage(0); },
         u"Saving Pinvale Bowling game. Please do not touch the Memory Card in Slot A or the POWER Button.", -1, true},
        {"FormatFail", [] { return MemoryCardGetFormatFail(0); }, Str(TextGetString(6)), 0, true},
        {"CorruptConfirm", [] { return MemoryCardGetCorruptConfirmMessage(0); }, u"corrupt data", -1, true},
        {"SaveConfirm", [] { return MemoryCardGetSaveConfirmMessage(); }, u"Do you want to save the bowler?", -1, true},
        {"Overwrite", [] { return MemoryCardOverwriteMessage(0); },
         u"The Memory Card in Slot A has an existing Pinvale Bowling save game on it. Do you wish to overwrite it?", -1,
         true},
        {"LoadConfirm", [] { return MemoryCardGetLoadConfirmMessage(); }, u"Do you want to load the bowler?", -1, true},
        {"NoCard", [] { return MemCardGetNoCard(0); }, noCard, -1, true},
        {"Loading", [] { return MemoryCardGetLoadingMessage(); },
         u"Loading game data from the Memory Card in Slot A. Please do not touch the Memory Card in Slot A or the "
         u"POWER Button.",
         -1, true},
        {"LoadFail", [] { return MemoryCardGetLoadFail(0); }, u"Load Failed.", -1, true},
        {"LoadSuccess", [] { return MemoryCardGetLoadSuccess(0); }, u"Load Successful.", -1, true},
        {"Overwriting", [] { return MemoryCardOverwritingMessage(0); }, u"Overwriting", -1, true},
        {"AlreadyRegistered", [] { return MemoryCardGetBowlerAlreadyRegistered(); }, Str(TextGetString(412)), -1,
         false},
        {"CorruptLoad", [] { return MemoryCardGetCorruptLoadMessage(0); }, Str(TextGetString(416)), -1, false},
    };
    for (const auto& t : texts) {
        // Reset for each text, since the failure messages leave it at 0 and the next check would
        // see that.
        AutoSaveStatus = 1;
        const char16_t* got = t.call();
        EXPECT_EQ(Str(got), t.text) << t.what;
        // Compares pointers, not letters: the same wording in another buffer would fail.
        EXPECT_EQ(got == MemoryCardMessage, t.copied) << t.what;
        EXPECT_EQ(AutoSaveStatus, t.autoSaveAfter < 0 ? 1 : t.autoSaveAfter) << t.what;
    }
    const struct {
        void (*call)(int, MenuStruct*);
        std::u16string text;
    } panels[] = {
        {MemoryCardMainMenuCardNotPresent, noCard},
        {MemoryCardMainMenuCardNoData, u"No Pinvale bowlers found on the Memory Card in Slot A."},
        {MemoryCardMainMenuWrongDevice, Str(TextGetString(7))},
        {MemoryCardMainMenuWrongEncoding, u"The Memory Card in Slot A is corrupt."},
        {MemoryCardMainMenuCardBroken, u"The Memory Card in Slot A is corrupt."},
        {MemoryCardMainMenuExpired, Str(TextGetString(6))},
        {MemoryCardMainMenuCorrupt,
         u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A contains corrupted data."},
    };
    static MenuStruct menu;
    for (const auto& p : panels) {
        MenuInitialize(&menu);
        // The panels have to clear the menu, so a button is put there first; without it a count of
        // 0 would prove nothing.
        MenuAddButton(&menu, u"x", nullptr);
        p.call(0, &menu);
        EXPECT_EQ(menu.itemCount, 0);
        EXPECT_EQ(Str(menu.message), p.text);
        // The panels write to a buffer of their own, so a box using MemoryCardMessage does not
        // change the text of an open panel.
        EXPECT_EQ(menu.message, BowlerPanelMessage);
    }
    MenuInitialize(&menu);
    MemoryCardMainMenuAddDeviceButtons(&menu, MemoryCardKillMenu);
    // Asked for twice, with a callback and without one, the menu still ends with the single button
    // for slot A.
    MemoryCardMainMenuAddDeviceButtons(&menu);
    ASSERT_EQ(menu.itemCount, 1);
    EXPECT_EQ(Str(menu.items[0].label), u"Memory Card Slot A");
}
