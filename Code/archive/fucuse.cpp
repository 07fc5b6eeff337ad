/*
 * Lets the engine read members of one compressed archive as if they were loose files. FUCOpen
 * swaps replacements into the engine's file interface and loads the table of contents; _FUCfopen
 * then resolves a name to an entry, and reads call FUCSeek, which inflates the whole entry into a
 * shared buffer. Names that are not in the archive go to the saved outside functions. The open
 * handles share that one buffer, which holds a single entry at a time, so each read checks that
 * its own entry is loaded. A recursive lock guards this state, and FUCClose undoes the swap.
 */
#include "archive/fucuse.h"

#include "shell/debug.h"
#include "rwcore.h"
#include "dvd/dvd.h"
#include "pc/pcconfig.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Null when no archive is open. FUCOpen sets it before the archive has been checked, so that
// FUCClose can take down a half-built one.
FUCTOC* pFUCTOC = nullptr;
// The unpacked bytes of entry FUCFBTOCEntry, either allocated by FUCSeek or lent through
// FUCSetFileBuffer.
u8* pFUCFB = nullptr;
// Packed input of the current entry in dynamic mode; null while a lent buffer is in use.
u8* pFUCFBInFile = nullptr;
unsigned int FUCFBSize = 0;
// 1 when FUCSeek allocates a buffer per entry and this code frees it, 0 when the buffer belongs to
// the caller.
int FUCFBDynamic = 1;
// The entry held in pFUCFB, or -1. It must go back to -1 before the buffer is changed or freed, or
// FUCSeek would take its shortcut and serve stale bytes.
int FUCFBTOCEntry = -1;
// Set while the replacements are installed. FUCOpen tests it so that the replacements are not
// saved as the originals, which would make them call themselves.
int SavedRWFileFunctionsSet = 0;

// Still filled after RestoreFunctions, which lets FUCClose close the archive file through it.
static RwFileFunctions SavedRWFileFunctions;
static FUCErrorCallbackFunc sErrorCallback = nullptr;
static FUCLoadDisplayFunc sLoadDisplay = nullptr;
// Recursive because locked functions call one another: FUCOpen calls FUCClose, and _FUCfread calls
// FUCSeek.
static std::recursive_mutex sLock;
// Taken during static initialisation, so it names the thread that starts the program.
static const std::thread::id sMainThread = std::this_thread::get_id();

// Longest name the lookup normalises; longer names are passed on unchanged.
static const size_t kMaxName = 512;

// Pairs an image's address with its length, which FUCOpen needs as the bound for offsets and
// reads.
struct MemoryImage {
    const void* image;
    unsigned int length;
};
// A null address marks a free slot.
static MemoryImage sImages[8];

#define WHERE(f) reinterpret_cast<void*>(&(f))
// The loop wrapper makes the macro one statement, so it can stand under an if without braces. The
// callback runs with the lock held.
#define REPORT(where, ...)                                                                                             \
    do {                                                                                                               \
        if (sErrorCallback)                                                                                            \
            sErrorCallback(where, __VA_ARGS__);                                                                        \
    } while (0)

typedef std::lock_guard<std::recursive_mutex> Guard;

// Only the address and length are recorded; the bytes are not copied and must stay in place while
// an archive opened from them is in use.
void FUCRegisterMemoryImage(const void* image, unsigned int length)
{
    Guard g(sLock);
    if (length == 0) {  // forget the image: its slot is free again
        for (MemoryImage& m : sImages)
            if (m.image == image)
                m = MemoryImage{};
        return;
    }
    // A known image is updated first, so registering it twice does not use two slots.
    for (MemoryImage& m : sImages) {
        if (m.image == image) {
            m.length = length;
            return;
        }
    }
    for (MemoryImage& m : sImages) {
        if (m.image == nullptr) {
            m.image = image;
            m.length = length;
            return;
        }
    }
    DPRINTF("FUCRegisterMemoryImage():  no room to record another image.\n");
}

// Matches the exact start address; a pointer into the middle of an image is not found.
static bool FindMemoryImage(const void* image, unsigned int* length)
{
    for (const MemoryImage& m : sImages) {
        if (m.image && m.image == image) {
            *length = m.length;
            return true;
        }
    }
    return false;
}

// Lets a caller keep the state steady over several calls. Each FUCLock needs its own FUCUnlock on
// the same thread.
void FUCLock() { sLock.lock(); }
void FUCUnlock() { sLock.unlock(); }

// Null turns reporting off.
void FUCSetErrorCallback(FUCErrorCallbackFunc callback)
{
    Guard g(sLock);
    sErrorCallback = callback;
}

// The callback is run by FUCSeek just before it reads packed data, and not when the entry is
// already loaded.
void FUCSetLoadDisplay(FUCLoadDisplayFunc callback)
{
    Guard g(sLock);
    sLoadDisplay = callback;
}

// --- the archive source (disc file through the saved functions, or memory) -----------------

static u32 SourceRead(FUCTOC* toc, void* buffer, u32 length)
{
    if (toc->memoryResident) {
        // A read past the end is cut short: with 100 bytes, position 90 and length 20, it returns
        // 10. Callers detect failure by comparing the count.
        u32 left = toc->memoryPosition < toc->memoryLength ? toc->memoryLength - toc->memoryPosition : 0;
        u32 n = length < left ? length : left;
        std::memcpy(buffer, toc->memoryBase + toc->memoryPosition, n);
        toc->memoryPosition += n;
        return n;
    }
    // An item size of 1 makes the returned item count a byte count.
    return static_cast<u32>(SavedRWFileFunctions.rwfread(buffer, 1, length, toc->file));
}

