// Stand-in for the engine core's memory and file interfaces (host stdio, malloc) until the
// engine core defines RwOsGetFileInterface and RwOsGetMemoryInterface; delete it then.
#include "rwcore.h"

#include <cstdio>
#include <cstdlib>

// Backs the engine's file and memory tables with the C library. Each file wrapper that takes a
// handle casts it back to FILE* and forwards the call, and the two getters return static tables
// that callers share and must not free.
static RwBool ShimExist(const RwChar* name)
{
    // Existence is tested by opening for reading, so a file that is present but unreadable counts
    // as missing.
    FILE* f = std::fopen(name, "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}
static void* ShimOpen(const RwChar* name, const RwChar* access) { return std::fopen(name, access); }
static int ShimClose(void* f) { return std::fclose(static_cast<FILE*>(f)); }
static size_t ShimRead(void* a, size_t s, size_t c, void* f) { return std::fread(a, s, c, static_cast<FILE*>(f)); }
static size_t ShimWrite(const void* a, size_t s, size_t c, void* f) { return std::fwrite(a, s, c, static_cast<FILE*>(f)); }
static RwChar* ShimGets(RwChar* b, int n, void* f) { return std::fgets(b, n, static_cast<FILE*>(f)); }
static int ShimPuts(const RwChar* b, void* f) { return std::fputs(b, static_cast<FILE*>(f)); }
static int ShimEof(void* f) { return std::feof(static_cast<FILE*>(f)); }
static int ShimSeek(void* f, long o, int w) { return std::fseek(static_cast<FILE*>(f), o, w); }
static int ShimFlush(void* f) { return std::fflush(static_cast<FILE*>(f)); }
// Positions must fit an int; the -1 that ftell returns on failure survives the cast.
static int ShimTell(void* f) { return static_cast<int>(std::ftell(static_cast<FILE*>(f))); }

// Filled by position, so the order must match the struct. Close, eof, flush and tell share one
// signature, and swapping them would still compile.
static RwFileFunctions sFiles = {ShimExist, ShimOpen, ShimClose, ShimRead,  ShimWrite, ShimGets,
                                 ShimPuts,  ShimEof,  ShimSeek,  ShimFlush, ShimTell};
static RwMemoryFunctions sMemory = {std::malloc, std::free, std::realloc, std::calloc};

RwFileFunctions* RwOsGetFileInterface() { return &sFiles; }
RwMemoryFunctions* RwOsGetMemoryInterface() { return &sMemory; }
