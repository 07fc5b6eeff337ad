// The memory-card library over a folder: round trips, the file layout read and written by an
// independent reader, atomic host writes, card conditions, injected answers, space accounting,
// host failures and mounts held per thread.
#include "card_fixture.h"
#include "dvd/dvd.h"

#include <functional>

#include <thread>

using namespace cardtest;

namespace {

// Byte i is (i * 31 + seed * 7 + i / 97) mod 256: with seed 1, byte 0 is 7, byte 1 is 38 and byte
// 97 is 3015 & 0xFF = 199. The i / 97 term keeps the bytes from repeating every 256, so a block
// read from the wrong offset does not compare equal. Neighbouring seeds differ by 7 at every byte,
// so a mix of old and new data shows too.
std::vector<unsigned char> Pattern(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<unsigned char>((i * 31 + seed * 7 + i / 97) & 0xFF);
    return v;
}

// Only the name and block count are set; the other fields keep the defaults of Gci, whose game
// codes CARDOpen accepts as this game's own further down. The data is left for the caller to fill.
Gci Named(const char* name, unsigned blocks = 1)
{
    Gci g;
    g.name = name;
    g.blocks = blocks;
    return g;
}

// Looks at the folder itself and not below it, and goes by the last extension alone.
bool HasTempFile(const fs::path& dir)
{
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".tmp")
            return true;
    }
    return false;
}

// Makes a file of this game with `bytes` of data and a written status (comment at 0).
void MakeFile(const char* name, const std::vector<unsigned char>& bytes)
{
    CARDFileInfo f;
    // The card must be mounted, and the size a multiple of 8192, since a partial block is refused.
    // A failed ASSERT here returns from this helper only; the calling test records the failure but
    // runs on.
    ASSERT_EQ(CARDCreate(0, name, static_cast<u32>(bytes.size()), &f), 0);
    ASSERT_EQ(CARDWrite(&f, bytes.data(), static_cast<s32>(bytes.size()), 0), 0);
    CARDStat st;
    // The status is read first and written back with one field changed, so the rest of it keeps
    // the values the library gave at creation.
    ASSERT_EQ(CARDGetStatus(0, f.fileNo, &st), 0);
    st.commentAddr = 0;
    ASSERT_EQ(CARDSetStatus(0, f.fileNo, &st), 0);
    ASSERT_EQ(CARDClose(&f), 0);
}

}  // namespace