// 0 when positioned.
static int SourceSeek(FUCTOC* toc, u32 offset)
{
    if (toc->memoryResident) {
        // Seeking exactly to the end is allowed; the next read then returns 0.
        if (offset > toc->memoryLength)
            return -1;
        toc->memoryPosition = offset;
        return 0;
    }
    // A long may have 32 bits, where a larger offset would turn negative.
    if (offset > 0x7fffffffu)
        return -1;
    return SavedRWFileFunctions.rwfseek(toc->file, static_cast<long>(offset), SEEK_SET);
}

// Built byte by byte, so neither alignment nor the host's byte order matters.
static u32 ReadLE32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// --- per-entry buffers ---------------------------------------------------------------------

static void FreeDynamicBuffers()
{
    // Callers test FUCFBDynamic first, because a lent buffer must not be freed here.
    if (pFUCFB)
        RwFree(pFUCFB);
    if (pFUCFBInFile)
        RwFree(pFUCFBInFile);
    pFUCFB = nullptr;
    pFUCFBInFile = nullptr;
}

// Lends a buffer of `size` bytes, or returns to per-entry allocation when `buffer` is null. The
// caller keeps ownership and must leave it valid until the next switch. It may be called with no
// archive open, and closing an archive does not end the loan.
void FUCSetFileBuffer(void* buffer, unsigned int size)
{
    Guard g(sLock);
    // Per-entry buffers are freed on any switch (a lent buffer replacing them would leak them).
    if (FUCFBDynamic)
        FreeDynamicBuffers();
    if (buffer) {
        FUCFBDynamic = 0;
        pFUCFB = static_cast<u8*>(buffer);
        pFUCFBInFile = nullptr;
        FUCFBSize = size;
    } else {
        FUCFBDynamic = 1;
        pFUCFB = nullptr;
        pFUCFBInFile = nullptr;
        FUCFBSize = 0;
    }
    FUCFBTOCEntry = -1;
}

// --- open and close ------------------------------------------------------------------------

static void InstallReplacements(RwFileFunctions* io)
{
    SavedRWFileFunctions = *io;
    // The write, puts and flush slots keep the outside functions, which know nothing of archive
    // handles.
    io->rwfexist = _FUCfexist;
    io->rwfopen = _FUCfopen;
    io->rwfclose = _FUCfclose;
    io->rwfread = _FUCfread;
    io->rwfgets = _FUCfgets;
    io->rwfeof = _FUCfeof;
    io->rwfseek = _FUCfseek;
    io->rwftell = _FUCftell;
    SavedRWFileFunctionsSet = 1;
}

static void RestoreFunctions()
{
    if (!SavedRWFileFunctionsSet)
        return;
    if (RwFileFunctions* io = RwOsGetFileInterface())
        *io = SavedRWFileFunctions;
    SavedRWFileFunctionsSet = 0;
}

// Also the clean-up path of a failed open, so each pointer is tested: the record starts zeroed and
// may be only partly filled.
void FUCClose()
{
    Guard g(sLock);
    if (FUCFBDynamic)
        FreeDynamicBuffers();
    // Done before the early return, since the buffers above are freed even when no archive is
    // open.
    FUCFBTOCEntry = -1;
    if (!pFUCTOC) {
        REPORT(WHERE(FUCClose), FUCERROR_NOTOPEN);
        return;
    }
    FUCTOC* toc = pFUCTOC;
    RestoreFunctions();
    DPRINTF("FUCClose():  Closed .FUC file \"%s\".\n", toc->name ? toc->name : "");
    if (!toc->memoryResident && toc->file)
        SavedRWFileFunctions.rwfclose(toc->file);
    if (toc->name)
        RwFree(toc->name);
    // Handles still open end with the archive, and their holders must not use them afterwards.
    for (FUCFILE*& f : toc->openFiles) {
        if (f)
            RwFree(f);
        f = nullptr;
    }
    if (toc->tocBuffer)
        RwFree(toc->tocBuffer);
    if (toc->dataOffset)
        RwFree(toc->dataOffset);
    if (toc->unpackedSize)
        RwFree(toc->unpackedSize);
    if (toc->path)
        RwFree(toc->path);
    if (toc->baseName)
        RwFree(toc->baseName);
    RwFree(toc);
    pFUCTOC = nullptr;
}

