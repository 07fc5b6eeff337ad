// Opening, lookup, reading, seeking, line reads and the open-file slots of the archive reader.
#include "archives_fixture.h"
#include "core/rwinternal.h"

#include <cstring>
#include <thread>

namespace {

// Exercises the archive reader from FUCOpen to FUCClose on small archives built inside the tests.
// MakeArchive packs a member list, OpenImage opens the bytes from memory and OpenFile from disc,
// and the calls then go through the function table returned by io(), which the reader takes over
// while an archive is open. Names found in the archive are served from it; other names fall
// through to the disc. Failures are checked with Codes(), a list that keeps growing until
// FucErrors() is cleared, so a test either clears it between steps or expects the sum.
std::vector<FUCWriteMember> Sample()
{
    // The order fixes the entry numbers 0 to 3 that the lookup tests expect. FOO.DDS holds ten
    // digits, so the byte at offset n is the digit n. LINES.TXT mixes CR LF, a bare LF and a last
    // line with no ending, and the last member has neither drive nor folder.
    return {{"C:\\PINVALE\\ART\\COMMON\\FOO.DDS", Bytes("0123456789")},
            {"C:\\PINVALE\\DATA\\LINES.TXT", Bytes("one\r\ntwo\nthree")},
            {"C:\\PINVALE\\ART\\OTHER\\BAR.BMP", Noise(3000)},
            {"NODRIVE.BIN", Bytes("x")}};
}

TEST_F(FucTest, LookupFindsBaseNameInEverySpelling)
{
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    // The name after the last slash, backslash or drive colon decides, ignoring case.
    // ART\ALIENBWL\BAR.BMP therefore finds the member stored under OTHER, "FOO.DDS/" and "C:"
    // leave nothing to look for, and FOO.DD shows that a prefix is no match.
    const struct {
        const char* name;
        int entry;
    } cases[] = {
        {"ART/COMMON/FOO.DDS", 0},
        {"art\\common\\foo.dds", 0},
        {"C:\\PINVALE\\ART\\COMMON\\FOO.DDS", 0},
        {"d:foo.dds", 0},
        {"SOME/OTHER/DIR/Foo.Dds", 0},
        {"foo.dds", 0},
        {"lines.txt", 1},
        {"ART\\ALIENBWL\\BAR.BMP", 2},
        {"nodrive.bin", 3},
        {"FOO.DD", -1},
        {"FOO.DDS/", -1},
        {"", -1},
        {"C:", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FUCFindFile(c.name), c.entry) << c.name;
}

TEST_F(FucTest, FullPathMatchingNeedsTheStoredFolder)
{
    std::vector<u8> image = MakeArchive(Sample());
    // The second argument asks for full-path matching: the folders must agree, while case, slash
    // direction and the drive letter still do not count.
    ASSERT_TRUE(OpenImage(&image, 1));
    EXPECT_EQ(FUCFindFile("C:\\PINVALE\\ART\\COMMON\\FOO.DDS"), 0);
    EXPECT_EQ(FUCFindFile("x:/pinvale/art/common/foo.dds"), 0);
    // Without the leading PINVALE folder the path differs, and a matching base name no longer
    // suffices.
    EXPECT_EQ(FUCFindFile("ART/COMMON/FOO.DDS"), -1);
    EXPECT_EQ(FUCFindFile("nodrive.bin"), 3);
}

TEST_F(FucTest, ReadToTheEndSetsEndOfFileThenReportsCode1)
{
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    void* f = io()->rwfopen("foo.dds", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(io()->rwfread(buf, 4, 1, f), 1u);
    EXPECT_EQ(io()->rwfeof(f), 0);
    EXPECT_EQ(io()->rwftell(f), 4);
    // 6 bytes left: two whole items of 4, the end is reached exactly.
    EXPECT_EQ(io()->rwfread(buf, 4, 2, f), 1u);
    // The read asks for 8 bytes at offset 4, where 6 remain. All 6 are copied, but the returned
    // count is 6 / 4 = 1 whole item, so the last two bytes show up in the buffer and not in the
    // result.
    EXPECT_EQ(std::memcmp(buf, "456789", 6), 0);
    EXPECT_EQ(io()->rwfeof(f), 1);
    // Reaching the end during a read that still delivers data raises no code; the next read, which
    // starts at the end, does.
    EXPECT_TRUE(FucErrors().empty());
    EXPECT_EQ(io()->rwfread(buf, 1, 1, f), 0u);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_EOF});
    EXPECT_EQ(io()->rwfclose(f), 0);

    f = io()->rwfopen("foo.dds", "rb");
    EXPECT_EQ(io()->rwfread(buf, 1, 10, f), 10u);  // exactly the size also sets end of file
    EXPECT_EQ(io()->rwfeof(f), 1);
    EXPECT_EQ(io()->rwfread(buf, 0, 10, f), 0u);
    io()->rwfclose(f);
}

TEST_F(FucTest, SeekCases)
{
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    void* f = io()->rwfopen("FOO.DDS", "rb");
    ASSERT_NE(f, nullptr);
    // The rows share one handle and run in order, so each starts where the row before left off: 3,
    // then 3 + 2 = 5, then two refused seeks (to -1, and 5 - 6 = -1) that leave 5 in place.
    // Offsets past the end are accepted and set end of file; going back to 0 clears it.
    const struct {
        long offset;
        int origin;
        int result;
        int position;  // after the call
        int eof;
        int code;
    } cases[] = {
        {3, SEEK_SET, 0, 3, 0, 0},
        {2, SEEK_CUR, 0, 5, 0, 0},
        {-1, SEEK_SET, -1, 5, 0, FUCERROR_SEEK},
        {-6, SEEK_CUR, -1, 5, 0, FUCERROR_SEEK},
        {-1, SEEK_END, 0, 9, 0, 0},
        {0, SEEK_END, 0, 10, 1, 0},
        {25, SEEK_SET, 0, 25, 1, 0},
        {0, SEEK_SET, 0, 0, 0, 0},
        {1, 7, -1, 0, 0, FUCERROR_SEEK},
    };
    for (const auto& c : cases) {
        FucErrors().clear();
        EXPECT_EQ(io()->rwfseek(f, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(io()->rwftell(f), c.position);
        EXPECT_EQ(io()->rwfeof(f), c.eof);
        EXPECT_EQ(Codes(), c.code ? std::vector<int>{c.code} : std::vector<int>{});
    }
    char b = 0;
    // A read after the seek proves that the new position is really used and not merely reported by
    // rwftell.
    io()->rwfseek(f, 7, SEEK_SET);
    EXPECT_EQ(io()->rwfread(&b, 1, 1, f), 1u);
    EXPECT_EQ(b, '7');
    // Seeking past the end succeeds; the failure comes with the read that follows.
    io()->rwfseek(f, 30, SEEK_SET);
    FucErrors().clear();
    EXPECT_EQ(io()->rwfread(&b, 1, 1, f), 0u);  // past the end: end of file
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_EOF});
    io()->rwfclose(f);
}

TEST_F(FucTest, LineReads)
{
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    void* f = io()->rwfopen("lines.txt", "r");
    char buf[32];
    // A size of 0 or less gives nullptr without raising a code or moving the position: the next
    // call still returns the first line, and the list at the end holds a single code.
    EXPECT_EQ(io()->rwfgets(buf, 0, f), nullptr);
    EXPECT_EQ(io()->rwfgets(buf, -5, f), nullptr);
    ASSERT_NE(io()->rwfgets(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "one\n");  // CR LF becomes LF
    ASSERT_NE(io()->rwfgets(buf, 3, f), nullptr);
    EXPECT_STREQ(buf, "tw");  // n - 1 characters
    ASSERT_NE(io()->rwfgets(buf, sizeof(buf), f), nullptr);
    // The short read before this stopped inside "two", so this call returns the rest of that line
    // and not the next one.
    EXPECT_STREQ(buf, "o\n");
    ASSERT_NE(io()->rwfgets(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "three");  // the last line has no line feed; the end is reached
    EXPECT_EQ(io()->rwfeof(f), 1);
    EXPECT_EQ(io()->rwfgets(buf, sizeof(buf), f), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_EOF});
    io()->rwfclose(f);
}

TEST_F(FucTest, TenOpenFilesAtMost)
{
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    std::vector<void*> open;
    for (int i = 0; i < FUC_MAX_OPEN_FILES; i++) {
        open.push_back(io()->rwfopen("foo.dds", "rb"));
        ASSERT_NE(open.back(), nullptr);
    }
    // The refused name exists in the archive, so the full slot table is the sole reason for the
    // failure.
    EXPECT_EQ(io()->rwfopen("bar.bmp", "rb"), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_TOOMANYFILES});
    // Freeing a slot in the middle shows that the search for a free one does not depend on closing
    // in reverse order.
    EXPECT_EQ(io()->rwfclose(open[4]), 0);
    void* again = io()->rwfopen("bar.bmp", "rb");
    EXPECT_NE(again, nullptr);
    // Handles left open are freed by FUCClose (the leak checker of the sanitizer build sees it).
}

TEST_F(FucTest, EveryOperationWithoutAnArchiveReportsCode3)
{
    FUCClose();
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOTOPEN});
    EXPECT_EQ(FUCLoadTextureDictionary(), 0);
    // The replacement functions called directly, with nothing installed.
    char buf[4];
    int x = 0;
    EXPECT_EQ(_FUCfexist("a"), 0);
    EXPECT_EQ(_FUCfopen("a", "rb"), nullptr);
    EXPECT_EQ(_FUCfclose(&x), -1);
    EXPECT_EQ(_FUCfread(buf, 1, 1, &x), 0u);
    EXPECT_EQ(_FUCfgets(buf, 4, &x), nullptr);
    EXPECT_EQ(_FUCfseek(&x, 0, SEEK_SET), -1);
    EXPECT_EQ(_FUCftell(&x), -1);
    EXPECT_EQ(_FUCfeof(&x), 0);
    // The list was not cleared after the first check, so it holds FUCClose,
    // FUCLoadTextureDictionary and the eight replacement functions: 1 + 1 + 8 = 10.
    EXPECT_EQ(Codes(), std::vector<int>(10, FUCERROR_NOTOPEN));
    EXPECT_EQ(FUCSeek(0), FUCERROR_NOTOPEN);
}

