// Cost of loading and unloading a match scene: LoadSceneAssets then UnloadSceneAssets of level 0
// from the generated disc (the stage, the shared assets, the letters, the computer tables), on
// the recording backend (the CPU work: archive reads, inflation, engine objects).
//   scene_bench [disc folder]   (default: the build's generated disc)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "GCN/dlfs.h"
#include "GCN/gcn.h"
#include "bowler/bowler.h"
#include "dvd/dvd.h"
#include "match/scene.h"
#include "pc/pcconfig.h"
#include "rtbmp.h"
#include "rwhost.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "archive/fucuse.h"
#include "text/font.h"

int main(int argc, char** argv)
{
    PCGetConfig().headless = true;
    PCGetConfig().discDir = argc > 1 ? argv[1] : PINVALE_BENCH_DISC;
    RwEngineSetBackend(rwBACKENDTRACE);
    RwEngineInit(nullptr, 0, 0);
    AttachPlugins();
    RwEngineOpenParams params = {nullptr};
    RwEngineOpen(&params);
    if (!RwEngineStart()) {
        std::fprintf(stderr, "engine did not start\n");
        return 1;
    }
    RwImageRegisterImageFormat("bmp", RtBMPImageRead, RtBMPImageWrite);
    RsGlobal = {640, 480};
    DefaultTextureRead = RwTextureGetReadCallBack();
    RwTextureSetReadCallBack(DolphinTextureRead);
    DVDTestSetSynchronous(TRUE);
    static int fs;
    _rwDolphinFSOpen(&fs, 0, 48);
    static std::vector<unsigned char> buffer(3648760);
    FUCSetFileBuffer(buffer.data(), static_cast<unsigned int>(buffer.size()));

    CurrentLevel = LEVEL_BOWLINGALLEY;
    GameMode = GM_OPENPLAY;
    WorldPointer = &GeometryWorld;
    const int runs = 20;
    std::vector<double> ms;
    for (int run = 0; run < runs; run++) {
        const auto start = std::chrono::steady_clock::now();
        LoadSceneAssets();
        if (run == 0 && (!GeometryWorld.world || !RealPins[0])) {
            std::fprintf(stderr, "the scene did not load from %s\n", PCGetConfig().discDir.c_str());
            return 1;
        }
        UnloadSceneAssets();
        Font_UnloadNonResident();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("scene_load_ms: %.2f\n", ms[ms.size() / 2]);
    std::printf("scene_load_ms_best: %.2f\n", ms.front());
    _rwDolphinFSClose(&fs, 0, 48);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    return 0;
}