// Checks the table of contents against the header and the archive's length and sets up the four
// pointer arrays. 0, or a FUCERROR code.
static int WalkTable(FUCTOC* toc, u32 firstOffset, u32 tocSize)
{
    u8* p = toc->tocBuffer;
    u8* end = p + tocSize;
    u32 previous = 0;
    for (u32 i = 0; i < toc->entryCount; i++) {
        // The smallest entry is two 4-byte numbers and a name padded to 4 bytes.
        if (end - p < 12)
            return FUCERROR_CORRUPT;
        u32 offset = ReadLE32(p);
        u32 size = ReadLE32(p + 4);
        // Stored back in host order so the pointers read plain values.
        std::memcpy(p, &offset, 4);
        std::memcpy(p + 4, &size, 4);
        // Offsets must rise strictly and stay below dataEnd because PackedSize subtracts
        // neighbours. The first must equal the value in the header, which also fixed the size of
        // this table.
        if ((i == 0 && offset != firstOffset) || (i > 0 && offset <= previous) || offset >= toc->dataEnd)
            return FUCERROR_CORRUPT;
        previous = offset;
        toc->dataOffset[i] = reinterpret_cast<u32*>(p);
        toc->unpackedSize[i] = reinterpret_cast<u32*>(p + 4);
        char* path = reinterpret_cast<char*>(p + 8);
        char* limit = reinterpret_cast<char*>(end);
        // Without a terminator inside the table, later string functions would run past the buffer.
        char* nul = static_cast<char*>(std::memchr(path, 0, static_cast<size_t>(limit - path)));
        if (!nul)
            return FUCERROR_CORRUPT;
        // The drive prefix is dropped and separators become '/': "C:\ART\A.TXD" gives path
        // "/ART/A.TXD" and base name "A.TXD". Letter case is kept, so a stored name with
        // lower-case letters would not match the upper-cased lookup.
        char* colon = static_cast<char*>(std::memchr(path, ':', static_cast<size_t>(nul - path)));
        char* start = colon ? colon + 1 : path;
        char* base = start;
        for (char* c = start; c < nul; c++) {
            if (*c == '\\')
                *c = '/';
            if (*c == '/')
                base = c + 1;
        }
        toc->path[i] = start;
        toc->baseName[i] = base;
        size_t used = static_cast<size_t>(nul + 1 - path);
        // Names are padded to the table's alignment: one that uses 10 bytes with its terminator
        // takes 12.
        size_t padded = (used + FUC_TOC_ALIGNMENT - 1) & ~static_cast<size_t>(FUC_TOC_ALIGNMENT - 1);
        if (padded > static_cast<size_t>(limit - path))
            return FUCERROR_CORRUPT;
        p = reinterpret_cast<u8*>(path + padded);
    }
    return 0;
}

// A disc archive that does not open, or opens damaged, is named on stderr in every run.
static void NoteDamage(const char* what, const char* problem)
{
    if (pFUCTOC && !pFUCTOC->memoryResident)
        PCReportDataError(what, problem);
}

// Returns 0 so that FUCOpen can return its result directly. It may be used only once pFUCTOC is
// set, and FUCClose comes last because NoteDamage still needs the record.
static int OpenFail(FUCERROR code, char* name, int matchFullPath, const char* problem = "damaged archive")
{
    // Running out of memory says nothing about the archive's condition, so it is not noted as
    // damage.
    if (code != FUCERROR_NOMEMORY)
        NoteDamage(name ? name : "?", problem);
    REPORT(WHERE(FUCOpen), code, name, matchFullPath);
    FUCClose();
    return 0;
}

