// Stand-in for the console's mixer library: per-voice input level, fader (both in 0.1 dB),
// pan, mute and auxiliary sends, turned into the voice gains of ax.h. Set calls are kept as
// pending settings and reach the voices at MIXUpdateSettings; MIXInitChannel applies at once.
#pragma once
#include "ax/ax.h"

#define MIX_SOUND_MODE_STEREO 0
#define MIX_SOUND_MODE_MONO 1  // pan ignored; output is still two channels

#define MIX_MODE_NORMAL 0
#define MIX_SILENT_DB -904  // at or below this level (0.1 dB) a channel is silent

void MIXInit();
void MIXQuit();
void MIXSetSoundMode(u32 mode);
u32 MIXGetSoundMode();

// input, auxA, auxB, fader in 0.1 dB; pan 0 (left) .. 64 (centre) .. 127 (right); span is kept
// for the surround field (not used in stereo).
void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader);
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, int dB);
void MIXSetFader(AXVPB* voice, int dB);
int MIXGetFader(AXVPB* voice);
void MIXSetPan(AXVPB* voice, int pan);
void MIXMute(AXVPB* voice);
void MIXUnMute(AXVPB* voice);
BOOL MIXIsMute(AXVPB* voice);
// Pushes pending settings to the voices. Without an output device it also advances the
// voices by one displayed frame of output (1/60 s), so finished sounds end and are freed.
void MIXUpdateSettings();

// Host: the linear gain of a level in 0.1 dB (0 at or below MIX_SILENT_DB).
float MIXDbToGain(int dB);
