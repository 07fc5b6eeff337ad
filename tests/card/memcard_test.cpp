// The BOWLERS and SETTINGS files: golden bytes, checksums, damaged records, the safe write and its
// failure table, existence tests, repairs, erase and format.
#include "GCN/audio.h"
#include "frontend/mainmenu.h"
#include "GCN/gcn.h"
#include "GCN/memcard.h"
#include "GCN/texPalette.h"
#include "card_fixture.h"
#include "dvd/dvd.h"
#include "os/os.h"
#include "match/camera.h"
#include "physics/oil.h"
#include "rules/unlockables.h"
#include "standin/standin.h"

#include <functional>

using namespace cardtest;

namespace {

int sCalls = 0;
DEVICERESULT sLast = DEVICE_RESULT_DONE;
// Besides recording the result, its address serves as an identity: the tests compare
// CurrentCallback with it to see that a call stored the callback it was given.
void Callback(DEVICERESULT r)
{
    sCalls++;
    sLast = r;
}

// Writes x with the high byte first, the order used on the card: 175 becomes 00 00 00 AF. Negative
// checksums are passed as unsigned, so -20 becomes FF FF FF EC.
void Put(std::vector<unsigned char>* v, size_t at, unsigned x)
{
    for (int i = 0; i < 4; i++)
        (*v)[at + i] = static_cast<unsigned char>(x >> (24 - 8 * i));
}

// Adds the bytes from `from` up to but not including `to`, each as a signed value: FF counts as
// -1, so a field of FFFFFFFF adds -4, not 1020.
int SignedSum(const std::vector<unsigned char>& v, size_t from, size_t to)
{
    int sum = 0;
    for (size_t i = from; i < to; i++)
        sum += static_cast<signed char>(v[i]);
    return sum;
}

// A palette file of one texture filled with a constant texel.
std::vector<u8> Palette(int w, int h, u32 format, u8 fill)
{
    TEXWriteImage img{static_cast<u16>(w), static_cast<u16>(h), format,
                      std::vector<u8>(TEXImageSize(format, w, h), fill)};
    return TEXWritePalette({img});
}

class MemCardTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        // Kept beside the card directory, not inside it, because the tests snapshot the card
        // directory and the failure table empties it.
        disc_ = dir_.string() + "_disc";
        fs::create_directories(disc_);
        savedDisc_ = PCGetConfig().discDir;
        PCGetConfig().discDir = disc_.string();
        // The heap outlives a test, so the memory system is set up by the first test only.
        if (__OSCurrHeap < 0)
            DolphinInitMemorySystem(nullptr);
        // The three fill bytes differ, so a banner or icon that lands in the wrong header shows up
        // in the golden bytes. The files have to exist before MemCardLoadIconData reads them.
        WriteDisc("abanner.tpl", Palette(96, 32, TEX_FMT_RGB5A3, 0xB1));
        WriteDisc("AIA.tpl", Palette(32, 32, TEX_FMT_RGB5A3, 0xA1));
        WriteDisc("AIB.tpl", Palette(32, 32, TEX_FMT_RGB5A3, 0xB2));
        MemCardLoadIconData();
        // These options and the flags from UnlockableInit are the defaults that the golden
        // SETTINGS record is built from.
        MusicScheme = 1;
        MusicVolume = 15;
        EffectVolume = 15;
        OilDispersion = 1;
        ApproachCamScheme = BallCamScheme = PinCamScheme = 0;
        UnlockableInit();
        std::memset(&BowlerSaveData, 0, sizeof BowlerSaveData);
        // Leaves five free slots and the checksum that belongs to them. The image then no longer
        // counts as a mirror of the card, so a test has to load BOWLERS or otherwise learn what is
        // on the card before it can write the file.
        MemCardClearBowlerSave(0);
        BowlerSaveDataCorrupt = 0;
        // On at the start, so that a test can see a failure switch it off.
        AutoSaveStatus = 1;
        CurrentCallback = nullptr;
        GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 0;
        sCalls = 0;
    }
    void TearDown() override
    {
        // The configuration is shared by the whole process, so the old path goes back before the
        // temporary disc directory is removed.
        PCGetConfig().discDir = savedDisc_;
        std::error_code ec;
        fs::remove_all(disc_, ec);
        CardTest::TearDown();
    }
    void WriteDisc(const std::string& name, const std::vector<u8>& bytes)
    {
        std::ofstream out(disc_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The SETTINGS record the options and flags give (as queued).
    std::vector<u8> SettingsRecord()
    {
        // Building the record also queues a write. The bytes are copied out of the queue entry,
        // and resetting the count afterwards takes the write back, so that nothing stays pending
        // behind the test.
        MemCardCreateUnlocableFile(nullptr, 0, Callback, nullptr);
        const u8* data = reinterpret_cast<const u8*>(CubeDelayedWrite.data);
        std::vector<u8> bytes(data, data + CubeDelayedWrite.size);
        DelayedWriteCount = -1;
        return bytes;
    }
    DEVICERESULT WriteSettings()
    {
        std::vector<u8> record = SettingsRecord();
        // Writes the record at once and returns the result, where the game's own path goes through
        // the queue.
        return MemCardCreateFile2(0, "SETTINGS", reinterpret_cast<char*>(record.data()),
                                  static_cast<unsigned>(record.size()), Callback, nullptr);
    }
    DEVICERESULT WriteBowlers()
    {
        // 788 is the size of the record: 8 bytes in front and five slots of 156 bytes.
        return MemCardCreateFile2(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, Callback, nullptr);
    }
    void FillTwoSlots()
    {
        BowlerSaveData.hasData = 1;
        // Slots 0, 2 and 4 stay free, so filled and free slots alternate and a wrong slot size
        // would show.
        for (int s : {1, 3}) {
            BowlerSaveSlot& slot = BowlerSaveData.slots[s];
            // Gives 0x02040608 and 0x04080C10. All four bytes differ, so a wrong byte order cannot
            // go unnoticed.
            slot.id = 0x01020304 * (s + 1);
            slot.inUse = 1;
            // The last letter of the second name is 0x00E9, whose low byte is negative as a signed
            // char and so tests the sign in the checksum.
            std::u16string name = s == 1 ? u"Ada" : u"Grace\u00e9";
            std::copy(name.begin(), name.end(), slot.name);
            slot.character = s + 2;
            slot.leftHanded = s == 3;
            slot.strength = 11;
            slot.accuracy = 14;
            slot.curve = 14;
            slot.spin = 37.5f;
            for (int i = 0; i < MEMCARD_STATISTICS; i++)
                slot.stats[i] = i == 4 ? 9999 : i * s;
        }
        // Has to come last, since the sum covers the fields set above. A test that changes a slot
        // afterwards must calculate it again.
        MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    }
    std::vector<u8> CardData(const std::string& name)
    {
        fs::path host = HostFileOf(name);
        Gci g;
        // An absent file and one that does not parse both give an empty vector, which cannot equal
        // any expected contents.
        if (host.empty() || !ParseGci(Slurp(host), &g))
            return {};
        return g.data;
    }
    fs::path disc_;
    std::string savedDisc_;
};

// The header both files share, from the tables: comments, banner, icon.
std::vector<u8> ExpectedHeader(bool bowlers)
{
    // 0x40 bytes of comments, 0x1800 of banner and 0x800 of icon make 0x2040. The record of either
    // file starts right behind them.
    std::vector<u8> h(0x2040, 0);
    std::memcpy(&h[0], "Pinvale Bowling", 15);
    const char* c2 = bowlers ? "Saved Bowlers" : "Settings and Unlockables";
    std::memcpy(&h[0x20], c2, std::strlen(c2));
    std::fill(h.begin() + 0x40, h.begin() + 0x1840, 0xB1);
    std::fill(h.begin() + 0x1840, h.end(), bowlers ? 0xB2 : 0xA1);
    return h;
}

}  // namespace