// `name` is a file name, or the address of a registered image when `memoryResident` is set.
// Returns 1 with the archive open and the replacements installed, or 0 with both undone.
int FUCOpen(char* name, int matchFullPath, int memoryResident)
{
    Guard g(sLock);
    // One archive can be open at a time. Closing the old one also restores the outside functions,
    // which are then saved afresh below.
    if (pFUCTOC) {
        DPRINTF("FUCOpen():  \"%s\" was left open, closing...\n", pFUCTOC->name ? pFUCTOC->name : "");
        FUCClose();
    }
    if (!SavedRWFileFunctionsSet) {
        RwFileFunctions* io = RwOsGetFileInterface();
        if (!io) {
            DPRINTF("FUCOpen():  RwOsGetFileInterface() failed.\n");
            REPORT(WHERE(FUCOpen), FUCERROR_NOINTERFACE, name, matchFullPath);
            return 0;
        }
        InstallReplacements(io);
    }

    FUCTOC* toc = static_cast<FUCTOC*>(RwMalloc(sizeof(FUCTOC)));
    if (!toc) {
        DPRINTF("FUCOpen():  Out of memory allocating .FUC info\n");
        REPORT(WHERE(FUCOpen), FUCERROR_NOMEMORY, name, matchFullPath);
        RestoreFunctions();  // a failed open leaves the outside functions in place
        return 0;
    }
    // FUCClose relies on unset pointers being null.
    std::memset(toc, 0, sizeof(*toc));
    toc->matchFullPath = matchFullPath;
    toc->memoryResident = memoryResident;
    pFUCTOC = toc;

    // For a memory image `name` points at archive bytes, not text, so a fixed name is shown
    // instead.
    const char* shownName = memoryResident ? FUC_MEMORY_NAME : (name ? name : "");
    if (memoryResident) {
        unsigned int length = 0;
        if (!name || !FindMemoryImage(name, &length)) {
            DPRINTF("FUCOpen():  Failed to open \"%s\".\n", shownName);
            return OpenFail(FUCERROR_NOTOPEN, name, matchFullPath);
        }
        toc->memoryBase = reinterpret_cast<const u8*>(name);
        toc->memoryLength = length;
        toc->memoryPosition = 0;
        toc->fileLength = length;
    } else {
        // Opened through the saved function, because the installed one would look for this name
        // inside an archive.
        toc->file = name ? SavedRWFileFunctions.rwfopen(name, "rb") : nullptr;
        if (!toc->file) {
            DPRINTF("FUCOpen():  Failed to open \"%s\".\n", shownName);
            return OpenFail(FUCERROR_NOTOPEN, name, matchFullPath, DVDLastOpenProblem());
        }
        // The archive's length bounds every offset of its table.
        int length = -1;
        if (SavedRWFileFunctions.rwfseek(toc->file, 0, SEEK_END) == 0)
            length = SavedRWFileFunctions.rwftell(toc->file);
        if (length < 0 || SavedRWFileFunctions.rwfseek(toc->file, 0, SEEK_SET) != 0) {
            DPRINTF("FUCOpen():  Failed to open \"%s\".\n", shownName);
            return OpenFail(FUCERROR_NOTOPEN, name, matchFullPath, "short read");
        }
        toc->fileLength = static_cast<u32>(length);
    }

    size_t nameLength = std::strlen(shownName) + 1;
    toc->name = static_cast<char*>(RwMalloc(nameLength));
    if (!toc->name) {
        DPRINTF("FUCOpen():  Out of memory allocating .FUC name\n");
        return OpenFail(FUCERROR_NOMEMORY, name, matchFullPath);
    }
    std::memcpy(toc->name, shownName, nameLength);

    // The four extra bytes are the start of the table: the first entry's offset, which marks where
    // the table ends and the data begins.
    u8 header[FUC_HEADER_SIZE + 4] = {};
    u32 got = SourceRead(toc, header, sizeof(header));
    // The checks on `got` go up in steps, so each test looks only at bytes that were read and a
    // short file gets the most fitting message.
    if (got < 6 || std::memcmp(header, FUC_HEADER_MAGIC, 4) != 0) {
        DPRINTF("FUCOpen():  \"%s\" is not a .FUC format file.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    if (std::memcmp(header + 4, FUC_HEADER_VERSION, 2) != 0) {
        DPRINTF("FUCOpen():  \"%s\" was built by an outdated .FUC version.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    if (got < 7 || header[6] != FUC_TOC_ALIGNMENT) {
        DPRINTF("FUCOpen():  Require TOC byte alignment of 4 (\"%s\" aligned by %d).\n", toc->name,
                got < 7 ? 0 : header[6]);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    if (got < sizeof(header)) {
        DPRINTF("FUCOpen():  \"%s\" is not a .FUC format file.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    toc->compressionLevel = header[7];
    toc->entryCount = ReadLE32(header + 8);
    toc->dataEnd = ReadLE32(header + 12);
    u32 firstOffset = ReadLE32(header + 16);
    // Goes back over the four extra bytes, since they belong to the first table entry.
    if (SourceSeek(toc, FUC_HEADER_SIZE) != 0) {
        DPRINTF("FUCOpen():  \"%s\" is not a .FUC format file.\n", toc->name);
        return OpenFail(FUCERROR_SEEK, name, matchFullPath);
    }

    u32 n = toc->entryCount;
    // The table fills the space between header and first data. If that is 120 bytes, the check
    // below allows at most 10 entries.
    u32 tocSize = firstOffset > FUC_HEADER_SIZE ? firstOffset - FUC_HEADER_SIZE : 0;
    if (n == 0 || tocSize == 0) {
        DPRINTF("FUCOpen():  Buffer allocation failed.\n");
        return OpenFail(FUCERROR_NOMEMORY, name, matchFullPath);
    }
    // Each entry takes at least 12 bytes; offsets lie inside the archive.
    if (tocSize / 12 < n || firstOffset > toc->fileLength || toc->dataEnd > toc->fileLength ||
        toc->dataEnd <= firstOffset) {
        DPRINTF("FUCOpen():  \"%s\" has a corrupt table of contents.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    // The entry count is limited by the table size and the table size by the archive's real
    // length, so a damaged header cannot ask for more than that permits.
    toc->dataOffset = static_cast<u32**>(RwMalloc(sizeof(u32*) * n));
    toc->unpackedSize = static_cast<u32**>(RwMalloc(sizeof(u32*) * n));
    toc->path = static_cast<char**>(RwMalloc(sizeof(char*) * n));
    toc->baseName = static_cast<char**>(RwMalloc(sizeof(char*) * n));
    toc->tocBuffer = static_cast<u8*>(RwMalloc(tocSize));
    if (!toc->dataOffset || !toc->unpackedSize || !toc->path || !toc->baseName || !toc->tocBuffer) {
        DPRINTF("FUCOpen():  Buffer allocation failed.\n");
        return OpenFail(FUCERROR_NOMEMORY, name, matchFullPath);
    }
    for (FUCFILE*& f : toc->openFiles)
        f = nullptr;
    DPRINTF("Opened .FUC file \"%s\"\n", toc->name);
    // The table must be complete in memory before WalkTable runs, because the paths and offsets it
    // sets up point into this buffer.
    if (SourceRead(toc, toc->tocBuffer, tocSize) != tocSize) {
        DPRINTF("FUCOpen():  \"%s\" has a corrupt table of contents.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    if (WalkTable(toc, firstOffset, tocSize) != 0) {
        DPRINTF("FUCOpen():  \"%s\" has a corrupt table of contents.\n", toc->name);
        return OpenFail(FUCERROR_CORRUPT, name, matchFullPath);
    }
    return 1;
}

// --- lookup --------------------------------------------------------------------------------

// Normalises `name` into `out` (the asked name's drive prefix kept, the rest upper-cased with
// '/' separators). Sets *text to the part after the prefix. False when it does not fit.
static bool NormaliseName(const char* name, char* out, size_t outSize, const char** text)
{
    size_t length = std::strlen(name);
    if (length + 1 > outSize)
        return false;
    std::memcpy(out, name, length + 1);
    char* colon = std::strchr(out, ':');
    char* start = colon ? colon + 1 : out;
    // For example "c:art\logo.txd" becomes "c:ART/LOGO.TXD", with the text starting at "ART". Only
    // the letters a to z are changed, so the result does not depend on the locale.
    for (char* c = start; *c; c++) {
        if (*c == '\\')
            *c = '/';
        else if (*c >= 'a' && *c <= 'z')
            *c = static_cast<char>(*c - 'a' + 'A');
    }
    *text = start;
    return true;
}

// Expects text already run through NormaliseName. Without matchFullPath the folder is ignored and
// the first entry with the same base name wins.
static int FindNormalised(const char* text)
{
    if (!pFUCTOC)
        return -1;
    const char* slash = std::strrchr(text, '/');
    const char* base = slash ? slash + 1 : text;
    size_t folder = static_cast<size_t>(base - text);
    for (u32 i = 0; i < pFUCTOC->entryCount; i++) {
        if (std::strcmp(pFUCTOC->baseName[i], base) != 0)
            continue;
        // The folder part includes its last slash. Comparing lengths first keeps the byte
        // comparison inside both strings.
        if (pFUCTOC->matchFullPath) {
            size_t stored = static_cast<size_t>(pFUCTOC->baseName[i] - pFUCTOC->path[i]);
            if (stored != folder || std::memcmp(pFUCTOC->path[i], text, folder) != 0)
                continue;
        }
        return static_cast<int>(i);
    }
    return -1;
}

// The index is valid for the archive open now and can be given to FUCSeek. Returns -1 for a null,
// overlong or unknown name, or when no archive is open.
int FUCFindFile(const char* name)
{
    Guard g(sLock);
    char buffer[kMaxName];
    const char* text;
    if (!name || !NormaliseName(name, buffer, sizeof(buffer), &text))
        return -1;
    return FindNormalised(text);
}

// --- unpacking -----------------------------------------------------------------------------

static u32 PackedSize(u32 entry)
{
    // The packed size is not stored; it is the gap to the next entry, or to dataEnd for the last.
    // Offsets 100 and 250 with dataEnd 400 give 150 bytes each.
    u32 next = entry + 1 < pFUCTOC->entryCount ? *pFUCTOC->dataOffset[entry + 1] : pFUCTOC->dataEnd;
    return next - *pFUCTOC->dataOffset[entry];
}

void* ZMallocWrapper(void*, unsigned int items, unsigned int size)
{
    // Multiplied in 64 bits, so 65536 items of 65536 bytes do not wrap to 0.
    u64 bytes = static_cast<u64>(items) * size;
    if (bytes == 0 || bytes > SIZE_MAX)
        return nullptr;
    return RwMalloc(static_cast<size_t>(bytes));
}

void ZFreeWrapper(void*, void* p)
{
    if (p)
        RwFree(p);
}

// These two give the wrappers the exact signatures zlib expects for its allocator hooks.
static void* ZAlloc(void* opaque, uInt items, uInt size) { return ZMallocWrapper(opaque, items, size); }
static void ZFree(void* opaque, void* p) { ZFreeWrapper(opaque, p); }

// One inflate of `packed` bytes into `size` bytes at pFUCFB. 0 or a FUCERROR code.
static int Inflate(const u8* input, u32 packed, u32 size, u32* produced)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = packed;
    zs.next_out = pFUCFB;
    zs.avail_out = size;
    int err = inflateInit(&zs);
    if (err == Z_OK) {
        // Z_FINISH asks for the whole stream in one call, so Z_STREAM_END is the one result that
        // counts as success.
        err = inflate(&zs, Z_FINISH);
        *produced = static_cast<u32>(zs.total_out);
        inflateEnd(&zs);
        // A full output buffer means the entry is larger than announced; space left over means the
        // packed data stopped early.
        if (err == Z_OK || err == Z_BUF_ERROR)
            // Out of output space, or the input ended before the stream did.
            err = zs.avail_out == 0 ? Z_BUF_ERROR : Z_DATA_ERROR;
        else if (err == Z_NEED_DICT)
            err = Z_DATA_ERROR;
    }
    const char* dynamic = FUCFBDynamic ? " (dynamic)" : "";
    // Used for the log text only; the address is cut to 32 bits.
    unsigned int at = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(pFUCFB));
    switch (err) {
    case Z_STREAM_END:
        return 0;
    case Z_MEM_ERROR:
        DPRINTF("FUCSeek():  Out of memory during file decompression (buffer 0x%x, size %d)!%s\n", at,
                static_cast<int>(size), dynamic);
        return FUCERROR_NOMEMORY;
    case Z_BUF_ERROR:
        DPRINTF("FUCSeek():  Exceeded allocated decompression buffer (buffer 0x%x, size %d)!%s\n", at,
                static_cast<int>(size), dynamic);
        return FUCERROR_BUFFERTOOSMALL;
    case Z_DATA_ERROR:
        DPRINTF("FUCSeek():  Corrupted data passed to uncompress()!%s\n", dynamic);
        return FUCERROR_CORRUPT;
    default:
        DPRINTF("FUCSeek():  Unknown error %d from uncompress()!%s\n", err, dynamic);
        return FUCERROR_CORRUPT;
    }
}

// Makes `entry` the one held in pFUCFB and returns 0, or a FUCERROR code. The bytes stay valid
// until another entry is loaded, the buffer is switched or the archive is closed, so a caller
// using them across calls should hold FUCLock.
int FUCSeek(int entry)
{
    Guard g(sLock);
    if (!pFUCTOC)
        return FUCERROR_NOTOPEN;
    if (entry < 0 || static_cast<u32>(entry) >= pFUCTOC->entryCount)
        return FUCERROR_SEEK;
    // Repeated reads of one file end here and cost no further disc access or inflating.
    if (entry == FUCFBTOCEntry)
        return 0;
    const char* path = pFUCTOC->path[entry];
    u32 packed = PackedSize(static_cast<u32>(entry));
    u32 size = *pFUCTOC->unpackedSize[entry];
    u8* input;
    u8* temporary = nullptr;  // lent mode: packed data that does not fit beside the output

    if (FUCFBDynamic) {
        // The old entry is freed before the new one is allocated, so the two are not in memory
        // together.
        FreeDynamicBuffers();
        FUCFBTOCEntry = -1;
        // An empty entry still gets a byte, so a null pointer can only mean failure.
        pFUCFB = static_cast<u8*>(RwMalloc(size ? size : 1));
        if (!pFUCFB) {
            DPRINTF("FUCSeek():  Failed to allocate %d bytes for \"%s\"!\n", static_cast<int>(size), path);
            return FUCERROR_NOMEMORY;
        }
        pFUCFBInFile = static_cast<u8*>(RwMalloc(packed));
        if (!pFUCFBInFile) {
            FreeDynamicBuffers();
            DPRINTF("FUCSeek():  Couldn't allocate %d bytes for \"%s\" read!\n", static_cast<int>(packed), path);
            return FUCERROR_NOMEMORY;
        }
        input = pFUCFBInFile;
    } else {
        // The lent buffer is about to be overwritten, so its old entry no longer counts as loaded
        // even if a later step fails.
        FUCFBTOCEntry = -1;
        if (packed > FUCFBSize) {
            DPRINTF("FUCSeek():  Insufficient read buffer (%d bytes) for \"%s\".\n", static_cast<int>(FUCFBSize), path);
            return FUCERROR_BUFFERTOOSMALL;
        }
        if (size > FUCFBSize) {
            DPRINTF("FUCSeek():  Insufficient file buffer (%d bytes) for \"%s\".\n", static_cast<int>(FUCFBSize), path);
            return FUCERROR_BUFFERTOOSMALL;
        }
        // Packed data goes to the tail of the lent buffer while output grows from the front. With
        // 1000 bytes and 300 packed, input starts at 700; an entry of 800 would run into it and so
        // needs the temporary buffer.
        input = pFUCFB + FUCFBSize - packed;
        if (static_cast<u64>(size) + packed > FUCFBSize) {
            DPRINTF("\nFUCSeek():  WARNING:  \"%s\" combined buffers exceed %d bytes provided.\n"
                    "            File decompression failure is possible!\n\n",
                    path, static_cast<int>(FUCFBSize));
            // Inflating over unread input is never safe: the packed bytes go elsewhere.
            temporary = static_cast<u8*>(RwMalloc(packed));
            if (!temporary) {
                DPRINTF("FUCSeek():  Couldn't allocate %d bytes for \"%s\" read!\n", static_cast<int>(packed), path);
                return FUCERROR_NOMEMORY;
            }
            input = temporary;
        }
    }

    int result = 0;
    if (SourceSeek(pFUCTOC, *pFUCTOC->dataOffset[entry]) != 0) {
        DPRINTF("FUCSeek():  Failed to seek to %.8x in \"%s\".\n", *pFUCTOC->dataOffset[entry], pFUCTOC->name);
        result = FUCERROR_SEEK;
    } else {
        // Loads on other threads skip the display callback.
        if (sLoadDisplay && std::this_thread::get_id() == sMainThread)
            sLoadDisplay();
        u32 got = SourceRead(pFUCTOC, input, packed);
        if (got != packed) {
            DPRINTF("FUCSeek():  Only read %d bytes from \"%s\", expected %d.\n", static_cast<int>(got), pFUCTOC->name,
                    static_cast<int>(packed));
            result = FUCERROR_CORRUPT;
            NoteDamage(pFUCTOC->name, "short read");
        } else {
            u32 produced = 0;
            result = Inflate(input, packed, size, &produced);
            // The stream ended properly but gave fewer bytes than the table promises, which would
            // leave the end of the buffer unset.
            if (result == 0 && produced != size) {
                DPRINTF("FUCSeek():  File \"%s\" size mismatch!  File corrupted.\n", path);
                result = FUCERROR_CORRUPT;
            }
            if (result == FUCERROR_CORRUPT)
                NoteDamage(pFUCTOC->name, (std::string("damaged member ") + path).c_str());
        }
    }
    if (temporary)
        RwFree(temporary);
    // FUCFBTOCEntry is still -1 at this point, so a later call tries the load again.
    if (result != 0) {
        if (FUCFBDynamic)
            FreeDynamicBuffers();
        return result;
    }
    // Recorded only once the entry is fully unpacked and its size agrees with the table.
    FUCFBTOCEntry = entry;
    return 0;
}

// --- the replacement file functions --------------------------------------------------------

static bool ReaderReady() { return SavedRWFileFunctionsSet && pFUCTOC; }

// An archive handle is one held in an open-file slot (the magic alone could be an outside
// handle's data).
static FUCFILE* ArchiveHandle(void* handle)
{
    if (!handle || !pFUCTOC)
        return nullptr;
    // The pointer is compared before the magic is read, so an outside handle is never
    // dereferenced.
    for (FUCFILE* f : pFUCTOC->openFiles)
        if (f == handle && f->magic == FUC_FILE_MAGIC)
            return f;
    return nullptr;
}

// Looks in the archive first, then tests the outside file system by opening the file for reading
// and closing it at once.
int _FUCfexist(const char* name)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfopen():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfexist), FUCERROR_NOTOPEN, name);
        return 0;
    }
    char buffer[kMaxName];
    const char* text;
    const char* outside = name;
    if (name && NormaliseName(name, buffer, sizeof(buffer), &text)) {
        if (FindNormalised(text) >= 0)
            return 1;
        // The outside system gets the upper-cased name with '/' separators, prefix included.
        outside = buffer;
    }
    if (outside) {
        void* f = SavedRWFileFunctions.rwfopen(outside, "r");
        if (f) {
            SavedRWFileFunctions.rwfclose(f);
            return 1;
        }
    }
    DPRINTF("_FUCfexist():  Failed to find \"%s\".\n", name ? name : "");
    REPORT(WHERE(_FUCfexist), FUCERROR_NOTFOUND, name);
    return 0;
}

// For an archive entry this only creates a handle; nothing is unpacked until the first read, and
// `mode` is not looked at. An entry in the archive hides an outside file of the same name.
void* _FUCfopen(const char* name, const char* mode)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfopen():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfopen), FUCERROR_NOTOPEN, name, mode);
        return nullptr;
    }
    char buffer[kMaxName];
    const char* text;
    int entry = -1;
    const char* outside = name;
    if (name && NormaliseName(name, buffer, sizeof(buffer), &text)) {
        entry = FindNormalised(text);
        outside = buffer;
    }
    if (entry < 0) {
        DPRINTF("_FUCfopen():  Passing \"%s\" to outside file system\n", outside ? outside : "");
        void* f = outside ? SavedRWFileFunctions.rwfopen(outside, mode) : nullptr;
        if (!f)
            REPORT(WHERE(_FUCfopen), FUCERROR_OUTSIDEFS, name, mode);
        return f;
    }
    // ArchiveHandle recognises handles by these slots, so a handle without one could not be read
    // or closed.
    int slot = -1;
    for (int i = 0; i < FUC_MAX_OPEN_FILES; i++) {
        if (!pFUCTOC->openFiles[i]) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        DPRINTF("_FUCfopen():  Maximum of %d open files already reached.\n", FUC_MAX_OPEN_FILES);
        REPORT(WHERE(_FUCfopen), FUCERROR_TOOMANYFILES, name, mode);
        return nullptr;
    }
    FUCFILE* f = static_cast<FUCFILE*>(RwMalloc(sizeof(FUCFILE)));
    if (!f) {
        DPRINTF("_FUCfopen():  Failed to allocate file pointer buffer.\n");
        REPORT(WHERE(_FUCfopen), FUCERROR_NOMEMORY, name, mode);
        return nullptr;
    }
    f->magic = FUC_FILE_MAGIC;
    f->entry = entry;
    f->size = *pFUCTOC->unpackedSize[entry];
    f->position = 0;
    f->eof = 0;
    // The archive also keeps the handle, so FUCClose can free it if the caller has not closed it.
    pFUCTOC->openFiles[slot] = f;
    return f;
}

