// The disc library over a folder, the buffered disc file system, the blocking read with the
// drive states, and the texture-palette files.
#include "GCN/diskerror.h"
#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "GCN/texPalette.h"
#include "gx/gx.h"
#include "dvd/dvd.h"
#include "os/os.h"
#include "pad/pad.h"
#include "pc/pcconfig.h"
#include "rwcore.h"
#include "shell/debug.h"
#include "shell/main.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The value i * 7 alone repeats every 256 bytes, so i / 251 shifts it as the offset grows: byte 0
// is 0, but byte 256 is 1792 + 1 = 1793, which is 1 after the mask. Data served from the wrong
// block therefore fails the comparison. The whole sequence repeats only after 251 * 256 = 64256
// bytes.
std::vector<u8> Pattern(size_t n)
{
    std::vector<u8> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<u8>((i * 7 + i / 251) & 0xff);
    return v;
}

// Gives each test its own empty disc folder and points the disc library at it through
// PCGetConfig().discDir. The configuration, the drive and ApplicationQuitting are process-wide, so
// SetUp puts them in a known state and TearDown puts them back for the next test.
class DiscTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together keep the folder apart from those of other
        // tests and of other runs going on at the same time.
        dir_ = fs::temp_directory_path() / ("disctest_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "GCNFUCS");
        // Must be taken before the next line overwrites it, since TearDown restores the setting
        // from this copy.
        savedDisc_ = PCGetConfig().discDir;
        PCGetConfig().discDir = dir_.string();
        DVDTestReset();
        DVDTestSetSynchronous(TRUE);
        GCNDiskErrorResetCounters();
        ApplicationQuitting = 0;
    }
    void TearDown() override
    {
        DVDTestReset();
        DVDTestUseDefaultMode();
        ApplicationQuitting = 0;
        PCGetConfig().discDir = savedDisc_;
        // With an error code, remove_all reports a failed deletion there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Replaces an existing file of that name, which lets a test write a new version for each case.
    // Binary mode keeps the bytes as given, and the stream closes on return, so the file is
    // complete before the disc library opens it.
    void Write(const std::string& name, const std::vector<u8>& data)
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    fs::path dir_;
    std::string savedDisc_;
};

TEST_F(DiscTest, PathsMatchExactlyThenIgnoringCase)
{
    // The two AIA files differ only in case and have different lengths, so the length tells which
    // one was opened. This needs a file system that keeps such names apart.
    Write("GCNFUCS/MAINMENU.FUC", {1, 2, 3});
    Write("AIA.tpl", {4});
    Write("aia.TPL", {5, 5});  // an exact match wins; else the first folded match in byte order
    // "/Aia.Tpl" matches neither name exactly. 'A' (0x41) sorts before 'a' (0x61), so AIA.tpl with
    // its one byte is chosen over aia.TPL with two. A folder, an empty path and a bare slash don't
    // count as files.
    const struct {
        const char* path;
        bool found;
        u32 length;
    } cases[] = {
        {"GCNFUCS/MAINMENU.FUC", true, 3},
        {"/gcnfucs/mainmenu.fuc", true, 3},
        {"GCNFUCS\\MainMenu.Fuc", true, 3},
        {"/AIA.tpl", true, 1},
        {"aia.TPL", true, 2},
        {"/Aia.Tpl", true, 1},
        {"GCNFUCS", false, 0},
        {"GCNFUCS/NONE.FUC", false, 0},
        {"../disctest/AIA.tpl", false, 0},
        {"", false, 0},
        {"/", false, 0},
    };
    for (const auto& c : cases) {
        DVDFileInfo fi;
        EXPECT_EQ(DVDOpen(c.path, &fi) != 0, c.found) << c.path;
        // The file info is filled in only by a successful open, so the length is not looked at
        // otherwise.
        if (c.found) {
            EXPECT_EQ(DVDGetLength(&fi), c.length) << c.path;
            DVDClose(&fi);
        }
    }
}

