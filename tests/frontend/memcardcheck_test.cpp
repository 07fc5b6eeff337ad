// The boot card check screen driven frame by frame as the start-up runs it (Handle, then Render),
// over card fixtures: the boxes as the card changes under them, Retry, the format flow, "Manage
// Memory Card", busy answers, unknown answers and the recovery of an interrupted safe write.
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "card/card_fixture.h"
#include "engine/engine_fixture.h"
#include "frontend/loadscr.h"
#include "frontend/memcardcheck.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "standin/standin.h"
#include "text/font.h"
#include "text/textstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cardtest;

namespace {

// A null pointer gives an empty string, as building a std::u16string from null is undefined.
// Callers then compare text by content rather than by address.
std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

const char16_t kNoCard[] = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";

// Each test starts with a freshly initialised check and no box up. It changes the card between
// frames and reads what the check left in the GameErrorMenu globals.
class CheckTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        Font_SetLanguage(LANGUAGE_ENGLISH);
        // These globals outlive a single test, so a box, blocked input or quit flag left by an
        // earlier one must be cleared before the check starts.
        GameErrorMenuDeactivate(0);
        InputBlocked = 0;
        ApplicationQuitting = 0;
        AutoSaveStatus = 1;
        FadeSetSpeed(30);
        InitializeLoadScreen(0);
        MemoryCardCheckInit();
    }
    void TearDown() override
    {
        DestroyLoadScreen();
        MemoryCardCheckDestroy();
        GameErrorMenuDeactivate(0);
        ApplicationQuitting = 0;
        StopEngine();
        CardTest::TearDown();
    }
    // One frame as the start-up runs it; the exit flag.
    int Frame()
    {
        // The flag is taken before drawing, so Render also runs on the frame that ends the check.
        const int done = MemoryCardCheckHandle();
        MemoryCardCheckRender();
        return done;
    }
    // Frames until the check ends (at most n); the frames run.
    int RunUntilDone(int n)
    {
        // Counting starts at 1, so a result of 1 means the very first Handle ended the check; -1
        // means it was still running after n frames.
        for (int i = 1; i <= n; i++)
            if (Frame())
                return i;
        return -1;
    }
    // The menu can still hold its old text after the box closes, so GameErrorDisplay decides
    // whether there is a message at all.
    static std::u16string Message() { return GameErrorDisplay ? Str(GameErrorMenu.message) : u""; }
    static std::vector<std::u16string> Buttons()
    {
        std::vector<std::u16string> labels;
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            labels.push_back(Str(GameErrorMenu.items[i].label));
        return labels;
    }
    // Calls the button's callback directly, without controller input, so its effect can be checked
    // before the next Frame.
    static void Press(const std::u16string& label)
    {
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            if (Str(GameErrorMenu.items[i].label) == label) {
                GameErrorMenu.items[i].callback(i);
                // The callback may have replaced the menu's items, as "Format Memory Card" does,
                // so the loop must not go on over them.
                return;
            }
        ADD_FAILURE() << "no such button";
    }
};

}  // namespace

TEST_F(CheckTest, PullingTheCardUnderTheSpaceBoxAndPuttingItBack)
{
    CARDTestSetCapacity(3, 127);  // an empty card with three blocks free
    EXPECT_EQ(RunUntilDone(5), -1);
    ASSERT_EQ(Message(), Str(MemoryCardGetFreeSpaceFail(0)));
    EXPECT_GE(GameErrorMenu.width, 0.75f);
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Manage Memory Card", u"Continue without saving", u"Retry"}));

    CARDTestPull();
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), kNoCard);
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), kNoCard);

    // The same card back: the space box again.
    CARDTestInsert();
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), Str(MemoryCardGetFreeSpaceFail(0)));

    // Out and a roomy card in: the box closes and the check ends.
    CARDTestPull();
    // This frame lets the check notice the empty slot before the other card goes in.
    Frame();
    EXPECT_EQ(Message(), kNoCard);
    CARDTestSetCapacity(251, 127);
    CARDTestInsert();
    // Two frames, not one: the first sees the new card and the second ends the check.
    EXPECT_EQ(RunUntilDone(3), 2);
    EXPECT_EQ(GameErrorDisplay, 0);
}

TEST_F(CheckTest, RetryWithTheSlotEmptyShowsTheSameBoxNextFrame)
{
    CARDTestSetSlot(CARD_TEST_SLOT_EMPTY);
    Frame();
    ASSERT_EQ(Message(), kNoCard);
    // The log starts after the first box is up, so a mount found below can't come from the first
    // examination.
    CARDTestLogStart();
    Press(u"Retry");
    EXPECT_EQ(GameErrorDisplay, 1);  // the box stays until the next examination
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), kNoCard);
    bool mounted = false;
    for (int i = 0; i < CARDTestLogCount(); i++)
        mounted = mounted || CARDTestLogEntry(i).func == CARD_FN_MOUNT;
    EXPECT_TRUE(mounted);  // examined again, not only probed
    Press(u"Continue without saving");
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(Frame(), 1);
}