// Frees the handle but leaves the unpacked entry in the shared buffer, so opening the same file
// again can reuse it.
int _FUCfclose(void* handle)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfclose():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfclose), FUCERROR_NOTOPEN, handle);
        return -1;
    }
    FUCFILE* f = ArchiveHandle(handle);
    if (!f) {
        int result = SavedRWFileFunctions.rwfclose(handle);
        if (result != 0)
            REPORT(WHERE(_FUCfclose), FUCERROR_OUTSIDEFS, handle);
        return result;
    }
    for (FUCFILE*& slot : pFUCTOC->openFiles)
        if (slot == f)
            slot = nullptr;
    f->magic = 0;
    RwFree(f);
    return 0;
}

size_t _FUCfread(void* buffer, size_t size, size_t count, void* handle)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfread():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfread), FUCERROR_NOTOPEN, buffer, size, count, handle);
        return 0;
    }
    FUCFILE* f = ArchiveHandle(handle);
    if (!f) {
        size_t got = SavedRWFileFunctions.rwfread(buffer, size, count, handle);
        // A short count at the end of the file is normal, so only one without end-of-file is
        // reported.
        if (got < count && !SavedRWFileFunctions.rwfeof(handle))
            REPORT(WHERE(_FUCfread), FUCERROR_OUTSIDEFS, buffer, size, count, handle);
        return got;
    }
    // The flag is set by the read that reaches the end, so it is the following read that reports
    // end-of-file and returns 0.
    if (f->eof || f->position > f->size) {
        f->eof = 1;
        REPORT(WHERE(_FUCfread), FUCERROR_EOF, buffer, size, count, handle);
        return 0;
    }
    size_t bytes;
    if (size == 0 || count == 0)
        return 0;
    if (__builtin_mul_overflow(size, count, &bytes)) {
        DPRINTF("_FUCfread():  Read of %zu x %zu bytes is too large.\n", size, count);
        return 0;
    }
    // Needed on every read because another handle may have loaded its own entry since. Reading two
    // files in turns therefore unpacks them again each time.
    int err = FUCSeek(f->entry);
    if (err != 0) {
        REPORT(WHERE(_FUCfread), static_cast<FUCERROR>(err), buffer, size, count, handle);
        return 0;
    }
    u64 n = bytes;
    // With 100 bytes, position 90 and a request for 5 items of 4, ten bytes are copied, the
    // position moves to 100 and the result is 2 whole items. A read that ends exactly at the end
    // sets the flag too.
    if (f->position + n >= f->size) {
        n = f->size - f->position;
        f->eof = 1;
    }
    std::memcpy(buffer, pFUCFB + f->position, static_cast<size_t>(n));
    f->position += static_cast<u32>(n);
    return static_cast<size_t>(n) / size;
}