// Walks one file through its whole life on one mount. The steps form a script and not a set of
// separate cases: each relies on the card and the open file left by the ones before it.
TEST_F(CardTest, RoundTripsAnswerTheirResults)
{
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    EXPECT_EQ(CARDCheck(0), 0);
    u32 sector = 0;
    EXPECT_EQ(CARDGetSectorSize(0, &sector), 0);
    EXPECT_EQ(sector, 8192u);
    s32 bytes = 0, files = 0;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    // A 16 Mbit card has 256 blocks of 8192 bytes, and the first 5 hold the card's own records,
    // which leaves 251. The directory has room for 127 files.
    EXPECT_EQ(bytes, 251 * 8192);
    EXPECT_EQ(files, 127);

    // Exactly the two blocks that the file ROUND is created with, so a write at offset 0 fills it
    // to the end.
    const std::vector<unsigned char> data = Pattern(16384, 1);
    CARDFileInfo f;
    // The lambdas capture by reference and run only in the loop below. They share f, so "status"
    // works on the file that "open" left there, and moving a step changes what the later ones see.
    struct Step {
        const char* what;
        std::function<s32()> call;
        s32 expect;
    } steps[] = {
        {"create", [&] { return CARDCreate(0, "ROUND", 16384, &f); }, 0},
        {"create again",
         [&] {
             // A CARDFileInfo of its own keeps the refused create away from f, which still stands
             // for the open ROUND.
             CARDFileInfo g;
             return CARDCreate(0, "ROUND", 8192, &g);
         },
         CARD_RESULT_EXIST},
        {"create partial block",
         [&] {
             // 100 bytes is not a whole number of 8192-byte blocks, so the size is refused before
             // a file exists.
             CARDFileInfo g;
             return CARDCreate(0, "PART", 100, &g);
         },
         CARD_RESULT_FATAL_ERROR},
        {"create long name",
         [&] {
             // The name has 33 characters, one more than a directory entry can hold; a name of
             // exactly 32 is accepted in the host folder test.
             CARDFileInfo g;
             return CARDCreate(0, "123456789012345678901234567890123", 8192, &g);
         },
         CARD_RESULT_NAMETOOLONG},
        {"write", [&] { return CARDWrite(&f, data.data(), 16384, 0); }, 0},
        {"write past end", [&] { return CARDWrite(&f, data.data(), 16, 16380); }, CARD_RESULT_FATAL_ERROR},
        {"read",
         [&] {
             std::vector<unsigned char> back(16384);
             s32 r = CARDRead(&f, back.data(), 16384, 0);
             // The result and the comparison fold into one number. No step expects -999, so wrong
             // bytes fail the step even when the read itself answered 0.
             return r == 0 && back == data ? 0 : -999;
         },
         0},
        {"read part",
         [&] {
             unsigned char back[100];
             // Neither the offset nor the length is a multiple of a block, so this shows that a
             // read may start and stop anywhere inside the file.
             s32 r = CARDRead(&f, back, 100, 8000);
             return r == 0 && std::memcmp(back, data.data() + 8000, 100) == 0 ? 0 : -999;
         },
         0},
        {"close", [&] { return CARDClose(&f); }, 0},
        {"close twice", [&] { return CARDClose(&f); }, CARD_RESULT_FATAL_ERROR},
        {"open", [&] { return CARDOpen(0, "ROUND", &f); }, 0},
        {"open missing",
         [&] {
             CARDFileInfo g;
             return CARDOpen(0, "NONE", &g);
         },
         CARD_RESULT_NOFILE},
        {"status",
         [&] {
             CARDStat st;
             s32 r = CARDGetStatus(0, f.fileNo, &st);
             // The game and company codes are compared by length because they are bare bytes with
             // no terminator.
             return r == 0 && std::string(st.fileName) == "ROUND" && st.length == 16384 && st.time == 700000000 &&
                            std::memcmp(st.gameName, "PVBE", 4) == 0 && std::memcmp(st.company, "00", 2) == 0
                        ? 0
                        : -999;
         },
         0},
        {"set status",
         [&] {
             CARDStat st;
             CARDGetStatus(0, f.fileNo, &st);
             CARDSetBannerFormat(&st, CARD_STAT_BANNER_RGB5A3);
             CARDSetIconAnim(&st, CARD_STAT_ANIM_LOOP);
             // The graphics start at 0x40 and the offsets follow from the formats. An RGB5A3
             // banner is 96 * 32 * 2 = 0x1800 bytes, so icon 0 sits at 0x1840; one 32 * 32 * 2 =
             // 0x800 byte icon then puts the data at 0x2040. Icon 1 has no format and so no
             // address.
             st.iconAddr = 0x40;
             CARDSetIconFormat(&st, 0, CARD_STAT_ICON_RGB5A3);
             CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_SLOW);
             st.commentAddr = 0;
             s32 r = CARDSetStatus(0, f.fileNo, &st);
             CARDStat back;
             // The status is read again from the library, since the offsets are worked out there
             // and not in the caller's copy.
             CARDGetStatus(0, f.fileNo, &back);
             return r == 0 && back.offsetBanner == 0x40 && back.offsetIcon[0] == 0x1840 && back.offsetData == 0x2040 &&
                            back.offsetIcon[1] == CARD_ADDR_NONE && back.iconSpeed == 3 && back.commentAddr == 0
                        ? 0
                        : -999;
         },
         0},
        {"set status comment outside",
         [&] {
             CARDStat st;
             CARDGetStatus(0, f.fileNo, &st);
             // A comment takes 64 bytes, and this address leaves only 32 before the end of the
             // file, so the status is refused.
             st.commentAddr = 16384 - 32;
             return CARDSetStatus(0, f.fileNo, &st);
         },
         CARD_RESULT_FATAL_ERROR},
        {"rename", [&] { return CARDRename(0, "ROUND", "TRIP"); }, 0},
        {"read after rename",
         [&] {
             std::vector<unsigned char> back(16384);
             // f was opened under the old name. An open file follows its directory entry and not
             // its name, so it reads on after the rename.
             s32 r = CARDRead(&f, back.data(), 16384, 0);
             return r == 0 && back == data ? 0 : -999;
         },
         0},
        {"open old name",
         [&] {
             CARDFileInfo g;
             return CARDOpen(0, "ROUND", &g);
         },
         CARD_RESULT_NOFILE},
        {"rename onto existing",
         [&] {
             CARDFileInfo g;
             // OTHER has to exist for the rename to collide with it. It also stays on the card
             // until "format", where "open after format" uses it to show that the files are gone.
             CARDCreate(0, "OTHER", 8192, &g);
             CARDClose(&g);
             return CARDRename(0, "TRIP", "OTHER");
         },
         CARD_RESULT_EXIST},
        {"delete", [&] { return CARDDelete(0, "TRIP"); }, 0},
        {"read deleted",
         [&] {
             unsigned char b[4];
             // f was never closed, yet its file is gone, so the read answers NOFILE and not old
             // data.
             return CARDRead(&f, b, 4, 0);
         },
         CARD_RESULT_NOFILE},
        {"delete again", [&] { return CARDDelete(0, "TRIP"); }, CARD_RESULT_NOFILE},
        {"format", [&] { return CARDFormat(0); }, 0},
        {"open after format",
         [&] {
             CARDFileInfo g;
             return CARDOpen(0, "OTHER", &g);
         },
         CARD_RESULT_NOFILE},
    };
    // EXPECT lets the later steps run after a failure, and the step's text names the one that
    // broke. A failure early on can pull later steps down with it, so read the first one.
    for (const Step& s : steps)
        EXPECT_EQ(s.call(), s.expect) << s.what;
    // After the format every block and entry is free again, so nothing the script made is still
    // counted.
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    EXPECT_EQ(bytes, 251 * 8192);
    EXPECT_EQ(files, 127);
    EXPECT_EQ(CARDUnmount(0), 0);
    EXPECT_EQ(CARDCheck(0), CARD_RESULT_NOCARD);
}

