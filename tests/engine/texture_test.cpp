// Streams, texture dictionaries, texture reads, images and their file formats, rasters.
#include "engine_fixture.h"
#include "rtdds.h"

#include <cstring>
#include <string>

namespace {

// Builds a 32-bit texture of one colour and hands it to the caller, who must destroy it or add it
// to a dictionary. The raster belongs to the texture from RwTextureCreate on, so it is not freed
// here. The fill ignores the raster's stride and writes w * h texels back to back, so the rows
// must have no padding.
RwTexture* SolidTexture(const char* name, RwInt32 w, RwInt32 h, RwRGBA c)
{
    RwRaster* r = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwUInt8* p = RwRasterLock(r, 0, rwRASTERLOCKWRITE);
    // RwRGBA is copied as four raw bytes, so the raster must hold red, green, blue, alpha in that
    // order. The dictionary test depends on it when it looks for blue in byte 2 and alpha in byte
    // 3.
    for (RwInt32 i = 0; i < w * h; i++)
        std::memcpy(p + i * 4, &c, 4);
    RwRasterUnlock(r);
    RwTexture* t = RwTextureCreate(r);
    RwTextureSetName(t, name);
    return t;
}

// Fills an image with values that depend on position, so swapped rows, columns or channels change
// the bytes. At x = 4, y = 2 a pixel is 160, 120, 6, 215. Alpha is below 255 outside column 0,
// which exposes a format that drops it. Red wraps from x = 7 and green from y = 5, so keep the
// sizes small.
RwImage* TestImage(RwInt32 w, RwInt32 h)
{
    RwImage* im = RwImageCreate(w, h, 32);
    RwImageAllocatePixels(im);
    for (RwInt32 y = 0; y < h; y++)
        for (RwInt32 x = 0; x < w; x++) {
            RwUInt8* p = RwImageGetPixels(im) + y * RwImageGetStride(im) + x * 4;
            p[0] = static_cast<RwUInt8>(x * 40);
            p[1] = static_cast<RwUInt8>(y * 60);
            p[2] = static_cast<RwUInt8>(x + y);
            p[3] = static_cast<RwUInt8>(255 - x * 10);
        }
    return im;
}

std::string Temp(const char* name) { return ::testing::TempDir() + name; }

}  // namespace

struct StreamTest : EngineTest {};

TEST_F(StreamTest, FindChunkSkipsOtherChunksAndStopsAtTheEnd)
{
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    RwInt32 payload[2] = {7, 8};
    // Each chunk is a 12-byte header and its payload, so the two come to 12 + 8 + 12 + 4 = 36
    // bytes, the length checked below.
    RwStreamWriteChunkHeader(w, rwID_STRUCT, 8);
    RwStreamWriteInt32(w, payload, 8);
    RwStreamWriteChunkHeader(w, rwID_CLUMP, 4);
    RwStreamWriteInt32(w, payload + 1, 4);
    RwMemory mem;
    ASSERT_TRUE(RwStreamClose(w, &mem));
    ASSERT_EQ(mem.length, 36u);

    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RwUInt32 len = 0, version = 0;
    // A successful search leaves the stream at the chunk's payload, so the next read must give 8,
    // the clump's value, and not the 7 of the skipped chunk.
    ASSERT_TRUE(RwStreamFindChunk(r, rwID_CLUMP, &len, &version));
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(version, static_cast<RwUInt32>(rwLIBRARYCURRENTVERSION));
    RwInt32 v = 0;
    ASSERT_TRUE(RwStreamReadInt32(r, &v, 4));
    EXPECT_EQ(v, 8);
    EXPECT_FALSE(RwStreamFindChunk(r, rwID_WORLD, nullptr, nullptr));
    RwStreamClose(r, nullptr);

    // A chunk whose size runs past the end is not skipped over.
    mem.length = 20;
    r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    EXPECT_FALSE(RwStreamFindChunk(r, rwID_CLUMP, nullptr, nullptr));
    RwStreamClose(r, nullptr);
    // Closing the write stream passed its buffer to mem, and the read streams just borrow it, so
    // it is freed once, after the last of them is closed.
    RwFree(mem.start);
}

