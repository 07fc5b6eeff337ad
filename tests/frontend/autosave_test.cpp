// The end-of-match saves and the save menu, driven as the end-of-match sequence drives them: each
// frame the (blank) final scene, AutoSaveHandle, the next save when no box is up and no menu runs,
// the frame end with the modal box, and the card service. The card is a folder per test; the two
// menus take scripted controller input, the boxes are answered through their buttons.
#include "menus/menus_fixture.h"

#include "GCN/cardutil.h"
#include "GCN/memcard.h"
#include "bowler/bowler.h"
#include "card/cardtest.h"
#include "frontend/autosave.h"
#include "rules/unlockables.h"
#include "shell/random.h"
#include "text/textstring.h"

#include <cstring>
#include <functional>
#include <map>

using namespace menutest;

namespace {

// Fetches the game's own string by its index, so tests that use it compare with the current string
// table and need no second copy of the wording.
std::u16string Text(int index) { return Str(TextGetString(static_cast<TextStringIndex>(index))); }

const std::u16string kSaving =
    u"Saving Pinvale Bowling game. Please do not touch the Memory Card in Slot A or the POWER Button.";
const std::u16string kNoCard = u"No Memory Card found in Slot A. Please insert a Memory Card into Slot A.";
const std::u16string kDamaged = u"The Memory Card in Slot A is damaged and cannot be used.";

// A profile to put in a slot of BOWLERS. Only these three values are chosen by a test; FillSlot
// derives the skills, hand, character, spin and statistics from the slot number.
struct Profile {
    int slot;
    s32 id;
    const char16_t* name;
};

// One box as the player saw it.
struct Seen {
    std::u16string headline, message;
    std::vector<std::u16string> buttons;
};

class AutoSave : public MenuTest {
protected:
    fs::path cardDir;
    std::string savedCardDir;
    // The distinct boxes in the order they appeared. Tests look here for a box that may have been
    // replaced or timed out by the time they check.
    std::vector<Seen> seen;

