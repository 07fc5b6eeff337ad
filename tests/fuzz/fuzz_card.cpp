// Fuzzes the card folder: the input is one ".gci" file among a sound one; a mount, the status of
// every file, a whole read of each of this game's files and the worker's listing (comments, images,
// icon timetable) must stay inside what they read.
#include "GCN/cardutil.h"
#include "card/card.h"
#include "card/cardtest.h"
#include "pc/pcconfig.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

static CardUtilDirent sDirectory[CARD_MAX_FILE];
static unsigned char sStack[16384];

static void WaitIdle()
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (CardUtilResultCode() == -1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fs::path dir;
    if (dir.empty()) {
        dir = fs::temp_directory_path() / ("fuzz_card_" + std::to_string(getpid()));
        PCGetConfig().cardDir = dir.string();
        CardUtilInit(sStack + sizeof sStack, sizeof sStack, 18);
    }
    if (size > 64 + 8 * 8192)
        return 0;
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (FILE* f = std::fopen((dir / "input.gci").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CARDTestReset();
    if (CARDMount(0, nullptr, nullptr) != 0)
        return 0;
    CARDFileInfo file;
    if (CARDCreate(0, "~SOUND", 8192, &file) == 0)
        CARDClose(&file);
    unsigned sum = 0;
    for (s32 i = 0; i < CARD_MAX_FILE; i++) {
        CARDStat st;
        if (CARDGetStatus(0, i, &st) != 0 || CARDFastOpen(0, i, &file) != 0)
            continue;
        std::vector<unsigned char> bytes(st.length);
        if (CARDRead(&file, bytes.data(), static_cast<s32>(st.length), 0) == 0)
            for (unsigned char b : bytes)
                sum += b;
        CARDSetStatus(0, i, &st);
        CARDClose(&file);
    }
    while (CardUtilList(0, sDirectory) != 0)
        WaitIdle();
    WaitIdle();
    int n = CardUtilLockDirectory();
    for (int i = 0; i < n; i++)
        sum += static_cast<unsigned>(CardUtilDrawAnimatedIcon(&sDirectory[i], 0, 0, 32) + sDirectory[i].comment[1][31]);
    CardUtilUnlockDirectory();
    CARDUnmount(0);
    return static_cast<int>(sum & 0);
}