TEST_F(DiscTest, TransfersAreWholeAlignedBlocksAndZeroPastTheEnd)
{
    // A file of 100 bytes ends inside its fourth 32-byte block, so up to 128 bytes may be asked
    // for and 160 may not.
    Write("F.BIN", Pattern(100));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("F.BIN", &fi));
    alignas(32) u8 buf[160];
    // The filler is not zero, so the zeros expected at 100 to 127 must have been written by the
    // read.
    std::memset(buf, 0xee, sizeof(buf));
    EXPECT_EQ(DVDReadPrio(&fi, buf, 128, 0, 2), 128);  // into the last 32-byte block
    EXPECT_EQ(std::memcmp(buf, Pattern(100).data(), 100), 0);
    for (int i = 100; i < 128; i++)
        EXPECT_EQ(buf[i], 0);
    // The buffer does hold 160 bytes. Each of these four requests breaks one rule and keeps the
    // others, so a refusal points at that rule.
    EXPECT_FALSE(DVDReadAsync(&fi, buf, 160, 0, nullptr));     // beyond the last block
    EXPECT_FALSE(DVDReadAsync(&fi, buf, 20, 0, nullptr));      // not a multiple of 32
    EXPECT_FALSE(DVDReadAsync(&fi, buf + 4, 32, 0, nullptr));  // misaligned memory
    EXPECT_FALSE(DVDReadAsync(&fi, buf, 32, 2, nullptr));      // offset not a multiple of 4
    DVDClose(&fi);
    EXPECT_FALSE(DVDReadAsync(&fi, buf, 32, 0, nullptr));  // closed
}

TEST_F(DiscTest, OpenModes)
{
    Write("F.BIN", Pattern(10));
    // The values are sums of bits: 1 is in the modes that can read, 2 in those that can write, 4
    // in the "w" and "a" modes and 8 in the "w" modes alone. So "w" is 2 + 4 + 8 = 14 and "a+" is
    // 1 + 2 + 4 = 7. An unknown or empty mode gives 0.
    const struct {
        const char* mode;
        int bits;
    } modes[] = {{"r", 1},   {"rb", 1},  {"w", 14},   {"wb", 14}, {"a", 6},   {"ab", 6}, {"r+", 3},
                 {"r+b", 3}, {"w+", 15}, {"w+b", 15}, {"a+", 7},  {"a+b", 7}, {"x", 0},  {"", 0}};
    for (const auto& m : modes) {
        EXPECT_EQ(dlAccessToMode(m.mode), m.bits) << m.mode;
        void* f = dlFopen("F.BIN", m.mode);
        // Only plain reading opens. "r+" has the read bit too, but its value is 3, so it is
        // refused although the file exists.
        EXPECT_EQ(f != nullptr, m.bits == 1) << m.mode;
        if (f) {
            EXPECT_EQ(dlFclose(f), 0);
        }
    }
    EXPECT_EQ(dlAccessToMode(nullptr), 0);
    EXPECT_EQ(dlFopen("NONE.BIN", "rb"), nullptr);
    // Each successful open was matched by a close, and the refused opens and the missing file must
    // not have been counted.
    EXPECT_EQ(FSOpenFiles, 0);
    EXPECT_EQ(dlFclose(nullptr), -1);
    EXPECT_EQ(dlFwrite("x", 1, 1, nullptr), 0u);
    EXPECT_EQ(dlFputs("x", nullptr), -1);
    EXPECT_EQ(dlFflush(nullptr), 0);
}

TEST_F(DiscTest, SequentialSmallReadsTransferOncePerWindow)
{
    // Five full windows and a remainder of 1234 bytes make the six transfers expected below.
    const size_t size = 5 * DL_WINDOW_SIZE + 1234;
    std::vector<u8> data = Pattern(size);
    Write("F.BIN", data);
    void* f = dlFopen("F.BIN", "rb");
    ASSERT_NE(f, nullptr);
    // Starts the count after the open, so that only the reads are measured.
    DVDTestResetTransferCount();
    std::vector<u8> back;
    u8 chunk[100];
    size_t got;
    // The last chunk may be short, and one more call returns 0 to end the loop. Neither that call
    // nor a chunk lying across a window boundary may cost an extra transfer.
    while ((got = dlFread(chunk, 1, sizeof(chunk), f)) > 0)
        back.insert(back.end(), chunk, chunk + got);
    EXPECT_EQ(back, data);
    EXPECT_EQ(DVDTestGetTransferCount(), 6u);
    EXPECT_EQ(dlFeof(f), 1);
    dlFclose(f);
}

