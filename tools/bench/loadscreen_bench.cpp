// The first front-end load as the player meets it, headless (offscreen GL, unpaced) on the
// generated disc with a fresh card: the start-up from the engine to the end of the load screen
// of 191 steps, the wall time of that load, and the steps its bar reached; then a match (the
// stand-in modes) and the reload of the front end after it with the steps reached beside 70.
//   loadscreen_bench [disc folder]   (default: the build's generated disc)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frontend/loadscr.h"
#include "pad/pad.h"
#include "pc/pcconfig.h"
#include "shell/debug.h"
#include "shell/main.h"
#include "vi/vi.h"

namespace {

using Clock = std::chrono::steady_clock;

struct LoadSeen {
    bool seen = false;
    Clock::time_point first, last;
    int steps = 0;
};
LoadSeen sFirst, sReload;
int sPass = 0;

// Every developer-log line (each archive opened and closed) samples the load screen.
void Sample(const char*)
{
    if (!LoadScreenInitialized)
        return;
    LoadSeen* load = nullptr;
    if (sPass == 0 && LoadDisplayUpdateTarget == LOADSTEPS_FRONTEND_FIRST)
        load = &sFirst;
    else if (sPass == 2 && LoadDisplayUpdateTarget == LOADSTEPS_FRONTEND_RELOAD)
        load = &sReload;
    if (!load)
        return;
    const Clock::time_point now = Clock::now();
    if (!load->seen)
        load->first = now;
    load->seen = true;
    load->last = now;
    if (LoadDisplayUpdateCount > load->steps)
        load->steps = LoadDisplayUpdateCount;
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main(int argc, char** argv)
{
    PCConfig& cfg = PCGetConfig();
    cfg.headless = true;
    cfg.discDir = argc > 1 ? argv[1] : PINVALE_BENCH_DISC;
    const std::filesystem::path card = std::filesystem::temp_directory_path() / "pinvale_loadscreen_bench_card";
    std::filesystem::remove_all(card);
    cfg.cardDir = card.string();
    cfg.frames = 20000;  // a front end that never starts a match still ends
    DebugSetSink(Sample);

    const Clock::time_point start = Clock::now();
    if (!MainStartUp()) {
        std::fprintf(stderr, "the game did not start\n");
        return 1;
    }
    // Start pressed every other frame: the splashes and the title hand over at once.
    std::string script;
    for (u32 f = VIGetPresentCount(); f < VIGetPresentCount() + 20000; f += 2)
        script += std::to_string(f) + " 0 Start\n" + std::to_string(f + 1) + " 0 -\n";
    PADLoadScript(script.c_str(), "bench");
    MainRunPass();  // the intro, the menu, a match, and the reload's start
    sPass = 2;
    if (!ApplicationQuitting)
        MainRunPass();
    DebugSetSink(nullptr);

    if (sFirst.seen) {
        std::printf("frontend_first_boot_to_loaded_ms: %.1f\n", Ms(start, sFirst.last));
        std::printf("frontend_first_load_ms: %.1f\n", Ms(sFirst.first, sFirst.last));
        std::printf("frontend_first_steps: %d (target %d)\n", sFirst.steps, LOADSTEPS_FRONTEND_FIRST);
    } else {
        std::printf("frontend_first_steps: not seen (target %d)\n", LOADSTEPS_FRONTEND_FIRST);
    }
    if (sReload.seen) {
        std::printf("frontend_reload_ms: %.1f\n", Ms(sReload.first, sReload.last));
        std::printf("frontend_reload_steps: %d (target %d)\n", sReload.steps, LOADSTEPS_FRONTEND_RELOAD);
    } else {
        std::printf("frontend_reload_steps: not seen (target %d)\n", LOADSTEPS_FRONTEND_RELOAD);
    }
    ApplicationQuitting = 1;
    MainShutDown();
    std::filesystem::remove_all(card);
    return 0;
}
