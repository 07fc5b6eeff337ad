/*
 * Writes debug traces when the archive code reports an error, and warns if the reporting function
 * is unknown; the error code and further arguments go unread.
 */
#include "archive/fucerr.h"

#include "shell/debug.h"
#include "rwcore.h"

void FUCErrorCallback(void* where, FUCERROR, ...)
{
    DPRINTF("Entered FUCErrorCallback()\n");
    // These three are not slots of the engine's interface, so the lookup below would call them
    // unrecognized.
    if (where == reinterpret_cast<void*>(&FUCOpen) || where == reinterpret_cast<void*>(&FUCClose) ||
        where == reinterpret_cast<void*>(&FUCLoadTextureDictionary))
        return;
    if (!RwOsGetFileInterface()) {
        DPRINTF("FUCErrorCallback():  RwOsGetFileInterface() failed.\n");
        return;
    }
    if (!FUCIsInstalledFunction(where))
        DPRINTF("FUCErrorCallback():  called with unrecognized function 0x%x.\n",
                static_cast<unsigned int>(reinterpret_cast<uintptr_t>(where)));
}