// Checks the host file in both directions: what the library writes is parsed by ParseGci, and what
// BuildGci writes is read back through the card calls. A mistake made alike in the library's own
// reading and writing would pass a plain round trip but not this.
TEST_F(CardTest, IndependentReaderSeesEveryFieldAsSet)
{
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    const std::vector<unsigned char> data = Pattern(16384, 2);
    MakeFile("SETTINGS", data);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "SETTINGS", &f), 0);
    CARDStat st;
    ASSERT_EQ(CARDGetStatus(0, f.fileNo, &st), 0);
    st.bannerFormat = CARD_STAT_BANNER_RGB5A3 | 0x80;  // another bit of the byte is kept
    st.iconAddr = 0x40;
    // Each icon takes two bits, icon 0 lowest. The formats give 2 | (1 << 2) = 6 and the speeds 3
    // | (1 << 2) = 7, the values expected in the file below.
    st.iconFormat = CARD_STAT_ICON_RGB5A3 | (CARD_STAT_ICON_C8 << 2);
    st.iconSpeed = CARD_STAT_SPEED_SLOW | (CARD_STAT_SPEED_FAST << 2);
    st.commentAddr = 0x20;
    // Set after the file was made and before its status is written, so finding 123456 in the file
    // proves that the time was stamped anew and not kept from the creation.
    CARDTestSetClock(123456);
    ASSERT_EQ(CARDSetStatus(0, f.fileNo, &st), 0);
    CARDClose(&f);

    fs::path host = HostFileOf("SETTINGS");
    ASSERT_FALSE(host.empty());
    // The card's codes for this game are the disc's.
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->gameName, 4), "PVBE");
    EXPECT_EQ(std::string(DVDGetCurrentDiskID()->company, 2), "00");
    // The host name is company, game and card name joined by dashes.
    EXPECT_EQ(host.filename().string(), "00-PVBE-SETTINGS.gci");
    Gci g;
    ASSERT_TRUE(ParseGci(Slurp(host), &g));
    EXPECT_EQ(g.game, "PVBE");
    EXPECT_EQ(g.maker, "00");
    EXPECT_EQ(g.pad1, 0xFFu);
    // RGB5A3 is 2, and with the extra bit 0x80 the byte is 0x82: the library must store it whole
    // and not just the bits it understands.
    EXPECT_EQ(g.bannerFormat, 0x82u);
    EXPECT_EQ(g.name, "SETTINGS");
    EXPECT_EQ(g.time, 123456u);
    EXPECT_EQ(g.iconAddr, 0x40u);
    EXPECT_EQ(g.iconFormat, 0x6u);
    EXPECT_EQ(g.iconSpeed, 0x7u);
    EXPECT_EQ(g.permissions, 4u);
    EXPECT_EQ(g.copies, 0u);
    // Blocks 0 to 4 belong to the card itself, so no file can start below 5.
    EXPECT_GE(g.firstBlock, 5u);
    EXPECT_EQ(g.blocks, 2u);
    EXPECT_EQ(g.pad2, 0xFFFFu);
    EXPECT_EQ(g.commentAddr, 0x20u);
    EXPECT_EQ(g.data, data);
    // A 64-byte directory entry followed by two full blocks, with nothing between or after them.
    EXPECT_EQ(Slurp(host).size(), 64u + 16384u);

    // A file the reader writes (another game's, with a bounce animation) is read by the library.
    Gci other;
    other.game = "ZZZE";
    other.maker = "99";
    other.name = "their save";
    other.time = 42;
    other.bannerFormat = CARD_STAT_BANNER_C8 | CARD_STAT_ANIM_BOUNCE;
    other.iconAddr = 0x100;
    other.iconFormat = CARD_STAT_ICON_C8 | (CARD_STAT_ICON_C8 << 2);
    // Two bits for each icon again: 0x5 is speed 1 for icons 0 and 1, and the zero above them ends
    // the animation.
    other.iconSpeed = 0x5;
    other.commentAddr = 0;
    other.blocks = 3;
    other.data = Pattern(3 * 8192, 3);
    WriteHost("theirs.gci", BuildGci(other));
    // The file was put in the folder behind the library's back; mounting again is what makes it
    // read the folder anew.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    int found = -1;
    // The search goes by file number because CARDOpen finds only this game's files, as the check
    // further down shows. Empty numbers answer an error and are passed over.
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        CARDStat s;
        if (CARDGetStatus(0, i, &s) == 0 && std::string(s.fileName) == "their save") {
            found = i;
            st = s;
        }
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(std::memcmp(st.gameName, "ZZZE", 4), 0);
    EXPECT_EQ(std::memcmp(st.company, "99", 2), 0);
    EXPECT_EQ(st.time, 42u);
    EXPECT_EQ(st.length, 3u * 8192);
    EXPECT_EQ(CARDGetIconAnim(&st), CARD_STAT_ANIM_BOUNCE);
    // The layout from 0x100 on: a C8 banner of 96 * 32 = 3072 bytes, its 512-byte palette, two
    // icons of 1024 bytes each, then one 512-byte palette that both icons share. The data
    // therefore starts at 256 + 3072 + 512 + 2048 + 512 = 6400.
    EXPECT_EQ(st.offsetBanner, 0x100u);
    EXPECT_EQ(st.offsetBannerTlut, 0x100u + 3072);
    EXPECT_EQ(st.offsetIcon[0], 0x100u + 3072 + 512);
    EXPECT_EQ(st.offsetIcon[1], 0x100u + 3072 + 512 + 1024);
    EXPECT_EQ(st.offsetIconTlut, 0x100u + 3072 + 512 + 2048);
    EXPECT_EQ(st.offsetData, 0x100u + 3072 + 512 + 2048 + 512);
    EXPECT_EQ(st.commentAddr, 0u);
    // Other games' files are used space, readable by status only, and untouched.
    s32 bytes = 0, files = 0;
    CARDFreeBlocks(0, &bytes, &files);
    // SETTINGS takes 2 blocks and the other game's file 3, so 246 blocks and 125 entries are left.
    EXPECT_EQ(bytes, (251 - 2 - 3) * 8192);
    EXPECT_EQ(files, 125);
    CARDFileInfo g2;
    EXPECT_EQ(CARDFastOpen(0, found, &g2), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDFastDelete(0, found), CARD_RESULT_NOPERM);
    EXPECT_EQ(CARDOpen(0, "their save", &g2), CARD_RESULT_NOFILE);
    EXPECT_TRUE(fs::exists(dir_ / "theirs.gci"));
}

