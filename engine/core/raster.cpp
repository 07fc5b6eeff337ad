// Rasters: camera (colour), depth, camera-texture, texture and sub-rasters; lock, context
// stack, scaled render, contents from images.
#include "core/rwinternal.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Creates and destroys rasters and moves pixels between caller memory, a 4-byte-per-pixel buffer
// and the backend. A top-level raster is its own parent, while a sub-raster is a window that
// points straight at its top raster. Texture and normal rasters keep their pixels in memory and
// are uploaded after a change; the other types are read back from the backend. Drawing and
// clearing go to the raster on top of the context stack, or to the current camera's frame buffer
// when the stack is empty.
static std::vector<RwRaster*> sRasters;
// Holds plain pointers and owns nothing; RwRasterDestroy takes a dying raster out.
static std::vector<RwRaster*> sContext;

// Climbs until a raster is its own parent or has none. Null gives null.
RwRaster* _rwRasterTop(RwRaster* r)
{
    while (r && r->parent && r->parent != r)
        r = r->parent;
    return r;
}

static bool HasCpuPixels(const RwRaster* r)
{
    RwInt32 t = r->type & rwRASTERTYPEMASK;
    return t == rwRASTERTYPETEXTURE || t == rwRASTERTYPENORMAL;
}

// A size of zero is allowed and gets no pixel buffer. The raster joins sRasters only once every
// step has succeeded.
RwRaster* RwRasterCreate(RwInt32 width, RwInt32 height, RwInt32 depth, RwInt32 flags)
{
    if (width < 0 || height < 0 || width > 8192 || height > 8192)
        return nullptr;
    RwRaster* r = static_cast<RwRaster*>(_rwPluginObjectAlloc(&_rwRasterRegistry));
    if (!r)
        return nullptr;
    r->parent = r;
    r->width = width;
    r->height = height;
    r->type = flags & rwRASTERTYPEMASK;
    r->format = flags & rwRASTERFORMATMASK;
    r->flags = flags;
    // A depth of 0 picks the default for the type, 24 for a z-buffer and 32 for the rest.
    r->depth = depth ? depth : ((r->type & rwRASTERTYPEMASK) == rwRASTERTYPEZBUFFER ? 24 : 32);
    // The buffer uses 4 bytes per pixel whatever the depth says, so a raster 256 wide has a stride
    // of 1024.
    r->stride = width * 4;
    if (!(flags & rwRASTERDONTALLOCATE)) {
        if (HasCpuPixels(r) && width && height) {
            r->pixels = static_cast<RwUInt8*>(RwCalloc(static_cast<size_t>(width) * height, 4));
            if (!r->pixels) {
                RwFree(r);
                return nullptr;
            }
            r->ownsPixels = TRUE;
            r->dirty = TRUE;
        }
        _rwBackend()->rasterCreate(r);
    }
    // Plugins are set up last, so they see a filled-in raster. If one fails, the backend object,
    // the pixels and the raster are given back here.
    if (!_rwPluginObjectInit(&_rwRasterRegistry, r)) {
        _rwBackend()->rasterDestroy(r);
        if (r->ownsPixels)
            RwFree(r->pixels);
        RwFree(r);
        return nullptr;
    }
    sRasters.push_back(r);
    return r;
}

RwBool RwRasterDestroy(RwRaster* r)
{
    if (!r)
        return FALSE;
    auto it = std::find(sRasters.begin(), sRasters.end(), r);
    if (it != sRasters.end())
        sRasters.erase(it);
    // Sub-rasters of this raster lose their parent.
    for (RwRaster* o : sRasters)
        if (o->parent == r) {
            // Orphaned windows become their own parent with no area, so locking or reading them is
            // refused instead of following a dead pointer.
            o->parent = o;
            o->width = o->height = 0;
        }
    // Removes every entry, as the same raster may have been pushed more than once.
    sContext.erase(std::remove(sContext.begin(), sContext.end(), r), sContext.end());
    // Plugins are closed while the pixels and the backend object still exist.
    _rwPluginObjectDeInit(&_rwRasterRegistry, r);
    // A sub-raster uses the surface of its top raster, so destroying it must not release that
    // surface.
    if (r->parent == r)
        _rwBackend()->rasterDestroy(r);
    if (r->ownsPixels)
        RwFree(r->pixels);
    RwFree(r);
    return TRUE;
}