TEST_F(MemCardTest, GoldenFilesFromTheTables)
{
    // SETTINGS from the defaults.
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    std::vector<u8> expect = ExpectedHeader(false);
    // Two blocks; the bytes behind the record have to be zero.
    expect.resize(16384, 0);
    // 132 bytes: checksum 4, version and padding 4, seven options 28, 24 flags 96.
    std::vector<u8> rec(132, 0);
    rec[4] = 'V';
    rec[5] = '1';
    const unsigned options[7] = {1, 15, 15, 1, 0, 0, 0};
    for (int i = 0; i < 7; i++)
        Put(&rec, 8 + 4 * i, options[i]);
    // The eight even flags below 16 start unlocked, and the others are 0.
    for (int u = 0; u < 24; u++)
        Put(&rec, 36 + 4 * u, u < 16 && u % 2 == 0 ? 1 : 0);
    // 'V' and '1' give 86 + 49 = 135, the options 1 + 15 + 15 + 1 = 32 and the eight flags 8:
    // together 175. The sum starts at byte 4 because the checksum does not cover itself.
    EXPECT_EQ(SignedSum(rec, 4, 132), 175);
    Put(&rec, 0, 175);
    std::copy(rec.begin(), rec.end(), expect.begin() + 0x2040);
    EXPECT_EQ(CardData("SETTINGS"), expect);
    EXPECT_EQ(MyHeader.checksum, 175);

    // BOWLERS: a power-on image sums to -20; two filled slots.
    EXPECT_EQ(BowlerSaveData.checksum, -20);
    EXPECT_TRUE(MemCardValidateBowlerSaveDataChecksumCardNumber(0));
    // The load is needed even without a file: it establishes what the card holds, and the write
    // below is refused without that.
    ASSERT_EQ(MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, Callback, nullptr),
              DEVICE_RESULT_WRITEFAILED);  // no file: the image stays cleared and mirrors the card
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_FAILED);
    EXPECT_EQ(BowlerSaveDataCorrupt, 0);
    EXPECT_EQ(BowlerSaveData.checksum, -20);
    FillTwoSlots();
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    expect = ExpectedHeader(true);
    expect.resize(16384, 0);
    std::vector<u8> b(788, 0);
    Put(&b, 4, 1);
    for (int s = 0; s < 5; s++) {
        // Slots start at 8, 164, 320, 476 and 632.
        size_t at = 8 + 156 * s;
        if (s != 1 && s != 3) {
            // A free slot is zero except for its character, which is -1.
            Put(&b, at + 28, 0xFFFFFFFF);
            continue;
        }
        Put(&b, at + 0, 0x01020304u * (s + 1));
        Put(&b, at + 4, 1);
        std::u16string name = s == 1 ? u"Ada" : u"Grace\u00e9";
        for (size_t i = 0; i < name.size(); i++) {
            // Names are stored as 16-bit units, high byte first. Ten units fill the bytes from 8
            // to 28 of the slot.
            b[at + 8 + 2 * i] = static_cast<u8>(name[i] >> 8);
            b[at + 9 + 2 * i] = static_cast<u8>(name[i]);
        }
        Put(&b, at + 28, s + 2);
        Put(&b, at + 32, s == 3);
        Put(&b, at + 36, 11);
        Put(&b, at + 40, 14);
        Put(&b, at + 44, 14);
        Put(&b, at + 48, 0x42160000);  // 37.5f
        // The 26 statistics take the slot from byte 52 to its end: 52 + 4 * 26 = 156.
        for (int i = 0; i < 26; i++)
            Put(&b, at + 52 + 4 * i, i == 4 ? 9999 : i * s);
    }
    // The checksum field is still zero here, so summing from 0 gives the same as summing from 4.
    Put(&b, 0, static_cast<unsigned>(SignedSum(b, 0, 788)));
    std::copy(b.begin(), b.end(), expect.begin() + 0x2040);
    EXPECT_EQ(CardData("BOWLERS"), expect);
    // Both files two blocks, with the status of the tables.
    for (const char* name : {"SETTINGS", "BOWLERS"}) {
        Gci g;
        ASSERT_TRUE(ParseGci(Slurp(HostFileOf(name)), &g));
        // Even the small record needs a second block: 0x2040 is 8256, already past the first 8192
        // bytes.
        EXPECT_EQ(g.blocks, 2u) << name;
        EXPECT_EQ(g.bannerFormat & 7, 2u) << name;
        EXPECT_EQ(g.iconAddr, 0x40u) << name;
        EXPECT_EQ(g.iconFormat & 3, 2u) << name;
        // Four bits cover two icons: the first is slow (3) and the second has no speed, which ends
        // the animation after one icon.
        EXPECT_EQ(g.iconSpeed & 0xF, 3u) << name;
        EXPECT_EQ(g.commentAddr, 0u) << name;
    }
    // Read back: the same image.
    _BOWLERSAVEDATA written = BowlerSaveData;
    // Cleared first, so that the equality below can only come from the bytes read back.
    MemCardClearBowlerSave(0);
    ASSERT_EQ(MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, Callback, nullptr),
              DEVICE_RESULT_DONE);
    EXPECT_EQ(std::memcmp(&written, &BowlerSaveData, sizeof written), 0);
    EXPECT_EQ(CurrentCallback, &Callback);
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_DONE);
}

