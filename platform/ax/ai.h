// Stand-in for the console's audio interface: the output device (SDL audio, 48 kHz, 16-bit
// stereo). Headless runs use SDL's dummy driver; with no device at all the game runs silent.
#pragma once
#include "types.h"

typedef void (*AIHostMixer)(s16* out, u32 frames);

void AIInit(u8* stack);
u32 AIGetDSPSampleRate();

// Host extensions.
// The function the device pulls its output from (the voice library installs its mixer).
void AIHostSetMixer(AIHostMixer mixer);
// FALSE before AIInit: no device is opened and nothing advances the voices but explicit
// AXMix calls (tests).
void AIHostSetOutputEnabled(BOOL enabled);
BOOL AIHostOutputOpen();
// With output enabled but no device open: runs the mixer for `frames` into a scratch buffer.
void AIHostAdvanceIfSilent(u32 frames);
void AIHostShutdown();