// Releases the backend side only; the raster objects, their pixels and the sRasters list stay as
// they are.
void _rwRasterModuleClose()
{
    for (RwRaster* r : sRasters)
        if (r->parent == r)
            _rwBackend()->rasterDestroy(r);
    sContext.clear();
}

// The rectangle is relative to raster, but the stored offset is relative to the top raster, so
// nested windows stay one level deep. If raster starts at x 100 and is 200 wide, a rectangle at
// 150 with width 100 spans 250 to 350 and is cut to 300, leaving a width of 50.
RwRaster* RwRasterSubRaster(RwRaster* sub, RwRaster* raster, RwRect* rect)
{
    if (!sub || !raster || !rect || sub == raster)
        return nullptr;
    RwRaster* top = _rwRasterTop(raster);
    RwInt32 x0 = raster->x + rect->x, y0 = raster->y + rect->y;
    RwInt32 x1 = x0 + rect->w, y1 = y0 + rect->h;
    // Clamp into the parent's window.
    x0 = std::max(x0, raster->x);
    y0 = std::max(y0, raster->y);
    x1 = std::min(x1, raster->x + raster->width);
    y1 = std::min(y1, raster->y + raster->height);
    // A rectangle fully outside is refused before sub is changed. One that only touches the edge
    // gives a window of zero size.
    if (x1 < x0 || y1 < y0)
        return nullptr;
    // Has to run before the parent changes, because it is the old parent that shows sub has a
    // surface of its own.
    if (sub->parent == sub && !(sub->flags & rwRASTERDONTALLOCATE))
        _rwBackend()->rasterDestroy(sub);
    sub->parent = top;
    sub->x = x0;
    sub->y = y0;
    sub->width = x1 - x0;
    sub->height = y1 - y0;
    sub->type = top->type;
    sub->format = top->format;
    sub->depth = top->depth;
    sub->stride = sub->width * 4;
    return sub;
}

RwInt32 RwRasterGetWidth(const RwRaster* r) { return r ? r->width : 0; }
RwInt32 RwRasterGetHeight(const RwRaster* r) { return r ? r->height : 0; }
RwInt32 RwRasterGetDepth(const RwRaster* r) { return r ? r->depth : 0; }
RwInt32 RwRasterGetStride(const RwRaster* r) { return r ? r->stride : 0; }
RwInt32 RwRasterGetType(const RwRaster* r) { return r ? r->type : 0; }
RwInt32 RwRasterGetFormat(const RwRaster* r) { return r ? r->format : 0; }
RwInt32 RwRasterGetFlags(const RwRaster* r) { return r ? r->flags : 0; }
RwRaster* RwRasterGetParent(const RwRaster* r) { return r ? r->parent : nullptr; }
RwRaster* RwRasterGetOffset(RwRaster* r, RwInt16* x, RwInt16* y)
{
    if (!r)
        return nullptr;
    // Either output may be null. Offsets in a raster of at most 8192 fit in 16 bits.
    if (x)
        *x = static_cast<RwInt16>(r->x);
    if (y)
        *y = static_cast<RwInt16>(r->y);
    return r;
}
// Changes only the format bits; the pixels are not converted.
RwRaster* RwRasterSetFormat(RwRaster* r, RwInt32 format)
{
    if (!r)
        return nullptr;
    r->format = format & rwRASTERFORMATMASK;
    r->dirty = TRUE;
    return r;
}
RwInt32 RwRasterGetNumLevels(RwRaster* r) { return r ? 1 : 0; }
RwUInt8* RwRasterGetPixels(const RwRaster* r) { return r ? r->pixels : nullptr; }
RwRaster* RwRasterSetPixels(RwRaster* r, RwUInt8* pixels)
{
    if (!r)
        return nullptr;
    // The new buffer remains the caller's, so only an owned old one is freed. Passing the present
    // buffer again keeps it alive and hands its ownership to the caller.
    if (r->ownsPixels && r->pixels != pixels)
        RwFree(r->pixels);
    r->pixels = pixels;
    r->ownsPixels = FALSE;
    return r;
}