// Runs each kind of change against each tear point, twelve rounds in all, and asks two things of
// every round: the files from before are untouched right after the failure, and the next mount
// clears away what the failed write left behind.
TEST_F(CardTest, TornHostWritesKeepThePreviousFile)
{
    const std::vector<unsigned char> before = Pattern(16384, 4);
    const std::vector<unsigned char> after = Pattern(16384, 5);
    // Each call opens KEEP afresh, because the card is reset and the file made again before every
    // round.
    struct Mutation {
        const char* what;
        std::function<s32()> call;
    } mutations[] = {
        {"create",
         [] {
             CARDFileInfo f;
             return CARDCreate(0, "NEW", 16384, &f);
         }},
        {"write",
         [&] {
             CARDFileInfo f;
             CARDOpen(0, "KEEP", &f);
             // The answer of the write is kept apart, since the close that follows must not hide
             // it.
             s32 r = CARDWrite(&f, after.data(), 16384, 0);
             CARDClose(&f);
             return r;
         }},
        {"set status",
         [] {
             CARDFileInfo f;
             CARDOpen(0, "KEEP", &f);
             CARDStat st;
             CARDGetStatus(0, f.fileNo, &st);
             CARDClose(&f);
             st.iconAddr = 0x40;
             st.bannerFormat = CARD_STAT_BANNER_RGB5A3;
             // The status is set by file number and needs no open file, but this relies on
             // CARDClose leaving fileNo in f.
             return CARDSetStatus(0, f.fileNo, &st);
         }},
        {"rename", [] { return CARDRename(0, "KEEP", "MOVED"); }},
    };
    // Nothing written; half of the file, 8224 bytes, which is the 64-byte entry and 8160 bytes of
    // data; and a point far past the end, where all the bytes are out but the change must still
    // count as failed.
    const long tears[] = {0, (64 + 16384) / 2, 1L << 30};
    for (const Mutation& m : mutations) {
        for (long tear : tears) {
            CARDTestReset();
            CARDTestSetClock(1000);
            // The folder is emptied before the mount, so the library starts from an empty card and
            // not from files of the last round.
            for (const auto& e : fs::directory_iterator(dir_))
                fs::remove(e.path());
            ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
            MakeFile("KEEP", before);
            auto snapshot = Snapshot();
            // The clock moves on from 1000 so that a new time stamp reaching the old file would
            // change its bytes and be noticed.
            CARDTestSetClock(2000);
            // Armed only after MakeFile and the snapshot; earlier, it would tear the making of
            // KEEP instead of the change under test.
            CARDTestTearNextWrite(tear);
            EXPECT_EQ(m.call(), CARD_RESULT_IOERROR) << m.what << " torn at " << tear;
            auto now = Snapshot();
            // Only the files from before are compared here, as the temporary file is expected
            // beside them. A file that vanished gives empty bytes from now[name] and fails the
            // comparison.
            for (auto& [name, bytes] : snapshot)
                EXPECT_EQ(now[name], bytes) << m.what << " torn at " << tear << ": " << name;
            // The failed write leaves its temporary file in place, just as a process killed
            // halfway would, so that the next mount has something to clear.
            EXPECT_EQ(HasTempFile(dir_), true) << m.what;
            CARDUnmount(0);
            ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
            EXPECT_FALSE(HasTempFile(dir_)) << m.what << " torn at " << tear;
            // Now the whole folder has to match, so a leftover or an extra file fails as well.
            EXPECT_EQ(Snapshot(), snapshot) << m.what << " torn at " << tear;
            CARDFileInfo f;
            EXPECT_EQ(CARDOpen(0, "KEEP", &f), 0) << m.what;
            EXPECT_EQ(CARDOpen(0, "NEW", &f), CARD_RESULT_NOFILE) << m.what;
            CARDUnmount(0);
        }
    }
}

