/*
 * Feeds an SDL audio device from one installed mixer function. With a device open, SDL's audio
 * thread pulls samples through DeviceCallback. Without one, AIHostAdvanceIfSilent runs the same
 * mixer into a discarded buffer, so only one of the two drives the voices.
 */
#include "ax/ai.h"

#include "ax/ax.h"
#include "pc/pcconfig.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Atomic because SDL's thread loads it while another thread may install a mixer.
static std::atomic<AIHostMixer> sMixer{nullptr};
static bool sEnabled = true;
static bool sInit = false;
static SDL_AudioDeviceID sDevice = 0;

static void DeviceCallback(void*, Uint8* stream, int len)
{
    // One stereo frame is two 16-bit samples, 4 bytes: 4096 bytes are 1024 frames.
    u32 frames = static_cast<u32>(len) / 4;
    AIHostMixer mixer = sMixer.load();
    if (mixer)
        mixer(reinterpret_cast<s16*>(stream), frames);
    else
        SDL_memset(stream, 0, static_cast<size_t>(len));
}

void AIInit(u8*)
{
    if (sInit)
        return;
    // Set before anything can fail, so a failed open still counts as initialised and the silent
    // path can run.
    sInit = true;
    if (!sEnabled)
        return;
    // Headless runs open no device: the mixer then advances one displayed frame per heartbeat,
    // so a run with the same input is the same run (a device would mix on wall-clock time).
    if (PCGetConfig().headless)
        return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "pinvale: no audio (%s); running silent\n", SDL_GetError());
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AX_OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = DeviceCallback;
    // The final 0 allows no format changes: SDL converts for the hardware, and the callback's
    // 4-byte frames stay right.
    sDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sDevice == 0) {
        std::fprintf(stderr, "pinvale: no audio device (%s); running silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; no callback runs until this.
    SDL_PauseAudioDevice(sDevice, 0);
}

u32 AIGetDSPSampleRate() { return AX_OUTPUT_RATE; }
void AIHostSetMixer(AIHostMixer mixer) { sMixer = mixer; }
void AIHostSetOutputEnabled(BOOL enabled) { sEnabled = enabled != FALSE; }
BOOL AIHostOutputOpen() { return sDevice != 0 ? TRUE : FALSE; }

void AIHostAdvanceIfSilent(u32 frames)
{
    if (!sInit || !sEnabled || sDevice != 0)
        return;
    AIHostMixer mixer = sMixer.load();
    if (!mixer)
        return;
    static std::vector<s16> scratch;
    scratch.resize(2 * static_cast<size_t>(frames));
    mixer(scratch.data(), frames);
}

void AIHostShutdown()
{
    if (sDevice) {
        SDL_CloseAudioDevice(sDevice);
        sDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    sInit = false;
}
