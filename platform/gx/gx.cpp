/*
 * Fills texture and palette descriptors with the caller's values; image and palette data are kept
 * as pointers, not copied. GXInitTexObj clears the whole descriptor, so GXInitTexObjLOD has to
 * come after it. A null descriptor is ignored.
 */
#include "gx/gx.h"

#include <cstring>

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT, GXBool mipmap)
{
    if (!obj)
        return;
    // Also wipes the palette and LOD settings of an earlier use, so a colour-indexed object can be
    // reused as a direct one.
    std::memset(obj, 0, sizeof(*obj));
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = wrapS;
    obj->wrapT = wrapT;
    obj->mipmap = mipmap ? GX_TRUE : GX_FALSE;
    // Until GXInitTexObjLOD: linear filters, the base level only.
    obj->minFilter = GX_LINEAR;
    obj->magFilter = GX_LINEAR;
}

void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT, GXBool mipmap,
                    u32 tlutName)
{
    // Must come first, as it clears the two fields set below.
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    if (!obj)
        return;
    obj->colourIndexed = GX_TRUE;
    obj->tlutName = tlutName;
}

void GXInitTlutObj(GXTlutObj* obj, void* lut, u32 format, u16 numEntries)
{
    if (!obj)
        return;
    obj->lut = lut;
    obj->format = format;
    obj->numEntries = numEntries;
}

void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLOD, f32 maxLOD, f32 LODBias, GXBool biasClamp,
                     GXBool edgeLOD, u32 maxAniso)
{
    if (!obj)
        return;
    // Replaces the defaults from GXInitTexObj; values are stored unchecked.
    obj->minFilter = minFilter;
    obj->magFilter = magFilter;
    obj->minLOD = minLOD;
    obj->maxLOD = maxLOD;
    obj->LODBias = LODBias;
    obj->biasClamp = biasClamp;
    obj->edgeLOD = edgeLOD;
    obj->maxAniso = maxAniso;
}
