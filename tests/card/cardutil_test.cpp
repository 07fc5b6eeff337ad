// The card-utility worker: posting while busy, the free-space fields, progress, the list's
// recovery of interrupted saves, the safe save, mounts shared with the main thread, shutdown.
#include "GCN/cardutil.h"
#include "card_fixture.h"
#include "vi/vi.h"

#include <chrono>
#include <thread>

using namespace cardtest;

namespace {

// One static array serves as the stack for each start of the worker, including the second start in
// the shutdown test, so the previous worker must have ended before CardUtilInit is called again.
alignas(32) unsigned char sStack[16384];
// Filled by the worker through CardUtilList and read by the main thread. The entries outlive a
// test, so just the first n that CardUtilLockDirectory reports have a meaning.
CardUtilDirent sDirectory[CARD_MAX_FILE];

class CardUtilTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // The end of the array is handed over, not its start, because the stack grows downward.
        CardUtilInit(sStack + sizeof sStack, sizeof sStack, 18);
    }
    void TearDown() override
    {
        // The worker is stopped first, so that no card command is running while the base fixture
        // tears down.
        CardUtilShutdown();
        CardTest::TearDown();
    }
    // Posts until the worker takes the request (it may still be on its first pass).
    template <typename F> void Post(F post)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        s32 r;
        // Any nonzero answer is tried again and the loop ends at the first 0, so one call of Post
        // queues one command. A failed assertion below leaves Post alone: Run still goes on to
        // WaitDone.
        while ((r = post()) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(r, 0);
    }
    s32 WaitDone()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A result code of -1 means the command is still running. After five seconds that -1 is
        // returned as it is, so a stuck worker fails the caller's comparison instead of hanging
        // the test.
        while (CardUtilResultCode() == -1 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return CardUtilResultCode();
    }
    template <typename F> s32 Run(F post)
    {
        Post(post);
        return WaitDone();
    }
    // A file of this game made on the main thread; comment at `comment` (CARD_ADDR_NONE: none).
    void Make(const char* name, u32 blocks, u32 comment, u8 fill)
    {
        ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
        CARDFileInfo f;
        ASSERT_EQ(CARDCreate(0, name, blocks * 8192, &f), 0);
        std::vector<u8> data(blocks * 8192, fill);
        // The name covers the first bytes only, so byte 100 still holds the fill. The tests read
        // that byte to tell which file they have.
        std::memcpy(data.data(), name, std::strlen(name));
        ASSERT_EQ(CARDWrite(&f, data.data(), static_cast<s32>(data.size()), 0), 0);
        CARDStat st;
        ASSERT_EQ(CARDGetStatus(0, f.fileNo, &st), 0);
        // CARD_ADDR_NONE here makes the file look like a save that was interrupted before its
        // status was written.
        st.commentAddr = comment;
        // Banner and icon follow each other from here: 0x40 + 0x1800 (96x32 texels of two bytes) +
        // 0x800 (32x32) ends at 0x2040, where PLAIN keeps its comment.
        st.iconAddr = 0x40;
        CARDSetBannerFormat(&st, CARD_STAT_BANNER_RGB5A3);
        CARDSetIconFormat(&st, 0, CARD_STAT_ICON_RGB5A3);
        CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_SLOW);
        ASSERT_EQ(CARDSetStatus(0, f.fileNo, &st), 0);
        CARDClose(&f);
        CARDUnmount(0);
    }
    bool Exists(const char* name)
    {
        // This mount belongs to the main thread and is given back below, so the helper can be
        // called whether or not the worker has the card mounted.
        CARDMount(0, nullptr, nullptr);
        CARDFileInfo f;
        bool ok = CARDOpen(0, name, &f) == 0;
        if (ok)
            CARDClose(&f);
        CARDUnmount(0);
        return ok;
    }
};

}  // namespace

