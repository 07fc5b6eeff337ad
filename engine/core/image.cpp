// Images: CPU pixels (32-bit RGBA or paletted 8/4-bit), masks, gamma, the image path and the
// registered file formats.
#include "core/rwinternal.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// One registered file format. ext is in lower case and without the dot; either callback may be
// null, in which case reading or writing that format fails.
struct ImageFormat {
    std::string ext;
    RwImageCallBackRead read;
    RwImageCallBackWrite write;
};
static std::vector<ImageFormat> sFormats;
static std::string sPath;
static RwReal sGamma = 1.0f;

void _rwImageModuleOpen() {}
// Formats don't survive RwEngineStop and must be registered again before the next use.
void _rwImageModuleClose() { sFormats.clear(); }

RwImage* RwImageCreate(RwInt32 width, RwInt32 height, RwInt32 depth)
{
    // The size limit keeps the byte count small: 8192 * 4 * 8192 is 268435456, which fits in 32
    // bits. Pixels are not allocated here.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || (depth != 4 && depth != 8 && depth != 32))
        return nullptr;
    RwImage* im = static_cast<RwImage*>(_rwPluginObjectAlloc(&_rwImageRegistry));
    if (!im)
        return nullptr;
    im->width = width;
    im->height = height;
    im->depth = depth;
    // stride is in bytes. A 4-bit image still uses one whole byte per pixel, so only 32-bit images
    // need a wider row.
    im->stride = depth == 32 ? width * 4 : width;
    if (!_rwPluginObjectInit(&_rwImageRegistry, im)) {
        RwFree(im);
        return nullptr;
    }
    return im;
}
RwBool RwImageDestroy(RwImage* im)
{
    if (!im)
        return FALSE;
    RwImageFreePixels(im);
    _rwPluginObjectDeInit(&_rwImageRegistry, im);
    RwFree(im);
    return TRUE;
}
RwImage* RwImageAllocatePixels(RwImage* im)
{
    if (!im)
        return nullptr;
    // Old pixels go first, so calling this twice doesn't leak owned memory. The stride is worked
    // out again because RwImageSetStride may have changed it.
    RwImageFreePixels(im);
    im->stride = im->depth == 32 ? im->width * 4 : im->width;
    im->cpPixels = static_cast<RwUInt8*>(RwCalloc(static_cast<size_t>(im->stride) * im->height, 1));
    if (!im->cpPixels)
        return nullptr;
    if (im->depth != 32) {
        // The palette has 256 entries even at depth 4, so loops over a palette needn't check the
        // depth.
        im->palette = static_cast<RwRGBA*>(RwCalloc(256, sizeof(RwRGBA)));
        if (!im->palette) {
            // The ownership flag isn't set yet, so RwImageFreePixels would not release this block.
            RwFree(im->cpPixels);
            im->cpPixels = nullptr;
            return nullptr;
        }
    }
    im->flags |= 1;
    return im;
}
RwImage* RwImageFreePixels(RwImage* im)
{
    if (!im)
        return nullptr;
    // Bit 0 of flags means the image owns its pixels and palette. Without it the memory belongs to
    // the caller, and the pointers are only dropped.
    if (im->flags & 1) {
        RwFree(im->cpPixels);
        RwFree(im->palette);
    }
    im->cpPixels = nullptr;
    im->palette = nullptr;
    im->flags &= ~1;
    return im;
}
RwInt32 RwImageGetWidth(const RwImage* im) { return im ? im->width : 0; }
RwInt32 RwImageGetHeight(const RwImage* im) { return im ? im->height : 0; }
RwInt32 RwImageGetDepth(const RwImage* im) { return im ? im->depth : 0; }
RwInt32 RwImageGetStride(const RwImage* im) { return im ? im->stride : 0; }
RwUInt8* RwImageGetPixels(const RwImage* im) { return im ? im->cpPixels : nullptr; }
RwRGBA* RwImageGetPalette(const RwImage* im) { return im ? im->palette : nullptr; }
RwImage* RwImageSetStride(RwImage* im, RwInt32 stride)
{
    if (im)
        im->stride = stride;
    return im;
}
// Leaves the ownership flag alone, so pixels given to an image that hasn't allocated its own stay
// the caller's to free.
RwImage* RwImageSetPixels(RwImage* im, RwUInt8* pixels)
{
    if (im)
        im->cpPixels = pixels;
    return im;
}
RwImage* RwImageSetPalette(RwImage* im, RwRGBA* palette)
{
    if (im)
        im->palette = palette;
    return im;
}

