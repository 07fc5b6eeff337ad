// Mixer cost: CPU time to produce one second of 48 kHz stereo output with 64 looping voices
// (4-tap resampling from 22.05 kHz), no output device.
#include "ax/ai.h"
#include "ax/ar.h"
#include "ax/ax.h"
#include "ax/mix.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

// Loads one sound into audio memory, starts the voices on it as endless loops, then times repeated
// one-second mixes and prints the mean cost, both in milliseconds and as a fraction of real time.
int main()
{
    AIHostSetOutputEnabled(FALSE);
    static u32 stack[4];
    ARInit(stack, 4);
    AXInit();
    MIXInit();
    const u32 len = 22050;
    u32 base = ARAlloc(len * 2);
    auto* mem = reinterpret_cast<s16*>(ARHostBytes(base, len * 2));
    for (u32 i = 0; i < len; i++)
        mem[i] = static_cast<s16>((i * 7919u) % 20000u) - 10000;
    for (int v = 0; v < AX_MAX_VOICES; v++) {
        AXVPB* p = AXAcquireVoice(AX_PRIORITY_MAX, nullptr, 0);
        // The allocation is in bytes but voices address 16-bit samples, hence base / 2, and the
        // end address is the last sample itself. Starts lie 100 samples apart: voice 63 begins at
        // 6300, inside the 22050-sample loop.
        AXPBADDR a{AX_PB_LOOP_ON, base / 2, base / 2 + len - 1, base / 2 + v * 100};
        AXSetVoiceAddr(p, &a);
        AXSetVoiceSrcRatio(p, 22050.0f / AX_OUTPUT_RATE);
        AXSetVoiceSrcType(p, AX_SRC_TYPE_4TAP);
        // Steps of 2 spread the voices across the pan range: voice 63 gets 126.
        MIXInitChannel(p, 0, 0, -960, -960, v * 2, 127, -200);
        AXSetVoiceState(p, AX_PB_STATE_RUN);
    }
    std::vector<s16> out(2 * AX_OUTPUT_RATE);
    AXMix(out.data(), AX_OUTPUT_RATE);  // warm up
    const int seconds = 10;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < seconds; i++)
        AXMix(out.data(), AX_OUTPUT_RATE);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("mixer_ms_per_second_64_voices: %.3f\n", ms / seconds);
    std::printf("mixer_realtime_fraction_64_voices: %.5f\n", ms / seconds / 1000.0);
    return 0;
}
