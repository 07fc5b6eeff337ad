// Textures (reference counted), texture dictionaries, the texture-read callback and the
// texture and dictionary streams (formats in docs/formats/texdictionary.md).
#include "core/rwinternal.h"
#include "rtdds.h"

#include <cstdio>
#include <cstring>

// Manages reference-counted textures, groups them in dictionaries, loads them by name and saves or
// restores them as chunks. Dictionaries form one global list, and at most one is current.
// RwTextureRead looks in the current dictionary first, then calls the read callback and files the
// result there. A dictionary takes no reference of its own when a texture is added, yet destroying
// it drops one per texture. _rwTextureModuleOpen installs the default reader, and
// _rwTextureModuleClose destroys the dictionaries still listed.
static RwTexDictionary* sFirstDict = nullptr;
static RwTexDictionary* sCurrentDict = nullptr;
static RwTextureCallBackRead sReadCallBack = nullptr;
static RwBool sMipmapping = FALSE;
static RwBool sAutoMipmapping = FALSE;

static RwTexture* DefaultTextureRead(const RwChar* name, const RwChar* maskName);

void _rwTextureModuleOpen()
{
    sReadCallBack = DefaultTextureRead;
    sCurrentDict = nullptr;
}
void _rwTextureModuleClose()
{
    // Each destroy unlinks the head of the list, which is what makes this loop advance and end.
    while (sFirstDict)
        RwTexDictionaryDestroy(sFirstDict);
    sCurrentDict = nullptr;
}

