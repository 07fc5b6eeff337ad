// The card service's per-frame pass with a card present and nothing queued (a probe around the
// worker's mount and unmount requests), on a card of 127 files.
#include "GCN/cardutil.h"
#include "GCN/memcard.h"
#include "card/card.h"
#include "card/cardtest.h"
#include "menu/menu.h"
#include "pc/pcconfig.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

int main()
{
    fs::path dir = fs::temp_directory_path() / ("cardservice_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    PCGetConfig().cardDir = dir.string();
    CARDTestReset();
    if (CARDMount(0, nullptr, nullptr) != 0 || !CARDTestFill(251 - 127, 0)) {
        std::fprintf(stderr, "cardservice_bench: cannot fill the card in %s\n", dir.c_str());
        return 1;
    }
    CARDUnmount(0);
    MemCardInit();
    MemCardUpdate();  // the card arrives
    GameErrorMenuDeactivate(0);
    const int rounds = 5000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; i++)
        MemCardUpdate();
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("memcard_update_us: %.2f\n", us);
    CardUtilShutdown();
    CARDTestReset();
    fs::remove_all(dir);
    return 0;
}