TEST_F(FucTest, OpeningAnotherArchiveClosesTheFirst)
{
    std::vector<u8> a = MakeArchive(Sample());
    std::vector<u8> b = MakeArchive({{"C:\\OTHER.TXT", Bytes("other")}});
    ASSERT_TRUE(OpenImage(&a));
    // No FUCClose comes first: opening the second archive must release the first by itself, and
    // without raising a code.
    ASSERT_TRUE(OpenImage(&b));
    EXPECT_EQ(FUCFindFile("foo.dds"), -1);
    EXPECT_EQ(FUCFindFile("other.txt"), 0);
    EXPECT_TRUE(FucErrors().empty());
    FUCClose();
    EXPECT_EQ(pFUCTOC, nullptr);
    EXPECT_EQ(io()->rwfopen, dlFopen);
}

TEST_F(FucTest, NamesNotInTheArchiveGoToTheOutsideFileSystem)
{
    WriteFile("Outside.txt", Bytes("abc\r\ndef\n"));
    const char* outside = "c:\\outside.txt";  // reaches the disc as "c:/OUTSIDE.TXT"
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenFile(image));
    EXPECT_EQ(io()->rwfexist("foo.dds"), 1);
    EXPECT_EQ(io()->rwfexist("outside.txt"), 1);
    EXPECT_TRUE(FucErrors().empty());
    EXPECT_EQ(io()->rwfexist("missing.txt"), 0);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOTFOUND});
    FucErrors().clear();

    void* f = io()->rwfopen("outside.txt", "rb");
    // The archive lookup ignores a drive prefix, but the outside open does not, so the same file
    // is found without the prefix and missed with it. The code this raises is cleared before the
    // checks on f.
    EXPECT_EQ(io()->rwfopen(outside, "rb"), nullptr);  // the drive prefix is passed on as given
    FucErrors().clear();
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    ASSERT_NE(io()->rwfgets(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "abc\n");      // the disc file system's own line read
    // The buffer got 4 characters, but the file position counts the dropped CR as well: "abc" plus
    // CR LF is 5 bytes.
    EXPECT_EQ(io()->rwftell(f), 5);  // after the line feed
    EXPECT_EQ(io()->rwfseek(f, 1, SEEK_SET), 0);
    EXPECT_EQ(io()->rwfread(buf, 1, 3, f), 3u);
    EXPECT_EQ(std::memcmp(buf, "bc\r", 3), 0);
    // The file has 9 bytes and the position is 1 + 3 = 4, so 5 are left. Unlike a read inside the
    // archive that starts at the end, a short outside read raises no code.
    EXPECT_EQ(io()->rwfread(buf, 1, 100, f), 5u);  // short at the end: no error
    EXPECT_NE(io()->rwfeof(f), 0);
    EXPECT_EQ(io()->rwfclose(f), 0);
    EXPECT_TRUE(FucErrors().empty());

    EXPECT_EQ(io()->rwfopen("missing.txt", "rb"), nullptr);
    // A failed open gives a different code from the failed existence test above, which gives
    // FUCERROR_NOTFOUND.
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_OUTSIDEFS});
    // An archive member still reads while the archive is a disc file.
    f = io()->rwfopen("bar.bmp", "rb");
    std::vector<u8> back(3000);
    EXPECT_EQ(io()->rwfread(back.data(), 1, back.size(), f), 3000u);
    EXPECT_EQ(back, Noise(3000));
    io()->rwfclose(f);
}