TEST_F(StreamTest, TextureDictionaryRoundTripsAndRejectsDamage)
{
    RwTexDictionary* d = RwTexDictionaryCreate();
    // Adding a texture gives it to the dictionary, so neither texture is destroyed here by hand.
    RwTexDictionaryAddTexture(d, SolidTexture("RED", 2, 2, {255, 0, 0, 255}));
    RwTexture* second = SolidTexture("HALF", 3, 1, {0, 0, 255, 128});
    RwTextureSetFilterMode(second, rwFILTERLINEAR);
    RwTextureSetAddressingU(second, rwTEXTUREADDRESSCLAMP);
    RwTexDictionaryAddTexture(d, second);
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_TRUE(RwTexDictionaryStreamWrite(d, w));
    RwMemory mem;
    RwStreamClose(w, &mem);
    EXPECT_EQ(mem.length, rwCHUNKHEADERSIZE + RwTexDictionaryStreamGetSize(d)) << "the size excludes the header";
    // The source goes before the read, so what comes back can come from the stream alone.
    RwTexDictionaryDestroy(d);

    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    ASSERT_TRUE(RwStreamFindChunk(r, rwID_TEXDICTIONARY, nullptr, nullptr));
    RwTexDictionary* back = RwTexDictionaryStreamRead(r);
    RwStreamClose(r, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RwTexDictionaryGetNumTextures(back), 2);
    RwTexture* half = RwTexDictionaryFindNamedTexture(back, "half");
    ASSERT_NE(half, nullptr) << "names compare without case";
    EXPECT_EQ(RwTextureGetFilterMode(half), rwFILTERLINEAR);
    EXPECT_EQ(RwTextureGetAddressingU(half), rwTEXTUREADDRESSCLAMP);
    RwUInt8 px[12];
    ASSERT_TRUE(RwRasterReadPixels(RwTextureGetRaster(half), px));
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[3], 128);
    RwTexDictionaryDestroy(back);

    // Damage: a pixel count that disagrees with the chunk size, and a cut-off stream.
    struct Damage {
        // Counted from the start of the whole stream. The dictionary header, the header inside it
        // and a 4-byte payload take 12 + 12 + 4 = 28 bytes, so the first texture chunk starts at
        // 28 and its size, after the 4-byte type, at 32.
        RwUInt32 offset;  // byte to change (0: cut the stream instead)
        RwUInt8 value;
    } damage[] = {
        {12 + 12 + 4 + 12 + 64 + 12, 0x7F},  // first texture's width
        {12 + 12 + 4 + 4, 0x40},             // first texture chunk's size, low byte
        {0, 0},
    };
    for (const Damage& dmg : damage) {
        RwMemory bad = mem;
        // Damage goes into a fresh copy, so mem stays whole for the next case and one case can't
        // mask another.
        std::vector<RwUInt8> copy(mem.start, mem.start + mem.length);
        if (dmg.offset)
            copy[dmg.offset] = dmg.value;
        else
            bad.length = mem.length - 5;
        bad.start = copy.data();
        r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &bad);
        // The dictionary's own header is intact in all three cases, so finding it must succeed and
        // the refusal has to come from the read.
        ASSERT_TRUE(RwStreamFindChunk(r, rwID_TEXDICTIONARY, nullptr, nullptr));
        EXPECT_EQ(RwTexDictionaryStreamRead(r), nullptr) << "damage at " << dmg.offset;
        RwStreamClose(r, nullptr);
    }
    RwFree(mem.start);
}

struct TextureTest : EngineTest {};

// The read callback gets no user data, so its calls are counted in a static, which the test sets
// to zero before use.
static int sCallbackReads;
static RwTexture* CountingRead(const RwChar* name, const RwChar*)
{
    sCallbackReads++;
    return std::strcmp(name, "MISSING") ? SolidTexture(name, 1, 1, {1, 2, 3, 4}) : nullptr;
}