    void SetUp() override
    {
        MenuTest::SetUp();
        // The process id and the test name keep runs and tests that go on at the same time out of
        // each other's card folder.
        cardDir = fs::temp_directory_path() / ("autosave_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(cardDir);
        fs::create_directories(cardDir);
        // The configuration is shared by the whole process, so the old folder is kept here and put
        // back in TearDown.
        savedCardDir = PCGetConfig().cardDir;
        PCGetConfig().cardDir = cardDir.string();
        CARDTestReset();
        CARDTestSetClock(700000000);
        std::memset(&Settings_CARDHeaderRGB5A3, 0, sizeof Settings_CARDHeaderRGB5A3);
        std::memset(&Bowlers_CARDHeaderRGB5A3, 0, sizeof Bowlers_CARDHeaderRGB5A3);
        UnlockableInit();
        // These globals outlive a test when several run in one process. Each is set to a known
        // value here, so that a corrupt flag, a callback or a card condition from one test cannot
        // steer the next.
        BowlerSaveDataCorrupt = 0;
        CurrentCallback = nullptr;
        DelayedWriteCount = -1;
        // A test that wants the arrival of a card handled sets this back to 0 and runs one Step.
        CardInsertedLastFrame = 1;  // the card in the slot is known to the service
        MemorycardSetKillBoxOff();
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        MemCardInit();
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        AutoSaveExit(0);
        // Auto-save starts switched on. With 0 here AutoSaveSettings and AutoSaveBowler return 0
        // and show no box.
        AutoSaveStatus = 1;
        InitRandom(1234);
    }
    void TearDown() override
    {
        DelayedWriteCount = -1;
        CardUtilShutdown();
        GameErrorMenuDeactivate(0);
        AutoSaveExit(0);
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        CARDTestReset();
        PCGetConfig().cardDir = savedCardDir;
        // The overload with an error code reports a failed removal through ec instead of throwing,
        // so MenuTest::TearDown still runs.
        std::error_code ec;
        fs::remove_all(cardDir, ec);
        MenuTest::TearDown();
    }

    // Each value follows from the slot: slot 2 gets strength 7, accuracy 8, curve 9, spin 32 and
    // statistics 200, 201, 202 and so on. They differ from the values Link gives a bowler, so a
    // check can tell whether a field on the card was kept or taken from the match.
    static void FillSlot(BowlerSaveSlot* s, const Profile& p)
    {
        *s = BowlerSaveSlot{};
        s->id = p.id;
        s->inUse = 1;
        // Copies up to the end of the name or nine units, whichever comes first. The slot was
        // zeroed above, so a shorter name stays terminated.
        for (int i = 0; i < 9 && p.name[i]; i++)
            s->name[i] = p.name[i];
        s->character = p.slot % NUM_BOWLER_MODELS;
        s->leftHanded = p.slot % 2;
        s->strength = 5 + p.slot;
        s->accuracy = 6 + p.slot;
        s->curve = 7 + p.slot;
        s->spin = 30.0f + static_cast<float>(p.slot);
        for (int i = 0; i < MEMCARD_STATISTICS; i++)
            s->stats[i] = 100 * p.slot + i;
    }
    // BOWLERS on the card with these profiles (the other slots free; `ghost` in a free slot's
    // name field), read back into the image as the game loads it.
    void WriteBowlers(std::initializer_list<Profile> profiles, const char16_t* ghost = nullptr)
    {
        // The image is emptied before it is filled, so nothing of an earlier WriteBowlers in the
        // same test reaches the new file.
        MemCardClearBowlerSave(0);
        MemCardEnsureBowlersMirror();
        for (BowlerSaveSlot& s : BowlerSaveData.slots) {
            s = BowlerSaveSlot{};
            s.character = -1;
            if (ghost)
                std::memcpy(s.name, ghost, sizeof(char16_t) * std::char_traits<char16_t>::length(ghost));
        }
        // FillSlot clears the slot first, which removes the ghost name from the slots in use and
        // leaves it in the free ones.
        for (const Profile& p : profiles)
            FillSlot(&BowlerSaveData.slots[p.slot], p);
        BowlerSaveData.hasData = 1;
        // The checksum comes last because it has to match the finished image. A field changed
        // after this line would make the file read as corrupt.
        MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
        // In a helper that returns void, a failed ASSERT leaves the helper and not the test, so
        // the test goes on with whatever is on the card.
        ASSERT_EQ(MemCardCreateFile2(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr),
                  DEVICE_RESULT_DONE);
        // Throws away the image built by hand and reads the file, so the tests start from what the
        // card holds.
        Reload();
        AutoSaveStatus = 1;
        CurrentCallback = nullptr;
    }
    void Reload()
    {
        // The order matters: clearing the image makes the next call read the card, and the
        // checksum test then judges what was read. After CARDTestFlipBytes this is the step that
        // marks the save data corrupt.
        MemCardClearBowlerSave(0);
        ASSERT_TRUE(MemCardEnsureBowlersMirror());
        MemCardValidateBowlerSaveDataChecksumCardNumber(0);
    }
    // A bowler of the match linked to a profile, its statistics grown by a game.
    _MYBOWLER* Link(int player, int slot, s32 id, const char16_t* name)
    {
        _MYBOWLER& b = Bowlers[player];
        b = _MYBOWLER{};
        b.inUse = 1;
        // Card, slot and id together make the link. AutoSaveBowler skips a bowler whose card or
        // slot is -1, and when the slot holds another id it reports changed data instead of
        // saving.
        b.saveCard = 0;
        b.saveSlot = slot;
        b.profileId = id;
        // A name of full length leaves no terminator in the record, so readers of b.name have to
        // stop at its length by themselves.
        for (int i = 0; i < BOWLER_NAME_LENGTH && name[i]; i++)
            b.name[i] = name[i];
        b.model = BOWLER_ZIZI;
        b.leftHanded = 1;
        b.strength = 18;
        b.accuracy = 17;
        b.curve = 16;
        b.spin = 77.0f;
        // The counters start at 5000, far above the 100 * slot + i that FillSlot writes, so a
        // statistic saved from the match cannot be mistaken for an old one.
        for (int i = 0; i < NUM_BOWLER_STATISTICS; i++)
            b.stats.counter[i] = 5000 + i;
        // Points into the global Bowlers array. A second Link for the same player overwrites the
        // record behind an earlier pointer.
        return &b;
    }

    std::vector<u8> CardFile(const std::string& name)
    {
        // The files are told apart by the name stored at byte 8 of their 64-byte header, not by
        // their name in the folder. The result starts after that header; it is empty when no file
        // matches or when the file has nothing beyond the header.
        for (const auto& e : fs::directory_iterator(cardDir)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::vector<u8> f((std::istreambuf_iterator<char>(in)), {});
            if (f.size() > 64 && std::string(reinterpret_cast<const char*>(&f[8])) == name)
                return std::vector<u8>(f.begin() + 64, f.end());
        }
        return {};
    }
    // The BOWLERS record on the card.
    std::vector<u8> CardRecord()
    {
        std::vector<u8> f = CardFile("BOWLERS");
        // A missing file and one too short for the whole record both give an empty result, so
        // callers need one check.
        if (f.size() < MEMCARD_HEADER_SIZE + MEMCARD_BOWLERS_SIZE)
            return {};
        return std::vector<u8>(f.begin() + MEMCARD_HEADER_SIZE, f.begin() + MEMCARD_HEADER_SIZE + MEMCARD_BOWLERS_SIZE);
    }
    _BOWLERSAVEDATA CardProfiles()
    {
        // Without a usable record the caller gets this value-initialised data and not an error, so
        // a check on an id or a name fails in the ordinary way.
        _BOWLERSAVEDATA d{};
        std::vector<u8> r = CardRecord();
        if (!r.empty())
            MemCardDeserializeBowlers(r.data(), &d);
        return d;
    }

    Seen Box() const
    {
        Seen s;
        // With no box up the result is empty, whatever text GameErrorMenu still holds from the
        // last one. Comparing Box().message therefore also proves that a box is showing.
        if (!GameErrorDisplay)
            return s;
        s.headline = Str(GameErrorMenu.headline);
        s.message = Str(GameErrorMenu.message);
        for (int i = 0; i < GameErrorMenu.itemCount; i++)
            s.buttons.push_back(Str(GameErrorMenu.items[i].label));
        return s;
    }
    // Answers the box with the button of that label.
    void Answer(const std::u16string& label)
    {
        ASSERT_TRUE(GameErrorDisplay);
        for (int i = 0; i < GameErrorMenu.itemCount; i++) {
            if (Str(GameErrorMenu.items[i].label) == label) {
                // Runs the callback directly, without controller input or a frame. Whether the box
                // closes is up to the callback, and it may also put up another box, so the items
                // are not touched again afterwards.
                if (GameErrorMenu.items[i].callback)
                    GameErrorMenu.items[i].callback(i);
                return;
            }
        }
        FAIL() << "no button " << std::string(label.begin(), label.end());
    }
    void Log()
    {
        if (!GameErrorDisplay)
            return;
        Seen s = Box();
        // A box that stays up for many frames is stored once, and the same box is stored again if
        // a different one came between. The buttons are not compared, so a change in them alone
        // adds no entry.
        if (seen.empty() || seen.back().message != s.message || seen.back().headline != s.headline)
            seen.push_back(s);
    }
    bool SawMessage(const std::u16string& message) const
    {
        for (const Seen& s : seen)
            if (s.message == message)
                return true;
        return false;
    }

    // One frame over the blank final scene.
    void Step()
    {
        AutoSaveHandle(nullptr);
        // Logged here and again at the end of the frame. The first catches a box raised by the
        // handler before the frame end can close it, the second one raised by the frame end or the
        // card service.
        Log();
        RenderEnd(nullptr, 1);
        MemCardUpdate();
        Log();
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; i++)
            Step();
    }
    // Frames until the box is gone (at most n).
    void StepsWhileBox(int n)
    {
        // The loop asks whether any box is up, not whether it is still the same one, so it runs on
        // from the saving box into the notice after it. The success notice lasts 120 frames, so
        // with n = 30 it is still up on return.
        for (int i = 0; i < n && GameErrorDisplay; i++)
            Step();
    }
    // A button pressed on controller 1 during one frame of the menus, then released until the
    // toolkit's block after a press has run out.
    void Tap(const std::string& button)
    {
        // The press lasts one frame. The released frames that follow let InputBlocked run down, as
        // a Tap made while it is above zero could be ignored; the limit of 40 keeps a block that
        // never ends from hanging the test.
        Hold("0 " + button);
        Frame();
        Step();
        Hold("");
        for (int i = 0; i < 40 && InputBlocked > 0; i++)
            Step();
    }