TEST_F(FucTest, MemoryResidentArchiveMustBeRegistered)
{
    std::vector<u8> image = MakeArchive(Sample());
    // With 1 as the third argument the first is the address of an image, not a path. An address
    // carries no length, so the reader refuses one that was not registered.
    EXPECT_EQ(FUCOpen(reinterpret_cast<char*>(image.data()), 0, 1), 0);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOTOPEN});
    EXPECT_EQ(pFUCTOC, nullptr);
    ASSERT_TRUE(OpenImage(&image));
    EXPECT_STREQ(pFUCTOC->name, "Memory-resident file");
    // Forgotten images free their place in the record of lengths.
    for (int i = 0; i < 20; i++) {
        std::vector<u8> copy = image;
        FUCRegisterMemoryImage(copy.data(), static_cast<unsigned int>(copy.size()));
        ASSERT_EQ(FUCOpen(reinterpret_cast<char*>(copy.data()), 0, 1), 1) << i;
        FUCClose();
        // Length 0 forgets the image. It has to happen while copy is alive, because the storage is
        // released at the end of the pass and its address may be reused.
        FUCRegisterMemoryImage(copy.data(), 0);
        EXPECT_EQ(FUCOpen(reinterpret_cast<char*>(copy.data()), 0, 1), 0);
    }
}