TEST_F(MemCardTest, BannerAndIconsOnlyFromRgb5a3OfTheirSize)
{
    // Three ways to be refused: a banner of the wrong width, an icon in another format of the same
    // byte size, and an icon file that is missing.
    WriteDisc("abanner.tpl", Palette(64, 32, TEX_FMT_RGB5A3, 0xB1));
    WriteDisc("AIB.tpl", Palette(32, 32, TEX_FMT_RGB565, 0xB2));
    fs::remove(disc_ / "AIA.tpl");
    // SetUp has already loaded good pictures, so the zeros below also prove that a refused picture
    // does not leave the earlier one in place.
    MemCardLoadIconData();
    std::vector<u8> zero(0x2000, 0);
    // Skips the 0x40 bytes of comments. The 0x2000 bytes compared are the banner and the icon
    // together.
    const u8* s = reinterpret_cast<const u8*>(&Settings_CARDHeaderRGB5A3) + 0x40;
    const u8* bw = reinterpret_cast<const u8*>(&Bowlers_CARDHeaderRGB5A3) + 0x40;
    EXPECT_EQ(std::memcmp(s, zero.data(), 0x2000), 0);
    EXPECT_EQ(std::memcmp(bw, zero.data(), 0x2000), 0);
    EXPECT_STREQ(Bowlers_CARDHeaderRGB5A3.comment2, "Saved Bowlers");
}

TEST_F(MemCardTest, EverySingleByteChangeIsReported)
{
    FillTwoSlots();
    // No BOWLERS exists yet. The load makes that known, which permits the write, but it also
    // clears the image, so the slots are filled a second time.
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    FillTwoSlots();
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    int missed = 0;
    // The loop includes the four checksum bytes. Changing one byte moves either the stored or the
    // computed sum by something other than zero, so the two can no longer agree.
    for (u32 i = 0; i < 788; i++) {
        CARDTestFlipBytes("BOWLERS", 0x2040 + i, 1);
        MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
        // The validation answers 1 for a good image, so each damaged byte it accepts is counted as
        // missed.
        missed += MemCardValidateBowlerSaveDataChecksumCardNumber(0);
        EXPECT_EQ(BowlerSaveDataCorrupt, 1);
        // The same flip again restores the byte, so each round damages one byte alone.
        CARDTestFlipBytes("BOWLERS", 0x2040 + i, 1);
    }
    EXPECT_EQ(missed, 0);
    const int before = MusicVolume;
    for (u32 i = 0; i < 132; i++) {
        CARDTestFlipBytes("SETTINGS", 0x2040 + i, 1);
        // A value that differs from the 15 on the card: if the damaged record were applied, it
        // would not stay 3.
        MusicVolume = 3;
        missed += MemoryIsSettingsCorrupt();
        EXPECT_EQ(MemoryCardAutoLoad(0), 0);
        EXPECT_EQ(MusicVolume, 3) << "byte " << i;
        CARDTestFlipBytes("SETTINGS", 0x2040 + i, 1);
    }
    EXPECT_EQ(missed, 0);
    // The counter-check: with the last byte restored the record loads again, so the rounds above
    // failed because of the damage and nothing else.
    MusicVolume = 3;
    EXPECT_EQ(MemoryIsSettingsCorrupt(), 1);
    EXPECT_EQ(MemoryCardAutoLoad(0), 0);
    EXPECT_EQ(MusicVolume, before);
}