    // The end-of-match sequence's saves: the settings, then each slot in use; `player` acts once
    // per frame before the saves (answering boxes, pressing menu buttons). Returns the frames run.
    int EndOfMatch(int frames, const std::function<void()>& player = {})
    {
        bool settingsCalled = false;
        int frame = 0;
        for (; frame < frames; frame++) {
            if (player)
                player();
            AutoSaveHandle(nullptr);
            Log();
            // Worked out before AutoSaveSettings is called below, so the phase cannot end in the
            // frame that starts the save. The frame that finds the save finished still runs its
            // frame end and card service.
            const bool done = settingsCalled && AutoSaveGetStatus() == 0;
            if (!GameErrorDisplay && !settingsCalled) {
                AutoSaveSettings();
                settingsCalled = true;
            }
            RenderEnd(nullptr, 1);
            MemCardUpdate();
            Log();
            if (done)
                break;
        }
        MemCardUpdate();
        int next = 0;
        // The counter carries on from the settings phase, so both phases share one budget. A
        // sequence that gets stuck returns the full number of frames, which the caller can test
        // for.
        for (; frame < frames; frame++) {
            if (player)
                player();
            AutoSaveHandle(nullptr);
            Log();
            // At most one player is handled per frame, and the next one waits until the box is
            // gone and the status is back at 0. A place not in use costs a frame but starts no
            // save.
            if (!GameErrorDisplay && AutoSaveGetStatus() == 0) {
                if (next == MAX_BOWLERS)
                    break;  // the final score sheet would show from here
                if (Bowlers[next].inUse)
                    AutoSaveBowler(&Bowlers[next]);
                next++;
            }
            RenderEnd(nullptr, 1);
            MemCardUpdate();
            Log();
        }
        return frame;
    }
};

// The bytes of `a` and `b` that differ.
std::vector<int> Differing(const std::vector<u8>& a, const std::vector<u8>& b)
{
    std::vector<int> at;
    // Compares only the length both have in common, so a caller has to check the sizes itself.
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            at.push_back(static_cast<int>(i));
    return at;
}

}  // namespace

TEST_F(AutoSave, OffOrUnlinkedShowsNothingAndWritesNothing)
{
    WriteBowlers({{1, 41, u"ANNA"}});
    const std::vector<u8> before = CardRecord();
    struct Case {
        const char* what;
        int autoSave, card, slot;
    } cases[] = {{"auto-save off", 0, 0, 1}, {"no card", 1, -1, 1}, {"no slot", 1, 0, -1}};
    for (const Case& c : cases) {
        AutoSaveStatus = c.autoSave;
        _MYBOWLER* b = Link(0, c.slot, 41, u"ANNA");
        b->saveCard = c.card;
        // The settings are not tied to a bowler's card or slot, so the call is checked only for
        // the case where auto-save is off.
        if (c.autoSave == 0) {
            EXPECT_EQ(AutoSaveSettings(), 0) << c.what;
        }
        EXPECT_EQ(AutoSaveBowler(b), 0) << c.what;
        EXPECT_FALSE(GameErrorDisplay) << c.what;
        // Runs on for a while, so that a box or a write that was merely put off would still show
        // up in the checks below.
        Steps(25);
        EXPECT_FALSE(GameErrorDisplay) << c.what;
        EXPECT_EQ(AutoSaveGetStatus(), 0) << c.what;
        EXPECT_EQ(b->saveCard, c.card) << c.what;
        EXPECT_EQ(b->profileId, 41) << c.what;
    }
    // A skipped save must leave both files alone: SETTINGS was never created, and the BOWLERS
    // record is the same byte for byte.
    EXPECT_TRUE(CardFile("SETTINGS").empty());
    EXPECT_EQ(CardRecord(), before);
}

TEST_F(AutoSave, ALinkedBowlersSaveChangesOnlyItsStatisticsAndSpin)
{
    // There are profiles on both sides of slot 2, so a write that strays into a neighbour shows up
    // as a difference.
    WriteBowlers({{0, 11, u"ANNA"}, {2, 22, u"BERT"}, {4, 33, u"CLEO"}});
    const std::vector<u8> before = CardRecord();
    // The name fills the record without a terminator: the headline takes nine units of it.
    _MYBOWLER* b = Link(0, 2, 22, u"ABCDEFGHIJ");
    ASSERT_EQ(b->name[9], u'J');
    ASSERT_EQ(AutoSaveBowler(b), 1);
    EXPECT_EQ(Box().headline, u"ABCDEFGHI Auto Saving");
    EXPECT_EQ(Box().message, kSaving);
    EXPECT_TRUE(Box().buttons.empty());
    StepsWhileBox(30);
    ASSERT_TRUE(SawMessage(u"Save Successful.")) << "the success notice";
    EXPECT_EQ(AutoSaveGetStatus(), 0);

    const std::vector<u8> after = CardRecord();
    ASSERT_EQ(after.size(), before.size());
    // Eight bytes stand before the first slot, the checksum being the first four of them. Slot 2
    // therefore starts after those eight bytes and two whole slots.
    const int slotAt = 8 + 2 * MEMCARD_SLOT_SIZE;
    for (int at : Differing(before, after)) {
        const bool checksum = at < 4;
        // From byte 48 of a slot to its end lie the spin and the statistics. A change before that,
        // in the id, name or skills for example, fails the test.
        const bool spinOrStats = at >= slotAt + 48 && at < slotAt + MEMCARD_SLOT_SIZE;
        EXPECT_TRUE(checksum || spinOrStats) << "byte " << at << " changed";
    }
    const _BOWLERSAVEDATA d = CardProfiles();
    EXPECT_EQ(d.slots[2].spin, 77.0f);
    for (int i = 0; i < MEMCARD_STATISTICS; i++)
        EXPECT_EQ(d.slots[2].stats[i], 5000 + i);
    EXPECT_EQ(std::u16string(d.slots[2].name), u"BERT") << "name, character, hand and skills stay as saved";
    // This is the 5 + 2 from FillSlot and not the 18 the bowler has in the match, so the skills on
    // the card were kept.
    EXPECT_EQ(d.slots[2].strength, 7);
    _BOWLERSAVEDATA check = d;
    EXPECT_EQ(MemCardValidateBowlerSaveDataChecksum(&check), 1);
    EXPECT_EQ(b->profileId, 22);
    EXPECT_EQ(b->saveSlot, 2);
}

