// Streams over the file interface and over memory; chunk headers (type, size, version).
#include "core/rwinternal.h"

#include <cstdio>

#include <cstring>

// Moves bytes between callers and either a host file or a memory buffer, and reads and writes the
// chunk headers that frame data in the stream. Each stream starts as a zeroed record, so whatever
// RwStreamOpen leaves unset counts as null or FALSE, ownership flags included. RwStreamRead,
// RwStreamWrite and RwStreamSkip advance the shared position, and the chunk and typed helpers are
// built on them. A reader finds a header, then consumes or skips exactly its length before asking
// for the next one.
static RwStream* NewStream() { return static_cast<RwStream*>(RwCalloc(1, sizeof(RwStream))); }

// What data points to depends on type: a file name, an already open file handle, or an RwMemory
// block.
RwStream* RwStreamOpen(RwStreamType type, RwStreamAccessType access, const void* data)
{
    if (access != rwSTREAMREAD && access != rwSTREAMWRITE && access != rwSTREAMAPPEND)
        return nullptr;
    RwFileFunctions* fs = RwOsGetFileInterface();
    RwStream* s = nullptr;
    switch (type) {
    case rwSTREAMFILENAME: {
        if (!data)
            return nullptr;
        const char* mode = access == rwSTREAMREAD ? "rb" : (access == rwSTREAMWRITE ? "wb" : "ab");
        void* f = fs->rwfopen(static_cast<const RwChar*>(data), mode);
        if (!f)
            return nullptr;
        s = NewStream();
        if (!s) {
            fs->rwfclose(f);
            return nullptr;
        }
        s->file = f;
        s->ownsFile = TRUE;
        break;
    }
    case rwSTREAMFILE:
        if (!data)
            return nullptr;
        s = NewStream();
        if (!s)
            return nullptr;
        // The handle stays the caller's: ownsFile remains FALSE, so RwStreamClose does not close
        // it.
        s->file = const_cast<void*>(data);
        break;
    case rwSTREAMMEMORY: {
        const RwMemory* mem = static_cast<const RwMemory*>(data);
        s = NewStream();
        if (!s)
            return nullptr;
        if (access == rwSTREAMREAD) {
            // A null start is accepted only with length 0, which gives an empty stream whose reads
            // return 0.
            if (!mem || (!mem->start && mem->length)) {
                RwFree(s);
                return nullptr;
            }
            // Reading borrows the caller's block without copying, so the block must outlive the
            // stream.
            s->memory = mem->start;
            s->memLength = mem->length;
        } else {
            // Writing uses a buffer of the stream's own. For plain write access data is ignored,
            // and the buffer stays null until the first RwStreamWrite.
            s->ownsMemory = TRUE;
            if (access == rwSTREAMAPPEND && mem && mem->start && mem->length) {
                s->memory = static_cast<RwUInt8*>(RwMalloc(mem->length));
                if (!s->memory) {
                    RwFree(s);
                    return nullptr;
                }
                // Append works on a copy, leaving the caller's block untouched, and starts with
                // the position at its end.
                std::memcpy(s->memory, mem->start, mem->length);
                s->memLength = s->memCapacity = s->position = mem->length;
            }
        }
        break;
    }
    default:
        return nullptr;
    }
    s->type = type;
    s->access = access;
    return s;
}

// data matters only for a memory stream opened for writing or appending, where it receives the
// result.
RwBool RwStreamClose(RwStream* s, void* data)
{
    if (!s)
        return FALSE;
    RwBool ok = TRUE;
    if (s->type == rwSTREAMFILENAME && s->ownsFile)
        ok = RwOsGetFileInterface()->rwfclose(s->file) == 0;
    if (s->type == rwSTREAMMEMORY && s->ownsMemory) {
        RwMemory* out = static_cast<RwMemory*>(data);
        if (out) {
            // Ownership of the buffer passes to the caller here. start is null if nothing was ever
            // written.
            out->start = s->memory;
            out->length = s->memLength;
        } else if (s->memory) {
            RwFree(s->memory);
        }
    }
    RwFree(s);
    return ok;
}