TEST_F(MemCardTest, SettingsVersionAndPadBytes)
{
    auto withBytes = [&](u8 b5, u8 b6, u8 b7) {
        std::vector<u8> rec = SettingsRecord();
        rec[5] = b5;
        rec[6] = b6;
        rec[7] = b7;
        std::vector<unsigned char> v(rec.begin(), rec.end());
        // The sum is made again after the change, so a refusal can only come from the version
        // bytes and not from the checksum.
        Put(&v, 0, static_cast<unsigned>(SignedSum(v, 4, 132)));
        MemCardCreateFile2(0, "SETTINGS", reinterpret_cast<char*>(v.data()), 132, nullptr, nullptr);
        // Despite its name this answers 1 for a good record and 0 for a bad one.
        return MemoryIsSettingsCorrupt();
    };
    // The two bytes behind "V1" may hold anything: they count in the sum but are not compared.
    EXPECT_EQ(withBytes('1', 7, 200), 1);
    EXPECT_EQ(withBytes('2', 0, 0), 0);
    // Damaged input: garbage, a short file, a record cut short.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    CARDDelete(0, "SETTINGS");
    CARDFileInfo f;
    // One block ends at 8192, before the record's start at 8256, so there is no record to read at
    // all.
    ASSERT_EQ(CARDCreate(0, "SETTINGS", 8192, &f), 0);
    CARDClose(&f);
    CARDUnmount(0);
    EXPECT_EQ(MemoryIsSettingsCorrupt(), 0);
    EXPECT_EQ(MemoryCardAutoLoad(0), 7);
    FillTwoSlots();
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    FillTwoSlots();
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    fs::path host = HostFileOf("BOWLERS");
    // Leaves the 64-byte file header of the host format, the card header and the first 100 of the
    // 788 record bytes.
    fs::resize_file(host, 64 + 0x2040 + 100);
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    EXPECT_EQ(MemCardValidateBowlerSaveDataChecksumCardNumber(0), 0);
    EXPECT_EQ(MemCardIsSaveDataCorrupt(0), 1);
}

TEST_F(MemCardTest, SettingsLeaveBowlersAloneAndOverwriteOnAFullCard)
{
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    FillTwoSlots();
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    // The raw host bytes are compared, so a change to the status of BOWLERS would show as well as
    // one to its data.
    auto bowlers = Slurp(HostFileOf("BOWLERS"));
    MusicVolume = 4;
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    EXPECT_EQ(Slurp(HostFileOf("BOWLERS")), bowlers);
    // No free block: both files are overwritten in place.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    // With no free block there is no room for a temporary copy, so these writes cannot take the
    // usual way through a "~" file.
    ASSERT_TRUE(CARDTestFill(0, 3));
    CARDUnmount(0);
    MusicVolume = 9;
    EXPECT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    BowlerSaveData.slots[1].strength = 2;
    MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    EXPECT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    // Set to something else first, so the 9 below must come from the card.
    MusicVolume = 0;
    EXPECT_EQ(MemoryCardAutoLoad(0), 0);
    EXPECT_EQ(MusicVolume, 9);
    MemCardClearBowlerSave(0);
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    EXPECT_EQ(BowlerSaveData.slots[1].strength, 2);
    // A new file does not fit: the write fails and the card keeps what it had.
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    // Deleting SETTINGS frees two blocks, which are filled again. The write then has neither a
    // file to overwrite nor space for a new one.
    CARDDelete(0, "SETTINGS");
    ASSERT_TRUE(CARDTestFill(0, 2));
    CARDUnmount(0);
    auto before = Snapshot();
    EXPECT_EQ(WriteSettings(), DEVICE_RESULT_WRITEFAILED);
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_WRITEFAILED);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MemCardTest, BowlersAreWrittenOnlyWhileTheImageMirrorsTheCard)
{
    FillTwoSlots();
    auto before = Snapshot();
    // SetUp cleared the image and nothing has read the card since. Writing now could replace saved
    // bowlers with an image that does not know them, so the call refuses before the card changes.
    EXPECT_EQ(WriteBowlers(), DEVICE_RESULT_FAILED);
    EXPECT_EQ(CurrentCallback, &Callback);
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_FAILED);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(MemCardEnsureBowlersMirror(), 1);  // no file on the card: known absent
    // Filled again because checking the card replaced the image with what was found there, which
    // was nothing.
    FillTwoSlots();
    EXPECT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    MemCardClearBowlerSave(0);  // the card was pulled, say
    EXPECT_EQ(MemCardBowlersImageMirrorsCard(), 0);
    EXPECT_EQ(WriteBowlers(), DEVICE_RESULT_FAILED);
    // This time the file exists, so making the mirror valid also brings the slots back.
    EXPECT_EQ(MemCardEnsureBowlersMirror(), 1);
    EXPECT_EQ(BowlerSaveData.slots[3].inUse, 1);
    EXPECT_EQ(MemCardFormat(0, Callback), 0);
    // After a format the card is known to hold no bowlers, so no further read is needed before the
    // next write.
    EXPECT_EQ(MemCardBowlersImageMirrorsCard(), 1);
}