// Puts the slot and the card into each state and compares three answers. The probe looks only at
// the slot, so it answers 0 for an unformatted, damaged or foreign card, while mount and check
// report the card's own trouble.
TEST_F(CardTest, ConditionsAnswerProbeMountAndCheck)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        // What CARDProbeEx, CARDMount and CARDCheck answer, in the order in which the loop calls
        // them.
        s32 probe, mount, check;
    } cases[] = {
        {"sound", [] {}, 0, 0, 0},
        {"pulled", [] { CARDTestPull(); }, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD, CARD_RESULT_NOCARD},
        {"other device", [] { CARDTestSetSlot(CARD_TEST_SLOT_OTHER); }, CARD_RESULT_WRONGDEVICE,
         CARD_RESULT_WRONGDEVICE, CARD_RESULT_WRONGDEVICE},
        {"unformatted", [] { CARDTestSetCondition(CARD_TEST_UNFORMATTED); }, 0, CARD_RESULT_BROKEN, CARD_RESULT_BROKEN},
        {"damaged", [] { CARDTestSetCondition(CARD_TEST_DAMAGED); }, 0, CARD_RESULT_IOERROR, CARD_RESULT_IOERROR},
        {"foreign encoding", [] { CARDTestSetCondition(CARD_TEST_ENCODING); }, 0, CARD_RESULT_ENCODING,
         CARD_RESULT_ENCODING},
        {"pulled, then inserted",
         [] {
             CARDTestPull();
             CARDTestInsert();
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        // Clears the state of the case before, so that conditions do not pile up.
        CARDTestReset();
        c.set();
        s32 mem = 0, sector = 0;
        EXPECT_EQ(CARDProbeEx(0, &mem, &sector), c.probe) << c.what;
        // The sizes are filled in only when the probe succeeds. The memory size is in megabits: 16
        // Mbit is 2 MB, or 256 sectors of 8192 bytes.
        if (c.probe == 0) {
            EXPECT_EQ(mem, 16) << c.what;
            EXPECT_EQ(sector, 8192) << c.what;
        }
        EXPECT_EQ(CARDMount(0, nullptr, nullptr), c.mount) << c.what;
        EXPECT_EQ(CARDCheck(0), c.check) << c.what;
        // Called whatever the mount answered, since an unformatted or foreign card stays mounted
        // and would carry over into the next case.
        CARDUnmount(0);
        // Slot B never holds a card.
        EXPECT_EQ(CARDProbeEx(1, nullptr, nullptr), CARD_RESULT_NOCARD);
        EXPECT_EQ(CARDMount(1, nullptr, nullptr), CARD_RESULT_NOCARD);
    }
    // An unformatted or foreign card stays mounted so it can be formatted; a damaged one cannot be.
    CARDTestReset();
    // A file that is not a card file, to show that formatting removes the .gci files and leaves
    // the rest of the folder alone.
    WriteHost("keep.txt", {1, 2, 3});
    WriteHost("old.gci", BuildGci(Named("OLD")));
    CARDTestSetCondition(CARD_TEST_ENCODING);
    EXPECT_EQ(CARDMount(0, nullptr, nullptr), CARD_RESULT_ENCODING);
    u32 sector = 0;
    // The sector size belongs to the hardware and is known without a readable directory; the free
    // space needs the directory and so answers the encoding error.
    EXPECT_EQ(CARDGetSectorSize(0, &sector), 0);
    EXPECT_EQ(CARDFreeBlocks(0, nullptr, nullptr), CARD_RESULT_ENCODING);
    EXPECT_EQ(CARDFormat(0), 0);
    // Formatting also cures the condition: the same card now checks as sound without a new mount.
    EXPECT_EQ(CARDCheck(0), 0);
    EXPECT_TRUE(fs::exists(dir_ / "keep.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "old.gci"));
    CARDUnmount(0);
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    EXPECT_EQ(CARDMount(0, nullptr, nullptr), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDFormat(0), CARD_RESULT_IOERROR);
    EXPECT_TRUE(fs::exists(dir_ / "keep.txt"));
}

TEST_F(CardTest, BusyAnswersAndInjectionsHitTheChosenCalls)
{
    CARDTestBusy(3);
    CARDTestLogStart();
    int tries = 0;
    s32 r;
    // Asks again until the answer is something other than BUSY. Three busy answers and the final 0
    // make the four log entries, so the mount's own result is entry 3.
    while ((r = CARDMount(0, nullptr, nullptr)) == CARD_RESULT_BUSY)
        tries++;
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(CARDTestLogCount(), 4);
    EXPECT_EQ(CARDTestLogEntry(3).result, 0);

    // The second CARDOpen from now answers -5 twice; nothing else is touched.
    MakeFile("FILE", Pattern(8192, 6));
    CARDTestInject(CARD_FN_OPEN, 2, CARD_RESULT_IOERROR, 2);
    // Both the injection and the log start after MakeFile, so its calls are neither counted
    // towards the second CARDOpen nor logged.
    CARDTestLogStart();
    CARDFileInfo f;
    s32 answers[5];
    answers[0] = CARDOpen(0, "FILE", &f);
    CARDClose(&f);
    // A different function between the opens shows that the injection counts calls of its own
    // function only.
    answers[1] = CARDCheck(0);
    answers[2] = CARDOpen(0, "FILE", &f);
    answers[3] = CARDOpen(0, "FILE", &f);
    answers[4] = CARDOpen(0, "FILE", &f);
    CARDClose(&f);
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 0);
    EXPECT_EQ(answers[2], CARD_RESULT_IOERROR);
    EXPECT_EQ(answers[3], CARD_RESULT_IOERROR);
    EXPECT_EQ(answers[4], 0);
    std::vector<std::pair<int, s32>> log;
    for (int i = 0; i < CARDTestLogCount(); i++)
        log.push_back({CARDTestLogEntry(i).func, CARDTestLogEntry(i).result});
    // Injected answers are logged like real ones, in the order of the calls.
    const std::vector<std::pair<int, s32>> expect = {{CARD_FN_OPEN, 0},  {CARD_FN_CLOSE, 0}, {CARD_FN_CHECK, 0},
                                                     {CARD_FN_OPEN, -5}, {CARD_FN_OPEN, -5}, {CARD_FN_OPEN, 0},
                                                     {CARD_FN_CLOSE, 0}};
    EXPECT_EQ(log, expect);
    // An injected answer changes nothing.
    auto before = Snapshot();
    CARDTestInject(CARD_FN_DELETE, 1, CARD_RESULT_CANCELED, 1);
    EXPECT_EQ(CARDDelete(0, "FILE"), CARD_RESULT_CANCELED);
    // The file is still there, so the injected answer took the place of the call and did not
    // merely change its result.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_STREQ(CARDTestFuncName(CARD_FN_DELETE), "CARDDelete");
}

// CARDTestFill takes the free blocks and entries to leave over. Each round checks that the library
// then counts exactly that, and that a file one block too large changes neither the folder nor the
// count.
TEST_F(CardTest, FillingLeavesExactSpaceAndCreatesThatDoNotFitChangeNothing)
{
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    MakeFile("MINE", Pattern(8192, 7));
    const struct {
        int blocks, entries;
        bool ok;
    } fills[] = {{10, 5, true}, {0, 1, true}, {1, 0, true}, {250, 126, true}, {5, 126, false}, {251, 126, false}};
    // MINE holds one block and one entry, so 250 and 126 is the emptiest the card can be. The last
    // two cannot be met: leaving 5 blocks means using 245 more with no entry to put them in, and
    // 251 is more than is free.
    for (const auto& c : fills) {
        for (const auto& e : fs::directory_iterator(dir_)) {
            // Takes away the filler files of the last round and keeps MINE; rfind with position 0
            // is a test for the prefix.
            if (e.path().filename().string().rfind("00-PVFL", 0) == 0)
                fs::remove(e.path());
        }
        ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
        EXPECT_EQ(CARDTestFill(c.blocks, c.entries), c.ok ? TRUE : FALSE) << c.blocks << "/" << c.entries;
        if (!c.ok)
            continue;
        ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
        s32 bytes = -1, files = -1;
        ASSERT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
        EXPECT_EQ(bytes, c.blocks * 8192);
        EXPECT_EQ(files, c.entries);
        auto before = Snapshot();
        CARDFileInfo f;
        // With 1 block and 0 entries left, a file of 2 blocks lacks both, and the missing entry is
        // what gets reported.
        s32 need = c.entries == 0 ? CARD_RESULT_NOENT : CARD_RESULT_INSSPACE;
        EXPECT_EQ(CARDCreate(0, "BIG", (c.blocks + 1) * 8192, &f), need);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
        EXPECT_EQ(bytes, c.blocks * 8192);
        // Deleting a file of ours makes room again; other games' files stay.
        if (c.blocks == 0) {
            EXPECT_EQ(CARDDelete(0, "MINE"), 0);
            // Only the {0, 1} round comes here: the single block that MINE gives up is just enough
            // to make it again.
            EXPECT_EQ(CARDCreate(0, "MINE", 8192, &f), 0);
            CARDClose(&f);
        }
    }
    // A smaller card.
    CARDTestSetCapacity(59, 10);
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    s32 mem = 0, bytes = 0, files = 0;
    CARDProbeEx(0, &mem, nullptr);
    // 59 blocks and the 5 of the card itself make 64 * 8192 bytes = 512 KB, which is 4 Mbit.
    EXPECT_EQ(mem, 4);
    ASSERT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    // The expected count is taken from the folder, where each entry is one card file at this
    // point, so the check holds whatever the rounds above left.
    EXPECT_EQ(files, 10 - static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{})));
}

