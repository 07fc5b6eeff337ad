// DDS images: uncompressed 32/24/16-bit (any channel masks) and DXT1/DXT3/DXT5 read;
// uncompressed 32-bit (A8R8G8B8) write. Bounded against the data size.
#include "core/rwinternal.h"
#include "rtdds.h"

#include <cstring>

// Decodes DDS data into a 32-bit RGBA image and writes images as plain 32-bit pixels.
// RtDDSImageReadMemory does the parsing, and RtDDSImageRead loads a file for it. After the header
// checks, the format flags choose a path: compressed data is expanded one 4 x 4 block at a time,
// with stored alpha laid over the colour, while plain pixels go through Channel once per mask.
// Both paths compare the bytes they need with those left before they allocate the image.
static RwUInt32 U32(const RwUInt8* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<RwUInt32>(p[3]) << 24);
}

// Extracts the field under mask and scales it to 0..255 by the field's own maximum. With mask
// 0xF800 the shift is 11 and the maximum 31, so a field of 16 gives 16 * 255 / 31 = 131. A zero
// mask must return early, since the shift loop would find no set bit; 255 makes a pixel without
// alpha opaque.
static RwUInt8 Channel(RwUInt32 px, RwUInt32 mask)
{
    if (!mask)
        return 255;
    int shift = 0;
    while (!((mask >> shift) & 1))
        shift++;
    RwUInt32 max = mask >> shift;
    return static_cast<RwUInt8>(((px & mask) >> shift) * 255u / max);
}

static void Colour565(RwUInt16 c, RwUInt8 out[4])
{
    out[0] = static_cast<RwUInt8>(((c >> 11) & 31) * 255 / 31);
    out[1] = static_cast<RwUInt8>(((c >> 5) & 63) * 255 / 63);
    out[2] = static_cast<RwUInt8>((c & 31) * 255 / 31);
    out[3] = 255;
}

// Expands one 8-byte colour block to 16 RGBA pixels in row order: two 5-6-5 endpoints, then a
// 2-bit palette index for each pixel.
static void DecodeColourBlock(const RwUInt8* b, RwUInt8 out[16][4], bool dxt1)
{
    RwUInt16 c0 = static_cast<RwUInt16>(b[0] | (b[1] << 8)), c1 = static_cast<RwUInt16>(b[2] | (b[3] << 8));
    RwUInt8 pal[4][4];
    Colour565(c0, pal[0]);
    Colour565(c1, pal[1]);
    for (int k = 0; k < 3; k++) {
        // In DXT1 the endpoint order selects the mode: c0 > c1 gives two blends at thirds,
        // otherwise the palette has one midpoint and a transparent black entry. The other formats
        // use thirds in either order. For endpoint values 255 and 0 the thirds are 170 and 85, and
        // the midpoint is 127.
        if (!dxt1 || c0 > c1) {
            pal[2][k] = static_cast<RwUInt8>((2 * pal[0][k] + pal[1][k]) / 3);
            pal[3][k] = static_cast<RwUInt8>((pal[0][k] + 2 * pal[1][k]) / 3);
        } else {
            pal[2][k] = static_cast<RwUInt8>((pal[0][k] + pal[1][k]) / 2);
            pal[3][k] = 0;
        }
    }
    pal[2][3] = 255;
    pal[3][3] = (!dxt1 || c0 > c1) ? 255 : 0;
    RwUInt32 bits = U32(b + 4);
    // Pixel 0 uses the lowest two bits, so pixel 5 reads bits 10 and 11.
    for (int i = 0; i < 16; i++)
        std::memcpy(out[i], pal[(bits >> (2 * i)) & 3], 4);
}