// Each card call of a write, each answer: the result, the side effects, and a card that holds the
// old or the new SETTINGS (after the arrival recovery), never neither, with BOWLERS untouched.
TEST_F(MemCardTest, WriteFailureTable)
{
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    FillTwoSlots();
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    MusicVolume = 5;
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    const std::vector<u8> oldSettings = CardData("SETTINGS");
    // Two states are prepared: the card with the old SETTINGS, from which each case is rebuilt,
    // and the record with volume 12 that each case tries to write.
    const auto card = Snapshot();
    MusicVolume = 12;
    // Taken once and passed directly, so the failures, which change the image and the flags,
    // cannot alter what is written.
    const std::vector<u8> record = SettingsRecord();
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    const std::vector<u8> newSettings = CardData("SETTINGS");

    // Decides which answers make a step fail. kNotExamined marks calls whose answer is ignored,
    // such as the unmounts and the close.
    enum Kind { kMount, kCheck, kSector, kFree, kNotExamined, kOther };
    struct Step {
        // The nth call of this card function within one write gets the injected answer.
        int func;
        int nth;
        Kind kind;
        // A busy answer is tried again here, so it fails the step only if it comes
        // MEMCARD_BUSY_TRIES times.
        bool repeats;
        // The value the write returns. The callback receives it too when the answer has no code of
        // its own.
        int general;
        bool later;  // the later steps' map (with -6 and -2); else the early ones
        bool clear;  // clears the image and switches auto-save off
        bool offOnly;
    };
    // In the order of the calls. A first mount clears away a leftover temporary file; the second
    // one writes "~SETTINGS", sets its status, deletes the old file and renames the new one.
    // Deleting comes after the status, so that a complete copy exists before the old one goes.
    const Step steps[] = {
        {CARD_FN_MOUNT, 1, kMount, true, 1, false, true, false},
        {CARD_FN_CHECK, 1, kCheck, false, 1, false, true, false},
        {CARD_FN_SECTORSIZE, 1, kSector, false, 2, false, false, false},
        {CARD_FN_FREEBLOCKS, 1, kNotExamined, false, 0, false, false, false},
        {CARD_FN_DELETE, 1, kOther, false, 1, false, true, false},  // the leftover "~SETTINGS"
        {CARD_FN_UNMOUNT, 1, kNotExamined, true, 0, false, false, false},
        {CARD_FN_MOUNT, 2, kMount, true, 1, false, true, false},
        {CARD_FN_CHECK, 2, kCheck, true, 1, false, true, false},
        {CARD_FN_SECTORSIZE, 2, kOther, false, 1, true, true, false},
        {CARD_FN_FREEBLOCKS, 2, kOther, false, 1, true, true, false},
        {CARD_FN_OPEN, 1, kOther, false, 1, true, false, true},
        {CARD_FN_CREATE, 1, kOther, false, 2, true, false, false},
        {CARD_FN_GETSTATUS, 1, kOther, false, 2, true, false, false},
        {CARD_FN_WRITE, 1, kOther, false, 2, true, false, false},
        {CARD_FN_SETSTATUS, 1, kOther, false, 2, true, false, false},
        {CARD_FN_CLOSE, 1, kNotExamined, true, 0, false, false, false},
        {CARD_FN_DELETE, 2, kOther, false, 2, true, false, false},  // the old SETTINGS
        {CARD_FN_RENAME, 1, kOther, false, 2, true, false, false},
        {CARD_FN_UNMOUNT, 2, kNotExamined, true, 0, false, false, false},
    };
    const s32 answers[] = {CARD_RESULT_BUSY,     CARD_RESULT_WRONGDEVICE, CARD_RESULT_NOCARD,
                           CARD_RESULT_IOERROR,  CARD_RESULT_BROKEN,      CARD_RESULT_ENCODING,
                           CARD_RESULT_CANCELED, CARD_RESULT_INSSPACE,    CARD_RESULT_FATAL_ERROR};
    // Gives the specific code the callback receives, or -1 if it gets the step's general one.
    // CARD_RESULT_BROKEN at the create gives 4, for example, but at the write it gives -1 and so
    // the general 2.
    auto mapped = [](const Step& st, s32 a) -> int {
        const bool write = st.func == CARD_FN_WRITE;
        switch (a) {
        case CARD_RESULT_IOERROR:
            return 6;
        case CARD_RESULT_ENCODING:
            return 5;
        case CARD_RESULT_NOCARD:
            return 3;
        case CARD_RESULT_WRONGDEVICE:
            return st.kind == kCheck ? -1 : 7;
        case CARD_RESULT_BROKEN:
            return st.kind == kCheck || (st.later && !write) ? 4 : -1;
        case CARD_RESULT_CANCELED:
            return write ? 8 : -1;
        default:
            return -1;
        }
    };
    // The BOWLERS image the failures may clear.
    const _BOWLERSAVEDATA image = BowlerSaveData;
    for (const Step& st : steps) {
        for (s32 a : answers) {
            SCOPED_TRACE(std::string(CARDTestFuncName(st.func)) + " #" + std::to_string(st.nth) + " answers " +
                         std::to_string(a));
            // Each case starts from the same host files, since the one before may have left old,
            // new or half-written ones.
            for (const auto& e : fs::directory_iterator(dir_))
                fs::remove(e.path());
            for (const auto& [name, bytes] : card)
                WriteHost(name, bytes);
            CARDTestReset();
            // The load then makes the image a mirror of the restored card, so the checks below can
            // see whether this one write cleared it.
            BowlerSaveData = image;
            MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
            AutoSaveStatus = 1;
            BowlerSaveDataCorrupt = 0;
            CurrentCallback = nullptr;
            CallBackResult = DEVICE_RESULT_DONE;
            const bool busy = a == CARD_RESULT_BUSY;
            // A busy answer has to outlast the retries of a repeating step. Elsewhere a single
            // answer is enough.
            CARDTestInject(st.func, st.nth, a, busy && st.repeats ? MEMCARD_BUSY_TRIES : 1);
            DEVICERESULT r = MemCardCreateFile2(
                0, "SETTINGS", const_cast<char*>(reinterpret_cast<const char*>(record.data())), 132, Callback, nullptr);
            // What the step does with the answer.
            bool fails;
            switch (st.kind) {
            case kMount:
                // A broken card passes the mount, because the check that follows decides about it.
                fails = a != CARD_RESULT_BROKEN;
                break;
            case kCheck:
                // Other answers of the check are passed over and the write goes on.
                fails = a == CARD_RESULT_IOERROR || a == CARD_RESULT_ENCODING || a == CARD_RESULT_BROKEN ||
                        a == CARD_RESULT_NOCARD;
                break;
            case kNotExamined:
                fails = false;
                break;
            default:
                fails = true;
                break;
            }
            if (!fails) {
                EXPECT_EQ(r, DEVICE_RESULT_DONE);
                EXPECT_EQ(CallBackResult, DEVICE_RESULT_DONE);
            } else {
                int m = mapped(st, a);
                EXPECT_EQ(r, st.general);
                // The return value stays general while the callback learns the precise reason: an
                // IOERROR at the create returns 2 and reports 6.
                EXPECT_EQ(CallBackResult, m >= 0 ? m : st.general);
                EXPECT_EQ(CurrentCallback, &Callback);
                EXPECT_EQ(AutoSaveStatus, st.clear || st.offOnly ? 0 : 1);
                EXPECT_EQ(BowlerSaveData.slots[1].inUse, st.clear ? 0 : 1);
                // Among these steps only one case marks the saved data corrupt: a broken answer
                // while the leftover file is deleted.
                EXPECT_EQ(BowlerSaveDataCorrupt, st.func == CARD_FN_DELETE && st.nth == 1 && a == CARD_RESULT_BROKEN);
            }
            // Does what would happen when the card arrives next. If the rename failed, the old
            // file is already gone and the complete "~SETTINGS" takes its name; an unfinished one
            // is dropped and the old file remains.
            MemCardRecoverSafeWrites();
            std::vector<u8> now = CardData("SETTINGS");
            // Neither side is empty, so a card without any SETTINGS fails here.
            EXPECT_TRUE(now == oldSettings || now == newSettings);
            EXPECT_TRUE(HostFileOf("~SETTINGS").empty());
            EXPECT_EQ(Slurp(HostFileOf("BOWLERS")), card.at(HostFileOf("BOWLERS").filename().string()));
        }
    }
    // Torn host writes: the temporary file's creation, its data, its status, the rename.
    for (int nth = 1; nth <= 4; nth++) {
        SCOPED_TRACE("host write " + std::to_string(nth) + " torn");
        for (const auto& e : fs::directory_iterator(dir_))
            fs::remove(e.path());
        for (const auto& [name, bytes] : card)
            WriteHost(name, bytes);
        CARDTestReset();
        CARDTestTearWrite(nth, 100);
        DEVICERESULT r = MemCardCreateFile2(
            0, "SETTINGS", const_cast<char*>(reinterpret_cast<const char*>(record.data())), 132, Callback, nullptr);
        EXPECT_EQ(r, DEVICE_RESULT_WRITEFAILED);
        EXPECT_EQ(CallBackResult, DEVICE_RESULT_DAMAGED);
        MemCardRecoverSafeWrites();
        std::vector<u8> now = CardData("SETTINGS");
        EXPECT_TRUE(now == oldSettings || now == newSettings);
    }
}

