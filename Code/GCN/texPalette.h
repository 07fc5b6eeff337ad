// Texture-palette files: the platform's container of textures (big-endian), used for the
// memory-card banner and icons. A file is read whole and decoded into host records; every offset
// is checked against the file before it is used. A file of another version is reported and
// gives no palette.
#pragma once
#include <string>
#include <vector>

#include "types.h"

struct GXTexObj;
struct GXTlutObj;

#define TEX_PALETTE_VERSION 0x0020AF30u

// Texture formats (the ones a palette may hold).
enum {
    TEX_FMT_I4 = 0,
    TEX_FMT_I8 = 1,
    TEX_FMT_IA4 = 2,
    TEX_FMT_IA8 = 3,
    TEX_FMT_RGB565 = 4,
    TEX_FMT_RGB5A3 = 5,
    TEX_FMT_RGBA8 = 6,
    TEX_FMT_CI4 = 8,
    TEX_FMT_CI8 = 9,
    TEX_FMT_CI14X2 = 10,
    TEX_FMT_CMPR = 14,
};

struct TEXHeader {
    u16 height;
    u16 width;
    u32 format;
    u8* data;  // the base level's texels, dataSize bytes inside the file
    u32 wrapS;
    u32 wrapT;
    u32 minFilter;
    u32 magFilter;
    f32 LODBias;
    u8 edgeLODEnable;
    u8 minLOD;
    u8 maxLOD;
    u8 unpacked;
    u32 dataSize;
};

struct CLUTHeader {
    u16 numEntries;
    u8 unpacked;
    u8 pad8;
    u32 format;
    u8* data;  // numEntries 16-bit entries inside the file
};

struct TEXDescriptor {
    TEXHeader* textureHeader;  // NULL when the file's header or image lies outside the file
    CLUTHeader* clutHeader;    // NULL when absent or outside the file
};

struct TEXPalette {
    u32 versionNumber;
    u32 numDescriptors;
    TEXDescriptor* descriptorArray;
    u8* file;  // the file image the data pointers point into
    u32 fileSize;
};

// Bytes of the base level of a texture (tiled), or 0 for an unknown format.
u32 TEXImageSize(u32 format, u32 width, u32 height);

// Decodes a palette image (the bytes stay owned by the caller and must outlive the palette
// unless `adopt` is set, in which case they are freed with the palette). NULL for a bad
// version or a table that does not fit in the file.
TEXPalette* UnpackTexPalette(u8* file, u32 size, int adopt);
void LoadTexPalette(TEXPalette** palette, char* path);
void TEXGetPalette(TEXPalette** palette, char* name);
// The descriptor of that index, or NULL when there is no such texture.
TEXDescriptor* TEXGet(TEXPalette* palette, int index);
void TEXReleasePalette(TEXPalette** palette);
void TexFreeFunc(TEXPalette** palette);

// Set up a graphics texture object from texture `id` of the palette: its image, size, format,
// wrap modes and filters, with mipmapping when its minimum and maximum levels differ. The CI
// form also sets up `tlut` from the texture's colour table and names the table slot `tlutName`.
// 1, or 0 (the objects untouched) when the palette has no such texture or, for CI, no table.
int TEXGetGXTexObjFromPalette(TEXPalette* palette, GXTexObj* obj, u32 id);
int TEXGetGXTexObjFromPaletteCI(TEXPalette* palette, GXTexObj* obj, GXTlutObj* tlut, u32 tlutName, u32 id);

// --- writing (the disc generator) ------------------------------------------------------------
struct TEXWriteImage {
    u16 width;
    u16 height;
    u32 format;
    std::vector<u8> data;  // tiled texels, TEXImageSize bytes
};
std::vector<u8> TEXWritePalette(const std::vector<TEXWriteImage>& images);
// Tiles 8-bit RGBA pixels (row-major, top-down) into RGB5A3 4x4 blocks, big-endian texels.
std::vector<u8> TEXEncodeRGB5A3(const u8* rgba, int width, int height);