// Reads one pixel of any depth as RGBA. There are no range checks; callers keep x and y inside the
// image and make sure it has pixels.
static void PixelRGBA(const RwImage* im, RwInt32 x, RwInt32 y, RwUInt8 out[4])
{
    const RwUInt8* row = im->cpPixels + static_cast<size_t>(y) * im->stride;
    if (im->depth == 32) {
        std::memcpy(out, row + x * 4, 4);
        return;
    }
    RwUInt8 idx = row[x];
    // Only the low four bits count at depth 4: a byte of 0x23 selects entry 3. Without a palette
    // the index itself serves as an opaque grey.
    if (im->depth == 4)
        idx &= 15;
    RwRGBA c = im->palette ? im->palette[idx] : RwRGBA{idx, idx, idx, 255};
    out[0] = c.red;
    out[1] = c.green;
    out[2] = c.blue;
    out[3] = c.alpha;
}

// Returns a new image that the caller must destroy; src is left unchanged.
RwImage* _rwImageTo32(const RwImage* src)
{
    if (!src || !src->cpPixels)
        return nullptr;
    RwImage* im = RwImageCreate(src->width, src->height, 32);
    if (!im || !RwImageAllocatePixels(im)) {
        RwImageDestroy(im);
        return nullptr;
    }
    for (RwInt32 y = 0; y < src->height; y++)
        for (RwInt32 x = 0; x < src->width; x++)
            PixelRGBA(src, x, y, im->cpPixels + static_cast<size_t>(y) * im->stride + x * 4);
    return im;
}

RwImage* RwImageCopy(RwImage* dst, const RwImage* src)
{
    if (!dst || !src || !dst->cpPixels || !src->cpPixels || dst->width != src->width || dst->height != src->height)
        return nullptr;
    // With equal depths the rows are copied one by one, since the two strides may differ. With
    // different depths only a 32-bit destination works, as there is no conversion to a palette.
    if (dst->depth == src->depth) {
        for (RwInt32 y = 0; y < src->height; y++)
            std::memcpy(dst->cpPixels + static_cast<size_t>(y) * dst->stride,
                        src->cpPixels + static_cast<size_t>(y) * src->stride,
                        static_cast<size_t>(src->depth == 32 ? src->width * 4 : src->width));
        if (src->palette && dst->palette)
            std::memcpy(dst->palette, src->palette, 256 * sizeof(RwRGBA));
        return dst;
    }
    if (dst->depth != 32)
        return nullptr;
    for (RwInt32 y = 0; y < src->height; y++)
        for (RwInt32 x = 0; x < src->width; x++)
            PixelRGBA(src, x, y, dst->cpPixels + static_cast<size_t>(y) * dst->stride + x * 4);
    return dst;
}

RwImage* RwImageResample(RwImage* dst, const RwImage* src)
{
    if (!dst || !src || !dst->cpPixels || !src->cpPixels || dst->depth != 32)
        return nullptr;
    for (RwInt32 y = 0; y < dst->height; y++) {
        // Nearest-pixel sampling, rounded down. From height 2 to height 4 the source rows are 0,
        // 0, 1, 1; the result stays below src->height because y is below dst->height. The 64-bit
        // product avoids overflow.
        RwInt32 sy = static_cast<RwInt32>(static_cast<RwInt64>(y) * src->height / dst->height);
        for (RwInt32 x = 0; x < dst->width; x++) {
            RwInt32 sx = static_cast<RwInt32>(static_cast<RwInt64>(x) * src->width / dst->width);
            PixelRGBA(src, sx, sy, dst->cpPixels + static_cast<size_t>(y) * dst->stride + x * 4);
        }
    }
    return dst;
}

RwImage* RwImageResize(RwImage* im, RwInt32 width, RwInt32 height)
{
    if (!im || width <= 0 || height <= 0)
        return nullptr;
    // The result is built in a temporary image, so a failure at any step leaves im as it was.
    RwImage* tmp = RwImageCreate(width, height, 32);
    if (!tmp || !RwImageAllocatePixels(tmp) || !RwImageResample(tmp, im)) {
        RwImageDestroy(tmp);
        return nullptr;
    }
    RwImageFreePixels(im);
    im->width = width;
    im->height = height;
    im->depth = 32;
    im->stride = tmp->stride;
    // im takes over the pixels of tmp. Clearing the pointer and the flag in tmp keeps
    // RwImageDestroy from freeing them. The image is now 32-bit whatever its depth was before.
    im->cpPixels = tmp->cpPixels;
    im->flags |= 1;
    tmp->cpPixels = nullptr;
    tmp->flags &= ~1;
    RwImageDestroy(tmp);
    return im;
}