TEST_F(TextureTest, ReadReturnsTheDictionaryTextureWithItsCountRaised)
{
    RwTexDictionary* d = RwTexDictionaryCreate();
    RwTexDictionarySetCurrent(d);
    // The callback is a global setting, so the old one is kept and put back for later tests.
    RwTextureCallBackRead old = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(CountingRead);
    sCallbackReads = 0;

    RwTexture* a = RwTextureRead("BALL", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(RwTextureGetDictionary(a), d) << "a loaded texture joins the current dictionary";
    // Joining the dictionary adds no reference: the count of 1 is the one the caller received.
    EXPECT_EQ(RwTextureGetRefCount(a), 1);
    RwTexture* b = RwTextureRead("ball", nullptr);
    EXPECT_EQ(b, a);
    EXPECT_EQ(RwTextureGetRefCount(a), 2);
    EXPECT_EQ(sCallbackReads, 1) << "the second read came from the dictionary";
    EXPECT_EQ(RwTextureRead("MISSING", nullptr), nullptr);

    // Destroying drops one reference at a time; the dictionary keeps the texture until the last.
    RwTextureDestroy(b);
    // The count went from 2 to 1, so the texture is still listed. The last reference goes with the
    // dictionary, so a is not destroyed separately.
    EXPECT_EQ(RwTexDictionaryFindNamedTexture(d, "BALL"), a);
    RwTextureSetReadCallBack(old);
    RwTexDictionaryDestroy(d);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr);
}