TEST_F(AutoSave, ThePassOfTheSuccessNoticeAndTheFailureBoxes)
{
    // The callbacks are called directly with a result, so each box can be checked without a real
    // write behind it.
    AutoSaveBowlerCallback(DEVICE_RESULT_DONE);
    ASSERT_EQ(Box().message, u"Save Successful.");
    EXPECT_EQ(Box().headline, u"Notice");
    EXPECT_TRUE(Box().buttons.empty());
    EXPECT_EQ(GameErrorTimeOut, 120.0f);
    int frames = 0;
    // The timeout counts down by one per frame, so 120 has to take 120 steps. The bound of 200
    // ends the loop if the box never closes.
    while (GameErrorDisplay && frames < 200) {
        Step();
        frames++;
    }
    EXPECT_EQ(frames, 120);

    // A write that fails on a card still there: the damaged-card notice; without a card the
    // no-card error. Both let the player go on without saving.
    AutoSaveBowlerCallback(DEVICE_RESULT_WRITEFAILED);
    EXPECT_EQ(Box().headline, u"Notice");
    EXPECT_EQ(Box().message, kDamaged);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    // A timeout of 0 means that the box waits for an answer instead of closing by itself.
    EXPECT_EQ(GameErrorTimeOut, 0.0f);
    Answer(u"Retry");
    EXPECT_TRUE(GameErrorDisplay) << "Retry leaves the box";
    Answer(u"Continue without saving");
    EXPECT_FALSE(GameErrorDisplay);
    CARDTestPull();
    AutoSaveSettingsCallback(DEVICE_RESULT_NOCARD);
    EXPECT_EQ(Box().headline, u"Error");
    EXPECT_EQ(Box().message, kNoCard);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
}

TEST_F(AutoSave, AGoneProfileGetsTheSaveMenuOrTheNotInsertedMessage)
{
    // This folder lies beside cardDir and not inside it, so TearDown does not remove it and the
    // test does so at its end.
    const fs::path other = cardDir.string() + "_other";
    for (const char* what : {"swapped", "removed"}) {
        seen.clear();
        PCGetConfig().cardDir = cardDir.string();
        WriteBowlers({{1, 51, u"EVA"}});
        _MYBOWLER* b = Link(0, 1, 51, u"EVA");
        // The card goes while a notice is up, so auto-save stays on.
        GameErrorMenuCreate(u"Notice", u"Autosave successful.");
        GameErrorMenuActivate(0);
        CARDTestPull();
        Step();
        if (std::string(what) == "swapped") {
            fs::create_directories(other);
            // Pointing the configuration at another folder while the card is out stands for
            // putting in a different card.
            PCGetConfig().cardDir = other.string();
            CARDTestInsert();
            // Slot 1 is in use on this card too, but with id 99 where the bowler expects 51. The
            // link has to fail on the id, as the slot alone looks right.
            WriteBowlers({{1, 99, u"FRED"}, {2, 98, u"GUS"}});
            // The arriving card needs a SETTINGS file for the question about its settings. The
            // flush makes sure the file is written before the arrival is played through.
            MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
            MemCardFlushDelayedWrite();
            // An empty image and a card not seen in the last frame make the next Step treat this
            // card as new.
            MemCardClearBowlerSave(0);
            CardInsertedLastFrame = 0;
            Step();  // the other card arrives: "NO" to its settings loads its profiles
            ASSERT_EQ(Box().message, Text(3));
            Answer(u"NO");
            ASSERT_EQ(BowlerSaveData.slots[1].id, 99);
        }
        GameErrorMenuDeactivate(0);
        // Checked first because a switched-off auto-save would also leave the bowler unsaved, but
        // for a different reason.
        ASSERT_EQ(AutoSaveStatus, 1) << what;
        ASSERT_EQ(AutoSaveBowler(b), 1) << what;
        EXPECT_EQ(Box().headline, u"EVA Auto-Save") << what;
        if (std::string(what) == "swapped") {
            EXPECT_EQ(Box().message, u"Data has changed.");
            EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"SAVE MENU"}));
            EXPECT_EQ(GameErrorMenu.items[0].callback, InitializeAutoSaveMenu);
        } else {
            EXPECT_EQ(Box().message, u"Data cannot be saved because the Memory Card in slot A is not inserted.");
            EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
            // Here Retry closes the box, unlike Retry on the failed-write notice, which leaves it
            // up.
            Answer(u"Retry");
            EXPECT_FALSE(GameErrorDisplay);
        }
        EXPECT_EQ(GameErrorTimeOut, 0.0f);
        // The link is already gone while the box is up, without waiting for an answer. That is why
        // the second AutoSaveBowler below returns 0.
        EXPECT_EQ(b->profileId, 0) << what;
        EXPECT_EQ(b->saveSlot, -1) << what;
        EXPECT_EQ(b->saveCard, -1) << what;
        EXPECT_EQ(AutoSaveBowler(b), 0) << "an unlinked bowler is skipped";
        GameErrorMenuDeactivate(0);
        CARDTestInsert();
        Steps(2);
        GameErrorMenuDeactivate(0);
    }
    std::error_code ec;
    fs::remove_all(other, ec);
}