char* _FUCfgets(char* buffer, int n, void* handle)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfgets():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfgets), FUCERROR_NOTOPEN, buffer, n, handle);
        return nullptr;
    }
    FUCFILE* f = ArchiveHandle(handle);
    if (!f) {
        char* result = SavedRWFileFunctions.rwfgets(buffer, n, handle);
        if (!result && !SavedRWFileFunctions.rwfeof(handle))
            REPORT(WHERE(_FUCfgets), FUCERROR_OUTSIDEFS, buffer, n, handle);
        return result;
    }
    if (n < 1 || !buffer)
        return nullptr;
    if (f->eof || f->position > f->size) {
        f->eof = 1;
        REPORT(WHERE(_FUCfgets), FUCERROR_EOF, buffer, n, handle);
        return nullptr;
    }
    int err = FUCSeek(f->entry);
    if (err != 0) {
        REPORT(WHERE(_FUCfgets), static_cast<FUCERROR>(err), buffer, n, handle);
        return nullptr;
    }
    int copied = 0;
    u32 at = f->position;
    // One byte is kept for the terminator, so n of 5 copies at most 4 characters and n of 1 gives
    // an empty string.
    while (copied < n - 1 && at < f->size) {
        char c = static_cast<char>(pFUCFB[at++]);
        buffer[copied++] = c;
        if (c == '\n')
            break;
    }
    buffer[copied] = 0;
    f->position = at;
    if (f->position >= f->size)
        f->eof = 1;
    // A line ending of "\r\n" is returned as "\n", as in text mode. The file position has already
    // moved past both bytes, so it may advance further than the string's length.
    if (copied >= 2 && buffer[copied - 2] == '\r' && buffer[copied - 1] == '\n') {
        buffer[copied - 2] = '\n';
        buffer[copied - 1] = 0;
    }
    return buffer;
}