TEST_F(CheckTest, FormatYesFormatsAndEnds)
{
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    Frame();
    ASSERT_EQ(Message(), Str(TextGetString(5)));
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Format Memory Card", u"Continue without saving", u"Retry"}));
    Press(u"Format Memory Card");
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Format");
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"NO", u"YES"}));
    Press(u"YES");
    EXPECT_EQ(GameErrorDisplay, 0);
    // The callback has already formatted the card, so the next frame ends the check without
    // another box.
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(MemCardGetFormatStatus(0), 0);
}

TEST_F(CheckTest, FailedFormatShowsContinueWhichExaminesAgain)
{
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    Frame();
    Press(u"Format Memory Card");
    // The error is set up with the question already open, so it hits the format that YES starts.
    CARDTestInject(CARD_FN_FORMAT, 1, CARD_RESULT_IOERROR, 1);
    Press(u"YES");
    // A damaged card's box uses text 6 as well, so the headline is what identifies the failed
    // format.
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Format");
    EXPECT_EQ(Message(), Str(TextGetString(6)));
    EXPECT_EQ(Buttons(), (std::vector<std::u16string>{u"Continue"}));
    // SetUp left this at 1, so 0 shows that the failed format switched it off.
    EXPECT_EQ(AutoSaveStatus, 0);
    Press(u"Continue");
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), Str(TextGetString(5)));  // still unformatted: the first box again
    // NO on the question also looks again.
    Press(u"Format Memory Card");
    Press(u"NO");
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(Message(), Str(TextGetString(5)));
}

TEST_F(CheckTest, YesDoesNothingOnceTheCardNoLongerNeedsFormatting)
{
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    Frame();
    Press(u"Format Memory Card");
    // No frame runs between this change and YES, so the callback itself has to find out that the
    // card is now sound.
    CARDTestSetCondition(CARD_TEST_SOUND);
    CARDTestLogStart();
    Press(u"YES");
    for (int i = 0; i < CARDTestLogCount(); i++)
        EXPECT_NE(CARDTestLogEntry(i).func, CARD_FN_FORMAT);
    EXPECT_EQ(Str(GameErrorMenu.headline), u"Format");
    EXPECT_EQ(GameErrorDisplay, 1);
}

TEST_F(CheckTest, ManageMemoryCardEndsTheRunNamingTheFolder)
{
    CARDTestSetCapacity(3, 127);
    Frame();
    ASSERT_EQ(Message(), Str(MemoryCardGetFreeSpaceFail(0)));
    ::testing::internal::CaptureStderr();
    Press(u"Manage Memory Card");
    // Fetching the text also ends the capture, so later output reaches stderr again.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(dir_.string()), std::string::npos) << said;
    EXPECT_EQ(ApplicationQuitting, 1);
    EXPECT_TRUE(PCQuitRequested());
    EXPECT_EQ(PCQuitExitStatus(), 0);
    EXPECT_EQ(GameErrorDisplay, 0);
}

TEST_F(CheckTest, BusyAnswersKeepTheBoxAndChangeNothing)
{
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    Frame();
    ASSERT_EQ(Message(), Str(TextGetString(6)));
    const auto before = Snapshot();
    // The card is already sound while the answers are busy, so a box that stays up shows that busy
    // isn't taken for a result.
    CARDTestSetCondition(CARD_TEST_SOUND);
    CARDTestBusy(100000);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(Frame(), 0);
        EXPECT_EQ(Message(), Str(TextGetString(6)));
    }
    // The answers come back: the card is seen, examined again, and the check ends.
    CARDTestBusy(0);
    // RunUntilDone gives -1 if the check never ends, so any end within three frames passes.
    EXPECT_GT(RunUntilDone(3), 0);
    EXPECT_EQ(GameErrorDisplay, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CheckTest, AnInterruptedSafeWriteIsFinishedFirst)
{
    MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
    // The write is delayed, so it has to be flushed before the host file can be looked for.
    MemCardFlushDelayedWrite();
    ASSERT_FALSE(HostFileOf("SETTINGS").empty());
    ASSERT_EQ(CARDMount(0, CardWorkArea, nullptr), CARD_RESULT_READY);
    // Leaves the data only under the "~" name, the state an interrupted safe write leaves behind.
    // The card must be mounted for the rename.
    ASSERT_EQ(CARDRename(0, "SETTINGS", "~SETTINGS"), CARD_RESULT_READY);
    CARDUnmount(0);
    ASSERT_TRUE(HostFileOf("SETTINGS").empty());
    // The first Handle both restores the name and ends the check, with no box in between.
    EXPECT_EQ(RunUntilDone(2), 1);
    EXPECT_FALSE(HostFileOf("SETTINGS").empty());
    EXPECT_TRUE(HostFileOf("~SETTINGS").empty());
}