TEST_F(AutoSave, BowlersIsReadFirstWhenTheImageIsNotTheCards)
{
    WriteBowlers({{0, 61, u"HANS"}, {2, 62, u"IDA"}});
    _MYBOWLER* b = Link(0, 2, 62, u"IDA");
    // The image no longer holds the card's profiles: the save reads them, then compares the ids.
    MemCardClearBowlerSave(0);
    ASSERT_EQ(MemCardBowlersImageMirrorsCard(), 0);
    ASSERT_EQ(AutoSaveBowler(b), 1);
    EXPECT_EQ(Box().headline, u"IDA Auto Saving");
    StepsWhileBox(30);
    EXPECT_TRUE(SawMessage(u"Save Successful."));
    _BOWLERSAVEDATA d = CardProfiles();
    EXPECT_EQ(d.slots[2].stats[0], 5000);
    EXPECT_EQ(d.slots[0].id, 61) << "the other profile is kept";
    EXPECT_EQ(std::u16string(d.slots[0].name), u"HANS");

    // A read that fails writes nothing and ends in the failure notice; the link stays.
    GameErrorMenuDeactivate(0);
    const std::vector<u8> before = CardRecord();
    MemCardClearBowlerSave(0);
    // Makes a card read fail with an I/O error. The image was cleared just before, so the save has
    // to read the card and meets the fault.
    CARDTestInject(CARD_FN_READ, 1, CARD_RESULT_IOERROR, 1);
    // The log starts after the setup, so the calls checked below belong to this save alone.
    CARDTestLogStart();
    AutoSaveStatus = 1;
    ASSERT_EQ(AutoSaveBowler(b), 1);
    // Drops the boxes of the first, successful save, so that the log holds the failing one only.
    seen.clear();
    StepsWhileBox(30);
    for (int i = 0; i < CARDTestLogCount(); i++) {
        const int f = CARDTestLogEntry(i).func;
        EXPECT_TRUE(f != CARD_FN_WRITE && f != CARD_FN_CREATE && f != CARD_FN_DELETE) << CARDTestFuncName(f);
    }
    EXPECT_EQ(Box().message, kDamaged);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    EXPECT_EQ(CardRecord(), before);
    EXPECT_EQ(b->profileId, 62);
}

TEST_F(AutoSave, TheCardListOverTheDarkenedScene)
{
    // The free slots carry a name here, so the list shows them as empty only if it goes by the
    // in-use flag and not by the name.
    WriteBowlers({{0, 71, u"JO"}, {3, 72, u"KAI"}}, u"GHOST");
    _MYBOWLER* b = Link(0, 1, 70, u"LEA");
    AutoSaveStartSaveMenu(b);
    // Opening the menu drops the old link at once. A new one comes with a successful save, so
    // leaving the menu early keeps the bowler unlinked.
    EXPECT_EQ(b->saveSlot, -1);
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    const MenuStruct* list = AutoSaveGetSaveMenu();
    const MenuStruct* slots = AutoSaveGetCardMenu();
    EXPECT_EQ(Str(list->headline), u"Bowlers");
    EXPECT_EQ(Str(slots->headline), u"MEMORY CARD");
    ASSERT_EQ(list->itemCount, 2);
    EXPECT_EQ(Str(list->items[0].label), u"Memory Card Slot A");
    EXPECT_EQ(Str(list->items[1].label), u"Do Not Save");
    // The two panels sit symmetrically: 0.5375 plus the least width of 0.375 ends at 0.9125, which
    // leaves the same 0.0875 on the right as the slot panel has on the left.
    EXPECT_FLOAT_EQ(list->x, 0.5375f);
    EXPECT_FLOAT_EQ(slots->x, 0.0875f);
    EXPECT_FLOAT_EQ(list->y, 0.23f);
    EXPECT_FLOAT_EQ(slots->y, 0.23f);
    EXPECT_GE(list->width, 0.375f);
    EXPECT_GE(slots->height, 0.53f);
    EXPECT_EQ(list->style.drawBackground, MenuDrawBGRasterFull);

    // Clears the drawing trace, so that the quads examined below come from the next frame.
    RwTraceClear();
    Step();
    ASSERT_EQ(slots->itemCount, 5);
    const std::u16string labels[5] = {u"JO", u"--- EMPTY ---", u"--- EMPTY ---", u"KAI", u"--- EMPTY ---"};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Str(slots->items[i].label), labels[i]) << i;
    EXPECT_EQ(list->items[0].prohibited, 0);
    // The scene is darkened across the whole screen before the menus are drawn.
    bool darkened = false;
    // Corners 0 and 3 are compared with (0, 0) and (1, 1), so the quad has to cover the whole
    // screen. Its alpha of 200 stays below 255 and lets the scene show through.
    for (const DrawnQuad& q : Quads())
        darkened = darkened || (q.x[0] == 0.0f && q.y[0] == 0.0f && q.x[3] == 1.0f && q.y[3] == 1.0f &&
                                q.corner[0].alpha == 200 && q.corner[0].red == 0);
    EXPECT_TRUE(darkened);

    // Without a card: the panel says so and the card item cannot be chosen.
    CARDTestPull();
    Steps(2);
    GameErrorMenuDeactivate(0);  // "Autosave has been disabled"
    Step();
    EXPECT_EQ(slots->itemCount, 0);
    EXPECT_EQ(Str(slots->message), kNoCard);
    EXPECT_EQ(list->items[0].prohibited, 1);
    Tap("A");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    // "Do Not Save" closes the menu and the pause page.
    PauseMenuSetScreen([](_MYBOWLER*) {});
    Tap("Down");
    Tap("A");
    EXPECT_EQ(AutoSaveGetStatus(), 0);
    // The test had put a page of its own in place, so a null pointer here shows that leaving the
    // menu cleared it.
    EXPECT_EQ(ScreenFunctionCallback, nullptr);
    EXPECT_EQ(b->saveSlot, -1) << "leaving without saving keeps the bowler unlinked";
}

