// Stand-in for the memory-card layer.
#include "standin/standin.h"
#include "standin/trace.h"
#include "GCN/memcard.h"

#include <cstring>
#include <string>
#include <vector>

// Plays a memory card that works at once: init returns 1, and a write is copied into file statics
// rather than sent anywhere. The completion callback is stored and not called here;
// StandinMemCardQueued hands it out with the name and bytes.
int MemCardInit()
{
    StandinTrace("MemCardInit");
    return 1;
}
int GCMemCardInitialized = 0;
void MemCardUpdate() {}

static int sKillBox = 0;
void MemorycardSetKillBoxOn() { sKillBox = 1; }
void MemorycardSetKillBoxOff() { sKillBox = 0; }
int StandinMemorycardKillBox() { return sKillBox; }

// The card service's write queue: the stand-in only remembers the last write asked for.
static std::string sQueuedName;
static std::vector<u8> sQueuedBytes;
static MemCardCallback sQueuedCallback = nullptr;
static int sQueued = 0;

void MemCardQueueWrite(int, const char* name, char* data, unsigned size, MemCardCallback callback, MemCardProgress)
{
    sQueuedName = name ? name : "";
    // Null data counts as zero bytes whatever size says, so the range is empty and the bytes of
    // the previous write are dropped.
    sQueuedBytes.assign(reinterpret_cast<u8*>(data), reinterpret_cast<u8*>(data) + (data ? size : 0));
    sQueuedCallback = callback;
    sQueued++;
}

int StandinMemCardQueued(std::string* name, std::vector<u8>* bytes, MemCardCallback* callback)
{
    if (name)
        *name = sQueuedName;
    if (bytes)
        *bytes = sQueuedBytes;
    if (callback)
        *callback = sQueuedCallback;
    // A running total, not a number of pending writes: nothing resets it.
    return sQueued;
}
