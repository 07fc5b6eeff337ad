// Engine life cycle, memory and file interfaces, plug-in registries, video modes, backend choice.
#include "core/rwinternal.h"
#include "vi/vi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// --- memory -------------------------------------------------------------------------------------

static void* HostMalloc(size_t size) { return size ? std::malloc(size) : nullptr; }
static void HostFree(void* p) { std::free(p); }
static void* HostRealloc(void* p, size_t size) { return std::realloc(p, size); }
static void* HostCalloc(size_t n, size_t size) { return std::calloc(n, size); }

// Starts with the host functions and may be replaced by RwEngineInit; RwEngineTerm puts the host
// functions back.
static RwMemoryFunctions sMemory = {HostMalloc, HostFree, HostRealloc, HostCalloc};

RwMemoryFunctions* RwOsGetMemoryInterface() { return &sMemory; }

// --- files: the host file system behind the eleven slots --------------------------------------

static void HostPath(const RwChar* name, char* out, size_t size)
{
    // Stops one short of the buffer so the terminator fits: with 1024 bytes at most 1023
    // characters are kept and a longer name is cut.
    size_t i = 0;
    for (; name[i] && i + 1 < size; i++)
        out[i] = name[i] == '\\' ? '/' : name[i];
    out[i] = 0;
}
static RwBool HostFexist(const RwChar* name)
{
    char path[1024];
    HostPath(name, path, sizeof path);
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return FALSE;
    std::fclose(f);
    return TRUE;
}
static void* HostFopen(const RwChar* name, const RwChar* access)
{
    char path[1024];
    HostPath(name, path, sizeof path);
    return std::fopen(path, access);
}
static int HostFclose(void* f) { return std::fclose(static_cast<FILE*>(f)); }
static size_t HostFread(void* addr, size_t size, size_t count, void* f)
{
    return std::fread(addr, size, count, static_cast<FILE*>(f));
}
static size_t HostFwrite(const void* addr, size_t size, size_t count, void* f)
{
    return std::fwrite(addr, size, count, static_cast<FILE*>(f));
}
static RwChar* HostFgets(RwChar* buffer, int maxLen, void* f)
{
    return maxLen < 1 ? nullptr : std::fgets(buffer, maxLen, static_cast<FILE*>(f));
}
static int HostFputs(const RwChar* buffer, void* f) { return std::fputs(buffer, static_cast<FILE*>(f)); }
static int HostFeof(void* f) { return std::feof(static_cast<FILE*>(f)); }
static int HostFseek(void* f, long offset, int origin) { return std::fseek(static_cast<FILE*>(f), offset, origin); }
static int HostFflush(void* f) { return std::fflush(static_cast<FILE*>(f)); }
static int HostFtell(void* f) { return static_cast<int>(std::ftell(static_cast<FILE*>(f))); }

// The initialiser is positional, so the order must follow the members of RwFileFunctions.
// RwEngineInit repeats the same list, and a change here belongs there too.
static RwFileFunctions sFiles = {HostFexist, HostFopen, HostFclose, HostFread,  HostFwrite, HostFgets,
                                 HostFputs,  HostFeof,  HostFseek,  HostFflush, HostFtell};

// The table is shared and writable, so a caller can replace single slots. That has to happen after
// RwEngineInit, which resets all of them to the host versions.
RwFileFunctions* RwOsGetFileInterface() { return &sFiles; }

// --- plug-in registries ---------------------------------------------------------------------------

enum EngineState { kTerm, kInit, kOpen, kStarted };
// Position in the life cycle, moved one step at a time: Init, Open and Start go up; Stop, Close
// and Term come down. Each of them returns FALSE from any state but its own starting one.
static EngineState sState = kTerm;

RwBool _rwEngineStarted() { return sState == kStarted; }
RwBool _rwEngineOpened() { return sState >= kOpen; }

// Reserves size bytes at the end of one object type and returns their offset, or -1 for a negative
// size, a duplicate id or a started engine. Blocks already allocated don't grow, so register
// before creating the first object of that type.
RwInt32 _rwPluginRegistryAdd(rwPluginRegistry* reg, RwInt32 size, RwUInt32 id, RwPluginObjectConstructor ctor,
                             RwPluginObjectDestructor dtor, RwPluginObjectCopy copy)
{
    if (size < 0 || sState == kStarted)
        return -1;
    for (const rwPluginEntry& e : reg->entries)
        if (e.id == id)
            return -1;
    // The first registration puts the plug-in area just past the base struct, rounded up to 8.
    // With a base of 20 bytes and a plug-in of 5, the offset is 24 and the total becomes 32, where
    // the next plug-in starts.
    if (reg->totalSize < reg->baseSize)
        reg->totalSize = (reg->baseSize + 7) & ~7;
    rwPluginEntry e{id, reg->totalSize, size, ctor, dtor, copy};
    reg->entries.push_back(e);
    reg->totalSize += (size + 7) & ~7;
    return e.offset;
}