TEST_F(AutoSave, TheCardListNamesTheCardsCondition)
{
    const std::u16string noData = u"No Pinvale bowlers found on the Memory Card in Slot A.";
    const std::u16string corruptCard = u"The Memory Card in Slot A is corrupt.";
    // The card item is barred for a damaged card and a wrong device. It stays open for a card
    // without profiles, a corrupt file, an unformatted card and a foreign encoding, even though
    // the panel has no slots to list in any of these cases.
    struct Case {
        const char* what;
        int condition;
        int slot;
        bool corruptFile;
        std::u16string text;
        int prohibited;
    } cases[] = {
        {"no profiles", CARD_TEST_SOUND, CARD_TEST_SLOT_CARD, false, noData, 0},
        {"corrupt profiles", CARD_TEST_SOUND, CARD_TEST_SLOT_CARD, true,
         u"The Pinvale Bowling Bowlers save file on the Memory Card in Slot A contains corrupted data.", 0},
        {"damaged", CARD_TEST_DAMAGED, CARD_TEST_SLOT_CARD, false, kDamaged, 1},
        {"unformatted", CARD_TEST_UNFORMATTED, CARD_TEST_SLOT_CARD, false, corruptCard, 0},
        {"wrong device", CARD_TEST_SOUND, CARD_TEST_SLOT_OTHER, false, Text(7), 1},
        {"foreign encoding", CARD_TEST_ENCODING, CARD_TEST_SLOT_CARD, false, corruptCard, 0},
    };
    for (const Case& c : cases) {
        CARDTestReset();
        std::error_code ec;
        // Each case starts from an empty folder, otherwise the corrupt file of one case would
        // still be there in the next.
        fs::remove_all(cardDir, ec);
        fs::create_directories(cardDir);
        if (c.corruptFile) {
            WriteBowlers({{2, 5, u"MO"}});
            // The bytes change after the checksum was stored, so the two no longer agree and the
            // file reads as corrupt.
            CARDTestFlipBytes("BOWLERS", 0x2040 + 40, 1);
        }
        CARDTestSetCondition(c.condition);
        CARDTestSetSlot(c.slot);
        MemCardClearBowlerSave(0);
        CardInsertedLastFrame = 0;
        Step();  // the card arrives: its condition flags
        GameErrorMenuDeactivate(0);
        // Opens the menu through the same function that the SAVE MENU button has as its callback.
        InitializeAutoSaveMenu(0);
        Step();
        GameErrorMenuDeactivate(0);
        Step();
        const MenuStruct* slots = AutoSaveGetCardMenu();
        EXPECT_EQ(slots->itemCount, 0) << c.what;
        EXPECT_EQ(Str(slots->message), c.text) << c.what;
        EXPECT_EQ(AutoSaveGetSaveMenu()->items[0].prohibited, c.prohibited) << c.what;
        // Holds for the barred cases too: the prohibited flag stops the choice, while the callback
        // stays in place.
        EXPECT_EQ(AutoSaveGetSaveMenu()->items[0].callback, AutoSaveSetSelectSaveSlotEmpty) << c.what;
        AutoSaveExit(0);
    }
}

TEST_F(AutoSave, ChoosingASlotAsksTheRightQuestion)
{
    WriteBowlers({{0, 81, u"NED"}, {1, 82, u"OLA"}});
    _MYBOWLER* other = Link(1, 0, 81, u"NED");  // plays in this match with slot 0's profile
    // Slot 4 is free on the card, so id 80 matches nothing there and the save leads to the menu.
    _MYBOWLER* b = Link(0, 4, 80, u"PIA");
    ASSERT_EQ(AutoSaveBowler(b), 1);
    ASSERT_EQ(Box().message, u"Data has changed.");
    Answer(u"SAVE MENU");
    EXPECT_FALSE(GameErrorDisplay);
    Step();
    Tap("A");  // the card
    ASSERT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
    // The highlight shows which panel has the input: 0 while a slot is chosen, -1 once the card
    // list is active again.
    EXPECT_EQ(AutoSaveGetCardMenu()->activeItem, 0) << "the first slot is highlighted";

    // Slot 0 holds the profile of a bowler in the match: 412, and back to the card list.
    Tap("A");
    EXPECT_EQ(Box().message, Text(412));
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Abort"}));
    Answer(u"Abort");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    EXPECT_EQ(AutoSaveGetCardMenu()->activeItem, -1);

    // A slot in use asks to overwrite; a free one asks to save.
    struct Ask {
        // The slot list opens on slot 0 each time. One press reaches slot 1, which is OLA's, and
        // two reach slot 2, which is free.
        int downs;
        std::u16string headline, message;
        // The order is part of the check: NO comes first where a profile would be lost, YES where
        // nothing is.
        std::vector<std::u16string> buttons;
    } asks[] = {
        {1,
         u"Overwrite",
         u"The Memory Card in Slot A has an existing Pinvale Bowling save game on it. Do you wish to overwrite it?",
         {u"NO", u"YES"}},
        {2, u"Notice", u"Do you want to save the bowler?", {u"YES", u"NO"}},
    };
    for (const Ask& a : asks) {
        Step();
        Tap("A");
        ASSERT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
        for (int i = 0; i < a.downs; i++)
            Tap("Down");
        Tap("A");
        EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CONFIRM);
        Step();
        EXPECT_EQ(Box().headline, a.headline);
        EXPECT_EQ(Box().message, a.message);
        EXPECT_EQ(Box().buttons, a.buttons);
        Answer(u"NO");
        EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    }

    // Overwriting slot 1: the profile takes the player's record and a new id.
    _MYBOWLER* earlier = Link(2, 1, 82, u"OLA");  // linked to slot 1 before, not in this match
    // A bowler who plays in this match would block slot 1 just as NED blocks slot 0, so this one
    // is taken out before the slot is chosen.
    earlier->inUse = 0;
    Step();
    Tap("A");
    Tap("Down");
    Tap("A");
    Step();
    ASSERT_EQ(Box().headline, u"Overwrite");
    Answer(u"YES");
    EXPECT_EQ(Box().headline, u"Overwriting");
    EXPECT_EQ(Box().message, u"Overwriting");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_STARTED);
    Step();
    // The status goes back to the slot list while the write is still running, so a failure leaves
    // the player there. Success then closes the menu and sets it to 0.
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
    StepsWhileBox(30);
    ASSERT_TRUE(SawMessage(u"Save Successful."));
    EXPECT_EQ(AutoSaveGetStatus(), 0);
    const _BOWLERSAVEDATA d = CardProfiles();
    const BowlerSaveSlot& s = d.slots[1];
    EXPECT_EQ(std::u16string(s.name), u"PIA");
    EXPECT_EQ(s.inUse, 1);
    EXPECT_EQ(s.character, BOWLER_ZIZI);
    EXPECT_EQ(s.leftHanded, 1);
    EXPECT_EQ(s.strength, 18);
    EXPECT_EQ(s.accuracy, 17);
    EXPECT_EQ(s.curve, 16);
    EXPECT_EQ(s.spin, 77.0f);
    EXPECT_EQ(s.stats[25], 5025);
    // Overwriting has to give a new id, as a link to the old profile is recognised as outdated by
    // its id alone.
    EXPECT_NE(s.id, 82);
    EXPECT_GE(s.id, 0);
    EXPECT_LT(s.id, 268435455);
    EXPECT_EQ(d.hasData, 1);
    EXPECT_EQ(d.slots[0].id, 81) << "the other profiles stay";
    EXPECT_EQ(b->profileId, s.id);
    EXPECT_EQ(b->saveSlot, 1);
    EXPECT_EQ(b->saveCard, 0);
    // The earlier link to that slot is no longer valid.
    GameErrorMenuDeactivate(0);
    // Back in the match with slot 1 and id 82 unchanged. The slot is in use, but its id is now
    // another one, so the save is refused.
    earlier->inUse = 1;
    ASSERT_EQ(AutoSaveBowler(earlier), 1);
    EXPECT_EQ(Box().message, u"Data has changed.");
    GameErrorMenuDeactivate(0);
    EXPECT_EQ(other->profileId, 81);
}

