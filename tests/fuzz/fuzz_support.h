// Shared set-up of the reader fuzz targets: the engine started once on the recording backend
// with the game's plug-ins and image formats, a memory budget like the game heap's, and an
// outside file system that serves the current input under any name.
#pragma once
#include "rtbmp.h"
#include "rtpng.h"
#include "rwcore.h"
#include "rwhost.h"
#include "shell/rware.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

inline std::vector<uint8_t>& Input()
{
    static std::vector<uint8_t> input;
    return input;
}

struct MemoryFile {
    size_t position;
};

// Readers whose formats hold no compression never allocate much more than the bytes they were
// given: a count read from the file is checked against the bytes that remain before it sizes an
// allocation. Strict targets trap on a block past this bound.
inline bool& Strict()
{
    static bool strict = false;
    return strict;
}
inline void CheckSize(size_t n)
{
    if (Strict() && n > 16 * Input().size() + (256u << 10)) {
        std::fprintf(stderr, "allocation of %zu bytes for an input of %zu bytes\n", n, Input().size());
        __builtin_trap();
    }
}
inline void* CappedMalloc(size_t n)
{
    CheckSize(n);
    return n > (64u << 20) ? nullptr : std::malloc(n);
}
inline void* CappedCalloc(size_t n, size_t m)
{
    if (m && n > (64u << 20) / m)
        return nullptr;
    CheckSize(n * m);
    return std::calloc(n, m);
}
inline void* CappedRealloc(void* p, size_t n)
{
    CheckSize(n);
    return n > (64u << 20) ? nullptr : std::realloc(p, n);
}

inline RwBool Exist(const RwChar*) { return 1; }
inline void* Open(const RwChar*, const RwChar* mode)
{
    if (!mode || mode[0] != 'r')
        return nullptr;
    return new MemoryFile{0};
}
inline int Close(void* f)
{
    delete static_cast<MemoryFile*>(f);
    return 0;
}
inline size_t Read(void* out, size_t size, size_t count, void* handle)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    const std::vector<uint8_t>& in = Input();
    if (size == 0 || f->position >= in.size())
        return 0;
    size_t items = (in.size() - f->position) / size;
    if (items > count)
        items = count;
    std::memcpy(out, in.data() + f->position, items * size);
    f->position += items * size;
    return items;
}
inline RwChar* Gets(RwChar* out, int n, void* handle)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    const std::vector<uint8_t>& in = Input();
    if (n < 1 || f->position >= in.size())
        return nullptr;
    int k = 0;
    while (k < n - 1 && f->position < in.size()) {
        char c = static_cast<char>(in[f->position++]);
        out[k++] = c;
        if (c == '\n')
            break;
    }
    out[k] = 0;
    return out;
}
inline int Eof(void* handle) { return static_cast<MemoryFile*>(handle)->position >= Input().size(); }
inline int Seek(void* handle, long offset, int origin)
{
    MemoryFile* f = static_cast<MemoryFile*>(handle);
    long base = origin == SEEK_SET   ? 0
                : origin == SEEK_CUR ? static_cast<long>(f->position)
                                     : static_cast<long>(Input().size());
    long at = base + offset;
    if (at < 0)
        return -1;
    f->position = static_cast<size_t>(at);
    return 0;
}
inline int Tell(void* handle) { return static_cast<int>(static_cast<MemoryFile*>(handle)->position); }

// Starts the engine once (later calls do nothing).
inline void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    RwEngineSetBackend(rwBACKENDTRACE);
    RwEngineInit(nullptr, 0, 0);
    AttachPlugins();
    RwEngineOpenParams params = {nullptr};
    RwEngineOpen(&params);
    RwEngineStart();
    RwOsGetMemoryInterface()->rwmalloc = CappedMalloc;
    RwOsGetMemoryInterface()->rwcalloc = CappedCalloc;
    RwOsGetMemoryInterface()->rwrealloc = CappedRealloc;
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RwImageRegisterImageFormat("png", RtPNGImageRead, RtPNGImageWrite);
    RwImageSetPath("");
    RwFileFunctions* io = RwOsGetFileInterface();
    io->rwfexist = Exist;
    io->rwfopen = Open;
    io->rwfclose = Close;
    io->rwfread = Read;
    io->rwfgets = Gets;
    io->rwfeof = Eof;
    io->rwfseek = Seek;
    io->rwftell = Tell;
}

// A read stream over the input.
inline RwStream* OpenInput(RwMemory* memory)
{
    memory->start = Input().data();
    memory->length = static_cast<RwUInt32>(Input().size());
    return RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, memory);
}

}  // namespace fuzz