TEST_F(DiscTest, ReadsStopAtTheEndWithWholeItems)
{
    std::vector<u8> data = Pattern(1000);
    Write("F.BIN", data);
    void* f = dlFopen("F.BIN", "rb");
    u32 items[300];
    // 249 items of 4 bytes are 996 bytes, which leaves 4 of the 1000. The end is not reached yet,
    // so dlFeof stays 0.
    EXPECT_EQ(dlFread(items, 4, 249, f), 249u);
    EXPECT_EQ(dlFeof(f), 0);
    EXPECT_EQ(dlFread(items, 3, 10, f), 1u);  // 4 bytes left: one whole item of 3
    EXPECT_EQ(dlFeof(f), 1);
    // The one byte left over after the whole item is consumed too: the position is 1000 and not
    // 999, as with fread in C.
    EXPECT_EQ(dlFtell(f), 1000);
    EXPECT_EQ(dlFread(items, 1, 10, f), 0u);
    EXPECT_EQ(dlFread(items, 0, 10, f), 0u);
    EXPECT_EQ(dlFread(items, static_cast<size_t>(-1), 16, f), 0u);  // size x count overflows
    dlFclose(f);
}

TEST_F(DiscTest, SeeksAndTheWindowServeTheRightBytes)
{
    const size_t size = 3 * DL_WINDOW_SIZE + 500;
    std::vector<u8> data = Pattern(size);
    Write("F.BIN", data);
    void* f = dlFopen("F.BIN", "rb");
    ASSERT_NE(f, nullptr);
    // Seeking exactly to the end is allowed and sets the end state at once, without a read. One
    // byte further is refused and leaves the position where it was.
    EXPECT_EQ(dlFseek(f, static_cast<long>(size), SEEK_SET), 0);
    EXPECT_EQ(dlFeof(f), 1);
    EXPECT_EQ(dlFseek(f, static_cast<long>(size) + 1, SEEK_SET), -1);
    EXPECT_EQ(dlFtell(f), static_cast<int>(size));
    EXPECT_EQ(dlFseek(f, -1, SEEK_SET), -1);
    EXPECT_EQ(dlFseek(f, 0, 9), -1);
    EXPECT_EQ(dlFseek(f, -10, SEEK_END), 0);
    EXPECT_EQ(dlFtell(f), static_cast<int>(size - 10));

    // A large aligned read goes straight to the destination, then backward seeks.
    alignas(32) static u8 big[2 * DL_WINDOW_SIZE];
    // Fills the window before the large read, so that a window left over from another place in the
    // file would show up in the comparisons below.
    ASSERT_EQ(dlFseek(f, 64, SEEK_SET), 0);
    u8 small[8];
    ASSERT_EQ(dlFread(small, 1, 8, f), 8u);  // the window now holds the first block
    // The offset, the destination and the length now all fit a direct transfer. Two windows of
    // data then take one transfer, where going through the window would take more.
    ASSERT_EQ(dlFseek(f, DL_WINDOW_SIZE, SEEK_SET), 0);
    DVDTestResetTransferCount();
    ASSERT_EQ(dlFread(big, 1, sizeof(big), f), sizeof(big));
    EXPECT_EQ(DVDTestGetTransferCount(), 1u);
    EXPECT_EQ(std::memcmp(big, data.data() + DL_WINDOW_SIZE, sizeof(big)), 0);
    // Each step starts where the last 8-byte read ended. With W for the window size, the reads
    // begin at 3W - 100, then 2W - 97, then 2W - 20089. They cover a short step back, one longer
    // than a window and one in between.
    const long backs[] = {-100, -DL_WINDOW_SIZE - 5, -20000};
    for (long back : backs) {
        // Taken before the seek, because both the seek and the read move the position the expected
        // bytes are computed from.
        long at = dlFtell(f);
        ASSERT_EQ(dlFseek(f, back, SEEK_CUR), 0) << back;
        ASSERT_EQ(dlFread(small, 1, 8, f), 8u);
        EXPECT_EQ(std::memcmp(small, data.data() + at + back, 8), 0) << back;
    }
    // Unaligned large reads go through the window chunk by chunk.
    ASSERT_EQ(dlFseek(f, 3, SEEK_SET), 0);
    ASSERT_EQ(dlFread(big + 1, 1, sizeof(big) - 1, f), sizeof(big) - 1);
    EXPECT_EQ(std::memcmp(big + 1, data.data() + 3, sizeof(big) - 1), 0);
    dlFclose(f);
}