int _FUCfeof(void* handle)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfeof():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfeof), FUCERROR_NOTOPEN, handle);
        return 0;
    }
    if (FUCFILE* f = ArchiveHandle(handle))
        return f->eof;
    return SavedRWFileFunctions.rwfeof(handle);
}

int _FUCfseek(void* handle, long offset, int origin)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        DPRINTF("_FUCfseek():  no .FUC file open!\n");
        REPORT(WHERE(_FUCfseek), FUCERROR_NOTOPEN, handle, offset, origin);
        return -1;
    }
    FUCFILE* f = ArchiveHandle(handle);
    if (!f) {
        int result = SavedRWFileFunctions.rwfseek(handle, offset, origin);
        if (result != 0)
            REPORT(WHERE(_FUCfseek), FUCERROR_OUTSIDEFS, handle, offset, origin);
        return result;
    }
    // Signed 64-bit arithmetic keeps a negative offset from wrapping the unsigned position.
    s64 target;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<s64>(f->position) + offset;
        break;
    case SEEK_END:
        target = static_cast<s64>(f->size) + offset;
        break;
    default:
        REPORT(WHERE(_FUCfseek), FUCERROR_SEEK, handle, offset, origin);
        return -1;
    }
    if (target < 0) {
        DPRINTF("_FUCfseek():  Seek before file start in \"%s\".\n", pFUCTOC->path[f->entry]);
        REPORT(WHERE(_FUCfseek), FUCERROR_SEEK, handle, offset, origin);
        return -1;
    }
    // Seeking past the end is accepted and the position is capped at the 32-bit limit. The flag is
    // worked out from the uncapped target, so seeking back inside the file clears it and seeking
    // to the exact end sets it.
    f->position = target > 0xffffffffll ? 0xffffffffu : static_cast<u32>(target);
    f->eof = static_cast<u64>(target) >= f->size;
    return 0;
}