TEST_F(FucTest, CompiledInFontArchiveOpens)
{
    // An archive header takes 16 bytes, so a longer array has at least something behind it.
    ASSERT_GT(arialbd4_fuc_length, 16u);
    ASSERT_EQ(FUCOpen(reinterpret_cast<char*>(arialbd4_fuc), 0, 1), 1);
    EXPECT_GE(FUCFindFile("ART\\COMMON\\ARIALBD4.DDS"), 0);
}

TEST_F(FucTest, LoadDisplayOncePerMemberUnpackedOnTheMainThreadOnly)
{
    static int calls;
    // The counter is static so that the lambda can reach it without a capture, and is reset
    // because its value would survive a repeated run.
    calls = 0;
    FUCSetLoadDisplay([] { calls++; });
    std::vector<u8> image = MakeArchive(Sample());
    ASSERT_TRUE(OpenImage(&image));
    char buf[8];
    void* a = io()->rwfopen("foo.dds", "rb");
    void* b = io()->rwfopen("lines.txt", "rb");
    io()->rwfread(buf, 1, 2, a);
    io()->rwfread(buf, 1, 2, a);  // already unpacked
    EXPECT_EQ(calls, 1);
    io()->rwfread(buf, 1, 2, b);
    // One unpacked member is held at a time. The count goes to 1 for a, stays for the second read
    // of a, and rises to 2 for b and 3 for a again.
    io()->rwfread(buf, 1, 2, a);  // alternating unpacks each again
    EXPECT_EQ(calls, 3);
    // The other thread has to unpack b anew, which the entry number 1 below confirms, yet the
    // display is not called. Joining first keeps the checks from racing with the read.
    std::thread([&] { io()->rwfread(buf, 1, 2, b); }).join();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(FUCFBTOCEntry, 1);
}

}  // namespace

// The engine's whole-file reads (image files, DDS textures) stop at the member's end: they
// never read past it, which the reader would report as an error.
TEST_F(FucTest, EngineWholeFileReadStopsAtTheMemberEnd)
{
    std::vector<u8> big(70000);
    // Multiplying by 7 runs through all 256 byte values before repeating, so a block that is lost
    // or shifted shows up in the comparison.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<u8>(i * 7);
    std::vector<u8> image = MakeArchive({{"C:\\A\\SMALL.BIN", Bytes("small")}, {"C:\\A\\BIG.BIN", big}});
    ASSERT_TRUE(OpenImage(&image));
    for (const auto& want : {Bytes("small"), big}) {
        const char* name = want.size() == 5 ? "SMALL.BIN" : "BIG.BIN";
        FucErrors().clear();
        RwUInt32 size = 0;
        RwUInt8* data = _rwReadWholeFile(name, &size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(std::vector<u8>(data, data + size), want) << name;
        // Reading again at the end would raise FUCERROR_EOF, so an empty list proves that the
        // loader stopped on the exact size.
        EXPECT_TRUE(FucErrors().empty()) << name << ": the read went past the end";
        RwFree(data);
    }
}
