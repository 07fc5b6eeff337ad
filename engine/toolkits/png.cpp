// PNG images through libpng: any PNG read as 32-bit RGBA; 32-bit write. Files go through the
// engine's file interface.
#include "core/rwinternal.h"
#include "rtpng.h"

#include <png.h>

#include <cstring>

namespace {
// Decodes PNG files held wholly in memory and encodes images straight to an engine file handle,
// with libpng driven by the callbacks below. Reading loads the file, checks its signature, has
// libpng convert the rows to four bytes per pixel and fills a new image. Writing first converts
// other depths to a temporary 32-bit copy. libpng reports errors by jumping back to the setjmp in
// each direction, so cleanup must be reachable from there.
struct Reader {
    const RwUInt8* data;
    RwUInt32 size;
    RwUInt32 pos;
};
void ReadFn(png_structp png, png_bytep out, png_size_t n)
{
    Reader* r = static_cast<Reader*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + n could. png_error does
    // not return.
    if (n > r->size - r->pos)
        png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += static_cast<RwUInt32>(n);
}
void WriteFn(png_structp png, png_bytep data, png_size_t n)
{
    void* f = png_get_io_ptr(png);
    if (RwOsGetFileInterface()->rwfwrite(data, 1, n, f) != n)
        png_error(png, "write failed");
}
// libpng falls back to a stdio flush when given no flush function, which would treat the engine's
// handle as a FILE.
void FlushFn(png_structp) {}
}  // namespace

static RwImage* Decode(const RwUInt8* data, RwUInt32 size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8))
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Assigned after setjmp and read after a longjmp, so it must be volatile or its value would be
    // indeterminate in the error branch.
    RwImage* volatile im = nullptr;
    Reader r = {data, size, 0};
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        RwImageDestroy(im);
        return nullptr;
    }
    png_set_read_fn(png, &r, ReadFn);
    // Images over 8192 in width or height raise an error in png_read_info. The rows array below
    // relies on this limit.
    png_set_user_limits(png, 8192, 8192);
    png_read_info(png, info);
    // These transforms bring palette, grey, 16-bit and alpha-less images to RGBA, and must be set
    // before png_read_update_info, which recomputes the row size from them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    RwInt32 w = static_cast<RwInt32>(png_get_image_width(png, info));
    RwInt32 h = static_cast<RwInt32>(png_get_image_height(png, info));
    // A 100-pixel row must come to 400 bytes, or png_read_image would overrun the image rows.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unexpected layout");
    im = RwImageCreate(w, h, 32);
    if (!im || !RwImageAllocatePixels(im))
        png_error(png, "no memory");
    {
        RwUInt8* pixels = im->cpPixels;
        RwInt32 stride = im->stride;
        png_bytep rows[8192];
        for (RwInt32 y = 0; y < h; y++)
            rows[y] = pixels + static_cast<size_t>(y) * stride;
        png_read_image(png, rows);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return im;
}

RwImage* RtPNGImageRead(const RwChar* name)
{
    RwUInt32 size = 0;
    RwUInt8* data = _rwReadWholeFile(name, &size);
    if (!data)
        return nullptr;
    RwImage* im = Decode(data, size);
    RwFree(data);
    return im;
}

RwImage* RtPNGImageWrite(RwImage* image, const RwChar* name)
{
    if (!image || !name || !image->cpPixels)
        return nullptr;
    // May be a temporary copy, which this function owns and destroys on each path out. The caller
    // gets back the original image.
    RwImage* rgba = image->depth == 32 ? image : _rwImageTo32(image);
    if (!rgba)
        return nullptr;
    RwFileFunctions* fs = RwOsGetFileInterface();
    void* f = fs->rwfopen(name, "wb");
    if (!f) {
        if (rgba != image)
            RwImageDestroy(rgba);
        return nullptr;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_set_write_fn(png, f, WriteFn, FlushFn);
        png_set_IHDR(png, info, static_cast<png_uint_32>(rgba->width), static_cast<png_uint_32>(rgba->height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (RwInt32 y = 0; y < rgba->height; y++)
            png_write_row(png, rgba->cpPixels + static_cast<size_t>(y) * rgba->stride);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // Closing can still fail to store buffered data, so its result counts towards success.
    if (fs->rwfclose(f) != 0)
        ok = false;
    if (rgba != image)
        RwImageDestroy(rgba);
    return ok ? image : nullptr;
}