TEST_F(AutoSave, AFailedWriteKeepsTheOldFileAndReturnsToTheSlotList)
{
    WriteBowlers({{0, 91, u"QUIN"}});
    // The whole file is kept and not just the record, so a change outside the profile data would
    // be noticed as well.
    const std::vector<u8> before = CardFile("BOWLERS");
    _MYBOWLER* b = Link(0, 3, 90, u"RIA");
    AutoSaveStartSaveMenu(b);
    Step();
    Tap("A");
    Tap("A");  // slot 0, in use
    Step();
    ASSERT_EQ(Box().headline, u"Overwrite");
    // Set just before the answer that starts the write, so that no earlier write can use up the
    // fault.
    CARDTestInject(CARD_FN_WRITE, 1, CARD_RESULT_IOERROR, 1);
    Answer(u"YES");
    seen.clear();
    // Runs until the log holds a box other than the overwriting one. An empty log means that no
    // box has been recorded since it was cleared.
    for (int i = 0; i < 30 && (seen.empty() || seen.back().headline == u"Overwriting"); i++)
        Step();
    EXPECT_EQ(Box().headline, u"Notice");
    EXPECT_EQ(Box().message, kDamaged);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
    EXPECT_EQ(CardFile("BOWLERS"), before) << "the old file is intact";
    EXPECT_EQ(b->saveSlot, -1) << "the bowler is not linked to a profile it did not get";
    // The new profile had to go into the image before the write, so after the failure the image
    // must show QUIN's id again and not keep a profile the card never received.
    EXPECT_EQ(BowlerSaveData.slots[0].id, 91) << "the image is the card's again";
    EXPECT_EQ(MemCardIsSaveDataCorrupt(0), 0);
    Answer(u"Continue without saving");
    EXPECT_FALSE(GameErrorDisplay);
    Step();
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT) << "back in the slot list";
    Tap("B");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);

    // The card pulled during the save menu: the box says so and leads back to the card list.
    const char16_t glyph = static_cast<char16_t>(InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0));
    // The label contains the glyph of the button that activates a menu item, so it is built from
    // the current mapping instead of being written out.
    const std::u16string abort = std::u16string(u"Press \x08") + glyph + u" to abort";
    Tap("A");
    Tap("A");
    Step();
    ASSERT_EQ(Box().headline, u"Overwrite");
    Answer(u"YES");
    // Pulled after the answer, so the card disappears while the save is under way and not before
    // the question.
    CARDTestPull();
    for (int i = 0; i < 20 && Box().headline != u"Error"; i++)
        Step();
    // A few more frames show that the error stays up and is not replaced by the notice of the
    // removed card.
    Steps(3);
    EXPECT_EQ(Box().headline, u"Error");
    EXPECT_EQ(Box().message, kNoCard);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{abort}));
    Answer(abort);
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    CARDTestInsert();
    EXPECT_EQ(CardFile("BOWLERS"), before);
}

TEST_F(AutoSave, AnUnformattedCardIsFormattedAndTheBowlerSaved)
{
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    CardInsertedLastFrame = 0;
    Step();
    GameErrorMenuDeactivate(0);
    _MYBOWLER* b = Link(0, 2, 7, u"SAM");
    AutoSaveStartSaveMenu(b);
    Step();
    Tap("A");
    EXPECT_EQ(Box().message, Text(5));
    EXPECT_EQ(Box().buttons,
              (std::vector<std::u16string>{u"Format Memory Card", u"Continue without saving", u"Retry"}));
    // Stays set while the question about the card is open, even across Retry, and is cleared once
    // the save is through or the player goes on without saving.
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 1);
    Answer(u"Retry");  // the card is still unformatted: the same box
    // No Step runs between the answer and this check, so Retry looks at the card again within its
    // own callback.
    EXPECT_EQ(Box().message, Text(5));
    Answer(u"Format Memory Card");
    EXPECT_EQ(Box().headline, u"Format");
    EXPECT_EQ(Box().message, u"Formatting the Memory Card will erase all previously saved data. Continue?");
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"NO", u"YES"}));
    Answer(u"YES");
    EXPECT_EQ(Box().headline, u"Formatting");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_STARTED);
    StepsWhileBox(40);
    EXPECT_TRUE(SawMessage(u"Save Successful."));
    EXPECT_EQ(AutoSaveGetStatus(), 0);
    const _BOWLERSAVEDATA d = CardProfiles();
    EXPECT_EQ(std::u16string(d.slots[0].name), u"SAM");
    // Formatting leads straight to the save without a slot being chosen. The profile lands in slot
    // 0, not in the slot 2 the bowler was linked to before.
    EXPECT_EQ(b->saveSlot, 0);
    EXPECT_EQ(b->profileId, d.slots[0].id);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);

    // A damaged card found by Retry: its notice, and auto-save is switched off.
    GameErrorMenuDeactivate(0);
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    AutoSaveStartSaveMenu(b);
    Step();
    Tap("A");
    ASSERT_EQ(Box().message, Text(5));
    // The condition changes while the box is up, so Retry finds a different fault from the one the
    // box describes.
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    Answer(u"Retry");
    EXPECT_EQ(Box().message, kDamaged);
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Continue without saving", u"Retry"}));
    EXPECT_EQ(AutoSaveStatus, 0);
    Answer(u"Continue without saving");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_CARD);
    EXPECT_EQ(MemoryCardWaitingForAutoLoadAnswer, 0);
}

