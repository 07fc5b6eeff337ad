// Stand-in for the engine's memory and file interfaces until the engine headers land
// (then this file and rwfileshim.cpp go and callers include "rwcore.h").
#pragma once
#include <cstddef>

// Declares the function tables through which engine code reaches memory and files, with one getter
// for each table. The allocation macros fetch their table at every use, so a change of the
// getter's definition redirects them without touching the callers.
typedef int RwBool;
typedef char RwChar;

struct RwMemoryFunctions {
    void* (*rwmalloc)(size_t size);
    void (*rwfree)(void* mem);
    void* (*rwrealloc)(void* mem, size_t newSize);
    void* (*rwcalloc)(size_t numObj, size_t sizeObj);
};
RwMemoryFunctions* RwOsGetMemoryInterface();
#define RwMalloc(_s) (RwOsGetMemoryInterface()->rwmalloc(_s))
// Memory from RwMalloc must be released here and not with free, since the table decides which
// allocator is behind it.
#define RwFree(_p) (RwOsGetMemoryInterface()->rwfree(_p))

// File handles travel as void*, which keeps the host's file type out of the interface.
typedef RwBool (*rwFnFexist)(const RwChar* name);
typedef void* (*rwFnFopen)(const RwChar* name, const RwChar* access);
typedef int (*rwFnFclose)(void* fptr);
typedef size_t (*rwFnFread)(void* addr, size_t size, size_t count, void* fptr);
typedef size_t (*rwFnFwrite)(const void* addr, size_t size, size_t count, void* fptr);
typedef RwChar* (*rwFnFgets)(RwChar* buffer, int maxLen, void* fptr);
typedef int (*rwFnFputs)(const RwChar* buffer, void* fptr);
typedef int (*rwFnFeof)(void* fptr);
typedef int (*rwFnFseek)(void* fptr, long offset, int origin);
typedef int (*rwFnFflush)(void* fptr);
typedef int (*rwFnFtell)(void* fptr);

// Tables are initialised by position, so a reordered member silently changes which function gets
// called.
struct RwFileFunctions {
    rwFnFexist rwfexist;
    rwFnFopen rwfopen;
    rwFnFclose rwfclose;
    rwFnFread rwfread;
    rwFnFwrite rwfwrite;
    rwFnFgets rwfgets;
    rwFnFputs rwfputs;
    rwFnFeof rwfeof;
    rwFnFseek rwfseek;
    rwFnFflush rwfflush;
    rwFnFtell rwftell;
};
RwFileFunctions* RwOsGetFileInterface();
