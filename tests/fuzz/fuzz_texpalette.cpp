// Fuzzes the texture-palette parser: every descriptor it hands out must point inside the file.
#include "GCN/texPalette.h"
#include "os/os.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The first call builds an OS heap from the arena and makes it current, which the parser may then
// allocate from. Each input up to 1 MiB is copied, unpacked and read through its descriptors. The
// copy must outlive those reads, so it is freed last.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        void* lo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
        OSSetCurrentHeap(OSCreateHeap(lo, OSGetArenaHi()));
        ready = true;
    }
    if (size > (1u << 20))
        return 0;
    // An empty input still gets a one-byte block.
    u8* file = static_cast<u8*>(std::malloc(size ? size : 1));  // exact size: overreads are caught
    std::memcpy(file, data, size);
    TEXPalette* p = UnpackTexPalette(file, static_cast<u32>(size), 0);
    if (p) {
        unsigned sum = 0;
        for (u32 i = 0; i < p->numDescriptors; i++) {
            TEXDescriptor* d = TEXGet(p, static_cast<int>(i));
            if (d->textureHeader)
                for (u32 b = 0; b < d->textureHeader->dataSize; b++)
                    sum += d->textureHeader->data[b];
            // A CLUT entry takes two bytes: 16 entries read 32.
            if (d->clutHeader)
                for (u32 b = 0; b < d->clutHeader->numEntries * 2u; b++)
                    sum += d->clutHeader->data[b];
        }
        if (sum == 0x12345678)
            std::abort();  // keeps the reads
        TexFreeFunc(&p);
    }
    std::free(file);
    return 0;
}
