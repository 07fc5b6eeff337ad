// Hostile and damaged archives, the two buffer modes, memory exhaustion, and an archive written
// by an independent zlib program.
#include "archives_fixture.h"
#include "shell/debug.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>
#include <functional>

namespace {

std::vector<FUCWriteMember> Two()
{
    return {{"C:\\A\\FIRST.BIN", Bytes("first member data, first member data")},
            {"C:\\A\\SECOND.BIN", Bytes("second")}};
}

// Layout of Two(): header 16, entry 0 at 16 (8 + "C:\A\FIRST.BIN" 14+1 -> 16) = 24 bytes,
// entry 1 at 40 (8 + 15+1 -> 16) = 24 bytes, data from 64.
TEST_F(FucTest, DamagedHeadersAndTablesFailToOpen)
{
    const struct {
        const char* what;
        std::function<void(std::vector<u8>*)> damage;
        int code;
    } cases[] = {
        {"magic", [](std::vector<u8>* v) { (*v)[1] = 'X'; }, FUCERROR_CORRUPT},
        {"version", [](std::vector<u8>* v) { (*v)[5] = '2'; }, FUCERROR_CORRUPT},
        {"alignment", [](std::vector<u8>* v) { (*v)[6] = 8; }, FUCERROR_CORRUPT},
        {"no entries", [](std::vector<u8>* v) { PutLE32(v, 8, 0); }, FUCERROR_NOMEMORY},
        {"truncated header", [](std::vector<u8>* v) { v->resize(12); }, FUCERROR_CORRUPT},
        {"only the magic", [](std::vector<u8>* v) { v->resize(4); }, FUCERROR_CORRUPT},
        {"count beyond the table", [](std::vector<u8>* v) { PutLE32(v, 8, 0x40000000); }, FUCERROR_CORRUPT},
        {"count one too many", [](std::vector<u8>* v) { PutLE32(v, 8, 3); }, FUCERROR_CORRUPT},
        {"first offset inside the header", [](std::vector<u8>* v) { PutLE32(v, 16, 8); }, FUCERROR_NOMEMORY},
        {"first offset beyond the file", [](std::vector<u8>* v) { PutLE32(v, 16, 0x7ffffff0); }, FUCERROR_CORRUPT},
        {"data end beyond the file", [](std::vector<u8>* v) { PutLE32(v, 12, static_cast<u32>(v->size() + 1)); },
         FUCERROR_CORRUPT},
        {"data end before the data", [](std::vector<u8>* v) { PutLE32(v, 12, 64); }, FUCERROR_CORRUPT},
        {"offsets not increasing", [](std::vector<u8>* v) { PutLE32(v, 40, GetLE32(*v, 16)); }, FUCERROR_CORRUPT},
        {"offset past the data end", [](std::vector<u8>* v) { PutLE32(v, 40, GetLE32(*v, 12)); }, FUCERROR_CORRUPT},
        {"unterminated last path",
         [](std::vector<u8>* v) {
             for (size_t i = 48; i < 64; i++)
                 (*v)[i] = 'Z';
         },
         FUCERROR_CORRUPT},
        {"file cut inside the table", [](std::vector<u8>* v) { v->resize(50); }, FUCERROR_CORRUPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> image = MakeArchive(Two());
        c.damage(&image);
        FucErrors().clear();
        EXPECT_EQ(OpenFile(image), false);
        EXPECT_EQ(Codes(), std::vector<int>{c.code});
        EXPECT_EQ(pFUCTOC, nullptr);
        EXPECT_EQ(io()->rwfopen, dlFopen);  // the outside functions are back
        EXPECT_EQ(FSOpenFiles, 0);          // and the archive file is closed
        // The same damage in memory fails the same way.
        FucErrors().clear();
        EXPECT_EQ(OpenImage(&image), false);
        EXPECT_EQ(Codes(), std::vector<int>{c.code});
        ForgetImage(&image);  // each case's image lives at its own address
    }
}

TEST_F(FucTest, MissingArchiveReportsCode3)
{
    EXPECT_EQ(FUCOpen(const_cast<char*>("GCNFUCS/NONE.FUC"), 0, 0), 0);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOTOPEN});
    EXPECT_EQ(io()->rwfopen, dlFopen);
}

// Reads a member whole; returns the error codes raised.
std::vector<int> ReadAll(RwFileFunctions* io, const char* name, size_t size, std::vector<u8>* out = nullptr)
{
    FucErrors().clear();
    void* f = io->rwfopen(name, "rb");
    std::vector<u8> buf(size + 1);
    size_t got = f ? io->rwfread(buf.data(), 1, buf.size(), f) : 0;
    if (out)
        out->assign(buf.begin(), buf.begin() + static_cast<long>(got));
    if (f)
        io->rwfclose(f);
    std::vector<int> codes;
    for (const FucError& e : FucErrors())
        codes.push_back(e.code);
    return codes;
}

