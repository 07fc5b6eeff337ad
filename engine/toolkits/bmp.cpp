// BMP images: 8-bit paletted, 24-bit and 32-bit uncompressed read (bottom-up or top-down);
// 32-bit write. Files go through the engine's file interface.
#include "core/rwinternal.h"

#include <cstdint>
#include "rtbmp.h"

#include <cstring>

// Turns BMP bytes into a 32-bit RGBA image and writes such an image back out. Reading loads the
// whole file, then Decode checks the header against the buffer size before it allocates or copies
// pixels. Paletted and true-colour rows both end as top-down RGBA, so callers get one layout
// whatever the file held. Writing sends a 54-byte header and then the pixels one by one through
// the engine's file functions.
static RwUInt32 U32(const RwUInt8* p)
{
    // The top byte is made unsigned before its shift, because a byte of 128 or more shifted by 24
    // would reach the sign bit of an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<RwUInt32>(p[3]) << 24);
}
static RwUInt16 U16(const RwUInt8* p) { return static_cast<RwUInt16>(p[0] | (p[1] << 8)); }

static RwImage* Decode(const RwUInt8* d, RwUInt32 size)
{
    if (size < 54 || d[0] != 'B' || d[1] != 'M')
        return nullptr;
    RwUInt32 offset = U32(d + 10), hdr = U32(d + 14);
    if (hdr < 40 || 14 + hdr > size)
        return nullptr;
    RwInt32 w = static_cast<RwInt32>(U32(d + 18)), h = static_cast<RwInt32>(U32(d + 22));
    RwUInt16 bpp = U16(d + 28);
    RwUInt32 comp = U32(d + 30), colours = U32(d + 46);
    bool topDown = h < 0;
    // INT32_MIN has no positive counterpart, so it must be refused before the negation below.
    if (h == INT32_MIN)
        return nullptr;
    if (topDown)
        h = -h;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || (comp != 0 && !(comp == 3 && bpp == 32)) ||
        (bpp != 8 && bpp != 24 && bpp != 32))
        return nullptr;
    // File rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, which rounds up to 3
    // words, or 12 bytes with 9 of pixel data.
    RwUInt32 stride = ((static_cast<RwUInt32>(w) * bpp + 31) / 32) * 4;
    // Testing offset first keeps size - offset from wrapping, and the product is formed in 64 bits
    // for the same reason.
    if (offset > size || static_cast<RwUInt64>(stride) * h > size - offset)
        return nullptr;
    RwImage* im = RwImageCreate(w, h, 32);
    if (!im || !RwImageAllocatePixels(im)) {
        RwImageDestroy(im);
        return nullptr;
    }
    RwRGBA pal[256] = {};
    if (bpp == 8) {
        if (colours == 0 || colours > 256)
            colours = 256;
        RwUInt32 palAt = 14 + hdr;
        if (palAt + colours * 4 > offset) {
            RwImageDestroy(im);
            return nullptr;
        }
        // Entries are stored blue, green, red. An index past the stored count finds a zeroed entry
        // and gives opaque black.
        for (RwUInt32 i = 0; i < colours; i++)
            pal[i] = {d[palAt + i * 4 + 2], d[palAt + i * 4 + 1], d[palAt + i * 4], 255};
    }
    for (RwInt32 y = 0; y < h; y++) {
        // A positive height means the bottom row is stored first: with h = 4, output row 0 comes
        // from file row 3.
        const RwUInt8* row = d + offset + static_cast<size_t>(topDown ? y : h - 1 - y) * stride;
        RwUInt8* out = im->cpPixels + static_cast<size_t>(y) * im->stride;
        for (RwInt32 x = 0; x < w; x++) {
            RwUInt8* o = out + x * 4;
            if (bpp == 8) {
                RwRGBA c = pal[row[x]];
                o[0] = c.red;
                o[1] = c.green;
                o[2] = c.blue;
                o[3] = 255;
            } else {
                const RwUInt8* p = row + x * (bpp / 8);
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
                o[3] = bpp == 32 ? p[3] : 255;
            }
        }
    }
    return im;
}

RwImage* RtBMPImageRead(const RwChar* name)
{
    RwUInt32 size = 0;
    RwUInt8* data = _rwReadWholeFile(name, &size);
    if (!data)
        return nullptr;
    RwImage* im = Decode(data, size);
    RwFree(data);
    return im;
}

static void Put32(RwUInt8* p, RwUInt32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<RwUInt8>(v >> (8 * i));
}

// Returns the caller's own image on success and null on failure. A 32-bit copy made for the write
// is destroyed here, so ownership doesn't change.
RwImage* RtBMPImageWrite(RwImage* image, const RwChar* name)
{
    if (!image || !name || !image->cpPixels)
        return nullptr;
    RwImage* rgba = image->depth == 32 ? image : _rwImageTo32(image);
    if (!rgba)
        return nullptr;
    RwUInt32 w = static_cast<RwUInt32>(rgba->width), h = static_cast<RwUInt32>(rgba->height);
    RwUInt8 hdr[54] = {'B', 'M'};
    Put32(hdr + 2, 54 + w * h * 4);
    Put32(hdr + 10, 54);
    Put32(hdr + 14, 40);
    Put32(hdr + 18, w);
    Put32(hdr + 22, h);
    hdr[26] = 1;
    hdr[28] = 32;
    Put32(hdr + 34, w * h * 4);
    RwFileFunctions* fs = RwOsGetFileInterface();
    void* f = fs->rwfopen(name, "wb");
    bool ok = f && fs->rwfwrite(hdr, 1, 54, f) == 54;
    for (RwUInt32 y = 0; ok && y < h; y++) {
        // Rows go out last first to match the positive height in the header. At four bytes a pixel
        // they need no padding.
        const RwUInt8* row = rgba->cpPixels + static_cast<size_t>(h - 1 - y) * rgba->stride;
        for (RwUInt32 x = 0; ok && x < w; x++) {
            RwUInt8 p[4] = {row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]};
            ok = fs->rwfwrite(p, 1, 4, f) == 4;
        }
    }
    if (f && fs->rwfclose(f) != 0)
        ok = false;
    if (rgba != image)
        RwImageDestroy(rgba);
    return ok ? image : nullptr;
}