RwInt32 _rwPluginRegistryGetOffset(const rwPluginRegistry* reg, RwUInt32 id)
{
    for (const rwPluginEntry& e : reg->entries)
        if (e.id == id)
            return e.offset;
    return -1;
}

void* _rwPluginObjectAlloc(rwPluginRegistry* reg)
{
    // totalSize stays 0 until a plug-in is registered, hence the fallback to the base size. The
    // block is zeroed because the create functions rely on links, pointers and flags starting out
    // null or zero.
    RwInt32 size = reg->totalSize > reg->baseSize ? reg->totalSize : reg->baseSize;
    return RwCalloc(1, static_cast<size_t>(size));
}

// Runs the constructors in registration order. If one fails, those before it are undone in
// reverse, but its own destructor isn't called, so a constructor must clean up its own partial
// work. The object's memory stays with the caller to free.
RwBool _rwPluginObjectInit(rwPluginRegistry* reg, void* object)
{
    for (size_t i = 0; i < reg->entries.size(); i++) {
        const rwPluginEntry& e = reg->entries[i];
        if (e.constructCB && !e.constructCB(object, e.offset, e.size)) {
            while (i-- > 0) {
                const rwPluginEntry& d = reg->entries[i];
                if (d.destructCB)
                    d.destructCB(object, d.offset, d.size);
            }
            return FALSE;
        }
    }
    return TRUE;
}

void _rwPluginObjectDeInit(rwPluginRegistry* reg, void* object)
{
    // Reverse of construction order, so a plug-in can still use the data of those registered
    // before it. The index is unsigned and is decremented inside the test, which lets the loop end
    // at 0 and skips an empty registry.
    for (size_t i = reg->entries.size(); i-- > 0;) {
        const rwPluginEntry& e = reg->entries[i];
        if (e.destructCB)
            e.destructCB(object, e.offset, e.size);
    }
}

// Without a copy callback the plug-in's bytes are copied as they are, so a plug-in that owns
// pointers needs one, or both objects will hold the same pointer.
void _rwPluginObjectCopy(rwPluginRegistry* reg, void* dst, const void* src)
{
    for (const rwPluginEntry& e : reg->entries) {
        if (e.copyCB)
            e.copyCB(dst, src, e.offset, e.size);
        else
            std::memcpy(static_cast<RwUInt8*>(dst) + e.offset, static_cast<const RwUInt8*>(src) + e.offset,
                        static_cast<size_t>(e.size));
    }
}

rwPluginRegistry _rwFrameRegistry = {sizeof(RwFrame), 0, {}};
rwPluginRegistry _rwCameraRegistry = {sizeof(RwCamera), 0, {}};
rwPluginRegistry _rwTextureRegistry = {sizeof(RwTexture), 0, {}};
rwPluginRegistry _rwRasterRegistry = {sizeof(RwRaster), 0, {}};
rwPluginRegistry _rwTexDictionaryRegistry = {sizeof(RwTexDictionary), 0, {}};
rwPluginRegistry _rwImageRegistry = {sizeof(RwImage), 0, {}};

RwInt32 RwFrameRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwFrameRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwFrameGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rwFrameRegistry, pluginID); }
RwInt32 RwCameraRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwCameraRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwCameraGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rwCameraRegistry, pluginID); }
RwInt32 RwTextureRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwTextureRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwTextureGetPluginOffset(RwUInt32 pluginID)
{
    return _rwPluginRegistryGetOffset(&_rwTextureRegistry, pluginID);
}
RwInt32 RwRasterRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwRasterRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwRasterGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rwRasterRegistry, pluginID); }
RwInt32 RwTexDictionaryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                      RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwTexDictionaryRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwTexDictionaryGetPluginOffset(RwUInt32 pluginID)
{
    return _rwPluginRegistryGetOffset(&_rwTexDictionaryRegistry, pluginID);
}
RwInt32 RwImageRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rwImageRegistry, size, pluginID, constructCB, destructCB, copyCB);
}
RwInt32 RwImageGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rwImageRegistry, pluginID); }

// Engine plug-ins live in the engine instance, built at open.
struct EngineInstance {
    RwUInt32 magic;
};
static rwPluginRegistry sEngineRegistry = {sizeof(EngineInstance), 0, {}};
static void* sInstance = nullptr;