TEST_F(AutoSave, ErasingTheCorruptFileErasesBowlersOnly)
{
    // Gives the card a second file, so that the test can tell erasing BOWLERS from erasing
    // everything.
    MemCardCreateUnlocableFile(nullptr, 0, nullptr, nullptr);
    MemCardFlushDelayedWrite();
    WriteBowlers({{1, 3, u"TEO"}});
    CARDTestFlipBytes("BOWLERS", 0x2040 + 30, 1);
    // WriteBowlers read the file while it was still good. It has to be read again for the damage
    // to be noticed.
    Reload();
    ASSERT_EQ(MemCardIsSaveDataCorrupt(0), 1);
    AutoSaveStartSaveMenu(Link(0, 1, 3, u"TEO"));
    Step();
    Tap("A");
    EXPECT_EQ(Box().message, Text(8));
    EXPECT_EQ(Box().buttons, (std::vector<std::u16string>{u"Erase file", u"Continue without saving", u"Retry"}));
    // A deletion the card refuses leaves the file reported corrupt.
    CARDTestInject(CARD_FN_DELETE, 1, CARD_RESULT_IOERROR, 1);
    Answer(u"Erase file");
    EXPECT_FALSE(GameErrorDisplay);
    EXPECT_EQ(MemCardIsSaveDataCorrupt(0), 1);
    EXPECT_FALSE(CardFile("BOWLERS").empty());
    Step();
    Tap("A");
    ASSERT_EQ(Box().message, Text(8));
    // The refusal was used up by the first attempt, so the same choice now goes through.
    Answer(u"Erase file");
    EXPECT_TRUE(CardFile("BOWLERS").empty());
    EXPECT_FALSE(CardFile("SETTINGS").empty()) << "the settings stay";
    Step();
    EXPECT_EQ(Str(AutoSaveGetCardMenu()->message), u"No Pinvale bowlers found on the Memory Card in Slot A.");
    Tap("A");
    EXPECT_EQ(AutoSaveGetStatus(), AUTOSAVE_CHOOSE_SLOT);
    // The slot list opens without a BOWLERS file and offers five free slots, so the next save can
    // create the file anew.
    ASSERT_EQ(AutoSaveGetCardMenu()->itemCount, 5);
    EXPECT_EQ(Str(AutoSaveGetCardMenu()->items[4].label), u"--- EMPTY ---");
}

TEST_F(AutoSave, AMatchEndsWithBothNoticesAndTheProfileHoldsTheGame)
{
    WriteBowlers({{2, 444, u"UMA"}});
    // The profile as loaded for the match, then one open-play game of 150 counted into it.
    _MYBOWLER* b = Link(0, 2, 444, u"UMA");
    // Replaces the 5000s from Link with the counters of the profile, so the result on the card can
    // be checked as old value plus one game.
    for (int i = 0; i < MEMCARD_STATISTICS; i++)
        b->stats.counter[i] = BowlerSaveData.slots[2].stats[i];
    b->spin = BowlerSaveData.slots[2].spin;
    b->stats.counter[STAT_GAMES_PLAYED] += 1;
    b->stats.counter[STAT_GAMES_AVERAGED] += 1;
    b->stats.counter[STAT_PIN_TOTAL] += 150;
    b->stats.counter[STAT_FIRST_BALLS] += 12;
    b->stats.counter[STAT_STRIKES] += 3;
    // This bowler is in use but has no link. The sequence has to pass over it without a box and
    // without getting stuck.
    Bowlers[1].inUse = 1;  // a guest without a profile
    Bowlers[1].saveCard = Bowlers[1].saveSlot = -1;
    MusicVolume = 9;
    // No player action is given, so each box has to go away by itself for the sequence to finish
    // within the budget.
    const int frames = EndOfMatch(2000);
    EXPECT_LT(frames, 2000) << "the saves finish";
    std::vector<std::u16string> notices;
    // Leaves out the saving boxes, which have other headlines. What remains has to be exactly two
    // notices, the settings first and the bowler second.
    for (const Seen& s : seen)
        if (s.headline == u"Notice")
            notices.push_back(s.message);
    EXPECT_EQ(notices, (std::vector<std::u16string>{u"Autosave successful.", u"Save Successful."}));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().headline, u"Settings Auto Saving");
    const _BOWLERSAVEDATA d = CardProfiles();
    // FillSlot gave counter i of slot 2 the value 200 + i, to which the match added one game.
    EXPECT_EQ(d.slots[2].stats[STAT_GAMES_PLAYED], 200 + STAT_GAMES_PLAYED + 1);
    EXPECT_EQ(d.slots[2].stats[STAT_PIN_TOTAL], 200 + STAT_PIN_TOTAL + 150);
    EXPECT_EQ(d.slots[2].stats[STAT_STRIKES], 200 + STAT_STRIKES + 3);
    const std::vector<u8> settings = CardFile("SETTINGS");
    ASSERT_FALSE(settings.empty());
    EXPECT_EQ(settings[MEMCARD_HEADER_SIZE + 15], 9) << "the music volume was saved";
}