TEST_F(FucTest, DamagedMembersFailToUnpack)
{
    const u32 size = 4096;
    // N.BIN is entry 1: offset field at 36, size field at 40.
    std::vector<FUCWriteMember> members = {{"C:\\Z.BIN", std::vector<u8>(size, 7)}, {"C:\\N.BIN", Noise(size)}};
    const struct {
        const char* what;
        std::function<void(std::vector<u8>*)> damage;
        int code;
    } cases[] = {
        {"deflate data flipped", [](std::vector<u8>* v) { (*v)[GetLE32(*v, 36) + 40] ^= 0x55; }, FUCERROR_CORRUPT},
        {"zlib header broken", [](std::vector<u8>* v) { (*v)[GetLE32(*v, 36)] = 0x00; }, FUCERROR_CORRUPT},
        {"unpacked size larger", [](std::vector<u8>* v) { PutLE32(v, 40, 4097); }, FUCERROR_CORRUPT},
        {"unpacked size smaller", [](std::vector<u8>* v) { PutLE32(v, 40, 4000); }, FUCERROR_BUFFERTOOSMALL},
        {"packed data cut short", [](std::vector<u8>* v) { PutLE32(v, 12, GetLE32(*v, 12) - 20); }, FUCERROR_CORRUPT},
        {"hostile unpacked size", [](std::vector<u8>* v) { PutLE32(v, 40, 0xfffffff0u); }, FUCERROR_NOMEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> image = MakeArchive(members);
        c.damage(&image);
        ASSERT_TRUE(OpenImage(&image));
        // 0xfffffff0 bytes are beyond the heap of a test run; a plain host malloc might still
        // grant them, so the memory functions refuse anything that large.
        RwOsGetMemoryInterface()->rwmalloc = [](size_t n) -> void* {
            return n > (64u << 20) ? nullptr : std::malloc(n);
        };
        EXPECT_EQ(ReadAll(io(), "N.BIN", size), std::vector<int>{c.code});
        EXPECT_EQ(FUCFBTOCEntry, -1);
        EXPECT_EQ(pFUCFB, nullptr);                         // per-entry buffers are freed after a failure
        EXPECT_TRUE(ReadAll(io(), "Z.BIN", size).empty());  // the neighbour still reads
        *RwOsGetMemoryInterface() = savedMemory_;
        FUCClose();
    }
}

TEST_F(FucTest, LentBufferLimits)
{
    const u32 size = 8192;
    std::vector<u8> noise = Noise(size);  // packs to a little more than its size
    std::vector<u8> image = MakeArchive({{"C:\\N.BIN", noise}, {"C:\\Z.BIN", std::vector<u8>(size, 7)}});
    u32 packed = GetLE32(image, 36) - GetLE32(image, 16);  // entry 1 starts at 36
    ASSERT_GT(packed, size);
    std::vector<u8> buffer(2 * packed + 64);
    ASSERT_TRUE(OpenImage(&image));

    FUCSetFileBuffer(buffer.data(), size - 1);
    EXPECT_EQ(ReadAll(io(), "N.BIN", size), std::vector<int>{FUCERROR_BUFFERTOOSMALL});  // packed > buffer
    FUCSetFileBuffer(buffer.data(), packed);
    EXPECT_EQ(ReadAll(io(), "Z.BIN", size).size(), 0u);  // small packed data, unpacked fits
    FUCSetFileBuffer(buffer.data(), size - 1);
    EXPECT_EQ(ReadAll(io(), "Z.BIN", size), std::vector<int>{FUCERROR_BUFFERTOOSMALL});  // unpacked > buffer

    // Packed plus unpacked exceed the buffer: a warning, and the data is still right.
    std::vector<std::string> lines;
    static std::vector<std::string>* sink;
    sink = &lines;
    DebugSetSink([](const char* line) { sink->push_back(line); });
    FUCSetFileBuffer(buffer.data(), packed + 16);
    std::vector<u8> back;
    EXPECT_TRUE(ReadAll(io(), "N.BIN", size, &back).empty());
    EXPECT_EQ(back, noise);
    DebugSetSink(nullptr);
    bool warned = false;
    for (const std::string& l : lines)
        warned |= l.find("combined buffers exceed") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(pFUCFB, buffer.data());
    FUCSetFileBuffer(nullptr, 0);
    EXPECT_EQ(pFUCFB, nullptr);
    EXPECT_EQ(FUCFBTOCEntry, -1);
}

// A stream whose output runs ahead of its input: a long run, then empty flush blocks (input
// with no output), then data. Inflated in place at the buffer's start it would overwrite the
// packed bytes it has yet to read.
TEST_F(FucTest, LentBufferNeverInflatesOverUnreadInput)
{
    const u32 size = 8192;
    std::vector<u8> data(6000, 0);
    std::vector<u8> tail = Noise(size - 6000, 9);
    data.insert(data.end(), tail.begin(), tail.end());
    std::vector<u8> stream(2 * size);
    z_stream zs = {};
    ASSERT_EQ(deflateInit(&zs, 9), Z_OK);
    zs.next_out = stream.data();
    zs.avail_out = static_cast<uInt>(stream.size());
    zs.next_in = data.data();
    zs.avail_in = 6000;
    deflate(&zs, Z_SYNC_FLUSH);
    for (int i = 0; i < 100; i++)
        deflate(&zs, Z_FULL_FLUSH);
    zs.avail_in = size - 6000;
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    stream.resize(zs.total_out);
    deflateEnd(&zs);

    // One member "C:\M.BIN" (9 bytes with its NUL, padded to 12): table 20 bytes, data at 36.
    std::vector<u8> image(36, 0);
    std::memcpy(image.data(), ".FUC01\x04\x09", 8);
    PutLE32(&image, 8, 1);
    PutLE32(&image, 12, static_cast<u32>(36 + stream.size()));
    PutLE32(&image, 16, 36);
    PutLE32(&image, 20, size);
    std::memcpy(image.data() + 24, "C:\\M.BIN", 8);
    image.insert(image.end(), stream.begin(), stream.end());

    std::vector<u8> buffer(size);
    ASSERT_TRUE(OpenImage(&image));
    FUCSetFileBuffer(buffer.data(), size);
    std::vector<u8> back;
    EXPECT_TRUE(ReadAll(io(), "M.BIN", size, &back).empty());
    EXPECT_EQ(back, data);
}

TEST_F(FucTest, MemoryExhaustionGivesCode5)
{
    std::vector<u8> image = MakeArchive(Two());
    static int allowed;
    RwOsGetMemoryInterface()->rwmalloc = [](size_t n) -> void* { return allowed-- > 0 ? std::malloc(n) : nullptr; };
    // FUCOpen allocates: record, name, four arrays, table (7); every earlier failure is code 5.
    for (int budget = 0; budget < 7; budget++) {
        allowed = budget;
        FucErrors().clear();
        EXPECT_FALSE(OpenImage(&image)) << budget;
        EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOMEMORY}) << budget;
        EXPECT_EQ(pFUCTOC, nullptr);
        EXPECT_EQ(io()->rwfopen, dlFopen);
    }
    allowed = 7 + 1;  // open, then one handle
    ASSERT_TRUE(OpenImage(&image));
    void* f = io()->rwfopen("first.bin", "rb");
    ASSERT_NE(f, nullptr);
    char b[4];
    FucErrors().clear();
    EXPECT_EQ(io()->rwfread(b, 1, 4, f), 0u);  // no room to unpack
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOMEMORY});
    FucErrors().clear();
    EXPECT_EQ(io()->rwfopen("second.bin", "rb"), nullptr);
    EXPECT_EQ(Codes(), std::vector<int>{FUCERROR_NOMEMORY});
    allowed = 100;
    EXPECT_EQ(io()->rwfread(b, 1, 4, f), 4u);
    *RwOsGetMemoryInterface() = savedMemory_;
}