TEST_F(DiscTest, LineReads)
{
    Write("T.TXT", std::vector<u8>{'a', 'b', '\r', '\n', 'c', '\n', 'd', 'e', 'f'});
    void* f = dlFopen("T.TXT", "r");
    char buf[16];
    // A size of 0 leaves no room even for the terminator. The call consumes nothing, as the next
    // read still starts with "ab".
    EXPECT_EQ(dlFgets(buf, 0, f), nullptr);
    ASSERT_NE(dlFgets(buf, sizeof(buf), f), nullptr);
    // The carriage return is dropped from the text but still counts in the position, hence 4 bytes
    // for three characters.
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_EQ(dlFtell(f), 4);  // the next read starts on the next line
    // A size of 2 holds one character and the terminator. The newline stays in the file and comes
    // back alone from the next call.
    ASSERT_NE(dlFgets(buf, 2, f), nullptr);
    EXPECT_STREQ(buf, "c");
    ASSERT_NE(dlFgets(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "\n");
    ASSERT_NE(dlFgets(buf, sizeof(buf), f), nullptr);
    // The last line has no newline and is still returned. Only the call after it, with nothing
    // left to read, gives null.
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(dlFgets(buf, sizeof(buf), f), nullptr);
    dlFclose(f);
}

// --- the blocking read and the drive states -----------------------------------------------

TEST_F(DiscTest, DriveConditionsShowTheirMessageUntilTheReadGoesOn)
{
    Write("F.BIN", Pattern(64));
    const struct {
        s32 state;
        const char16_t* text;
    } cases[] = {
        {DVD_STATE_COVER_OPEN,
         u"The Disc Cover is open.\nIf you want to continue the game, please close the Disc Cover."},
        {DVD_STATE_NO_DISK, u"Please insert the\nPINVALE BOWLING\nGame Disc."},
        {DVD_STATE_WRONG_DISK, u"Incorrect disc loaded.\nPlease insert the\nPINVALE BOWLING\nGame Disc."},
        {DVD_STATE_RETRY, u"The Game Disc could not be read.\nPlease read the Nintendo GameCube Instruction Booklet "
                          u"for more information."},
    };
    for (const auto& c : cases) {
        DVDFileInfo fi;
        ASSERT_TRUE(DVDOpen("F.BIN", &fi));
        alignas(32) u8 buf[64] = {};
        // The frame counter adds up over reads, so it is cleared to make 3 the count of this case
        // alone.
        GCNDiskErrorResetCounters();
        float before = totalTime;
        // The condition lasts for three message frames and then goes away, after which the same
        // dlDVDRead call must deliver the data without being asked again.
        DVDTestSetDriveState(c.state, 3);
        EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), 64);
        EXPECT_EQ(std::memcmp(buf, Pattern(64).data(), 64), 0);
        EXPECT_EQ(GCNDiskErrorFramesShown(), 3);
        // Has to stop the test on null, since building a string from a null pointer is undefined.
        ASSERT_NE(GCNDiskErrorLastText(), nullptr);
        EXPECT_EQ(std::u16string(GCNDiskErrorLastText()), std::u16string(c.text));
        EXPECT_EQ(totalTime, before + 3.0f);  // the heartbeat (and with it the reset check) goes on
        DVDClose(&fi);
    }
    // Busy and finished are ordinary states of a read, so they have no message.
    EXPECT_EQ(GCNDiskErrorText(DVD_STATE_BUSY), nullptr);
    EXPECT_EQ(GCNDiskErrorText(DVD_STATE_END), nullptr);
}

TEST_F(DiscTest, CancelledReadGivesZeroAndFatalWaitsForQuitting)
{
    Write("F.BIN", Pattern(64));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("F.BIN", &fi));
    alignas(32) u8 buf[64];
    DVDTestFailNextRead(DVD_RESULT_CANCELED);
    EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), 0);

    // A fatal result shows the fatal text frame after frame; quitting ends the wait, failed.
    DVDTestFailNextRead(DVD_RESULT_FATAL_ERROR);
    // A fatal result has no end of its own and the main thread is blocked in dlDVDRead, so another
    // thread has to set the flag. Waiting for 20 frames first shows that the message is repeated
    // and the wait doesn't end early.
    std::thread quitter([] {
        while (GCNDiskErrorFramesShown() < 20)
            std::this_thread::yield();
        ApplicationQuitting = 1;
    });
    EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), DVD_RESULT_FATAL_ERROR);
    // The thread must be joined before it goes out of scope, or its destructor ends the program.
    quitter.join();
    EXPECT_GE(GCNDiskErrorFramesShown(), 20);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(std::u16string(GCNDiskErrorLastText()).rfind(u"An error has occurred.", 0), 0u);

    // Quitting while the cover is open leaves too; the held read is cancelled.
    DVDTestSetDriveState(DVD_STATE_COVER_OPEN, -1);
    // ApplicationQuitting is still 1 from the thread above, so the call leaves although the cover
    // stays open.
    EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), DVD_RESULT_FATAL_ERROR);
    ApplicationQuitting = 0;
    DVDTestClearDriveState();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);  // nothing left pending
    // With the flag and the drive state cleared, an ordinary read shows that the cancelled one
    // left the drive usable.
    EXPECT_EQ(dlDVDRead(&fi, buf, 32, 0), 32);
    DVDClose(&fi);
}