int _FUCftell(void* handle)
{
    Guard g(sLock);
    if (!ReaderReady()) {
        REPORT(WHERE(_FUCftell), FUCERROR_NOTOPEN, handle);
        return -1;
    }
    if (FUCFILE* f = ArchiveHandle(handle))
        return static_cast<int>(f->position);
    int result = SavedRWFileFunctions.rwftell(handle);
    if (result == -1)
        REPORT(WHERE(_FUCftell), FUCERROR_OUTSIDEFS, handle);
    return result;
}

// Replaces the engine's current texture dictionary with the one in entry 0, which must hold that
// kind of data. Returns 1, or 0 with the current dictionary unchanged.
int FUCLoadTextureDictionary()
{
    Guard g(sLock);
    if (!pFUCTOC) {
        REPORT(WHERE(FUCLoadTextureDictionary), FUCERROR_NOTOPEN);
        return 0;
    }
    RwTexDictionary* dict = nullptr;
    if (FUCSeek(0) == 0) {
        // The stream reads straight from the shared buffer, so the lock has to stay held until the
        // dictionary has been read.
        RwMemory memory = {pFUCFB, *pFUCTOC->unpackedSize[0]};
        if (RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory)) {
            if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
                dict = RwTexDictionaryStreamRead(stream);
            RwStreamClose(stream, nullptr);
        }
    }
    if (!dict) {
        REPORT(WHERE(FUCLoadTextureDictionary), FUCERROR_CORRUPT);
        return 0;
    }
    // The old dictionary is destroyed only after the new one has loaded.
    if (RwTexDictionary* current = RwTexDictionaryGetCurrent())
        RwTexDictionaryDestroy(current);
    RwTexDictionarySetCurrent(dict);
    return 1;
}

// The error callback's view of "one of the file functions in the engine's file interface".
bool FUCIsInstalledFunction(void* where)
{
    RwFileFunctions* io = RwOsGetFileInterface();
    if (!io)
        return false;
    // Includes the slots that are not replaced, and reflects the interface as it is now: the
    // replacements are found here while they are installed.
    void* slots[] = {reinterpret_cast<void*>(io->rwfexist), reinterpret_cast<void*>(io->rwfopen),
                     reinterpret_cast<void*>(io->rwfclose), reinterpret_cast<void*>(io->rwfread),
                     reinterpret_cast<void*>(io->rwfwrite), reinterpret_cast<void*>(io->rwfgets),
                     reinterpret_cast<void*>(io->rwfputs),  reinterpret_cast<void*>(io->rwfeof),
                     reinterpret_cast<void*>(io->rwfseek),  reinterpret_cast<void*>(io->rwfflush),
                     reinterpret_cast<void*>(io->rwftell)};
    for (void* s : slots)
        if (s == where)
            return true;
    return false;
}
