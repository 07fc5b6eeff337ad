// Memory-card cost on a card folder of 127 files (one block each): the per-frame presence check
// (probe, mount, free blocks, unmount), each call alone, and one 16 KiB write with its rename.
#include "card/card.h"
#include "card/cardtest.h"
#include "pc/pcconfig.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Times card calls in batches and prints the mean microseconds per call. main builds a full card
// in a scratch folder named after the process, then passes small lambdas to MicrosPerCall, which
// includes the loop and the clock reads in its mean. The card's mount state carries over from one
// measurement to the next, so each lambda must leave it as it found it.
template <typename F> static double MicrosPerCall(int rounds, F f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
        f();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
}

int main()
{
    fs::path dir = fs::temp_directory_path() / ("card_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    // The folder has to be set before the reset and the first mount, so that the card is made
    // there and not in the configured place.
    PCGetConfig().cardDir = dir.string();
    CARDTestReset();
    if (CARDMount(0, nullptr, nullptr) != 0 || !CARDTestFill(251 - 126, 1)) {
        std::fprintf(stderr, "card_bench: cannot fill the card in %s\n", dir.c_str());
        return 1;
    }
    CARDFileInfo f;
    if (CARDCreate(0, "BENCH", 16384, &f) != 0) {
        std::fprintf(stderr, "card_bench: cannot create the file\n");
        return 1;
    }
    CARDUnmount(0);
    const int rounds = 2000;
    s32 bytes, files;
    std::printf("card_probe_us: %.2f\n", MicrosPerCall(rounds, [] { CARDProbeEx(0, nullptr, nullptr); }));
    // Mount and unmount are timed as a pair because each round must start from an unmounted card.
    std::printf("card_mount_unmount_us: %.2f\n", MicrosPerCall(rounds, [] {
                    CARDMount(0, nullptr, nullptr);
                    CARDUnmount(0);
                }));
    // Mounted outside the timed lambda, so that the next figure holds the free-block query alone.
    CARDMount(0, nullptr, nullptr);
    std::printf("card_freeblocks_us: %.2f\n", MicrosPerCall(rounds, [&] { CARDFreeBlocks(0, &bytes, &files); }));
    CARDUnmount(0);
    std::printf("card_presence_check_us: %.2f\n", MicrosPerCall(rounds, [&] {
                    CARDProbeEx(0, nullptr, nullptr);
                    CARDMount(0, nullptr, nullptr);
                    CARDFreeBlocks(0, &bytes, &files);
                    CARDUnmount(0);
                }));
    CARDMount(0, nullptr, nullptr);
    CARDOpen(0, "BENCH", &f);
    std::vector<unsigned char> data(16384, 0x5A);
    // Every round rewrites the same 16384 bytes at offset 0, the whole of BENCH, so the file does
    // not grow. 50 rounds are used here, against 2000 for the calls above.
    std::printf("card_write_16k_us: %.1f\n", MicrosPerCall(50, [&] { CARDWrite(&f, data.data(), 16384, 0); }));
    CARDClose(&f);
    CARDUnmount(0);
    CARDTestReset();
    fs::remove_all(dir);
    return 0;
}