TEST_F(MemCardTest, ExistenceTestsSwitchAutoSaveOffAndClearTheImage)
{
    FillTwoSlots();
    EXPECT_EQ(MemoryCardDoesSettingsExist(), 0);
    EXPECT_EQ(AutoSaveStatus, 0);
    // A missing SETTINGS switches auto-save off but leaves the bowlers alone. A missing BOWLERS,
    // tested next, clears the image as well.
    EXPECT_EQ(BowlerSaveData.slots[1].inUse, 1);
    AutoSaveStatus = 1;
    EXPECT_EQ(MemoryCardDoesBowlersExist(), 0);
    EXPECT_EQ(AutoSaveStatus, 0);
    EXPECT_EQ(BowlerSaveData.slots[1].inUse, 0);
    AutoSaveStatus = 1;
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    FillTwoSlots();
    // Works without a load, because the existence test above has already found that the card has
    // no BOWLERS.
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    EXPECT_EQ(MemoryCardDoesSettingsExist(), 1);
    EXPECT_EQ(MemoryCardDoesBowlersExist(), 1);
    // Finding both files leaves auto-save as it was.
    EXPECT_EQ(AutoSaveStatus, 1);
    // Unformatted: -6 marks the saved data corrupt.
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    EXPECT_EQ(MemoryCardDoesSettingsExist(), 0);
    EXPECT_EQ(BowlerSaveDataCorrupt, 1);
    // 0 means formatted and 1 not formatted; slot 1 answers 2.
    EXPECT_EQ(MemCardGetFormatStatus(0), 1);
    EXPECT_EQ(MemCardGetFormatStatus(1), 2);
    CARDTestSetCondition(CARD_TEST_SOUND);
    EXPECT_EQ(MemCardGetFormatStatus(0), 0);
    // Free space.
    EXPECT_EQ(MemCardEnoughSpaceToCreateSave(0), 1);
    ASSERT_EQ(CARDMount(0, nullptr, nullptr), 0);
    // One free block is too few, since a save takes two.
    ASSERT_TRUE(CARDTestFill(1, 1));
    CARDUnmount(0);
    EXPECT_EQ(MemCardEnoughSpaceToCreateSave(0), 0);
    const struct {
        int condition;
        int answer;
    } conditions[] = {{CARD_TEST_DAMAGED, 1}, {CARD_TEST_ENCODING, 1}, {CARD_TEST_UNFORMATTED, 1}};
    // Cards that cannot be used answer 1, so the lack of space is not what gets reported for them.
    for (const auto& c : conditions) {
        CARDTestSetCondition(c.condition);
        EXPECT_EQ(MemCardEnoughSpaceToCreateSave(0), c.answer);
    }
    CARDTestSetCondition(CARD_TEST_SOUND);
    // A sound card whose free space cannot be read counts as having none, and so does an absent
    // one.
    CARDTestInject(CARD_FN_FREEBLOCKS, 1, CARD_RESULT_IOERROR, 1);
    EXPECT_EQ(MemCardEnoughSpaceToCreateSave(0), 0);
    CARDTestPull();
    EXPECT_EQ(MemCardEnoughSpaceToCreateSave(0), 0);
    // 1 means that no card is there. Another device in the slot still counts as inserted (0), and
    // slot 1 answers 3.
    EXPECT_EQ(MemCardGetInsertedStatus(0), 1);
    CARDTestSetSlot(CARD_TEST_SLOT_OTHER);
    EXPECT_EQ(MemCardGetInsertedStatus(0), 0);
    EXPECT_EQ(MemCardGetInsertedStatus(1), 3);
}

