// Archive unpack throughput: a 1 MB member (mixed text-like and noisy data) unpacked again and
// again through the reader, in per-entry allocation mode and in lent-buffer mode.
#include "rwcore.h"
#include "archive/fucuse.h"
#include "archive/fucwrite.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

static void Ignore(void*, FUCERROR, ...) {}

static double Run(std::vector<u8>* image, u32 size, void* lent, unsigned lentSize)
{
    FUCSetFileBuffer(lent, lentSize);
    FUCRegisterMemoryImage(image->data(), static_cast<unsigned>(image->size()));
    if (!FUCOpen(reinterpret_cast<char*>(image->data()), 0, 1))
        return 0;
    const int rounds = 40;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++) {
        FUCFBTOCEntry = -1;  // force a fresh unpack
        if (FUCSeek(0) != 0)
            return 0;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FUCClose();
    FUCRegisterMemoryImage(image->data(), 0);
    FUCSetFileBuffer(nullptr, 0);
    return rounds * (size / 1e6) / seconds;
}

int main()
{
    FUCSetErrorCallback(Ignore);
    const u32 size = 1u << 20;
    std::vector<u8> data(size);
    u32 seed = 7;
    for (u32 i = 0; i < size; i++) {
        seed = seed * 1664525u + 1013904223u;
        // Runs of words with some noise: compresses roughly 3:1, like model and texture data.
        data[i] = (i & 1023) < 700 ? static_cast<u8>("bowling lane pins "[(i / 3) % 18]) : static_cast<u8>(seed >> 24);
    }
    std::vector<u8> image;
    std::string error;
    if (!FUCWriteArchive({{"C:\\PINVALE\\BENCH.BIN", data}}, 9, &image, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<u8> lent(2 * size + 4096);
    std::printf("fuc_unpack_dynamic_mb_per_s: %.1f\n", Run(&image, size, nullptr, 0));
    std::printf("fuc_unpack_lent_mb_per_s: %.1f\n", Run(&image, size, lent.data(), static_cast<unsigned>(lent.size())));
    std::printf("fuc_archive_bytes: %zu\n", image.size());
    return 0;
}