// The hook below captures nothing, so its counter has to live outside the test.
int gResets = 0;

// The reset combination held on one controller while the cover is open: the 31st heartbeat of
// the wait starts the reset sequence (here the recorded hook), and the read still completes.
TEST_F(DiscTest, ResetCombinationWorksWhileTheCoverIsOpen)
{
    Write("F.BIN", Pattern(64));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("F.BIN", &fi));
    alignas(32) u8 buf[64];
    OSSetResetHook([](int, u32, BOOL) { gResets++; });
    gResets = 0;
    GCNResetNeeded = 0;
    // Held frames are counted per controller in globals. A count left from earlier would bring the
    // reset on before the 31st heartbeat.
    for (int c = 0; c < 4; c++)
        PadResetCycles[c] = 0;
    ASSERT_TRUE(PADLoadScript("0 1 start x b\n", "test"));
    DVDTestSetDriveState(DVD_STATE_COVER_OPEN, 30);
    EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), 64);
    EXPECT_EQ(GCNResetNeeded, 0);  // 30 heartbeats of the cover message are not enough
    // The count carries over from the first read to the second: 30 heartbeats and this one make
    // 31, and the reset starts.
    DVDTestSetDriveState(DVD_STATE_COVER_OPEN, 1);
    EXPECT_EQ(dlDVDRead(&fi, buf, 64, 0), 64);
    EXPECT_EQ(GCNResetNeeded, 1);
    EXPECT_EQ(gResets, 1);
    // The fixture does not know these globals, so the test itself clears the flag, the hook and
    // the pad script before the next test runs.
    GCNResetNeeded = 0;
    OSSetResetHook(nullptr);
    PADShutdown();
    DVDClose(&fi);
}

TEST_F(DiscTest, OffTheMainThreadTheWaitOnlyYields)
{
    Write("F.BIN", Pattern(64));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("F.BIN", &fi));
    alignas(32) u8 buf[64];
    float before = totalTime;
    // Fifty rounds of waiting would show fifty messages on the main thread. From the loader thread
    // no frame is drawn and totalTime stands still, yet the read still completes once the cover
    // state ends.
    DVDTestSetDriveState(DVD_STATE_COVER_OPEN, 50);
    long result = 0;
    std::thread loader([&] { result = dlDVDRead(&fi, buf, 64, 0); });
    // The join also makes the loader's write to result visible here.
    loader.join();
    EXPECT_EQ(result, 64);
    EXPECT_EQ(GCNDiskErrorFramesShown(), 0);
    EXPECT_EQ(totalTime, before);
    DVDClose(&fi);
}

TEST_F(DiscTest, WorkerModeCompletesReadsToo)
{
    std::vector<u8> data = Pattern(3 * DL_WINDOW_SIZE);
    Write("F.BIN", data);
    // Overrides the synchronous mode chosen in SetUp. TearDown goes back to the default mode.
    DVDTestSetSynchronous(FALSE);
    void* f = dlFopen("F.BIN", "rb");
    std::vector<u8> back(data.size());
    // The destination is one byte off alignment, so the large read has to go through the window,
    // with several transfers to wait for one after the other.
    EXPECT_EQ(dlFread(back.data() + 1, 1, data.size() - 1, f), data.size() - 1);
    EXPECT_EQ(std::memcmp(back.data() + 1, data.data(), data.size() - 1), 0);
    dlFclose(f);
}

// --- texture palettes ----------------------------------------------------------------------

class PaletteTest : public DiscTest {
protected:
    void SetUp() override
    {
        // The test framework calls only this override, so the folder and drive set-up of the base
        // has to be called by hand.
        DiscTest::SetUp();
        // The heap outlives a single test. It is set up only when no current heap exists, so later
        // palette tests reuse it.
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
    }
};