// Allows one lock at a time and level 0 only. A nonzero lockMode marks the raster as locked until
// RwRasterUnlock.
RwUInt8* RwRasterLock(RwRaster* r, RwUInt8 level, RwInt32 lockMode)
{
    if (!r || level != 0 || r->lockMode || r->width <= 0 || r->height <= 0)
        return nullptr;
    if (!r->pixels) {
        r->pixels = static_cast<RwUInt8*>(RwCalloc(static_cast<size_t>(r->width) * r->height, 4));
        if (!r->pixels)
            return nullptr;
        r->ownsPixels = TRUE;
    }
    // Rasters living in the backend must be fetched before a read; the no-fetch flag skips that
    // cost when old contents don't matter.
    if (!HasCpuPixels(r) && (lockMode & rwRASTERLOCKREAD) && !(lockMode & rwRASTERLOCKNOFETCH))
        _rwBackend()->rasterRead(r, r->pixels);
    // Zero would mean unlocked, so it is stored as read-write.
    r->lockMode = lockMode ? lockMode : rwRASTERLOCKREADWRITE;
    return r->pixels;
}

RwRaster* RwRasterUnlock(RwRaster* r)
{
    if (!r || !r->lockMode)
        return nullptr;
    // A read-only lock changes nothing, so it skips the upload and leaves the generation alone.
    if (r->lockMode & rwRASTERLOCKWRITE) {
        r->dirty = TRUE;
        r->generation++;
        _rwBackend()->rasterUpload(r);
    }
    r->lockMode = 0;
    return r;
}

RwRaster* RwRasterPushContext(RwRaster* r)
{
    if (!r)
        return nullptr;
    sContext.push_back(r);
    return r;
}
RwRaster* RwRasterPopContext()
{
    if (sContext.empty())
        return nullptr;
    RwRaster* r = sContext.back();
    sContext.pop_back();
    return r;
}
RwRaster* RwRasterGetCurrentContext()
{
    // A pushed raster takes precedence over the camera. Without either, the result is null and
    // drawing calls refuse.
    if (!sContext.empty())
        return sContext.back();
    RwCamera* c = _rwCurrentCamera();
    return c ? c->frameBuffer : nullptr;
}

RwRaster* RwRasterRenderScaled(RwRaster* r, RwRect* rect)
{
    RwRaster* target = RwRasterGetCurrentContext();
    if (!r || !rect || !target)
        return nullptr;
    RwTraceRecord rec = {};
    rec.kind = rwTRACERASTER;
    rec.object = r;
    rec.raster = r;
    rec.target = target;
    rec.rect = *rect;
    _rwTraceAdd(&rec);
    _rwBackend()->rasterRender(r, target, rect);
    return r;
}
RwRaster* RwRasterRender(RwRaster* r, RwInt32 x, RwInt32 y)
{
    if (!r)
        return nullptr;
    RwRect rect = {x, y, r->width, r->height};
    return RwRasterRenderScaled(r, &rect);
}
RwRaster* RwRasterRenderFast(RwRaster* r, RwInt32 x, RwInt32 y) { return RwRasterRender(r, x, y); }

