// Fuzzes the archive reader with an archive image held in memory: open, lookups, unpacking in
// both buffer modes, reads, line reads and seeks through the installed file functions.
#include "rwcore.h"
#include "archive/fucuse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Memory functions with a budget, as the game's heap has one.
static void* CappedMalloc(size_t n)
{
    if (n > (16u << 20))
        return nullptr;
    return std::malloc(n);
}

// An outside file system where nothing exists.
static RwBool NoExist(const RwChar*) { return 0; }
static void* NoOpen(const RwChar*, const RwChar*) { return nullptr; }
static int NoClose(void*) { return -1; }
static size_t NoRead(void*, size_t, size_t, void*) { return 0; }
static RwChar* NoGets(RwChar*, int, void*) { return nullptr; }
static int NoEof(void*) { return 1; }
static int NoSeek(void*, long, int) { return -1; }
static int NoTell(void*) { return -1; }

static void IgnoreError(void*, FUCERROR, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::vector<unsigned char> lent(128 * 1024);  // the largest lent size the mode byte picks
    if (!ready) {
        RwOsGetMemoryInterface()->rwmalloc = CappedMalloc;
        RwFileFunctions* io = RwOsGetFileInterface();
        io->rwfexist = NoExist;
        io->rwfopen = NoOpen;
        io->rwfclose = NoClose;
        io->rwfread = NoRead;
        io->rwfgets = NoGets;
        io->rwfeof = NoEof;
        io->rwfseek = NoSeek;
        io->rwftell = NoTell;
        FUCSetErrorCallback(IgnoreError);
        ready = true;
    }
    if (size < 1)
        return 0;
    // The first byte picks the buffer mode and the lent size; the rest is the archive.
    u8 mode = data[0];
    std::vector<u8> image(data + 1, data + size);  // exact size: overreads are caught
    if (mode & 1)
        FUCSetFileBuffer(lent.data(), 1024u << (mode >> 5));
    else
        FUCSetFileBuffer(nullptr, 0);
    FUCRegisterMemoryImage(image.data(), static_cast<unsigned int>(image.size()));
    if (FUCOpen(reinterpret_cast<char*>(image.data()), (mode >> 1) & 1, 1)) {
        RwFileFunctions* io = RwOsGetFileInterface();
        u32 n = pFUCTOC->entryCount < 6 ? pFUCTOC->entryCount : 6;
        for (u32 i = 0; i < n; i++) {
            const char* name = pFUCTOC->path[i];
            FUCFindFile(name);
            void* f = io->rwfopen(name, "rb");
            if (!f)
                continue;
            char buf[300];
            io->rwfread(buf, 1, 100, f);
            io->rwfgets(buf, sizeof(buf), f);
            io->rwfseek(f, -3, SEEK_CUR);
            io->rwfread(buf, 7, 40, f);
            io->rwfseek(f, 0, SEEK_END);
            io->rwfeof(f);
            io->rwftell(f);
            io->rwfclose(f);
        }
        FUCFindFile("C:\\X\\NAME.BIN");
        FUCClose();
    }
    FUCRegisterMemoryImage(image.data(), 0);
    FUCSetFileBuffer(nullptr, 0);
    return 0;
}