// Builds a file with a single direct-colour texture. Each fourth byte is alpha 255, so the pixels
// are opaque, and the others vary with their index. RGB5A3 takes 2 bytes a pixel, so 32 x 32 gives
// 2048 bytes of image data.
std::vector<u8> OnePalette(int w, int h)
{
    std::vector<u8> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i++)
        rgba[i] = static_cast<u8>(i % 4 == 3 ? 255 : i * 13);
    TEXWriteImage img{static_cast<u16>(w), static_cast<u16>(h), TEX_FMT_RGB5A3, TEXEncodeRGB5A3(rgba.data(), w, h)};
    return TEXWritePalette({img});
}

TEST_F(PaletteTest, WrittenPaletteLoadsFromTheDisc)
{
    std::vector<u8> file = OnePalette(96, 32);
    Write("abanner.tpl", file);
    TEXPalette* p = nullptr;
    // The name differs in case and has a leading slash, so the load also goes through the path
    // matching. The cast is needed because the parameter is not const.
    TEXGetPalette(&p, const_cast<char*>("/ABANNER.TPL"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->numDescriptors, 1u);
    TEXDescriptor* d = TEXGet(p, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->textureHeader, nullptr);
    EXPECT_EQ(d->textureHeader->width, 96);
    EXPECT_EQ(d->textureHeader->height, 32);
    EXPECT_EQ(d->textureHeader->format, static_cast<u32>(TEX_FMT_RGB5A3));
    // 96 * 32 pixels of 2 bytes are 6144 bytes.
    EXPECT_EQ(d->textureHeader->dataSize, 96u * 32 * 2);
    EXPECT_EQ(d->clutHeader, nullptr);
    // The file has one descriptor, so index 1 is the first beyond it.
    EXPECT_EQ(TEXGet(p, 1), nullptr);
    EXPECT_EQ(TEXGet(p, -1), nullptr);
    TEXReleasePalette(&p);
    // Releasing also clears the caller's pointer, so the old palette can't be reached through it.
    EXPECT_EQ(p, nullptr);
    TEXGetPalette(&p, const_cast<char*>("/missing.tpl"));
    EXPECT_EQ(p, nullptr);
}

TEST_F(PaletteTest, DamagedPalettes)
{
    // Stores the most significant byte first, the byte order of the file: 0x0020AF31 becomes 00 20
    // AF 31.
    auto put = [](std::vector<u8>* v, size_t at, u32 x) {
        for (int i = 0; i < 4; i++)
            (*v)[at + i] = static_cast<u8>(x >> (24 - 8 * i));
    };
    // OnePalette: descriptors at 12, header at 32, image data at 96.
    const struct {
        // Damage to the file header or the descriptor table refuses the whole palette. Damage to a
        // texture header or its image keeps the palette and leaves that texture without a header.
        // For example, putting 0x40 in the high byte of the height turns 32 into 0x4020 = 16416
        // rows, far more than the file holds.
        const char* what;
        std::function<void(std::vector<u8>*)> damage;
        bool palette;
        bool texture;
    } cases[] = {
        {"intact", [](std::vector<u8>*) {}, true, true},
        {"version", [&](std::vector<u8>* v) { put(v, 0, 0x0020AF31); }, false, false},
        {"count too large", [&](std::vector<u8>* v) { put(v, 4, 0x10000000); }, false, false},
        {"table outside", [&](std::vector<u8>* v) { put(v, 8, 0xfffffff0u); }, false, false},
        {"header outside", [&](std::vector<u8>* v) { put(v, 12, static_cast<u32>(v->size() - 8)); }, true, false},
        {"image outside", [&](std::vector<u8>* v) { put(v, 32 + 8, static_cast<u32>(v->size() - 100)); }, true, false},
        {"image larger than the file", [&](std::vector<u8>* v) { (*v)[32] = 0x40; }, true, false},
        {"unknown format", [&](std::vector<u8>* v) { put(v, 32 + 4, 77); }, true, false},
        {"cut short", [](std::vector<u8>* v) { v->resize(v->size() / 2); }, true, false},
        {"only a header", [](std::vector<u8>* v) { v->resize(8); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an intact file, so the damage doesn't add up.
        std::vector<u8> file = OnePalette(32, 32);
        c.damage(&file);
        Write("AIA.tpl", file);
        TEXPalette* p = nullptr;
        TEXGetPalette(&p, const_cast<char*>("/AIA.tpl"));
        EXPECT_EQ(p != nullptr, c.palette);
        // Also called when the palette was refused, so TEXGet has to accept a null palette, and so
        // does the release below.
        TEXDescriptor* d = TEXGet(p, 0);
        EXPECT_EQ(d && d->textureHeader, c.texture);
        TEXReleasePalette(&p);
    }
}

// A one-texture palette file in the console's layout with a colour table: an 8 x 4 CI8 texture
// at 128 with four RGB5A3 table entries at 160, levels `minLOD` to `maxLOD`.
std::vector<u8> IndexedPalette(u8 minLOD, u8 maxLOD)
{
    // Everything not set below stays zero, including the colours of the table. Its four entries
    // take 8 bytes, in the last 32-byte block from 160 to 191.
    std::vector<u8> f(192, 0);
    // Big-endian writers: put32 is two put16 calls with the high half first.
    auto put16 = [&](size_t at, u32 x) { f[at] = static_cast<u8>(x >> 8), f[at + 1] = static_cast<u8>(x); };
    auto put32 = [&](size_t at, u32 x) { put16(at, x >> 16), put16(at + 2, x & 0xffff); };
    put32(0, TEX_PALETTE_VERSION), put32(4, 1), put32(8, 12);
    put32(12, 32), put32(16, 96);                                        // descriptor: texture and table headers
    put16(32, 4), put16(34, 8), put32(36, TEX_FMT_CI8), put32(40, 128);  // height, width, format, image
    put32(44, GX_REPEAT), put32(48, GX_MIRROR), put32(52, GX_LIN_MIP_NEAR), put32(56, GX_NEAR);
    put32(60, 0x3f000000);  // bias 0.5
    // The byte at 64 turns on edge LOD, and the two after it are the lowest and highest level.
    f[64] = 1, f[65] = minLOD, f[66] = maxLOD;
    put16(96, 4), put32(100, GX_TL_RGB5A3), put32(104, 160);  // table: entries, format, data
    // CI8 has one byte a pixel, so 8 x 4 pixels are 32 indices. They run from 0 to 3 and stay
    // inside the four-entry table.
    for (int i = 0; i < 32; i++)
        f[128 + i] = static_cast<u8>(i % 4);
    return f;
}

TEST_F(PaletteTest, TextureObjectsFromAPaletteFile)
{
    // Levels 0 to 0 must give no mipmapping and 0 to 3 must give it, as the file has no separate
    // flag for it.
    for (u8 maxLOD : {0, 3}) {
        SCOPED_TRACE(maxLOD);
        Write("AIA.tpl", IndexedPalette(0, maxLOD));
        TEXPalette* p = nullptr;
        TEXGetPalette(&p, const_cast<char*>("/AIA.tpl"));
        ASSERT_NE(p, nullptr);
        const TEXHeader* t = TEXGet(p, 0)->textureHeader;
        ASSERT_NE(t, nullptr);

        GXTexObj obj{};
        ASSERT_EQ(TEXGetGXTexObjFromPalette(p, &obj, 0), 1);
        // The texture object points into the loaded palette and holds no copy of the image, so the
        // palette must not be released while the object is in use.
        EXPECT_EQ(obj.image, t->data);
        EXPECT_EQ(obj.width, 8);
        EXPECT_EQ(obj.height, 4);
        EXPECT_EQ(obj.format, static_cast<u32>(TEX_FMT_CI8));
        EXPECT_EQ(obj.wrapS, static_cast<u32>(GX_REPEAT));
        EXPECT_EQ(obj.wrapT, static_cast<u32>(GX_MIRROR));
        EXPECT_EQ(obj.mipmap, maxLOD != 0) << "mipmapping when the levels differ";
        // The plain form doesn't attach the colour table, even though the format is CI8.
        EXPECT_EQ(obj.colourIndexed, GX_FALSE);
        EXPECT_EQ(obj.minFilter, static_cast<u32>(GX_LIN_MIP_NEAR));
        EXPECT_EQ(obj.magFilter, static_cast<u32>(GX_NEAR));
        EXPECT_EQ(obj.minLOD, 0.0f);
        EXPECT_EQ(obj.maxLOD, static_cast<f32>(maxLOD));
        EXPECT_EQ(obj.LODBias, 0.5f);
        EXPECT_EQ(obj.biasClamp, GX_FALSE);
        EXPECT_EQ(obj.edgeLOD, GX_TRUE);
        EXPECT_EQ(obj.maxAniso, static_cast<u32>(GX_ANISO_1));

        GXTexObj ci{};
        GXTlutObj tlut{};
        // A table name other than the first shows that the argument is passed on to the object.
        ASSERT_EQ(TEXGetGXTexObjFromPaletteCI(p, &ci, &tlut, GX_TLUT0 + 2, 0), 1);
        EXPECT_EQ(tlut.lut, TEXGet(p, 0)->clutHeader->data);
        EXPECT_EQ(tlut.format, static_cast<u32>(GX_TL_RGB5A3));
        EXPECT_EQ(tlut.numEntries, 4);
        EXPECT_EQ(ci.colourIndexed, GX_TRUE);
        EXPECT_EQ(ci.tlutName, static_cast<u32>(GX_TLUT0 + 2));
        EXPECT_EQ(ci.image, t->data);
        EXPECT_EQ(ci.mipmap, maxLOD != 0);
        EXPECT_EQ(ci.LODBias, 0.5f);

        // No such texture: nothing is set up.
        GXTexObj untouched{};
        // A marker value: it has to survive both failed calls. Index 1 is just past the only
        // texture, and 0xffffffff is the largest index there is.
        untouched.width = 77;
        EXPECT_EQ(TEXGetGXTexObjFromPalette(p, &untouched, 1), 0);
        EXPECT_EQ(TEXGetGXTexObjFromPaletteCI(p, &untouched, &tlut, 0, 0xffffffffu), 0);
        EXPECT_EQ(untouched.width, 77);
        TEXReleasePalette(&p);
    }
    // A texture without a colour table has no CI form.
    Write("AIA.tpl", OnePalette(32, 32));
    TEXPalette* p = nullptr;
    TEXGetPalette(&p, const_cast<char*>("/AIA.tpl"));
    ASSERT_NE(p, nullptr);
    GXTexObj obj{};
    GXTlutObj tlut{};
    // The missing colour table fails only this form. The plain form on the next line works with
    // the same texture.
    EXPECT_EQ(TEXGetGXTexObjFromPaletteCI(p, &obj, &tlut, 0, 0), 0);
    EXPECT_EQ(TEXGetGXTexObjFromPalette(p, &obj, 0), 1);
    EXPECT_EQ(obj.mipmap, GX_FALSE);
    TEXReleasePalette(&p);
}

TEST_F(PaletteTest, GeneratedDiscHoldsTheBannerAndIcons)
{
    // This test needs a disc folder made beforehand, named by the environment variable, and is
    // skipped without it.
    const char* disc = std::getenv("PINVALE_DISC");
    if (!disc)
        GTEST_SKIP() << "PINVALE_DISC is not set";
    // TearDown puts the old setting back and deletes only the temporary folder in dir_, so the
    // disc folder named here is kept.
    PCGetConfig().discDir = disc;
    const struct {
        const char* path;
        int width;
    } files[] = {{"/abanner.tpl", 96}, {"/AIA.tpl", 32}, {"/AIB.tpl", 32}};
    for (const auto& f : files) {
        TEXPalette* p = nullptr;
        TEXGetPalette(&p, const_cast<char*>(f.path));
        ASSERT_NE(p, nullptr) << f.path;
        TEXDescriptor* d = TEXGet(p, 0);
        ASSERT_TRUE(d && d->textureHeader) << f.path;
        EXPECT_EQ(d->textureHeader->width, f.width);
        EXPECT_EQ(d->textureHeader->height, 32);
        EXPECT_EQ(d->textureHeader->format, static_cast<u32>(TEX_FMT_RGB5A3));
        TEXReleasePalette(&p);
    }
    // Names are matched without regard to case, so files in lower case on the disc pass as well. A
    // missing file doesn't stop the loop, so one run lists all that are absent.
    for (const char* a : {"MAINMENU", "STAGESEL", "CHARSEL",  "NAMENTR",  "AI",    "FAKEBWL",  "BWLALLEY", "ALIENBWL",
                          "PIRASHIP", "PIRANITE", "TROPICAL", "TROPNITE", "EGYPT", "EGYPNITE", "CASTLE",   "CASTNITE",
                          "LUNAR",    "LUNANITE", "WESTERN",  "WESTNITE", "JAPAN", "JAPANITE", "MARYANNE", "BOB",
                          "BONES",    "ZIZI",     "DURUZ",    "SUNGMI",   "ALIEN", "ROBOT"}) {
        DVDFileInfo fi;
        EXPECT_TRUE(DVDOpen(("GCNFUCS/" + std::string(a) + ".FUC").c_str(), &fi)) << a;
        DVDClose(&fi);
    }
}

}  // namespace
