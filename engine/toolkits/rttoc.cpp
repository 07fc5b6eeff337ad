// Tables of contents. Chunk 0x24 contents: entry count, then per entry the chunk type, the
// four-character name (gid) and the byte offset of the chunk's header from the start of the
// stream. An entry's chunk type is stored, and held in RtTOCEntry::id, with its bytes in reverse
// order (the word the console's reader saw; the game swaps it back before comparing). A table built by RtTOCCreate records offsets as RwStreamTell gives them; a writer
// that puts the table in front of the chunks adds RtTOCStreamGetSize to each offset.
#include "rttoc.h"

#include "core/rwinternal.h"

#include <vector>

static const RwInt32 kMaxEntries = 65536;

static RtTOC* Alloc(RwInt32 n)
{
    RtTOC* t = (RtTOC*)RwCalloc(1, sizeof(RtTOC) + sizeof(RtTOCEntry) * (n > 0 ? n : 1));
    if (t)
        t->numEntries = n;
    return t;
}

RtTOC* RtTOCCreate(RwStream* stream)
{
    if (!stream)
        return NULL;
    std::vector<RtTOCEntry> entries;
    for (;;) {
        RwUInt32 at = RwStreamTell(stream);
        RwChunkHeaderInfo info;
        if (!RwStreamReadChunkHeaderInfo(stream, &info))
            break;
        entries.push_back(RtTOCEntry{__builtin_bswap32(info.type), 0, at});
        if ((RwInt32)entries.size() > kMaxEntries)
            return NULL;
        if (info.length && !RwStreamSkip(stream, info.length))
            break;
    }
    RtTOC* t = Alloc((RwInt32)entries.size());
    if (!t)
        return NULL;
    for (size_t k = 0; k < entries.size(); k++)
        t->entry[k] = entries[k];
    return t;
}

void RtTOCDestroy(RtTOC* toc)
{
    if (toc)
        RwFree(toc);
}

RwUInt32 RtTOCStreamGetSize(const RtTOC* toc)
{
    return toc ? rwCHUNKHEADERSIZE + 4 + 12 * (RwUInt32)toc->numEntries : 0;
}

const RtTOC* RtTOCStreamWrite(RtTOC* toc, RwStream* stream)
{
    if (!toc || !stream)
        return NULL;
    if (!RwStreamWriteChunkHeader(stream, rwID_TOC, RtTOCStreamGetSize(toc) - rwCHUNKHEADERSIZE))
        return NULL;
    if (!RwStreamWrite(stream, &toc->numEntries, 4))
        return NULL;
    if (toc->numEntries && !RwStreamWrite(stream, toc->entry, 12 * toc->numEntries))
        return NULL;
    return toc;
}

RtTOC* RtTOCStreamRead(RwStream* stream)
{
    if (!stream)
        return NULL;
    RwInt32 n;
    if (RwStreamRead(stream, &n, 4) != 4 || n < 0 || n > kMaxEntries ||
        static_cast<RwUInt64>(n) * 12 > _rwStreamRemaining(stream))
        return NULL;
    RtTOC* t = Alloc(n);
    if (!t)
        return NULL;
    if (n && RwStreamRead(stream, t->entry, 12 * n) != 12u * n) {
        RtTOCDestroy(t);
        return NULL;
    }
    return t;
}

RwInt32 RtTOCGetNumEntries(const RtTOC* toc) { return toc ? toc->numEntries : 0; }

RtTOCEntry* RtTOCGetEntry(RtTOC* toc, RwInt32 entry)
{
    if (!toc || entry < 0 || entry >= toc->numEntries)
        return NULL;
    return &toc->entry[entry];
}
