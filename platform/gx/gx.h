// GX: the texture and look-up-table objects the game sets up from texture palettes. The engine
// does the drawing on a PC, so an object only records what its set-up calls were given.
#pragma once
#include "types.h"

typedef u8 GXBool;
#define GX_FALSE 0
#define GX_TRUE 1

enum GXTexWrapMode { GX_CLAMP = 0, GX_REPEAT = 1, GX_MIRROR = 2 };
enum GXTexFilter {
    GX_NEAR = 0,
    GX_LINEAR = 1,
    GX_NEAR_MIP_NEAR = 2,
    GX_LIN_MIP_NEAR = 3,
    GX_NEAR_MIP_LIN = 4,
    GX_LIN_MIP_LIN = 5,
};
enum GXAnisotropy { GX_ANISO_1 = 0, GX_ANISO_2 = 1, GX_ANISO_4 = 2 };
// The texel formats are the palette's own (TEX_FMT_*); the look-up-table entry formats:
enum GXTlutFmt { GX_TL_IA8 = 0, GX_TL_RGB565 = 1, GX_TL_RGB5A3 = 2 };
// Look-up-table slots a colour-indexed texture names.
enum GXTlut { GX_TLUT0 = 0, GX_TLUT15 = 15, GX_BIGTLUT0 = 16, GX_BIGTLUT3 = 19 };

struct GXTexObj {
    void* image;
    u16 width;
    u16 height;
    u32 format;
    u32 wrapS;
    u32 wrapT;
    GXBool mipmap;
    GXBool colourIndexed;  // set up by GXInitTexObjCI
    u32 tlutName;          // the look-up-table slot of a colour-indexed texture
    u32 minFilter;
    u32 magFilter;
    f32 minLOD;
    f32 maxLOD;
    f32 LODBias;
    GXBool biasClamp;
    GXBool edgeLOD;
    u32 maxAniso;
};

struct GXTlutObj {
    void* lut;
    u32 format;
    u16 numEntries;
};

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT, GXBool mipmap);
void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT, GXBool mipmap,
                    u32 tlutName);
void GXInitTlutObj(GXTlutObj* obj, void* lut, u32 format, u16 numEntries);
void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLOD, f32 maxLOD, f32 LODBias, GXBool biasClamp,
                     GXBool edgeLOD, u32 maxAniso);