// Closed earlier than the object registries: RwEngineOpen allocates the single engine instance,
// and from then on its size is fixed.
RwInt32 RwEngineRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor initCB,
                               RwPluginObjectDestructor termCB)
{
    if (sState >= kOpen)
        return -1;
    return _rwPluginRegistryAdd(&sEngineRegistry, size, pluginID, initCB, termCB, nullptr);
}
RwInt32 RwEngineGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&sEngineRegistry, pluginID); }
void* RwEngineGetInstance() { return sInstance; }

// --- video modes and subsystems -----------------------------------------------------------------

static const RwVideoMode kModes[] = {
    {640, 480, 32, static_cast<RwVideoModeFlag>(0), 60, rwRASTERFORMAT8888},
};
// Index into kModes. RwEngineSetVideoMode keeps it in range and each successful RwEngineOpen sets
// it back to 0, so a mode has to be chosen after opening.
static RwInt32 sMode = 0;

RwInt32 RwEngineGetNumSubSystems() { return 1; }
RwSubSystemInfo* RwEngineGetSubSystemInfo(RwSubSystemInfo* info, RwInt32 index)
{
    if (!info || index != 0)
        return nullptr;
    _rwStrCopy(info->name, "Pinvale host video", sizeof info->name);
    return info;
}
RwInt32 RwEngineGetCurrentSubSystem() { return 0; }
RwBool RwEngineSetSubSystem(RwInt32 index) { return index == 0; }
RwInt32 RwEngineGetNumVideoModes() { return static_cast<RwInt32>(sizeof kModes / sizeof kModes[0]); }
RwVideoMode* RwEngineGetVideoModeInfo(RwVideoMode* info, RwInt32 index)
{
    if (!info || index < 0 || index >= RwEngineGetNumVideoModes())
        return nullptr;
    *info = kModes[index];
    return info;
}
RwInt32 RwEngineGetCurrentVideoMode() { return sMode; }
RwBool RwEngineSetVideoMode(RwInt32 index)
{
    if (index < 0 || index >= RwEngineGetNumVideoModes())
        return FALSE;
    sMode = index;
    return TRUE;
}
RwInt32 RwEngineGetTextureMemorySize() { return 16 * 1024 * 1024; }
RwInt32 RwEngineGetMaxTextureSize() { return 2048; }

// --- backend choice ---------------------------------------------------------------------------------

static RwBackendType sWanted = rwBACKENDNONE;
// Points to the trace backend whenever the engine isn't started, so _rwBackend() doesn't return
// null.
static const rwBackend* sBackend = &_rwTraceBackend;
static RwBackendType sBackendType = rwBACKENDTRACE;

// Only records a wish, which the next RwEngineStart acts on. The wish outlasts a stop, and
// rwBACKENDNONE hands the decision back to RwEngineStart.
RwBool RwEngineSetBackend(RwBackendType type)
{
    if (sState == kStarted)
        return FALSE;
    sWanted = type;
    return TRUE;
}
RwBackendType RwEngineGetBackend() { return sBackendType; }
const rwBackend* _rwBackend() { return sBackend; }

RwBool RwEngineReadPresented(RwUInt8* rgba, RwInt32 width, RwInt32 height)
{
    // readPresented is an optional slot: a backend without it yields FALSE instead of a call
    // through null.
    if (!rgba || width <= 0 || height <= 0 || !sBackend->readPresented)
        return FALSE;
    return sBackend->readPresented(rgba, width, height);
}

// --- life cycle ---------------------------------------------------------------------------------------

void _rwTextureModuleOpen();
void _rwTextureModuleClose();
void _rwImageModuleOpen();
void _rwImageModuleClose();
void _rwRasterModuleClose();

RwBool RwEngineInit(const RwMemoryFunctions* memFuncs, RwUInt32, RwUInt32)
{
    if (sState != kTerm)
        return FALSE;
    // The caller's table is taken only with all four functions present, since a mixed set could
    // free a block with a function that doesn't match its allocator. The struct is copied, so it
    // needn't outlive the call.
    if (memFuncs && memFuncs->rwmalloc && memFuncs->rwfree && memFuncs->rwrealloc && memFuncs->rwcalloc)
        sMemory = *memFuncs;
    else
        sMemory = {HostMalloc, HostFree, HostRealloc, HostCalloc};
    sFiles = {HostFexist, HostFopen, HostFclose, HostFread,  HostFwrite, HostFgets,
              HostFputs,  HostFeof,  HostFseek,  HostFflush, HostFtell};
    sState = kInit;
    return TRUE;
}

