/*
 * Decodes big-endian texture palettes into host records, hands their textures to the graphics
 * library, and builds such files. LoadTexPalette reads a file into a heap buffer and
 * UnpackTexPalette turns it into one block of palette, descriptors and headers. Texel and
 * colour-table pointers still lead into the file buffer, so that buffer has to live as long as the
 * palette; TexFreeFunc releases both when the palette owns it. The two GX functions find a
 * descriptor through TEXGet and refuse one whose header pointers were left null. The writing half
 * produces the layout that the reader expects.
 */
#include "GCN/texPalette.h"

#include "GCN/dlfs.h"
#include "dvd/dvd.h"
#include "gx/gx.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "shell/debug.h"

#include <cstring>

// Sizes of the records in the file. The host structs are larger because they hold pointers and
// extra fields, so sizeof must not be used for file offsets.
static const u32 kTexHeaderSize = 36;
static const u32 kClutHeaderSize = 12;

static u16 BE16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
static u32 BE32(const u8* p) { return (static_cast<u32>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// The sum is made in 64 bits: offset 0xFFFFFFF0 plus 36 would wrap to a small number in 32 bits
// and pass.
static bool Inside(u32 offset, u64 length, u32 size) { return static_cast<u64>(offset) + length <= size; }

// Sizes are rounded up to whole tiles. A 10 by 10 I8 texture takes 2 tiles across and 3 down, 6
// times 32 or 192 bytes.
u32 TEXImageSize(u32 format, u32 width, u32 height)
{
    u32 tw, th, block = 32;
    switch (format) {
    case TEX_FMT_I4:
    case TEX_FMT_CI4:
    case TEX_FMT_CMPR:
        tw = 8, th = 8;
        break;
    case TEX_FMT_I8:
    case TEX_FMT_IA4:
    case TEX_FMT_CI8:
        tw = 8, th = 4;
        break;
    case TEX_FMT_IA8:
    case TEX_FMT_RGB565:
    case TEX_FMT_RGB5A3:
    case TEX_FMT_CI14X2:
        tw = 4, th = 4;
        break;
    case TEX_FMT_RGBA8:
        tw = 4, th = 4, block = 64;
        break;
    default:
        return 0;
    }
    u64 bytes = static_cast<u64>((width + tw - 1) / tw) * ((height + th - 1) / th) * block;
    // A size that does not fit in 32 bits becomes 0, which UnpackTexPalette treats like an unknown
    // format.
    return bytes > 0xffffffffu ? 0 : static_cast<u32>(bytes);
}

TEXPalette* UnpackTexPalette(u8* file, u32 size, int adopt)
{
    if (!file || size < 12)
        return nullptr;
    u32 version = BE32(file);
    if (version != TEX_PALETTE_VERSION) {
        DPRINTF("invalid version number for texture palette\n");
        return nullptr;
    }
    u32 count = BE32(file + 4);
    u32 table = BE32(file + 8);
    // Each descriptor takes 8 bytes, so a count above size / 8 cannot be real.
    if (count > size / 8 || !Inside(table, static_cast<u64>(count) * 8, size)) {
        DPRINTF("UnpackTexPalette():  descriptor table outside the file.\n");
        return nullptr;
    }
    // One block: the palette, its descriptors, then a texture and a table header per descriptor.
    u64 bytes =
        sizeof(TEXPalette) + static_cast<u64>(count) * (sizeof(TEXDescriptor) + sizeof(TEXHeader) + sizeof(CLUTHeader));
    if (bytes > 0x7fffffff)
        return nullptr;
    u8* block = static_cast<u8*>(OSAlloc(static_cast<u32>(bytes)));
    if (!block)
        return nullptr;
    // Zeroing matters: an entry skipped below keeps null header pointers, which is how lookups
    // know it is absent.
    std::memset(block, 0, static_cast<size_t>(bytes));
    TEXPalette* palette = reinterpret_cast<TEXPalette*>(block);
    TEXDescriptor* descriptors = reinterpret_cast<TEXDescriptor*>(block + sizeof(TEXPalette));
    // The arrays follow one another in the block. Each record type contains a pointer, so its size
    // is a multiple of pointer alignment and the next array starts aligned.
    TEXHeader* headers = reinterpret_cast<TEXHeader*>(descriptors + count);
    CLUTHeader* tables = reinterpret_cast<CLUTHeader*>(headers + count);
    palette->versionNumber = version;
    palette->numDescriptors = count;
    palette->descriptorArray = descriptors;
    // Left null when the caller keeps the bytes, so that TexFreeFunc does not free them.
    palette->file = adopt ? file : nullptr;
    palette->fileSize = size;

    for (u32 i = 0; i < count; i++) {
        const u8* d = file + table + i * 8;
        u32 texOffset = BE32(d);
        u32 clutOffset = BE32(d + 4);
        // Offset 0 means no texture. A bad entry is skipped and the rest of the palette still
        // loads.
        if (texOffset != 0 && Inside(texOffset, kTexHeaderSize, size)) {
            const u8* h = file + texOffset;
            TEXHeader* t = &headers[i];
            t->height = BE16(h);
            t->width = BE16(h + 2);
            t->format = BE32(h + 4);
            u32 dataOffset = BE32(h + 8);
            t->wrapS = BE32(h + 12);
            t->wrapT = BE32(h + 16);
            t->minFilter = BE32(h + 20);
            t->magFilter = BE32(h + 24);
            // The float is stored big-endian, so its bits are swapped as an integer and then
            // copied over unchanged.
            u32 bias = BE32(h + 28);
            std::memcpy(&t->LODBias, &bias, 4);
            t->edgeLODEnable = h[32];
            t->minLOD = h[33];
            t->maxLOD = h[34];
            t->unpacked = 1;
            t->dataSize = TEXImageSize(t->format, t->width, t->height);
            // The header is attached only after its image is known to lie inside the file, so a
            // non-null textureHeader implies readable texels.
            if (t->dataSize != 0 && dataOffset != 0 && Inside(dataOffset, t->dataSize, size)) {
                t->data = file + dataOffset;
                descriptors[i].textureHeader = t;
            }
        }
        if (clutOffset != 0 && Inside(clutOffset, kClutHeaderSize, size)) {
            const u8* h = file + clutOffset;
            CLUTHeader* c = &tables[i];
            c->numEntries = BE16(h);
            c->unpacked = 1;
            c->format = BE32(h + 4);
            u32 dataOffset = BE32(h + 8);
            if (dataOffset != 0 && Inside(dataOffset, static_cast<u64>(c->numEntries) * 2, size)) {
                c->data = file + dataOffset;
                descriptors[i].clutHeader = c;
            }
        }
    }
    return palette;
}

void LoadTexPalette(TEXPalette** palette, char* path)
{
    *palette = nullptr;
    DVDFileInfo info;
    if (!path || !DVDOpen(path, &info)) {
        DPRINTF("LoadTexPalette():  cannot open \"%s\".\n", path ? path : "");
        PCReportDataError(path ? path : "?", DVDLastOpenProblem());
        return;
    }
    u32 length = DVDGetLength(&info);
    // The read length is rounded up to a multiple of 32, so 100 bytes become 128 and the buffer
    // must be that large. The comparison below catches a length so large that the rounding wraps.
    u32 rounded = (length + 31u) & ~31u;
    u8* file = (length > 0 && rounded >= length) ? static_cast<u8*>(OSAlloc(rounded)) : nullptr;
    if (!file) {
        DVDClose(&info);
        return;
    }
    long got = dlDVDRead(&info, file, static_cast<long>(rounded), 0);
    DVDClose(&info);
    // Compared with the true length, since the padding may lie beyond the end of the file. A
    // negative result fails here too.
    if (got < static_cast<long>(length)) {
        OSFree(file);
        return;
    }
    *palette = UnpackTexPalette(file, length, 1);
    // Unpacking takes ownership only on success, so a refused file is freed here.
    if (!*palette)
        OSFree(file);
}

void TEXGetPalette(TEXPalette** palette, char* name)
{
    // The display cache is never set up on this platform: every call loads the file.
    LoadTexPalette(palette, name);
}

TEXDescriptor* TEXGet(TEXPalette* palette, int index)
{
    if (!palette || index < 0 || static_cast<u32>(index) >= palette->numDescriptors)
        return nullptr;
    return &palette->descriptorArray[index];
}

void TexFreeFunc(TEXPalette** palette)
{
    if (!palette || !*palette)
        return;
    // The file pointer lives inside the palette, so the file has to go first.
    if ((*palette)->file)
        OSFree((*palette)->file);
    OSFree(*palette);
    *palette = nullptr;
}

void TEXReleasePalette(TEXPalette** palette) { TexFreeFunc(palette); }

// --- writing -----------------------------------------------------------------------------------

static void PutBE32(std::vector<u8>* out, size_t at, u32 v)
{
    (*out)[at] = static_cast<u8>(v >> 24);
    (*out)[at + 1] = static_cast<u8>(v >> 16);
    (*out)[at + 2] = static_cast<u8>(v >> 8);
    (*out)[at + 3] = static_cast<u8>(v);
}

// The layout is a 12-byte header, 8-byte descriptors, texture headers, then images, with the
// headers and each image starting on a multiple of 32. Two images give headers at 32 (28 rounded
// up) and data at 128 (104 rounded up). Each image's data must have the size its format and
// dimensions imply, because the file stores no byte count.
std::vector<u8> TEXWritePalette(const std::vector<TEXWriteImage>& images)
{
    u32 count = static_cast<u32>(images.size());
    u32 headers = (12 + count * 8 + 31u) & ~31u;
    u32 data = (headers + count * kTexHeaderSize + 31u) & ~31u;
    std::vector<u8> out(data, 0);
    PutBE32(&out, 0, TEX_PALETTE_VERSION);
    PutBE32(&out, 4, count);
    PutBE32(&out, 8, 12);
    for (u32 i = 0; i < count; i++) {
        const TEXWriteImage& img = images[i];
        u32 h = headers + i * kTexHeaderSize;
        u32 at = static_cast<u32>(out.size());
        PutBE32(&out, 12 + i * 8, h);
        PutBE32(&out, 16 + i * 8, 0);
        out[h] = static_cast<u8>(img.height >> 8);
        out[h + 1] = static_cast<u8>(img.height);
        out[h + 2] = static_cast<u8>(img.width >> 8);
        out[h + 3] = static_cast<u8>(img.width);
        PutBE32(&out, h + 4, img.format);
        PutBE32(&out, h + 8, at);
        // wrap s and t clamp (0), filters linear (1), bias 0, edge LOD off, levels 0..0, packed.
        PutBE32(&out, h + 20, 1);
        PutBE32(&out, h + 24, 1);
        out.insert(out.end(), img.data.begin(), img.data.end());
        out.resize((out.size() + 31u) & ~size_t(31));
    }
    return out;
}

// Output covers whole tiles: a 5 by 3 image yields two tiles, 64 bytes, and pixels beyond the edge
// are written as 0.
std::vector<u8> TEXEncodeRGB5A3(const u8* rgba, int width, int height)
{
    std::vector<u8> out;
    for (int by = 0; by < height; by += 4)
        for (int bx = 0; bx < width; bx += 4)
            for (int y = by; y < by + 4; y++)
                for (int x = bx; x < bx + 4; x++) {
                    u16 v = 0;
                    if (x < width && y < height) {
                        const u8* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
                        // Alpha from 0xe0 up has its top three bits set and counts as opaque,
                        // which allows 5 bits per colour. Lower alpha keeps 3 bits and leaves 4
                        // per colour, so 0x80 is stored as 4.
                        if (p[3] >= 0xe0)
                            v = static_cast<u16>(0x8000 | ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
                        else
                            v = static_cast<u16>(((p[3] >> 5) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) |
                                                 (p[2] >> 4));
                    }
                    out.push_back(static_cast<u8>(v >> 8));
                    out.push_back(static_cast<u8>(v));
                }
    return out;
}

// The level-of-detail set-up both forms share: the header's filters and levels, no bias clamp,
// the header's edge flag, no anisotropy.
static void InitLOD(GXTexObj* obj, const TEXHeader* t)
{
    GXInitTexObjLOD(obj, t->minFilter, t->magFilter, static_cast<f32>(t->minLOD), static_cast<f32>(t->maxLOD),
                    t->LODBias, GX_FALSE, t->edgeLODEnable, GX_ANISO_1);
}

int TEXGetGXTexObjFromPalette(TEXPalette* palette, GXTexObj* obj, u32 id)
{
    // A larger id would turn negative in the cast to int.
    TEXDescriptor* d = id > 0x7fffffffu ? nullptr : TEXGet(palette, static_cast<int>(id));
    if (!obj || !d || !d->textureHeader)
        return 0;
    const TEXHeader* t = d->textureHeader;
    GXInitTexObj(obj, t->data, t->width, t->height, t->format, t->wrapS, t->wrapT, t->minLOD != t->maxLOD);
    InitLOD(obj, t);
    return 1;
}

int TEXGetGXTexObjFromPaletteCI(TEXPalette* palette, GXTexObj* obj, GXTlutObj* tlut, u32 tlutName, u32 id)
{
    TEXDescriptor* d = id > 0x7fffffffu ? nullptr : TEXGet(palette, static_cast<int>(id));
    if (!obj || !tlut || !d || !d->textureHeader || !d->clutHeader)
        return 0;
    const TEXHeader* t = d->textureHeader;
    const CLUTHeader* c = d->clutHeader;
    GXInitTlutObj(tlut, c->data, c->format, c->numEntries);
    // The texture object learns of its colour table by slot name alone; `tlut` itself is not
    // passed to it.
    GXInitTexObjCI(obj, t->data, t->width, t->height, t->format, t->wrapS, t->wrapT, t->minLOD != t->maxLOD, tlutName);
    InitLOD(obj, t);
    return 1;
}