// Clears only targets whose pixels are in memory; for others it returns FALSE.
RwBool RwRasterClearRect(RwRect* rect, RwInt32 pixelValue)
{
    RwRaster* target = RwRasterGetCurrentContext();
    if (!target || !rect)
        return FALSE;
    if (HasCpuPixels(target) && target->pixels) {
        // Reorders the packed value from alpha, red, green, blue into the buffer's red, green,
        // blue, alpha bytes.
        RwUInt8 c[4] = {static_cast<RwUInt8>(pixelValue >> 16), static_cast<RwUInt8>(pixelValue >> 8),
                        static_cast<RwUInt8>(pixelValue), static_cast<RwUInt8>(pixelValue >> 24)};
        // The bounds clip the rectangle to the target: x -4 with width 10 clears columns 0 to 5.
        for (RwInt32 y = std::max(0, rect->y); y < std::min(target->height, rect->y + rect->h); y++)
            for (RwInt32 x = std::max(0, rect->x); x < std::min(target->width, rect->x + rect->w); x++)
                std::memcpy(target->pixels + (static_cast<size_t>(y) * target->width + x) * 4, c, 4);
        target->dirty = TRUE;
        target->generation++;
        _rwBackend()->rasterUpload(target);
        return TRUE;
    }
    return FALSE;
}
RwBool RwRasterClear(RwInt32 pixelValue)
{
    RwRaster* target = RwRasterGetCurrentContext();
    if (!target)
        return FALSE;
    RwRect rect = {0, 0, target->width, target->height};
    return RwRasterClearRect(&rect, pixelValue);
}

RwRaster* RwRasterShowRaster(RwRaster* r, void*, RwUInt32) { return r; }

// Suggests a 32-bit 8888 raster of the image's size, whatever the image's own depth. Each output
// is optional.
RwImage* RwImageFindRasterFormat(RwImage* image, RwInt32 type, RwInt32* w, RwInt32* h, RwInt32* d, RwInt32* f)
{
    if (!image)
        return nullptr;
    if (w)
        *w = image->width;
    if (h)
        *h = image->height;
    if (d)
        *d = 32;
    if (f)
        *f = (type & rwRASTERTYPEMASK) | rwRASTERFORMAT8888;
    return image;
}

RwRaster* RwRasterSetFromImage(RwRaster* r, RwImage* image)
{
    if (!r || !image || !image->cpPixels || r->width <= 0 || r->height <= 0)
        return nullptr;
    // The converted image is temporary and must be destroyed on every way out below.
    RwImage* rgba = _rwImageTo32(image);
    if (!rgba)
        return nullptr;
    if (!r->pixels) {
        r->pixels = static_cast<RwUInt8*>(RwCalloc(static_cast<size_t>(r->width) * r->height, 4));
        if (!r->pixels) {
            RwImageDestroy(rgba);
            return nullptr;
        }
        r->ownsPixels = TRUE;
    }
    // Nearest sampling when the sizes differ.
    for (RwInt32 y = 0; y < r->height; y++) {
        // Scales the row with a 64-bit product and rounds down: for an image 4 high and a raster 8
        // high, row 5 reads source row 2.
        RwInt32 sy = static_cast<RwInt32>(static_cast<RwInt64>(y) * rgba->height / r->height);
        for (RwInt32 x = 0; x < r->width; x++) {
            RwInt32 sx = static_cast<RwInt32>(static_cast<RwInt64>(x) * rgba->width / r->width);
            // The source steps by its own stride, while rows in the raster buffer follow each
            // other without gaps.
            std::memcpy(r->pixels + (static_cast<size_t>(y) * r->width + x) * 4,
                        rgba->cpPixels + static_cast<size_t>(sy) * rgba->stride + sx * 4, 4);
        }
    }
    RwImageDestroy(rgba);
    r->dirty = TRUE;
    r->generation++;
    _rwBackend()->rasterUpload(r);
    return r;
}

// The caller's buffer must hold width times height times 4 bytes. Rasters kept in memory are
// copied, and the rest depend on the backend, whose result is returned.
RwBool RwRasterReadPixels(RwRaster* r, RwUInt8* rgba)
{
    if (!r || !rgba || r->width <= 0 || r->height <= 0)
        return FALSE;
    if (HasCpuPixels(r)) {
        if (!r->pixels)
            return FALSE;
        std::memcpy(rgba, r->pixels, static_cast<size_t>(r->width) * r->height * 4);
        return TRUE;
    }
    return _rwBackend()->rasterRead(r, rgba);
}
