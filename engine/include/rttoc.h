// Table of contents of a stream (chunk 0x24): one entry per top-level chunk that follows.
#pragma once
#include "rwcore.h"

struct RtTOCEntry {
    RwUInt32 id;      // chunk type with its bytes in reverse order (as the console read it): swap to compare
    RwUInt32 gid;     // four characters naming the object (stored as written)
    RwUInt32 offset;  // byte offset of the chunk's header from the start of the stream
};
struct RtTOC {
    RwInt32 numEntries;
    RtTOCEntry entry[1];  // numEntries entries
};

// Builds a table for the stream's top-level chunks from its current position.
RtTOC* RtTOCCreate(RwStream* stream);
void RtTOCDestroy(RtTOC* toc);
RwUInt32 RtTOCStreamGetSize(const RtTOC* toc);
const RtTOC* RtTOCStreamWrite(RtTOC* toc, RwStream* stream);
// Reads the chunk's contents (the stream just past a 0x24 chunk header, e.g. after FindChunk).
RtTOC* RtTOCStreamRead(RwStream* stream);
RwInt32 RtTOCGetNumEntries(const RtTOC* toc);
RtTOCEntry* RtTOCGetEntry(RtTOC* toc, RwInt32 entry);