// Returns the number of bytes read, which is short at the end of the data. Callers compare it with
// the length they asked for.
RwUInt32 RwStreamRead(RwStream* s, void* buffer, RwUInt32 length)
{
    if (!s || !buffer || s->access != rwSTREAMREAD)
        return 0;
    if (s->type == rwSTREAMMEMORY) {
        RwUInt32 left = s->position < s->memLength ? s->memLength - s->position : 0;
        RwUInt32 n = length < left ? length : left;
        if (n)
            std::memcpy(buffer, s->memory + s->position, n);
        s->position += n;
        return n;
    }
    size_t n = RwOsGetFileInterface()->rwfread(buffer, 1, length, s->file);
    s->position += static_cast<RwUInt32>(n);
    return static_cast<RwUInt32>(n);
}

RwStream* RwStreamWrite(RwStream* s, const void* buffer, RwUInt32 length)
{
    if (!s || s->access == rwSTREAMREAD || (!buffer && length))
        return nullptr;
    if (s->type == rwSTREAMMEMORY) {
        // Rejects a write whose end would wrap 32 bits: at position 0xFFFFFFF0 only 0xF more bytes
        // fit.
        if (length > 0xFFFFFFFFu - s->position)
            return nullptr;
        RwUInt32 end = s->position + length;
        if (end > s->memCapacity) {
            // Capacity doubles from 1024, so an end of 5000 gives 8192. Above 0x7FFFFFFF doubling
            // would overflow, so the exact end is taken instead.
            RwUInt32 cap = s->memCapacity ? s->memCapacity : 1024;
            while (cap < end)
                cap = cap > 0x7FFFFFFFu ? end : cap * 2;
            // The result goes to a local first, so a failed growth leaves the old buffer and its
            // contents in the stream.
            RwUInt8* grown = static_cast<RwUInt8*>(RwRealloc(s->memory, cap));
            if (!grown)
                return nullptr;
            s->memory = grown;
            s->memCapacity = cap;
        }
        if (length)
            std::memcpy(s->memory + s->position, buffer, length);
        s->position = end;
        if (end > s->memLength)
            s->memLength = end;
        return s;
    }
    size_t n = RwOsGetFileInterface()->rwfwrite(buffer, 1, length, s->file);
    s->position += static_cast<RwUInt32>(n);
    // A short file write returns null, yet the position has already moved by the bytes that were
    // written.
    return n == length ? s : nullptr;
}

RwStream* RwStreamSkip(RwStream* s, RwUInt32 offset)
{
    if (!s || s->access != rwSTREAMREAD)
        return nullptr;
    if (s->type == rwSTREAMMEMORY) {
        // Compares with the bytes left: at position 90 of 100, skipping 10 works and skipping 11
        // fails without moving.
        if (offset > s->memLength - (s->position < s->memLength ? s->position : s->memLength))
            return nullptr;
        s->position += offset;
        return s;
    }
    if (RwOsGetFileInterface()->rwfseek(s->file, static_cast<long>(offset), 1) != 0) {
        // Seek unsupported: read through.
        RwUInt8 buf[512];
        // A skip of 1200 reads 512, 512 and 176 bytes. RwStreamRead advances the position itself,
        // so this path returns before the addition below.
        while (offset) {
            RwUInt32 n = offset < sizeof buf ? offset : sizeof buf;
            if (RwStreamRead(s, buf, n) != n)
                return nullptr;
            offset -= n;
        }
        return s;
    }
    s->position += offset;
    return s;
}

RwUInt32 RwStreamTell(RwStream* s) { return s ? s->position : 0; }

static bool ReadU32(RwStream* s, RwUInt32* v)
{
    RwUInt8 b[4];
    if (RwStreamRead(s, b, 4) != 4)
        return false;
    *v = static_cast<RwUInt32>(b[0]) | (static_cast<RwUInt32>(b[1]) << 8) | (static_cast<RwUInt32>(b[2]) << 16) |
         (static_cast<RwUInt32>(b[3]) << 24);
    return true;
}