// Returns a new image that the caller must destroy, or null when the data is refused. The input is
// only read, so it can be freed once this returns.
RwImage* RtDDSImageReadMemory(const RwUInt8* d, RwUInt32 size)
{
    if (!d || size < 128 || std::memcmp(d, "DDS ", 4) || U32(d + 4) != 124)
        return nullptr;
    RwUInt32 h = U32(d + 12), w = U32(d + 16);
    RwUInt32 pfFlags = U32(d + 80), fourCC = U32(d + 84), bpp = U32(d + 88);
    RwUInt32 rm = U32(d + 92), gm = U32(d + 96), bm = U32(d + 100), am = U32(d + 104);
    if (w == 0 || h == 0 || w > 8192 || h > 8192)
        return nullptr;
    const RwUInt8* p = d + 128;
    RwUInt32 left = size - 128;
    RwImage* im = nullptr;
    if (pfFlags & 0x4) {  // compressed
        int kind = fourCC == 0x31545844 ? 1 : fourCC == 0x33545844 ? 3 : fourCC == 0x35545844 ? 5 : 0;
        if (!kind)
            return nullptr;
        // DXT1 blocks hold colour alone. The other two kinds put 8 bytes of alpha in front, which
        // is why their colour is decoded from b + 8.
        RwUInt32 blockBytes = kind == 1 ? 8 : 16;
        // Partial blocks at the right and bottom edges are stored whole, so a width of 5 takes 2
        // blocks.
        RwUInt32 bw = (w + 3) / 4, bh = (h + 3) / 4;
        if (static_cast<RwUInt64>(bw) * bh * blockBytes > left)
            return nullptr;
        im = RwImageCreate(static_cast<RwInt32>(w), static_cast<RwInt32>(h), 32);
        if (!im || !RwImageAllocatePixels(im)) {
            RwImageDestroy(im);
            return nullptr;
        }
        for (RwUInt32 by = 0; by < bh; by++)
            for (RwUInt32 bx = 0; bx < bw; bx++) {
                const RwUInt8* b = p + (static_cast<size_t>(by) * bw + bx) * blockBytes;
                RwUInt8 px[16][4];
                // This also sets alpha, so it must run before the DXT3 and DXT5 branches overwrite
                // that channel.
                DecodeColourBlock(kind == 1 ? b : b + 8, px, kind == 1);
                if (kind == 3) {
                    for (int i = 0; i < 16; i++) {
                        // Two pixels share a byte, the even one in the low four bits. Multiplying
                        // by 17 spreads 0..15 exactly over 0..255.
                        RwUInt8 a = static_cast<RwUInt8>((b[i / 2] >> ((i & 1) * 4)) & 15);
                        px[i][3] = static_cast<RwUInt8>(a * 17);
                    }
                } else if (kind == 5) {
                    RwUInt8 a[8] = {b[0], b[1]};
                    // With a[0] > a[1] the six remaining entries are blends in sevenths: for 255
                    // and 0, a[2] is 6 * 255 / 7 = 218. Otherwise four are blends in fifths, and
                    // the last two are fixed at 0 and 255.
                    for (int i = 2; i < 8; i++)
                        a[i] = a[0] > a[1] ? static_cast<RwUInt8>(((8 - i) * a[0] + (i - 1) * a[1]) / 7)
                               : i < 6     ? static_cast<RwUInt8>(((6 - i) * a[0] + (i - 1) * a[1]) / 5)
                               : i == 6    ? 0
                                           : 255;
                    // Sixteen 3-bit indices take 48 bits, more than a 32-bit value can hold.
                    RwUInt64 bits = 0;
                    for (int i = 0; i < 6; i++)
                        bits |= static_cast<RwUInt64>(b[2 + i]) << (8 * i);
                    for (int i = 0; i < 16; i++)
                        px[i][3] = a[(bits >> (3 * i)) & 7];
                }
                for (int i = 0; i < 16; i++) {
                    RwUInt32 x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // Drops the block's pixels that lie outside the picture, which would otherwise
                    // be written past the row or the buffer.
                    if (x < w && y < h)
                        std::memcpy(im->cpPixels + static_cast<size_t>(y) * im->stride + x * 4, px[i], 4);
                }
            }
        return im;
    }
    if (!(pfFlags & 0x40) || (bpp != 16 && bpp != 24 && bpp != 32))
        return nullptr;
    RwUInt32 bytes = bpp / 8;
    RwUInt32 pitch = w * bytes;
    if (static_cast<RwUInt64>(pitch) * h > left)
        return nullptr;
    // Without the alpha flag the stored mask is ignored, and Channel then returns 255 for a zero
    // mask.
    if (!(pfFlags & 0x1))
        am = 0;
    im = RwImageCreate(static_cast<RwInt32>(w), static_cast<RwInt32>(h), 32);
    if (!im || !RwImageAllocatePixels(im)) {
        RwImageDestroy(im);
        return nullptr;
    }
    for (RwUInt32 y = 0; y < h; y++)
        for (RwUInt32 x = 0; x < w; x++) {
            const RwUInt8* s = p + static_cast<size_t>(y) * pitch + x * bytes;
            // Bytes are joined lowest first, and those beyond the pixel's size count as zero, so
            // the masks apply alike to 16, 24 and 32 bits.
            RwUInt32 px =
                s[0] | (s[1] << 8) | (bytes > 2 ? s[2] << 16 : 0) | (bytes > 3 ? static_cast<RwUInt32>(s[3]) << 24 : 0);
            RwUInt8* o = im->cpPixels + static_cast<size_t>(y) * im->stride + x * 4;
            o[0] = Channel(px, rm);
            o[1] = Channel(px, gm);
            o[2] = Channel(px, bm);
            o[3] = Channel(px, am);
        }
    return im;
}