TEST_F(MemCardTest, SoundRecordsAreRepairedInMemory)
{
    std::vector<u8> rec = SettingsRecord();
    std::vector<unsigned char> v(rec.begin(), rec.end());
    // Values outside each option's range, two of them negative when read as signed. They end at 1,
    // 0, 20, 1, 6, 0 and 4.
    const unsigned wild[7] = {7, 0xFFFFFFFF, 99, 5, 9, 0x80000000u, 5};
    for (int i = 0; i < 7; i++)
        Put(&v, 8 + 4 * i, wild[i]);
    Put(&v, 36 + 4 * UNLOCK_BONES, 5);
    Put(&v, 36 + 4 * UNLOCK_BOWLING_ALLEY, 0);  // a 0 on the card never clears a flag
    // With a correct sum the record is accepted, so its values are repaired and not refused as
    // damage.
    Put(&v, 0, static_cast<unsigned>(SignedSum(v, 4, 132)));
    ASSERT_EQ(MemCardCreateFile2(0, "SETTINGS", reinterpret_cast<char*>(v.data()), 132, nullptr, nullptr),
              DEVICE_RESULT_DONE);
    ASSERT_EQ(MemoryCardAutoLoad(0), 0);
    EXPECT_EQ(MusicScheme, 1);
    EXPECT_EQ(MusicVolume, 0);
    EXPECT_EQ(EffectVolume, 20);
    EXPECT_EQ(OilDispersion, 1);
    EXPECT_EQ(ApproachCamScheme, 6);
    EXPECT_EQ(BallCamScheme, 0);
    EXPECT_EQ(PinCamScheme, 4);
    // Any nonzero flag is stored as 1.
    EXPECT_EQ(Unlocked[UNLOCK_BONES], 1);
    EXPECT_EQ(Unlocked[UNLOCK_BOWLING_ALLEY], 1);

    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    FillTwoSlots();
    BowlerSaveSlot& s1 = BowlerSaveData.slots[1];
    s1.strength = 40;
    s1.accuracy = -3;
    s1.curve = 21;
    s1.spin = 2.0f;
    // All ten units are filled, which leaves no terminator. The repair gives up the last one: unit
    // 8 stays 'x' and unit 9 becomes 0.
    for (char16_t& c : s1.name)
        c = u'x';
    // A character out of range cannot be mended by limiting it, so the whole slot is given up.
    BowlerSaveData.slots[3].character = 9;
    BowlerSaveData.slots[3].spin = 1000.0f;
    MemCardCalcBowlerSaveDataChecksum(&BowlerSaveData);
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    MemCardClearBowlerSave(0);
    ASSERT_EQ(MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr),
              DEVICE_RESULT_DONE);
    // The image still validates although the repair changed bytes that the sum covers.
    EXPECT_EQ(MemCardValidateBowlerSaveDataChecksumCardNumber(0), 1);
    EXPECT_EQ(s1.strength, 20);
    EXPECT_EQ(s1.accuracy, 0);
    EXPECT_EQ(s1.curve, 20);
    // A spin is kept between 10 and 100: 2 is raised to 10 and 1000 lowered to 100.
    EXPECT_EQ(s1.spin, 10.0f);
    EXPECT_EQ(s1.name[8], u'x');
    EXPECT_EQ(s1.name[9], 0);
    EXPECT_EQ(BowlerSaveData.slots[3].inUse, 0);
    EXPECT_EQ(BowlerSaveData.slots[3].spin, 100.0f);
    EXPECT_EQ(BowlerSaveData.slots[0].spin, 0.0f);  // free slots stay as they are
}