TEST_F(CardUtilTest, APostWhileACommandRunsAnswersBusyAndChangesNothing)
{
    // Gets the worker past its first pass and idle again. The mount below is posted just once,
    // without Post's retries, and has to be taken at once.
    Post([] { return CardUtilUnmount(0); });
    WaitDone();
    CARDTestLogStart();
    // Closed before the mount is posted; otherwise the worker could run through its card calls
    // before the main thread had a chance to post against it.
    CARDTestCloseGate();
    ASSERT_EQ(CardUtilMount(0, nullptr), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Once a waiter is counted, the worker is held inside the mount command and the four posts
    // below are certain to meet a busy worker.
    while (CARDTestGateWaiters() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(CARDTestGateWaiters(), 1);
    EXPECT_EQ(CardUtilUnmount(0), -1);
    EXPECT_EQ(CardUtilFormat(0), -1);
    EXPECT_EQ(CardUtilList(0, sDirectory), -1);
    EXPECT_EQ(CardUtilErase(0, 3), -1);
    EXPECT_EQ(CardUtilResultCode(), -1);
    CARDTestOpenGate();
    // This is the mount's own result: the refused posts replaced neither the request nor its code.
    EXPECT_EQ(WaitDone(), 0);
    // Only the mount ran.
    std::vector<int> funcs;
    for (int i = 0; i < CARDTestLogCount(); i++)
        funcs.push_back(CARDTestLogEntry(i).func);
    // One mount makes these four card calls in this order. A refused unmount, format or erase that
    // ran after all would add its own entry.
    EXPECT_EQ(funcs, (std::vector<int>{CARD_FN_MOUNT, CARD_FN_SECTORSIZE, CARD_FN_CHECK, CARD_FN_FREEBLOCKS}));
    EXPECT_EQ(CardUtilNumFiles(), 0);
}

TEST_F(CardUtilTest, MountFillsTheFreeFieldsOnlyForAHealthyCard)
{
    Make("ONE", 2, 0, 1);
    EXPECT_EQ(Run([] { return CardUtilMount(0, nullptr); }), 0);
    // An empty card has 251 free blocks, as the format below shows, and ONE takes two of them: 251
    // - 2 = 249. One of the 127 directory entries is used, which leaves 126.
    EXPECT_EQ(CardUtilByteNotUsed(), 249 * 8192);
    EXPECT_EQ(CardUtilFilesNotUsed(), 126);
    EXPECT_EQ(CardUtilSectorSize(), 8192);
    EXPECT_EQ(CardUtilBlocksNotUsed(), 249);
    EXPECT_EQ(CardUtilGetProgress(0), 100);
    // Unmounted between the cases so that each mount starts afresh and its fields cannot be those
    // of the mount before.
    Run([] { return CardUtilUnmount(0); });

    const struct {
        int condition;
        s32 result;
    } cases[] = {{CARD_TEST_UNFORMATTED, CARD_RESULT_BROKEN},
                 {CARD_TEST_ENCODING, CARD_RESULT_ENCODING},
                 {CARD_TEST_DAMAGED, CARD_RESULT_IOERROR}};
    for (const auto& c : cases) {
        CARDTestSetCondition(c.condition);
        EXPECT_EQ(Run([] { return CardUtilMount(0, nullptr); }), c.result);
        // The healthy mount had left 249 blocks here, so a zero shows that old numbers do not
        // survive into a card that cannot be used.
        EXPECT_EQ(CardUtilByteNotUsed(), 0);
        EXPECT_EQ(CardUtilFilesNotUsed(), 0);
        Run([] { return CardUtilUnmount(0); });
    }
    CARDTestSetCondition(CARD_TEST_SOUND);
    // An absent card is tested apart from the table because it is a matter of presence, not of the
    // condition of the contents.
    CARDTestPull();
    EXPECT_EQ(Run([] { return CardUtilMount(0, nullptr); }), CARD_RESULT_NOCARD);
    EXPECT_EQ(CardUtilByteNotUsed(), 0);
    CARDTestInsert();
    // Format: erases and reads the free space.
    Run([] { return CardUtilMount(0, nullptr); });
    EXPECT_EQ(Run([] { return CardUtilFormat(0); }), 0);
    // All 251 blocks are free again without another mount: the format command itself refreshed the
    // field.
    EXPECT_EQ(CardUtilByteNotUsed(), 251 * 8192);
    EXPECT_FALSE(Exists("ONE"));
}

TEST_F(CardUtilTest, ProgressStaysWithinZeroAndHundred)
{
    // 200 blocks keep the worker busy long enough to be sampled. The buffer and the status are
    // static because the worker reads them through pointers after the post has returned.
    static std::vector<u8> data(200 * 8192, 0x5A);
    static CARDStat status;
    std::memset(&status, 0, sizeof status);
    std::strcpy(status.fileName, "LARGE");
    status.length = static_cast<u32>(data.size());
    status.iconAddr = CARD_ADDR_NONE;
    status.commentAddr = 0;
    Run([] { return CardUtilMount(0, nullptr); });
    // Post, not Run: the main thread has to stay free to read the progress while the save is under
    // way.
    Post([] { return CardUtilSave(0, &status, data.data()); });
    // Both start values lie outside the range, so the first sample replaces them. They also pass
    // the checks below, so a save that ends before the first sample does not fail the test.
    int lowest = 1000, highest = -1000;
    while (CardUtilResultCode() == -1) {
        int p = CardUtilGetProgress(0);
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    EXPECT_EQ(CardUtilResultCode(), 0);
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 100);
    EXPECT_EQ(CardUtilGetProgress(0), 100);
}

TEST_F(CardUtilTest, ListFinishesInterruptedSavesAndReadsEntries)
{
    Make("~DONE", 2, 0, 1);               // complete, no DONE: becomes DONE
    Make("~HALF", 2, CARD_ADDR_NONE, 2);  // status never written: deleted
    Make("KEPT", 2, 0, 3);
    Make("~KEPT", 2, 0, 4);  // KEPT exists: the old one stays
    Make("PLAIN", 2, 0x2040, 5);
    Gci theirs;
    // A temporary-looking name that belongs to another game. The recovery must neither rename nor
    // delete it.
    theirs.game = "ZZZE";
    theirs.name = "~THEIRS";
    theirs.commentAddr = 0;
    WriteHost("theirs.gci", BuildGci(theirs));
    // The comment of PLAIN.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "PLAIN", &f), 0);
    char comment[64] = "Pinvale Bowling";
    // The comment is two strings of 32 bytes each. The initialiser zeroed the rest of the array,
    // so both are terminated.
    std::strcpy(comment + 32, "Saved Bowlers");
    ASSERT_EQ(CARDWrite(&f, comment, 64, 0x2040), 0);
    // Three icons played forwards and back.
    CARDStat st;
    ASSERT_EQ(CARDGetStatus(0, f.fileNo, &st), 0);
    CARDSetIconAnim(&st, CARD_STAT_ANIM_BOUNCE);
    // Two bits per icon, icon 0 lowest. Slow, fast and middle last 12, 4 and 8 in the period
    // checked below.
    st.iconSpeed = CARD_STAT_SPEED_SLOW | (CARD_STAT_SPEED_FAST << 2) | (CARD_STAT_SPEED_MIDDLE << 4);
    ASSERT_EQ(CARDSetStatus(0, f.fileNo, &st), 0);
    CARDClose(&f);
    CARDUnmount(0);

    Run([] { return CardUtilMount(0, nullptr); });
    EXPECT_EQ(Run([] { return CardUtilList(0, sDirectory); }), 0);
    EXPECT_TRUE(Exists("DONE"));
    EXPECT_FALSE(Exists("~DONE"));
    EXPECT_FALSE(Exists("~HALF"));
    EXPECT_FALSE(Exists("HALF"));
    EXPECT_FALSE(Exists("~KEPT"));
    EXPECT_TRUE(Exists("KEPT"));
    EXPECT_TRUE(fs::exists(dir_ / "theirs.gci"));
    std::vector<unsigned char> kept(16384);
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    ASSERT_EQ(CARDOpen(0, "KEPT", &f), 0);
    CARDRead(&f, kept.data(), 16384, 0);
    CARDClose(&f);
    CARDUnmount(0);
    // Byte 100 is 3 in KEPT and 4 in ~KEPT, so this tells that the finished file survived and was
    // not replaced by the temporary one.
    EXPECT_EQ(kept[100], 3);

    int n = CardUtilLockDirectory();
    // The names are copied under the lock because the worker writes the same table.
    std::vector<std::string> names;
    for (int i = 0; i < n; i++)
        names.push_back(sDirectory[i].stat.fileName);
    CardUtilUnlockDirectory();
    // Sorted because the test does not depend on the order of the directory.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DONE", "KEPT", "PLAIN"}));
    EXPECT_EQ(CardUtilNumFiles(), 3);
    for (int i = 0; i < n; i++) {
        const CardUtilDirent& e = sDirectory[i];
        if (std::string(e.stat.fileName) == "PLAIN") {
            EXPECT_STREQ(e.comment[0], "Pinvale Bowling");
            EXPECT_STREQ(e.comment[1], "Saved Bowlers");
            // The images start at the icon address: the file's first bytes are its name.
            EXPECT_EQ(e.image[0], 5);
            // Three icons forwards and back give 0, 1, 2, 1: the end icons are not repeated, so
            // there are 2 * 3 - 2 = 4 steps. Each start is the sum of the durations before it: 0,
            // 12, 12 + 4, 16 + 8, and the last step ends at 28.
            ASSERT_EQ(e.steps, 4);
            EXPECT_EQ(e.period, 12 + 4 + 8 + 4);
            EXPECT_EQ(std::vector<s32>(e.start, e.start + 4), (std::vector<s32>{0, 12, 16, 24}));
            EXPECT_EQ(std::vector<s32>(e.icon, e.icon + 4), (std::vector<s32>{0, 1, 2, 1}));
            int icon = CardUtilDrawAnimatedIcon(&sDirectory[i], 0, 0, 32);
            // The test sets no moment within the period, so any of the three icons is right.
            EXPECT_TRUE(icon >= 0 && icon <= 2);
        } else {
            // Make gives one slow icon, hence a single step of 12.
            EXPECT_EQ(e.steps, 1);
            EXPECT_EQ(e.period, 12);
            EXPECT_EQ(CardUtilDrawAnimatedIcon(&sDirectory[i], 0, 0, 32), 0);
        }
    }

    // Erase removes the entry and reads the free space.
    int plain = -1;
    for (int i = 0; i < n; i++)
        plain = std::string(sDirectory[i].stat.fileName) == "PLAIN" ? sDirectory[i].fileNo : plain;
    // Erase takes the card's file number, not the index into the table; -1 would mean that PLAIN
    // was not listed.
    ASSERT_GE(plain, 0);
    EXPECT_EQ(Run([plain] { return CardUtilErase(0, plain); }), 0);
    EXPECT_EQ(CardUtilNumFiles(), 2);
    EXPECT_FALSE(Exists("PLAIN"));
    // Two blocks each for DONE and KEPT and one for the other game's file stay in use: 251 - 5 =
    // 246.
    EXPECT_EQ(CardUtilByteNotUsed(), (251 - 2 - 2 - 1) * 8192);
}

TEST_F(CardUtilTest, SaveWritesSafelyAndRefusesBadNames)
{
    static std::vector<u8> first(16384, 0x11), second(16384, 0x22);
    static CARDStat status;
    std::memset(&status, 0, sizeof status);
    std::strcpy(status.fileName, "BOWLERS");
    status.length = 16384;
    status.bannerFormat = CARD_STAT_BANNER_RGB5A3;
    status.iconAddr = 0x40;
    CARDSetIconFormat(&status, 0, CARD_STAT_ICON_RGB5A3);
    CARDSetIconSpeed(&status, 0, CARD_STAT_SPEED_SLOW);
    status.commentAddr = 0;
    Run([] { return CardUtilMount(0, nullptr); });
    // The list comes first so that the saves have a table to keep up to date: the counts below
    // change without another list.
    Run([] { return CardUtilList(0, sDirectory); });
    EXPECT_EQ(Run([] { return CardUtilSave(0, &status, first.data()); }), 0);
    EXPECT_EQ(CardUtilNumFiles(), 1);
    EXPECT_EQ(CardUtilByteNotUsed(), 249 * 8192);
    // Saving under an existing name replaces the file, so the count stays at 1 and no temporary
    // file is left.
    EXPECT_EQ(Run([] { return CardUtilSave(0, &status, second.data()); }), 0);
    EXPECT_EQ(CardUtilNumFiles(), 1);
    EXPECT_FALSE(Exists("~BOWLERS"));
    fs::path host = HostFileOf("BOWLERS");
    ASSERT_FALSE(host.empty());
    Gci g;
    // The host file is parsed directly, so the data and status are checked without relying on the
    // worker's own read.
    ASSERT_TRUE(ParseGci(Slurp(host), &g));
    EXPECT_EQ(g.data, second);
    EXPECT_EQ(g.iconAddr, 0x40u);
    EXPECT_EQ(g.bannerFormat, 2u);
    EXPECT_EQ(g.iconSpeed, 3u);
    EXPECT_EQ(g.commentAddr, 0u);

    // Read: the whole file.
    static std::vector<u8> back(16384);
    // Taken after the second save, so it is the number of the file that replaced the first one.
    int fileNo = sDirectory[0].fileNo;
    EXPECT_EQ(Run([fileNo] { return CardUtilOpen(0, fileNo, back.data()); }), 0);
    EXPECT_EQ(back, second);

    // The snapshot is compared at the end and covers both refusals. The one save that succeeds in
    // between is deleted again for that reason.
    auto before = Snapshot();
    std::strcpy(status.fileName, "12345678901234567890123456789012");
    EXPECT_EQ(Run([] { return CardUtilSave(0, &status, first.data()); }), CARD_RESULT_NAMETOOLONG);
    // 31 characters are the longest name accepted: the "~" of the temporary file brings it to 32.
    std::strcpy(status.fileName, "1234567890123456789012345678901");
    EXPECT_EQ(Run([] { return CardUtilSave(0, &status, first.data()); }), 0);
    CARDMount(0, nullptr, nullptr);
    CARDDelete(0, "1234567890123456789012345678901");
    CARDUnmount(0);
    // A leading "~" is reserved for temporary files; the recovery would take such a save for an
    // interrupted one.
    std::strcpy(status.fileName, "~BOWLERS");
    EXPECT_EQ(Run([] { return CardUtilSave(0, &status, first.data()); }), CARD_RESULT_FATAL_ERROR);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardUtilTest, AWorkerUnmountLeavesTheMainThreadsFileOpen)
{
    Make("OPEN", 2, 0, 7);
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "OPEN", &f), 0);
    EXPECT_EQ(Run([] { return CardUtilMount(0, nullptr); }), 0);
    // The worker gives back its own mount only. The main thread's mount and open file have to
    // outlive it, which the read below proves.
    EXPECT_EQ(Run([] { return CardUtilUnmount(0); }), 0);
    std::vector<u8> back(8192);
    EXPECT_EQ(CARDRead(&f, back.data(), 8192, 0), 0);
    EXPECT_EQ(back[100], 7);
    CARDClose(&f);
    CARDUnmount(0);
}

TEST_F(CardUtilTest, TheWorkerLeavesAtShutdownAndStartsAgain)
{
    Run([] { return CardUtilMount(0, nullptr); });
    CardUtilShutdown();
    CardUtilShutdown();  // nothing left to stop
    // The new worker gets the same stack and may still be on its first pass; Run's retries cover
    // that.
    CardUtilInit(sStack + sizeof sStack, sizeof sStack, 18);
    EXPECT_EQ(Run([] { return CardUtilMount(0, nullptr); }), 0);
}

// No fixture: these calls need neither the worker nor a card.
TEST(CardUtilIcon, AnEntryWithoutIconsHasNone)
{
    static CardUtilDirent ent;
    // All zero means no steps, which the call must answer with -1 just as it does for a null
    // entry.
    std::memset(&ent, 0, sizeof ent);
    EXPECT_EQ(CardUtilDrawAnimatedIcon(&ent, 0, 0, 32), -1);
    EXPECT_EQ(CardUtilDrawAnimatedIcon(nullptr, 0, 0, 32), -1);
    // Has no result to check; it has to return from an entry without an image.
    CardUtilDrawIcon(&ent, 0, 0, 32);
}