TEST_F(FucTest, ArchiveWrittenByAnIndependentZlibProgramReadsBack)
{
    if (std::system("python3 -c 'import zlib' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with zlib is not available";
    std::string script = WriteFile("pack.py", Bytes(R"(import struct, sys, zlib
members = [(b"C:\\PROJ\\ART\\ONE.TXT", b"hello world\n" * 50),
           (b"D:\\TWO.BIN", bytes(range(256)) * 7),
           (b"C:\\PROJ\\EMPTY.DAT", b""),
           (b"C:\\PROJ\\ABCD", b"four-byte name")]
toc = b""
blobs = [zlib.compress(data, 9) for _, data in members]
entry_sizes = [8 + (len(name) // 4 + 1) * 4 for name, _ in members]
offset = 16 + sum(entry_sizes)
for (name, data), blob in zip(members, blobs):
    padded = name + b"\0" * (4 - len(name) % 4)
    toc += struct.pack("<II", offset, len(data)) + padded
    offset += len(blob)
out = b".FUC01" + bytes([4, 9]) + struct.pack("<II", len(members), offset) + toc + b"".join(blobs) + b"trailing"
open(sys.argv[1], "wb").write(out)
)"));
    std::filesystem::create_directories(dir_ / "GCNFUCS");
    std::string cmd = "python3 " + script + " " + (dir_ / "GCNFUCS" / "PY.FUC").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(FUCOpen(const_cast<char*>("GCNFUCS/py.fuc"), 0, 0), 1);
    std::vector<u8> back;
    std::string hello;
    for (int i = 0; i < 50; i++)
        hello += "hello world\n";
    EXPECT_TRUE(ReadAll(io(), "art/one.txt", 600, &back).empty());
    EXPECT_EQ(back, Bytes(hello));
    std::vector<u8> ramp;
    for (int r = 0; r < 7; r++)
        for (int i = 0; i < 256; i++)
            ramp.push_back(static_cast<u8>(i));
    EXPECT_TRUE(ReadAll(io(), "TWO.BIN", ramp.size(), &back).empty());
    EXPECT_EQ(back, ramp);
    EXPECT_TRUE(ReadAll(io(), "EMPTY.DAT", 0, &back).empty());
    EXPECT_TRUE(back.empty());
    EXPECT_TRUE(ReadAll(io(), "ABCD", 14, &back).empty());
    EXPECT_EQ(back, Bytes("four-byte name"));
}

}  // namespace