TEST_F(MemCardTest, FormatAndEraseTouchOnlyTheirFiles)
{
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    MemCardLoadFile(0, "BOWLERS", reinterpret_cast<char*>(&BowlerSaveData), 788, nullptr, nullptr);
    ASSERT_EQ(WriteBowlers(), DEVICE_RESULT_DONE);
    Gci other;
    other.game = "ZZZE";
    // The same file name under another game code: the erase calls must tell the two apart by the
    // game.
    other.name = "BOWLERS";
    WriteHost("other.gci", BuildGci(other));
    // Set to see which call resets it: erasing SETTINGS leaves it, erasing BOWLERS clears it.
    BowlerSaveDataCorrupt = 1;
    MemoryCardEraseSettingsFile(0);
    EXPECT_TRUE(HostFileOf("SETTINGS").empty());
    EXPECT_EQ(BowlerSaveDataCorrupt, 1);
    EXPECT_EQ(MemoryCardDoesBowlersExist(), 1);
    MemoryCardEraseBowlerFile(0);
    EXPECT_EQ(MemoryCardDoesBowlersExist(), 0);
    EXPECT_EQ(BowlerSaveDataCorrupt, 0);
    EXPECT_TRUE(fs::exists(dir_ / "other.gci"));
    ASSERT_EQ(WriteSettings(), DEVICE_RESULT_DONE);
    MemoryCardEraseFiles(0);
    EXPECT_EQ(MemoryCardDoesSettingsExist(), 0);
    EXPECT_TRUE(fs::exists(dir_ / "other.gci"));

    GCMemoryCardIsBroken = GCMemoryCardIsWrongEncoding = GCMemoryCardIsWrongDevice = GCMemoryCardIsExpired = 1;
    BowlerSaveDataCorrupt = 1;
    CARDTestSetCondition(CARD_TEST_UNFORMATTED);
    EXPECT_EQ(MemCardFormat(0, Callback), 0);
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_DONE);
    // None of the flags is negative once reset to 0 or left at 1, so a sum of 0 means that all
    // five were cleared.
    EXPECT_EQ(GCMemoryCardIsBroken + GCMemoryCardIsWrongEncoding + GCMemoryCardIsWrongDevice + GCMemoryCardIsExpired +
                  BowlerSaveDataCorrupt,
              0);
    // Formatting, unlike the erase calls, takes the other game's file too.
    EXPECT_FALSE(fs::exists(dir_ / "other.gci"));
    CARDTestSetCondition(CARD_TEST_DAMAGED);
    // The call itself returns 0 even when the format fails; the outcome is found in
    // CallBackResult.
    EXPECT_EQ(MemCardFormat(0, Callback), 0);
    EXPECT_EQ(CallBackResult, DEVICE_RESULT_FAILED);
}

TEST_F(MemCardTest, QueuedWritesAndTheirCallbacks)
{
    // Creates nothing on the card yet: it queues the SETTINGS record and starts the count at 10.
    EXPECT_EQ(MemCardCreateDir(0, Callback), 0);
    EXPECT_EQ(std::string(CubeDelayedWrite.name), "SETTINGS");
    EXPECT_EQ(CubeDelayedWrite.size, 132u);
    EXPECT_EQ(CubeDelayedWrite.callback, &Callback);  // the write carries the callback: no success before it
    // Still null, as nothing has been reported so far.
    EXPECT_EQ(CurrentCallback, nullptr);
    EXPECT_EQ(DelayedWriteCount, 10);
    // Takes the queued write back, so that it cannot run during a later test.
    DelayedWriteCount = -1;
    EXPECT_EQ(MemCardGetMainFileName(), std::string("BOWLERS"));
    EXPECT_EQ(MemCardGetUnlockableFileName(), std::string("SETTINGS"));
    EXPECT_EQ(MemCardGetBowlerSaveDataSize(), 788);
    EXPECT_EQ(MemCardGetSaveDataSize(), 788);
    EXPECT_EQ(MemCardGetBowlerSaveData(0), &BowlerSaveData);
    EXPECT_EQ(MemCardFormatUpdate(0), 0);
}