// Plain average of the three colours: 30, 60 and 90 give 60. The sum is formed as int, so it can't
// overflow a byte.
static RwUInt8 Grey(const RwUInt8 p[4]) { return static_cast<RwUInt8>((p[0] + p[1] + p[2]) / 3); }

RwImage* RwImageMakeMask(RwImage* im)
{
    if (!im || !im->cpPixels)
        return nullptr;
    if (im->depth != 32) {
        // The mask of a paletted image goes into the alpha of its palette entries; the pixel
        // indices don't change.
        if (im->palette)
            for (int i = 0; i < 256; i++) {
                RwUInt8 p[4] = {im->palette[i].red, im->palette[i].green, im->palette[i].blue, 255};
                im->palette[i].alpha = Grey(p);
            }
        return im;
    }
    for (RwInt32 y = 0; y < im->height; y++) {
        RwUInt8* row = im->cpPixels + static_cast<size_t>(y) * im->stride;
        for (RwInt32 x = 0; x < im->width; x++)
            row[x * 4 + 3] = Grey(row + x * 4);
    }
    return im;
}

// Copies the alpha of mask, not its colours, so a grey mask must go through RwImageMakeMask first.
// A mask of another size is sampled by nearest pixel.
RwImage* RwImageApplyMask(RwImage* im, const RwImage* mask)
{
    if (!im || !mask || !im->cpPixels || !mask->cpPixels || im->depth != 32)
        return nullptr;
    for (RwInt32 y = 0; y < im->height; y++) {
        RwInt32 my = static_cast<RwInt32>(static_cast<RwInt64>(y) * mask->height / im->height);
        RwUInt8* row = im->cpPixels + static_cast<size_t>(y) * im->stride;
        for (RwInt32 x = 0; x < im->width; x++) {
            RwInt32 mx = static_cast<RwInt32>(static_cast<RwInt64>(x) * mask->width / im->width);
            RwUInt8 p[4];
            PixelRGBA(mask, mx, my, p);
            row[x * 4 + 3] = p[3];
        }
    }
    return im;
}

RwImage* RwImageSetFromRaster(RwImage* im, RwRaster* r)
{
    if (!im || !r || im->depth != 32 || !im->cpPixels || r->width <= 0 || r->height <= 0)
        return nullptr;
    std::vector<RwUInt8> px(static_cast<size_t>(r->width) * r->height * 4);
    if (!RwRasterReadPixels(r, px.data()))
        return nullptr;
    // Only the top left area common to both is copied; pixels of im outside the raster keep their
    // values.
    RwInt32 w = im->width < r->width ? im->width : r->width;
    RwInt32 h = im->height < r->height ? im->height : r->height;
    for (RwInt32 y = 0; y < h; y++)
        std::memcpy(im->cpPixels + static_cast<size_t>(y) * im->stride,
                    px.data() + static_cast<size_t>(y) * r->width * 4, static_cast<size_t>(w) * 4);
    return im;
}

RwBool RwImageSetGamma(RwReal g)
{
    // Zero must be refused because RwImageGammaCorrect divides by the gamma.
    if (g <= 0.0f)
        return FALSE;
    sGamma = g;
    return TRUE;
}
RwReal RwImageGetGamma() { return sGamma; }
RwImage* RwImageGammaCorrect(RwImage* im)
{
    if (!im || !im->cpPixels)
        return nullptr;
    if (sGamma == 1.0f)
        return im;
    // The table needs pow only once per byte value. With a gamma of 2, the value 64 becomes 255 *
    // sqrt(64 / 255), about 127.75, and is stored as 128. Alpha is not corrected, and a second
    // call corrects the image again.
    RwUInt8 table[256];
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<RwUInt8>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / sGamma)));
    if (im->depth == 32) {
        for (RwInt32 y = 0; y < im->height; y++) {
            RwUInt8* row = im->cpPixels + static_cast<size_t>(y) * im->stride;
            for (RwInt32 x = 0; x < im->width; x++)
                for (int c = 0; c < 3; c++)
                    row[x * 4 + c] = table[row[x * 4 + c]];
        }
    } else if (im->palette) {
        for (int i = 0; i < 256; i++) {
            im->palette[i].red = table[im->palette[i].red];
            im->palette[i].green = table[im->palette[i].green];
            im->palette[i].blue = table[im->palette[i].blue];
        }
    }
    return im;
}

const RwChar* RwImageSetPath(const RwChar* path)
{
    sPath = path ? path : "";
    // The pointer refers to the stored copy and is good only until the path is set again.
    return sPath.c_str();
}
const RwChar* RwImageGetPath() { return sPath.c_str(); }

