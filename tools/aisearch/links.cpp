// The shot choice's module also loads tables through the engine; the search never loads one, so
// the tool links these in place of the engine and the diagnostics.
#include <cstdlib>

#include "rwcore.h"
#include "shell/debug.h"

RwMemoryFunctions* RwOsGetMemoryInterface()
{
    static RwMemoryFunctions functions = {std::malloc, std::free, std::realloc, std::calloc};
    return &functions;
}

RwStream* RwStreamOpen(RwStreamType, RwStreamAccessType, const void*) { return nullptr; }
RwUInt32 RwStreamRead(RwStream*, void*, RwUInt32) { return 0; }
RwBool RwStreamClose(RwStream*, void*) { return 1; }
void DPRINTF(const char*, ...) {}