TEST_F(CardTest, HostFolderAndFilesAreHandledSafely)
{
    // A missing folder becomes a formatted empty card.
    fs::remove_all(dir_);
    // Two levels that do not exist, so the mount has to create the parents as well.
    PCGetConfig().cardDir = (dir_ / "a" / "b").string();
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b"));
    s32 bytes = 0, files = 0;
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    EXPECT_EQ(bytes, 251 * 8192);
    CARDUnmount(0);
    PCGetConfig().cardDir = dir_.string();
    // The subfolder has to go before the names are counted below, where a single entry is
    // expected.
    fs::remove_all(dir_ / "a");

    // Card names never reach the host as paths.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    CARDFileInfo f;
    ASSERT_EQ(CARDCreate(0, "../../etc/x y~%", 8192, &f), 0);
    CARDClose(&f);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The slash, the space, the tilde and the percent sign become %XX, while dots stay. Coding the
    // percent sign itself keeps two different card names from ending up as one host name.
    EXPECT_EQ(names[0], "00-PVBE-..%2F..%2Fetc%2Fx%20y%7E%25.gci");
    // Callers go on using the card name; the coded form exists on the host only.
    EXPECT_EQ(CARDOpen(0, "../../etc/x y~%", &f), 0);
    CARDClose(&f);

    // Malformed entries are skipped; short data reads as zeros; a 32-character name is kept whole.
    WriteHost("short.gci", {1, 2, 3});
    // Refused because a file needs at least one block; the 300 blocks of TOOBIG are more than the
    // 251 of the card, and the duplicate repeats a name already there.
    WriteHost("noblocks.gci", BuildGci(Named("ZERO", 0)));
    Gci big = Named("TOOBIG", 300);
    WriteHost("toobig.gci", BuildGci(big));
    Gci dup = Named("../../etc/x y~%");
    WriteHost("zz-dup.gci", BuildGci(dup));
    Gci cut = Named("CUT", 2);
    std::vector<unsigned char> cutBytes = BuildGci(cut);
    // The entry claims two blocks, but only 100 bytes of data are left behind its 64-byte header.
    cutBytes.resize(64 + 100);
    std::fill(cutBytes.begin() + 64, cutBytes.end(), 0x77);
    WriteHost("cut.gci", cutBytes);
    Gci full = Named("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    WriteHost("full.gci", BuildGci(full));
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    EXPECT_EQ(CARDFreeBlocks(0, &bytes, &files), 0);
    // Three files count: the oddly named one, CUT and the one with the long name. Their blocks are
    // 1 + 2 + 1 = 4.
    EXPECT_EQ(files, 127 - 3);
    EXPECT_EQ(bytes, (251 - 4) * 8192);
    ASSERT_EQ(CARDOpen(0, "CUT", &f), 0);
    // Filled with 0xEE first, so that the zeros found from byte 100 on must have been written by
    // the read.
    std::vector<unsigned char> back(16384, 0xEE);
    ASSERT_EQ(CARDRead(&f, back.data(), 16384, 0), 0);
    EXPECT_EQ(back[99], 0x77);
    EXPECT_EQ(back[100], 0);
    EXPECT_EQ(back[16383], 0);
    CARDClose(&f);
    EXPECT_EQ(CARDOpen(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", &f), 0);
    CARDStat st;
    EXPECT_EQ(CARDGetStatus(0, f.fileNo, &st), 0);
    EXPECT_STREQ(st.fileName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    CARDClose(&f);
    // Skipped means ignored and not deleted.
    EXPECT_TRUE(fs::exists(dir_ / "short.gci"));

    // The folder gone: writes answer -5 and no file is half there.
    MakeFile("GONE", Pattern(8192, 8));
    ASSERT_EQ(CARDOpen(0, "GONE", &f), 0);
    fs::remove_all(dir_);
    auto data = Pattern(8192, 9);
    EXPECT_EQ(CARDWrite(&f, data.data(), 8192, 0), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDCreate(0, "NEW", 8192, &f), CARD_RESULT_IOERROR);
    // Only a mount creates the folder. A write or a create that finds it missing fails and does
    // not bring it back.
    EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(CardTest, HostPermissionFailureKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    MakeFile("LOCKED", Pattern(8192, 10));
    auto before = Snapshot();
    // Without write permission on the folder its files can still be read, so the open works, but
    // nothing can be added, replaced or removed there, which is what both the write and the delete
    // need.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "LOCKED", &f), 0);
    auto data = Pattern(8192, 11);
    EXPECT_EQ(CARDWrite(&f, data.data(), 8192, 0), CARD_RESULT_IOERROR);
    EXPECT_EQ(CARDDelete(0, "LOCKED"), CARD_RESULT_IOERROR);
    // Given back before the snapshot, so that the folder can be changed again from here on.
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CardTest, AnotherThreadsUnmountLeavesAnOpenFileUsable)
{
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    const auto data = Pattern(8192, 12);
    MakeFile("OPEN", data);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "OPEN", &f), 0);
    // 99 is no card answer, so a value the thread never set cannot pass for success.
    s32 mounted = 99, unmounted = 99;
    std::thread other([&] {
        mounted = CARDMount(0, nullptr, nullptr);
        unmounted = CARDUnmount(0);
        CARDUnmount(0);  // a second release of nothing held
    });
    // The join comes before the two results are read, since they are plain variables written by
    // the other thread.
    other.join();
    EXPECT_EQ(mounted, 0);
    EXPECT_EQ(unmounted, 0);
    std::vector<unsigned char> back(8192);
    // The other thread released only its own hold, and its extra unmount took nothing from this
    // one, so f is still open.
    EXPECT_EQ(CARDRead(&f, back.data(), 8192, 0), 0);
    EXPECT_EQ(back, data);
    // Mounting again on this thread holds nothing more: one unmount releases the card.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    EXPECT_EQ(CARDUnmount(0), 0);
    EXPECT_EQ(CARDRead(&f, back.data(), 8192, 0), CARD_RESULT_NOCARD);
    // Pulling the card closes every file.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    ASSERT_EQ(CARDOpen(0, "OPEN", &f), 0);
    CARDTestPull();
    EXPECT_EQ(CARDRead(&f, back.data(), 8192, 0), CARD_RESULT_NOCARD);
    CARDTestInsert();
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    // The card is back and mounted, but f belongs to the time before the pull. NOFILE here,
    // against NOCARD while it was out, tells a closed file from a missing card.
    EXPECT_EQ(CARDRead(&f, back.data(), 8192, 0), CARD_RESULT_NOFILE);
}

TEST_F(CardTest, FlippedBytesAndTheTransferCounter)
{
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    const auto data = Pattern(8192, 13);
    // The counter may already have moved, so the test goes by the difference. At least 8192 is
    // asked for, not exactly that, because MakeFile transfers more than the file's data.
    s32 start = CARDGetXferredBytes(0);
    MakeFile("FLIP", data);
    EXPECT_GE(CARDGetXferredBytes(0) - start, 8192);
    EXPECT_EQ(CARDGetXferredBytes(1), 0);
    ASSERT_TRUE(CARDTestFlipBytes("FLIP", 10, 2));
    // Two bytes from 8191 would run past the end of the 8192-byte file, so nothing is flipped.
    EXPECT_FALSE(CARDTestFlipBytes("FLIP", 8191, 2));
    EXPECT_FALSE(CARDTestFlipBytes("NONE", 0, 1));
    // The flip changes the host file directly; the mount makes the library read it again.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    CARDFileInfo f;
    ASSERT_EQ(CARDOpen(0, "FLIP", &f), 0);
    std::vector<unsigned char> back(8192);
    ASSERT_EQ(CARDRead(&f, back.data(), 8192, 0), 0);
    auto expect = data;
    // A flipped byte has all its bits inverted. The offset counts from the start of the file's
    // data, not of the host file with its 64-byte header.
    expect[10] ^= 0xFF;
    expect[11] ^= 0xFF;
    EXPECT_EQ(back, expect);
}