// Splits the path at semicolons and ends each non-empty entry with a separator, so a file name can
// be appended directly: "a;b/" gives "a\" and "b/". An empty entry stays empty and means the bare
// name.
static std::vector<std::string> PathEntries()
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= sPath.size()) {
        size_t end = sPath.find(';', start);
        if (end == std::string::npos)
            end = sPath.size();
        std::string e = sPath.substr(start, end - start);
        if (!e.empty() && e.back() != '\\' && e.back() != '/')
            e += '\\';
        out.push_back(e);
        start = end + 1;
    }
    if (out.empty())
        out.push_back("");
    return out;
}

void* _rwOpenImagePathFile(const RwChar* name, const RwChar* access)
{
    if (!name)
        return nullptr;
    RwFileFunctions* fs = RwOsGetFileInterface();
    // A leading slash or a colon anywhere in the name skips the path. Other names are tried in
    // each entry in order and at last as they stand; the caller must close the file.
    bool absolute = name[0] == '/' || name[0] == '\\' || std::strchr(name, ':');
    if (!absolute)
        for (const std::string& p : PathEntries())
            if (void* f = fs->rwfopen((p + name).c_str(), access))
                return f;
    return fs->rwfopen(name, access);
}

RwBool RwImageRegisterImageFormat(const RwChar* ext, RwImageCallBackRead read, RwImageCallBackWrite write)
{
    if (!ext || !*ext)
        return FALSE;
    std::string e;
    for (const char* c = ext; *c; c++)
        e += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c + 32 : *c);
    // Registering a known extension replaces its callbacks, so sFormats holds one entry per
    // extension.
    for (ImageFormat& f : sFormats)
        if (f.ext == e) {
            f.read = read;
            f.write = write;
            return TRUE;
        }
    sFormats.push_back({e, read, write});
    return TRUE;
}

// The returned pointer points into sFormats, so registering another format or clearing the list
// can make it invalid.
static const ImageFormat* FormatFor(const std::string& name)
{
    size_t dot = name.rfind('.');
    size_t sep = name.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "dir.v2/logo" has no extension.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return nullptr;
    std::string e;
    for (char c : name.substr(dot + 1))
        e += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const ImageFormat& f : sFormats)
        if (f.ext == e)
            return &f;
    return nullptr;
}

const RwChar* RwImageFindFileType(const RwChar* name)
{
    if (!name)
        return nullptr;
    const ImageFormat* f = FormatFor(name);
    return f ? f->ext.c_str() : nullptr;
}

static RwImage* ReadWith(const ImageFormat& f, const std::string& name)
{
    if (!f.read)
        return nullptr;
    RwFileFunctions* fs = RwOsGetFileInterface();
    for (const std::string& p : PathEntries()) {
        std::string full = p + name;
        // A missing file is skipped without calling the reader. If the reader itself returns null,
        // the search goes on with the next entry, and last of all the bare name is tried.
        if (fs->rwfexist && !fs->rwfexist(full.c_str()))
            continue;
        if (RwImage* im = f.read(full.c_str()))
            return im;
    }
    return f.read(name.c_str());
}

RwImage* RwImageRead(const RwChar* imageName)
{
    if (!imageName || !*imageName)
        return nullptr;
    std::string name = imageName;
    // With a registered extension only that format is tried. Otherwise each format adds its own in
    // registration order, so "logo" is tried as "logo.bmp" if bmp is registered.
    if (const ImageFormat* f = FormatFor(name))
        return ReadWith(*f, name);
    for (const ImageFormat& f : sFormats)
        if (RwImage* im = ReadWith(f, name + "." + f.ext))
            return im;
    return nullptr;
}

RwImage* RwImageReadMaskedImage(const RwChar* imageName, const RwChar* maskName)
{
    // The mask is optional: if it can't be read, the image is returned without it.
    RwImage* im = RwImageRead(imageName);
    if (!im || !maskName || !*maskName)
        return im;
    RwImage* mask = RwImageRead(maskName);
    if (mask) {
        // RwImageApplyMask needs a 32-bit target, so a paletted image is replaced by a converted
        // copy.
        RwImage* rgba = im->depth == 32 ? im : _rwImageTo32(im);
        if (rgba && rgba != im) {
            RwImageDestroy(im);
            im = rgba;
        }
        RwImageMakeMask(mask);
        RwImageApplyMask(im, mask);
        RwImageDestroy(mask);
    }
    return im;
}

RwImage* RwImageWrite(RwImage* image, const RwChar* imageName)
{
    if (!image || !imageName)
        return nullptr;
    // The extension of the name picks the writer, and the image path is not searched.
    const ImageFormat* f = FormatFor(imageName);
    if (!f || !f->write)
        return nullptr;
    return f->write(image, imageName);
}