TEST_F(TextureTest, ImageFormatsRoundTrip)
{
    struct Format {
        const char* file;
        RwImage* (*read)(const RwChar*);
        bool alpha;
    } formats[] = {
        {"rt.png", RtPNGImageRead, true},
        {"rt.bmp", RtBMPImageRead, true},
        {"rt.dds", RtDDSImageRead, true},
    };
    RwImage* im = TestImage(5, 3);
    for (const Format& f : formats) {
        std::string path = Temp(f.file);
        std::string ext = path.substr(path.size() - 3);
        // RwImageWrite gets nothing but the image and the path, so the extension has to select PNG
        // or BMP. DDS has its own writer.
        RwImage* written = ext == "dds" ? RtDDSImageWrite(im, path.c_str()) : RwImageWrite(im, path.c_str());
        ASSERT_NE(written, nullptr) << f.file;
        RwImage* back = f.read(path.c_str());
        ASSERT_NE(back, nullptr) << f.file;
        ASSERT_EQ(RwImageGetWidth(back), 5);
        ASSERT_EQ(RwImageGetHeight(back), 3);
        // Compares 60 bytes in one run, which needs both images to have rows of exactly 20 bytes.
        EXPECT_EQ(std::memcmp(RwImageGetPixels(back), RwImageGetPixels(im), 5 * 3 * 4), 0) << f.file;
        RwImageDestroy(back);
    }
    RwImageDestroy(im);

    // Malformed files are refused, not trusted.
    const RwUInt8 shortDds[] = {'D', 'D', 'S', ' ', 124, 0, 0, 0};
    EXPECT_EQ(RtDDSImageReadMemory(shortDds, sizeof shortDds), nullptr);
    // 128 bytes are the 4-byte magic and the 124-byte header, leaving none for the 64 * 64 * 4 =
    // 16384 bytes of pixels the header calls for.
    std::vector<RwUInt8> dds(128, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    dds[4] = 124;
    dds[12] = dds[16] = 64;  // 64 x 64 but no pixels
    dds[80] = 0x41;
    dds[88] = 32;
    EXPECT_EQ(RtDDSImageReadMemory(dds.data(), static_cast<RwUInt32>(dds.size())), nullptr);
}

TEST_F(TextureTest, ConsoleFormatThenImageFormatsWithMask)
{
    RwImage* im = TestImage(4, 4);
    RtDDSImageWrite(im, Temp("CONSOLE.DDS").c_str());
    RwImageWrite(im, Temp("PLAIN.bmp").c_str());
    RwImage* mask = RwImageCreate(4, 4, 32);
    RwImageAllocatePixels(mask);
    std::memset(RwImageGetPixels(mask), 0x40, 4 * 4 * 4);  // grey 0x40
    RwImageWrite(mask, Temp("PLAINM.bmp").c_str());
    RwImageDestroy(mask);
    RwImageDestroy(im);
    // The files were written by full path, but the reads below give bare names, so the image path
    // must be set first.
    RwImageSetPath(::testing::TempDir().c_str());

    RwTexture* dds = RwGameCubeDDSTextureRead("CONSOLE", nullptr);
    ASSERT_NE(dds, nullptr);
    EXPECT_EQ(RwTextureGetDictionary(dds), nullptr);
    EXPECT_EQ(RwGameCubeDDSTextureRead("PLAIN", nullptr), nullptr) << "no DDS of that name";
    RwTextureDestroy(dds);

    RwTexture* masked = RwTextureRead("PLAIN", "PLAINM");
    ASSERT_NE(masked, nullptr) << "the default read finds PLAIN.bmp on the image path";
    RwUInt8 px[4 * 4 * 4];
    RwRasterReadPixels(RwTextureGetRaster(masked), px);
    // TestImage gives this first pixel an alpha of 255, so 0x40 can have come from nowhere but the
    // mask.
    EXPECT_EQ(px[3], 0x40) << "the mask's grey level becomes the alpha";
    RwTextureDestroy(masked);
}

TEST_F(TextureTest, SubRasterIsAClampedWindowAndItsCameraClearsOnlyThat)
{
    RwCamera* main = TestCamera(640, 480);
    RwCamera* sub = RwCameraCreate();
    RwRaster* window = RwRasterCreate(0, 0, 0, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    // Reaches past the 640 x 480 parent on both axes: 640 - 600 leaves a width of 40 and 480 - 400
    // a height of 80.
    RwRect rect = {600, 400, 100, 100};
    ASSERT_TRUE(RwRasterSubRaster(window, RwCameraGetRaster(main), &rect));
    EXPECT_EQ(RwRasterGetWidth(window), 40) << "clamped to the parent";
    EXPECT_EQ(RwRasterGetHeight(window), 80);
    EXPECT_EQ(RwRasterGetParent(window), RwCameraGetRaster(main));
    RwCameraSetRaster(sub, window);
    RwRGBA red = {255, 0, 0, 255};
    RwCameraClear(sub, &red, rwCAMERACLEARIMAGE);
    auto clears = TraceOf(rwTRACECLEAR);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].rect.x, 600);
    EXPECT_EQ(clears[0].rect.y, 400);
    EXPECT_EQ(clears[0].rect.w, 40);
    EXPECT_EQ(clears[0].rect.h, 80);
    EXPECT_EQ(clears[0].colour.red, 255);
    // Taken down from the user to the owner: the camera that draws to the window, the window, then
    // the camera whose raster the window lies in.
    RwCameraDestroy(sub);
    RwRasterDestroy(window);
    DestroyTestCamera(main);
}

TEST(Image, MaskFromGreyAppliedAsAlpha)
{
    RwImage* im = TestImage(2, 2);
    RwImage* mask = TestImage(2, 2);
    RwImageMakeMask(mask);
    const RwUInt8* m = RwImageGetPixels(mask);
    // Index 4 + 3 is the alpha of pixel x = 1, y = 0, whose colour is 40, 0, 1, so the mean is 41
    // / 3 = 13 in integers. Its alpha was 245 before, so an untouched pixel would fail.
    EXPECT_EQ(m[4 + 3], (40 + 0 + 1) / 3) << "alpha = mean of r, g, b";
    RwImageApplyMask(im, mask);
    EXPECT_EQ(RwImageGetPixels(im)[4 + 3], m[4 + 3]);
    RwImageDestroy(mask);
    RwImageDestroy(im);
}