RwUInt32 _rwStreamRemaining(RwStream* s)
{
    if (!s || s->access != rwSTREAMREAD)
        return 0;
    if (s->type == rwSTREAMMEMORY)
        return s->position < s->memLength ? s->memLength - s->position : 0;
    RwFileFunctions* fs = RwOsGetFileInterface();
    int here = fs->rwftell(s->file);
    if (here < 0 || fs->rwfseek(s->file, 0, SEEK_END) != 0)
        return 0xffffffffu;  // not positionable: the reads themselves stop at the end
    int end = fs->rwftell(s->file);
    // Puts the file back where it was, since measuring the end moved it. The stream's own position
    // is never touched.
    fs->rwfseek(s->file, here, SEEK_SET);
    return end > here ? static_cast<RwUInt32>(end - here) : 0;
}

// Consumes three little-endian words. info is filled only when all three were read, but a failed
// call may still have advanced the stream.
RwStream* RwStreamReadChunkHeaderInfo(RwStream* s, RwChunkHeaderInfo* info)
{
    RwUInt32 type, length, version;
    if (!s || !info || !ReadU32(s, &type) || !ReadU32(s, &length) || !ReadU32(s, &version))
        return nullptr;
    info->type = type;
    info->length = length;
    info->version = version;
    info->buildNum = 0;
    info->isComplex = type == rwID_STRUCT ? FALSE : TRUE;
    return s;
}

// The version word holds the library version as it stands (0x34003); the build number is
// not stored.
RwStream* _rwStreamWriteVersionedChunkHeader(RwStream* s, RwInt32 type, RwInt32 size, RwUInt32 version, RwUInt32)
{
    RwUInt32 packed = version;
    RwUInt32 words[3] = {static_cast<RwUInt32>(type), static_cast<RwUInt32>(size), packed};
    RwUInt8 b[12];
    // Emits the low byte first whatever the host order: version 0x34003 becomes 03 40 03 00.
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++)
            b[i * 4 + k] = static_cast<RwUInt8>(words[i] >> (8 * k));
    return RwStreamWrite(s, b, 12);
}

// On success the stream stands at the first byte of the chunk's contents. Other chunks are skipped
// whole, so chunks nested inside them are not searched, and a failed search does not rewind.
RwBool RwStreamFindChunk(RwStream* s, RwUInt32 type, RwUInt32* lengthOut, RwUInt32* versionOut)
{
    RwChunkHeaderInfo info;
    while (RwStreamReadChunkHeaderInfo(s, &info)) {
        if (info.type == type) {
            if (lengthOut)
                *lengthOut = info.length;
            if (versionOut)
                *versionOut = info.version;
            return TRUE;
        }
        if (!RwStreamSkip(s, info.length))
            return FALSE;
    }
    return FALSE;
}

// numBytes counts bytes, not elements, and must be a multiple of the element size: three RwInt32
// values need 12. A short read returns null but may have filled part of out.
template <typename T> static RwStream* ReadLE(RwStream* s, T* out, RwUInt32 numBytes)
{
    if (!s || !out || numBytes % sizeof(T))
        return nullptr;
    if (RwStreamRead(s, out, numBytes) != numBytes)
        return nullptr;
    return s;  // host is little-endian
}
template <typename T> static RwStream* WriteLE(RwStream* s, const T* in, RwUInt32 numBytes)
{
    if (!s || !in || numBytes % sizeof(T))
        return nullptr;
    return RwStreamWrite(s, in, numBytes);
}
RwStream* RwStreamReadReal(RwStream* s, RwReal* r, RwUInt32 n) { return ReadLE(s, r, n); }
RwStream* RwStreamWriteReal(RwStream* s, const RwReal* r, RwUInt32 n) { return WriteLE(s, r, n); }
RwStream* RwStreamReadInt32(RwStream* s, RwInt32* r, RwUInt32 n) { return ReadLE(s, r, n); }
RwStream* RwStreamWriteInt32(RwStream* s, const RwInt32* r, RwUInt32 n) { return WriteLE(s, r, n); }
RwStream* RwStreamReadInt16(RwStream* s, RwInt16* r, RwUInt32 n) { return ReadLE(s, r, n); }
RwStream* RwStreamWriteInt16(RwStream* s, const RwInt16* r, RwUInt32 n) { return WriteLE(s, r, n); }
