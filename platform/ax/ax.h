// Stand-in for the console voice library: 64 voices played by a software mixer into stereo
// 16-bit output at 48 kHz. Voices read 16-bit mono PCM from auxiliary memory (ar.h), loop or
// stop at their end, and are resampled with a choice of converters. A user callback runs once
// per audio frame (5 ms) while the mixer holds the "interrupts" lock (OSDisableInterrupts).
#pragma once
#include "types.h"

#define AX_MAX_VOICES 64
#define AX_PRIORITY_MAX 31
#define AX_PRIORITY_FREE 0

#define AX_PB_STATE_STOP 0
#define AX_PB_STATE_RUN 1

#define AX_PB_LOOP_OFF 0
#define AX_PB_LOOP_ON 1

#define AX_SRC_TYPE_NONE 0    // nearest sample
#define AX_SRC_TYPE_LINEAR 1  // 2-tap
#define AX_SRC_TYPE_4TAP 2    // 4-tap (Catmull-Rom)

#define AX_MODE_STEREO 0
#define AX_MODE_SURROUND 1

#define AX_OUTPUT_RATE 48000
#define AX_FRAME_SAMPLES 240  // one audio frame: 5 ms of output

struct AXVPB;
typedef void (*AXVoiceCallback)(void* vpb);
typedef void (*AXUserCallback)();

// Sample addresses count 16-bit samples from the start of auxiliary memory (byte address / 2).
// endAddress is the last sample played; a looping voice continues at loopAddress after it.
struct AXPBADDR {
    u16 loopFlag;
    u32 loopAddress;
    u32 endAddress;
    u32 currentAddress;
};

struct AXVPB {
    u32 index;
    u32 priority;  // AX_PRIORITY_FREE when not acquired
    AXVoiceCallback callback;
    u32 userContext;
    u32 state;
    AXPBADDR addr;
    u32 srcType;
    u64 step;                // input samples per output sample, 32.32 fixed point
    u64 frac;                // position between currentAddress and the next sample, 0.32
    float gainL, gainR;      // applied at the start of the next audio frame (ramped)
    float targetL, targetR;  // set by the mixer library
    BOOL rampPending;
    BOOL started;  // has produced output since it was set up
};

void AXInit();
void AXQuit();
BOOL AXIsInit();
void AXSetMode(u32 mode);
u32 AXGetMode();
// Replaces the per-frame user callback; returns the previous one.
AXUserCallback AXRegisterCallback(AXUserCallback callback);

// A free voice, or the lowest-priority voice below `priority` after its drop callback ran;
// NULL when neither exists.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void AXFreeVoice(AXVPB* voice);
void AXSetVoiceState(AXVPB* voice, u16 state);
void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceLoop(AXVPB* voice, u16 loop);
void AXSetVoiceSrcType(AXVPB* voice, u32 type);
// Input rate / output rate.
void AXSetVoiceSrcRatio(AXVPB* voice, float ratio);
// Linear gains of the two output channels (the mixer library sets them); the change is ramped
// over one audio frame once the voice has started.
void AXSetVoiceGain(AXVPB* voice, float left, float right);

// Host: mixes `frames` stereo frames into out (interleaved L, R), advancing every running voice
// and running the user callback at each audio-frame boundary. Takes the interrupts lock.
void AXMix(s16* out, u32 frames);
// Host: the voice record of index 0..63 (tests).
AXVPB* AXHostVoice(int index);
