/*
 * Keeps one settings record per voice index and turns level, fader, mute and pan into a left and a
 * right gain for AXSetVoiceGain. The setters only change the record and mark it dirty;
 * MIXUpdateSettings applies the dirty records in one pass under the interrupts lock. Setters do
 * nothing until MIXInitChannel has made the channel active. The auxiliary sends and span are
 * stored but do not enter the gain.
 */
#include "ax/mix.h"

#include "ax/ai.h"
#include "os/os.h"

#include <cmath>

struct MixChannel {
    bool active;
    bool dirty;
    bool mute;
    int input, auxA, auxB, pan, span, fader;
};

static MixChannel sChannels[AX_MAX_VOICES];
static u32 sSoundMode = MIX_SOUND_MODE_STEREO;

static MixChannel* Channel(AXVPB* voice)
{
    if (!voice || voice->index >= AX_MAX_VOICES)
        return nullptr;
    return &sChannels[voice->index];
}

float MIXDbToGain(int dB)
{
    if (dB <= MIX_SILENT_DB)
        return 0.0f;
    // Levels are tenths of a decibel, hence the 200: -60 (-6 dB) gives about 0.501, and 0 gives 1.
    return static_cast<float>(std::pow(10.0, dB / 200.0));
}

static void Apply(AXVPB* voice, MixChannel& c)
{
    c.dirty = false;
    float g = c.mute ? 0.0f : MIXDbToGain(c.input + c.fader);
    // Constant-power pan normalised to unity at the centre.
    float l = 1.0f, r = 1.0f;
    if (sSoundMode == MIX_SOUND_MODE_STEREO && c.pan != 64) {
        int pan = c.pan < 0 ? 0 : (c.pan > 127 ? 127 : c.pan);
        // Two slopes put 64 exactly at 0.5 and 127 exactly at 1. Pan 0 gives left 1.414 and right
        // 0; pan 127 gives the reverse.
        double p = pan < 64 ? pan / 128.0 : 0.5 + (pan - 64) / 126.0;
        const double halfPi = 1.57079632679489661923;
        l = static_cast<float>(std::sqrt(2.0) * std::cos(p * halfPi));
        r = static_cast<float>(std::sqrt(2.0) * std::sin(p * halfPi));
    }
    AXSetVoiceGain(voice, g * l, g * r);
}

void MIXInit()
{
    for (auto& c : sChannels)
        c = MixChannel{};
}

void MIXQuit() { MIXInit(); }
void MIXSetSoundMode(u32 mode) { sSoundMode = mode == MIX_SOUND_MODE_MONO ? mode : MIX_SOUND_MODE_STEREO; }
u32 MIXGetSoundMode() { return sSoundMode; }

void MIXInitChannel(AXVPB* voice, u32, int input, int auxA, int auxB, int pan, int span, int fader)
{
    MixChannel* c = Channel(voice);
    if (!c)
        return;
    BOOL level = OSDisableInterrupts();
    *c = MixChannel{true, false, false, input, auxA, auxB, pan, span, fader};
    Apply(voice, *c);
    OSRestoreInterrupts(level);
}

void MIXReleaseChannel(AXVPB* voice)
{
    if (MixChannel* c = Channel(voice))
        *c = MixChannel{};
}

// Expands to a whole function body, early return included, so it fits only a void function with a
// parameter named voice.
#define MIX_SET(field, value)                                                                                          \
    MixChannel* c = Channel(voice);                                                                                    \
    if (!c || !c->active)                                                                                              \
        return;                                                                                                        \
    c->field = value;                                                                                                  \
    c->dirty = true;

void MIXSetInput(AXVPB* voice, int dB) { MIX_SET(input, dB) }
void MIXSetFader(AXVPB* voice, int dB) { MIX_SET(fader, dB) }
void MIXSetPan(AXVPB* voice, int pan) { MIX_SET(pan, pan) }
void MIXMute(AXVPB* voice) { MIX_SET(mute, true) }
void MIXUnMute(AXVPB* voice) { MIX_SET(mute, false) }

int MIXGetFader(AXVPB* voice)
{
    MixChannel* c = Channel(voice);
    return c ? c->fader : MIX_SILENT_DB;
}

BOOL MIXIsMute(AXVPB* voice)
{
    MixChannel* c = Channel(voice);
    return c && c->mute ? TRUE : FALSE;
}

void MIXUpdateSettings()
{
    BOOL level = OSDisableInterrupts();
    for (int i = 0; i < AX_MAX_VOICES; i++)
        if (sChannels[i].active && sChannels[i].dirty)
            Apply(AXHostVoice(i), sChannels[i]);
    OSRestoreInterrupts(level);
    // Runs after the lock is released and asks for 48000 / 60 = 800 output frames.
    AIHostAdvanceIfSilent(AX_OUTPUT_RATE / 60);
}