RwImage* RtDDSImageRead(const RwChar* name)
{
    RwUInt32 size = 0;
    RwUInt8* data = _rwReadWholeFile(name, &size);
    if (!data)
        return nullptr;
    RwImage* im = RtDDSImageReadMemory(data, size);
    RwFree(data);
    return im;
}

static void Put32(RwUInt8* p, RwUInt32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<RwUInt8>(v >> (8 * i));
}

RwImage* RtDDSImageWrite(RwImage* image, const RwChar* name)
{
    if (!image || !name || !image->cpPixels)
        return nullptr;
    RwImage* rgba = image->depth == 32 ? image : _rwImageTo32(image);
    if (!rgba)
        return nullptr;
    RwUInt32 w = static_cast<RwUInt32>(rgba->width), h = static_cast<RwUInt32>(rgba->height);
    RwUInt8 hdr[128] = {'D', 'D', 'S', ' '};
    Put32(hdr + 4, 124);
    Put32(hdr + 8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
    Put32(hdr + 12, h);
    Put32(hdr + 16, w);
    Put32(hdr + 20, w * 4);
    Put32(hdr + 76, 32);
    Put32(hdr + 80, 0x40 | 0x1);  // RGB with alpha
    Put32(hdr + 88, 32);
    // These masks match the blue, green, red, alpha byte order written below, read as a
    // little-endian value.
    Put32(hdr + 92, 0x00FF0000);
    Put32(hdr + 96, 0x0000FF00);
    Put32(hdr + 100, 0x000000FF);
    Put32(hdr + 104, 0xFF000000);
    Put32(hdr + 108, 0x1000);  // texture
    RwFileFunctions* fs = RwOsGetFileInterface();
    void* f = fs->rwfopen(name, "wb");
    bool ok = f && fs->rwfwrite(hdr, 1, 128, f) == 128;
    for (RwUInt32 y = 0; ok && y < h; y++) {
        // Rows go out top first, with no flip as in the BMP writer.
        const RwUInt8* row = rgba->cpPixels + static_cast<size_t>(y) * rgba->stride;
        for (RwUInt32 x = 0; ok && x < w; x++) {
            RwUInt8 p[4] = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]};
            ok = fs->rwfwrite(p, 1, 4, f) == 4;
        }
    }
    // A failed close also counts as a failed write, and an opened file is closed even after an
    // error.
    if (f && fs->rwfclose(f) != 0)
        ok = false;
    if (rgba != image)
        RwImageDestroy(rgba);
    return ok ? image : nullptr;
}