// Compares without regard to ASCII case by folding a to z upwards, so "Wall" equals "WALL". Other
// characters must match exactly, and neither pointer may be null.
static bool NameEq(const RwChar* a, const RwChar* b)
{
    for (;; a++, b++) {
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// The new texture has one reference and takes over the raster, which goes with the last reference.
// When creation fails the raster still belongs to the caller, who must destroy it.
RwTexture* RwTextureCreate(RwRaster* raster)
{
    RwTexture* t = static_cast<RwTexture*>(_rwPluginObjectAlloc(&_rwTextureRegistry));
    if (!t)
        return nullptr;
    t->raster = raster;
    t->filter = rwFILTERNEAREST;
    t->addressU = t->addressV = rwTEXTUREADDRESSWRAP;
    t->refCount = 1;
    // The fields are set first so that plug-in constructors see a usable texture. A failed init
    // has already destructed what it built, so only the memory is released.
    if (!_rwPluginObjectInit(&_rwTextureRegistry, t)) {
        RwFree(t);
        return nullptr;
    }
    // Set only after success, so the raster never points at a texture that was freed above.
    if (raster)
        raster->owner = t;
    return t;
}

// Drops one reference. TRUE does not mean the texture is gone: with a count of 2 it drops to 1 and
// the texture lives on.
RwBool RwTextureDestroy(RwTexture* t)
{
    if (!t)
        return FALSE;
    if (--t->refCount > 0)
        return TRUE;
    // Unlinking comes first so the dictionary keeps no pointer to freed memory, and the plug-in
    // destructors run while the raster still exists.
    RwTexDictionaryRemoveTexture(t);
    _rwPluginObjectDeInit(&_rwTextureRegistry, t);
    if (t->raster)
        RwRasterDestroy(t->raster);
    RwFree(t);
    return TRUE;
}

RwTexture* RwTextureAddRef(RwTexture* t)
{
    if (t)
        t->refCount++;
    return t;
}
RwInt32 RwTextureGetRefCount(const RwTexture* t) { return t ? t->refCount : 0; }

RwTexture* RwTextureSetName(RwTexture* t, const RwChar* name)
{
    if (t)
        _rwStrCopy(t->name, name, rwTEXTUREBASENAMELENGTH);
    return t;
}
RwTexture* RwTextureSetMaskName(RwTexture* t, const RwChar* name)
{
    if (t)
        _rwStrCopy(t->mask, name, rwTEXTUREBASENAMELENGTH);
    return t;
}
const RwChar* RwTextureGetName(const RwTexture* t) { return t ? t->name : nullptr; }
const RwChar* RwTextureGetMaskName(const RwTexture* t) { return t ? t->mask : nullptr; }
RwRaster* RwTextureGetRaster(const RwTexture* t) { return t ? t->raster : nullptr; }
// The previous raster is not destroyed, so a caller that wants it released must fetch it before
// the swap.
RwTexture* RwTextureSetRaster(RwTexture* t, RwRaster* r)
{
    if (!t)
        return nullptr;
    t->raster = r;
    if (r)
        r->owner = t;
    return t;
}
RwTexDictionary* RwTextureGetDictionary(const RwTexture* t) { return t ? t->dict : nullptr; }
RwTexture* RwTextureSetFilterMode(RwTexture* t, RwTextureFilterMode f)
{
    if (t)
        t->filter = f;
    return t;
}
RwTextureFilterMode RwTextureGetFilterMode(const RwTexture* t) { return t ? t->filter : rwFILTERNAFILTERMODE; }
RwTexture* RwTextureSetAddressing(RwTexture* t, RwTextureAddressMode a)
{
    if (t)
        t->addressU = t->addressV = a;
    return t;
}
RwTexture* RwTextureSetAddressingU(RwTexture* t, RwTextureAddressMode a)
{
    if (t)
        t->addressU = a;
    return t;
}
RwTexture* RwTextureSetAddressingV(RwTexture* t, RwTextureAddressMode a)
{
    if (t)
        t->addressV = a;
    return t;
}
RwTextureAddressMode RwTextureGetAddressingU(const RwTexture* t)
{
    return t ? t->addressU : rwTEXTUREADDRESSNATEXTUREADDRESS;
}
RwTextureAddressMode RwTextureGetAddressingV(const RwTexture* t)
{
    return t ? t->addressV : rwTEXTUREADDRESSNATEXTUREADDRESS;
}
RwBool RwTextureSetMipmapping(RwBool e)
{
    sMipmapping = e;
    return TRUE;
}
RwBool RwTextureGetMipmapping() { return sMipmapping; }
RwBool RwTextureSetAutoMipmapping(RwBool e)
{
    sAutoMipmapping = e;
    return TRUE;
}
RwBool RwTextureGetAutoMipmapping() { return sAutoMipmapping; }
RwBool RwTextureSetReadCallBack(RwTextureCallBackRead cb)
{
    sReadCallBack = cb;
    return TRUE;
}
RwTextureCallBackRead RwTextureGetReadCallBack() { return sReadCallBack; }

// Automatic mipmapping implies the mipmap bit even when plain mipmapping is off. The settings
// affect only textures made from images here, not those read from native chunks.
static RwInt32 NewTextureFormat()
{
    RwInt32 f = rwRASTERTYPETEXTURE | rwRASTERFORMAT8888;
    if (sMipmapping)
        f |= rwRASTERFORMATMIPMAP;
    if (sAutoMipmapping)
        f |= rwRASTERFORMATMIPMAP | rwRASTERFORMATAUTOMIPMAP;
    return f;
}

// A texture over a new raster holding the image (any depth).
static RwTexture* TextureFromImage(RwImage* im, const RwChar* name, const RwChar* mask)
{
    RwRaster* r = RwRasterCreate(im->width, im->height, 32, NewTextureFormat());
    if (!r)
        return nullptr;
    // Until RwTextureCreate succeeds nothing else owns the raster, so each failure from here on
    // destroys it. The image remains the caller's in every case.
    if (!RwRasterSetFromImage(r, im)) {
        RwRasterDestroy(r);
        return nullptr;
    }
    RwTexture* t = RwTextureCreate(r);
    if (!t) {
        RwRasterDestroy(r);
        return nullptr;
    }
    RwTextureSetName(t, name);
    RwTextureSetMaskName(t, mask);
    return t;
}

static RwTexture* DefaultTextureRead(const RwChar* name, const RwChar* maskName)
{
    RwImage* im = RwImageReadMaskedImage(name, maskName);
    if (!im)
        return nullptr;
    RwTexture* t = TextureFromImage(im, name, maskName);
    RwImageDestroy(im);
    return t;
}

// Repeated reads of a name share one texture while it stays in the current dictionary. The lookup
// ignores maskName, so the same name with another mask returns the texture already there.
RwTexture* RwTextureRead(const RwChar* name, const RwChar* maskName)
{
    if (!name || !*name)
        return nullptr;
    if (sCurrentDict)
        if (RwTexture* t = RwTexDictionaryFindNamedTexture(sCurrentDict, name))
            return RwTextureAddRef(t);
    if (!sReadCallBack)
        return nullptr;
    RwTexture* t = sReadCallBack(name, maskName);
    if (!t)
        return nullptr;
    // A callback may leave the name empty. Without this the texture could not be found by name on
    // the next read.
    if (!t->name[0])
        RwTextureSetName(t, name);
    // A texture the callback already filed in a dictionary is left there, since adding it here
    // would move it.
    if (!t->dict && sCurrentDict)
        RwTexDictionaryAddTexture(sCurrentDict, t);
    return t;
}

// Has the signature of a read callback. Called directly, it neither searches the current
// dictionary nor adds to it.
RwTexture* RwGameCubeDDSTextureRead(const RwChar* name, const RwChar* maskName)
{
    if (!name || !*name)
        return nullptr;
    char file[300];
    std::snprintf(file, sizeof file, "%s.DDS", name);
    RwUInt32 len = 0;
    RwUInt8* buf = _rwReadWholeOpenFile(_rwOpenImagePathFile(file, "rb"), &len);
    if (!buf)
        return nullptr;
    RwImage* im = RtDDSImageReadMemory(buf, len);
    // The file buffer is released before the result is checked, so both outcomes free it. The
    // image must therefore hold its own pixels.
    RwFree(buf);
    if (!im)
        return nullptr;
    RwTexture* t = TextureFromImage(im, name, maskName);
    RwImageDestroy(im);
    return t;
}

// --- dictionaries --------------------------------------------------------------------------------

RwTexDictionary* RwTexDictionaryCreate()
{
    RwTexDictionary* d = static_cast<RwTexDictionary*>(_rwPluginObjectAlloc(&_rwTexDictionaryRegistry));
    if (!d)
        return nullptr;
    if (!_rwPluginObjectInit(&_rwTexDictionaryRegistry, d)) {
        RwFree(d);
        return nullptr;
    }
    // The newest dictionary goes to the head of the list. It does not become the current one.
    d->next = sFirstDict;
    if (sFirstDict)
        sFirstDict->prev = d;
    sFirstDict = d;
    return d;
}

RwBool RwTexDictionaryDestroy(RwTexDictionary* d)
{
    if (!d)
        return FALSE;
    while (d->first) {
        RwTexture* t = d->first;
        // Removal must come first. RwTextureDestroy unlinks only at the last reference, so a
        // texture still held elsewhere would stay at the head and be released again by this loop.
        // One with a count of 2 survives outside any dictionary.
        RwTexDictionaryRemoveTexture(t);
        RwTextureDestroy(t);
    }
    if (d->prev)
        d->prev->next = d->next;
    else
        sFirstDict = d->next;
    if (d->next)
        d->next->prev = d->prev;
    // Keeps RwTextureRead from searching a freed dictionary.
    if (sCurrentDict == d)
        sCurrentDict = nullptr;
    _rwPluginObjectDeInit(&_rwTexDictionaryRegistry, d);
    RwFree(d);
    return TRUE;
}

// Moves the texture out of any dictionary it was in and appends it, so order of addition is the
// order of searching and writing. The reference count is unchanged: the dictionary relies on the
// one the texture already has.
RwTexture* RwTexDictionaryAddTexture(RwTexDictionary* d, RwTexture* t)
{
    if (!d || !t)
        return nullptr;
    RwTexDictionaryRemoveTexture(t);
    t->dict = d;
    t->dictPrev = d->last;
    t->dictNext = nullptr;
    if (d->last)
        d->last->dictNext = t;
    else
        d->first = t;
    d->last = t;
    return t;
}

// Unlinks without releasing, so the caller then answers for the reference the dictionary relied
// on. A texture in no dictionary is returned as it is.
RwTexture* RwTexDictionaryRemoveTexture(RwTexture* t)
{
    if (!t)
        return nullptr;
    RwTexDictionary* d = t->dict;
    if (!d)
        return t;
    if (t->dictPrev)
        t->dictPrev->dictNext = t->dictNext;
    else
        d->first = t->dictNext;
    if (t->dictNext)
        t->dictNext->dictPrev = t->dictPrev;
    else
        d->last = t->dictPrev;
    t->dict = nullptr;
    t->dictPrev = t->dictNext = nullptr;
    return t;
}

// Duplicate names are allowed, and the one added earliest wins.
RwTexture* RwTexDictionaryFindNamedTexture(RwTexDictionary* d, const RwChar* name)
{
    if (!d || !name)
        return nullptr;
    for (RwTexture* t = d->first; t; t = t->dictNext)
        if (NameEq(t->name, name))
            return t;
    return nullptr;
}

RwTexDictionary* RwTexDictionaryGetCurrent() { return sCurrentDict; }
// Null is valid: RwTextureRead then goes straight to the callback and files nothing.
RwTexDictionary* RwTexDictionarySetCurrent(RwTexDictionary* d)
{
    sCurrentDict = d;
    return d;
}

const RwTexDictionary* RwTexDictionaryForAllTextures(const RwTexDictionary* d, RwTextureCallBack cb, void* data)
{
    if (!d || !cb)
        return d;
    for (RwTexture* t = d->first; t;) {
        // Taken before the callback, which may therefore remove or destroy the texture it is
        // given, but not the one after it. A FALSE result stops the walk.
        RwTexture* next = t->dictNext;
        if (!cb(t, data))
            break;
        t = next;
    }
    return d;
}

// Returns TRUE even when the callback stops the walk early; FALSE means only that no callback was
// given.
RwBool RwTexDictionaryForAllTexDictionaries(RwTexDictionaryCallBack cb, void* data)
{
    if (!cb)
        return FALSE;
    for (RwTexDictionary* d = sFirstDict; d;) {
        RwTexDictionary* next = d->next;
        if (!cb(d, data))
            break;
        d = next;
    }
    return TRUE;
}

RwInt32 RwTexDictionaryGetNumTextures(const RwTexDictionary* d)
{
    RwInt32 n = 0;
    if (d)
        for (RwTexture* t = d->first; t; t = t->dictNext)
            n++;
    return n;
}

// --- streams ---------------------------------------------------------------------------------------
// Native texture (chunk 0x15): name[32], mask[32], u32 filter, u32 addressU, u32 addressV,
// u32 width, u32 height, u32 raster format, then width*height RGBA bytes (top-down).

static const RwUInt32 kNativeHeader = 32 + 32 + 6 * 4;
// Besides bounding allocations, this keeps the byte count within 32 bits: 4096 * 4096 * 4 is
// 67108864.
static const RwInt32 kMaxSide = 4096;

// Must agree byte for byte with what WriteNative emits, since it becomes the chunk length. A 64 x
// 64 raster gives 88 + 16384 = 16472, and one without pixels gives 88.
static RwUInt32 NativeSize(const RwTexture* t)
{
    const RwRaster* r = t->raster;
    RwUInt32 px = r && r->pixels ? static_cast<RwUInt32>(r->width) * r->height * 4 : 0;
    return kNativeHeader + px;
}

static bool WriteU32(RwStream* s, RwUInt32 v) { return RwStreamWriteInt32(s, reinterpret_cast<RwInt32*>(&v), 4); }
static bool ReadU32(RwStream* s, RwUInt32* v) { return RwStreamReadInt32(s, reinterpret_cast<RwInt32*>(v), 4); }

static bool WriteNative(const RwTexture* t, RwStream* s)
{
    const RwRaster* r = t->raster;
    bool pixels = r && r->pixels;
    // A raster without pixels is written as 0 x 0, so the size check in ReadNative still holds for
    // it.
    RwUInt32 w = pixels ? static_cast<RwUInt32>(r->width) : 0, h = pixels ? static_cast<RwUInt32>(r->height) : 0;
    // Zero filling makes the bytes written after each name defined.
    char name[32] = {}, mask[32] = {};
    _rwStrCopy(name, t->name, 32);
    _rwStrCopy(mask, t->mask, 32);
    if (!_rwStreamWriteVersionedChunkHeader(s, rwID_TEXTURENATIVE, static_cast<RwInt32>(NativeSize(t)),
                                            rwLIBRARYCURRENTVERSION, 0) ||
        !RwStreamWrite(s, name, 32) || !RwStreamWrite(s, mask, 32) || !WriteU32(s, t->filter) ||
        !WriteU32(s, t->addressU) || !WriteU32(s, t->addressV) || !WriteU32(s, w) || !WriteU32(s, h) ||
        !WriteU32(s, r ? static_cast<RwUInt32>(r->format) : 0))
        return false;
    return !pixels || RwStreamWrite(s, r->pixels, w * h * 4);
}

// Reads a native texture chunk's contents of the given length.
static RwTexture* ReadNative(RwStream* s, RwUInt32 length)
{
    // The pixel count is checked against the chunk length, and the length against the bytes left.
    if (length < kNativeHeader || length > _rwStreamRemaining(s))
        return nullptr;
    // The extra byte stays zero, so a name that fills all 32 bytes is still terminated.
    char name[33] = {}, mask[33] = {};
    RwUInt32 filter, au, av, w, h, format;
    if (RwStreamRead(s, name, 32) != 32 || RwStreamRead(s, mask, 32) != 32 || !ReadU32(s, &filter) ||
        !ReadU32(s, &au) || !ReadU32(s, &av) || !ReadU32(s, &w) || !ReadU32(s, &h) || !ReadU32(s, &format))
        return nullptr;
    // The sides are tested first so the product cannot wrap: a 64 x 64 texture needs exactly 16384
    // bytes after the header. The filter and address values are bounded before they are cast to
    // enums further down.
    if (w > kMaxSide || h > kMaxSide || length - kNativeHeader != w * h * 4 || filter > rwFILTERLINEARMIPLINEAR ||
        au > rwTEXTUREADDRESSBORDER || av > rwTEXTUREADDRESSBORDER)
        return nullptr;
    // Keeps format bits such as mipmapping from the stream but forces the pixel format to 8888,
    // because the stored pixels are four bytes each whatever the source raster was.
    RwInt32 rf = (static_cast<RwInt32>(format) & rwRASTERFORMATMASK & ~rwRASTERFORMATPIXELFORMATMASK) |
                 rwRASTERFORMAT8888 | rwRASTERTYPETEXTURE;
    RwRaster* r = RwRasterCreate(static_cast<RwInt32>(w), static_cast<RwInt32>(h), 32, rf);
    if (!r)
        return nullptr;
    if (w && h && RwStreamRead(s, r->pixels, w * h * 4) != w * h * 4) {
        RwRasterDestroy(r);
        return nullptr;
    }
    // The pixels were written straight into the raster, so the change has to be marked and passed
    // to the backend by hand.
    r->dirty = TRUE;
    r->generation++;
    _rwBackend()->rasterUpload(r);
    RwTexture* t = RwTextureCreate(r);
    if (!t) {
        RwRasterDestroy(r);
        return nullptr;
    }
    RwTextureSetName(t, name);
    RwTextureSetMaskName(t, mask);
    t->filter = static_cast<RwTextureFilterMode>(filter);
    t->addressU = static_cast<RwTextureAddressMode>(au);
    t->addressV = static_cast<RwTextureAddressMode>(av);
    return t;
}

// The length of the texture chunk's contents: the nested native chunk with its header, but not the
// outer header.
RwUInt32 RwTextureStreamGetSize(const RwTexture* t) { return t ? rwCHUNKHEADERSIZE + NativeSize(t) : 0; }

const RwTexture* RwTextureStreamWrite(const RwTexture* t, RwStream* s)
{
    if (!t || !s)
        return nullptr;
    if (!_rwStreamWriteVersionedChunkHeader(s, rwID_TEXTURE, static_cast<RwInt32>(RwTextureStreamGetSize(t)),
                                            rwLIBRARYCURRENTVERSION, 0) ||
        !WriteNative(t, s))
        return nullptr;
    return t;
}

// Expects the stream just past the texture chunk's header. From the header itself, the search
// would skip the whole texture chunk along with the native chunk inside it.
RwTexture* RwTextureStreamRead(RwStream* s)
{
    RwUInt32 len;
    if (!s || !RwStreamFindChunk(s, rwID_TEXTURENATIVE, &len, nullptr))
        return nullptr;
    return ReadNative(s, len);
}

RwUInt32 RwTexDictionaryStreamGetSize(const RwTexDictionary* d)
{
    if (!d)
        return 0;
    // Counts the contents of the dictionary chunk: the struct chunk holding the texture count,
    // then a header and a body per texture. The dictionary's own header is left out.
    RwUInt32 size = rwCHUNKHEADERSIZE + 4;
    for (RwTexture* t = d->first; t; t = t->dictNext)
        size += rwCHUNKHEADERSIZE + NativeSize(t);
    return size;
}

const RwTexDictionary* RwTexDictionaryStreamWrite(const RwTexDictionary* d, RwStream* s)
{
    if (!d || !s)
        return nullptr;
    RwUInt32 count = static_cast<RwUInt32>(RwTexDictionaryGetNumTextures(d));
    if (!_rwStreamWriteVersionedChunkHeader(
            s, rwID_TEXDICTIONARY, static_cast<RwInt32>(RwTexDictionaryStreamGetSize(d)), rwLIBRARYCURRENTVERSION, 0) ||
        !_rwStreamWriteVersionedChunkHeader(s, rwID_STRUCT, 4, rwLIBRARYCURRENTVERSION, 0) || !WriteU32(s, count))
        return nullptr;
    // Native chunks follow the count directly, without the texture chunk that RwTextureStreamWrite
    // puts around them.
    for (RwTexture* t = d->first; t; t = t->dictNext)
        if (!WriteNative(t, s))
            return nullptr;
    return d;
}

// The stream is just past the dictionary chunk's header (as after RwStreamFindChunk).
RwTexDictionary* RwTexDictionaryStreamRead(RwStream* s)
{
    RwChunkHeaderInfo info;
    RwUInt32 count;
    // The count must sit alone in a four-byte struct chunk, and is capped before anything is
    // created.
    if (!s || !RwStreamReadChunkHeaderInfo(s, &info) || info.type != rwID_STRUCT || info.length != 4 ||
        !ReadU32(s, &count) || count > 65536)
        return nullptr;
    RwTexDictionary* d = RwTexDictionaryCreate();
    if (!d)
        return nullptr;
    for (RwUInt32 i = 0; i < count; i++) {
        RwTexture* t = nullptr;
        // Nothing is skipped here: the next chunk has to be a native texture, or the whole read
        // fails.
        if (RwStreamReadChunkHeaderInfo(s, &info) && info.type == rwID_TEXTURENATIVE)
            t = ReadNative(s, info.length);
        if (!t) {
            // Also releases the textures added so far, so a damaged stream leaves no partial
            // dictionary in the global list.
            RwTexDictionaryDestroy(d);
            return nullptr;
        }
        // The single reference from RwTextureCreate passes to the dictionary, and
        // RwTexDictionaryDestroy later drops it.
        RwTexDictionaryAddTexture(d, t);
    }
    return d;
}