RwBool RwEngineOpen(RwEngineOpenParams*)
{
    if (sState != kInit)
        return FALSE;
    sInstance = _rwPluginObjectAlloc(&sEngineRegistry);
    if (!sInstance)
        return FALSE;
    static_cast<EngineInstance*>(sInstance)->magic = 0x52574e47;
    // _rwPluginObjectInit has already undone the constructors that ran, so only the block is left
    // to free. The state stays kInit and the open can be tried again.
    if (!_rwPluginObjectInit(&sEngineRegistry, sInstance)) {
        RwFree(sInstance);
        sInstance = nullptr;
        return FALSE;
    }
    sMode = 0;
    sState = kOpen;
    return TRUE;
}

RwBool RwEngineStart()
{
    if (sState != kOpen)
        return FALSE;
    // An explicit choice skips the checks on the host video. Without one, failed video stops the
    // start, ready video selects GL, and anything else falls back to the trace backend.
    RwBackendType type = sWanted;
    if (type == rwBACKENDNONE) {
        if (VIHostVideoFailed())
            return FALSE;
        type = VIHostVideoReady() ? rwBACKENDGL : rwBACKENDTRACE;
    }
    const rwBackend* backend = type == rwBACKENDGL ? &_rwGLBackend : &_rwTraceBackend;
    // No engine variable has changed yet, so a failed open leaves the state at kOpen with the
    // trace backend in place.
    if (!backend->open())
        return FALSE;
    sBackend = backend;
    sBackendType = type;
    _rwRenderStatesReset();
    _rwImageModuleOpen();
    _rwTextureModuleOpen();
    sState = kStarted;
    return TRUE;
}

RwBool RwEngineStop()
{
    if (sState != kStarted)
        return FALSE;
    // The modules close first, while sBackend still points to the open backend; only then is the
    // backend closed and replaced.
    _rwTextureModuleClose();
    _rwImageModuleClose();
    _rwRasterModuleClose();
    sBackend->close();
    sBackend = &_rwTraceBackend;
    sBackendType = rwBACKENDTRACE;
    sState = kOpen;
    return TRUE;
}

RwBool RwEngineClose()
{
    if (sState != kOpen)
        return FALSE;
    // The destructors work on the instance memory, so they run before it is freed.
    _rwPluginObjectDeInit(&sEngineRegistry, sInstance);
    RwFree(sInstance);
    sInstance = nullptr;
    sState = kInit;
    return TRUE;
}

RwBool RwEngineTerm()
{
    if (sState != kInit)
        return FALSE;
    sMemory = {HostMalloc, HostFree, HostRealloc, HostCalloc};
    sState = kTerm;
    return TRUE;
}

// --- helpers ---------------------------------------------------------------------------------------

void _rwStrCopy(RwChar* dst, const RwChar* src, RwInt32 size)
{
    // Copies at most size - 1 characters and then terminates: "abcdef" with a size of 4 gives
    // "abc". A null src gives an empty string, while a null dst or a size below 1 writes nothing.
    if (!dst || size <= 0)
        return;
    RwInt32 i = 0;
    if (src)
        for (; i < size - 1 && src[i]; i++)
            dst[i] = src[i];
    dst[i] = 0;
}

// Takes over the open file and closes it whether the read succeeds or not. On success the caller
// owns the returned buffer; on failure *size is not written.
RwUInt8* _rwReadWholeOpenFile(void* f, RwUInt32* size)
{
    if (!f)
        return nullptr;
    RwFileFunctions* fs = RwOsGetFileInterface();
    RwUInt32 cap = 65536, len = 0;
    RwUInt8* buf = static_cast<RwUInt8*>(RwMalloc(cap));
    while (buf) {
        // A full buffer doesn't show whether the file has ended, so it is doubled and read again.
        // A file of exactly 65536 bytes fills the first buffer, grows it to 131072, reads 0 more
        // and returns 65536. The limit on cap keeps cap * 2 within 32 bits.
        if (len == cap) {
            RwUInt8* grown = cap <= 0x10000000u ? static_cast<RwUInt8*>(RwRealloc(buf, cap * 2)) : nullptr;
            if (!grown) {
                // A failed realloc leaves the old block allocated, so it must be freed here.
                RwFree(buf);
                buf = nullptr;
                break;
            }
            buf = grown;
            cap *= 2;
        }
        size_t want = cap - len;
        size_t n = fs->rwfread(buf + len, 1, want, f);
        len += static_cast<RwUInt32>(n);
        if (n < want) {
            // A short read is the end of the file: never read past it.
            fs->rwfclose(f);
            *size = len;
            return buf;
        }
    }
    fs->rwfclose(f);
    return nullptr;
}

RwUInt8* _rwReadWholeFile(const RwChar* name, RwUInt32* size)
{
    return _rwReadWholeOpenFile(RwOsGetFileInterface()->rwfopen(name, "rb"), size);
}
