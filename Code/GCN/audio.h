// Sound: one bank of samples at a time (front end or stage), one-shot sounds on a pool of 64
// voices, the four loop channels (two music, two ambience) driven by the volume settings,
// pause and resume, and clean-up before a bank change.
#pragma once
#include "ax/ax.h"
#include "ax/sp.h"
#include "types.h"

// An index into the loaded bank's sound table.
typedef int SFXENUM;

#define AUDIO_VOICES 64
#define AUDIO_NO_ID 999
#define AUDIO_MULTIPLIERS 50

struct VoiceSlot {
    AXVPB* voice;
    SPSoundEntry* entry;
    int id;
    int paused;
};

extern VoiceSlot demo_voice[AUDIO_VOICES];
extern int MusicScheme;   // 1 music on, 0 off
extern int MusicVolume;   // 0..20
extern int EffectVolume;  // 0..20, also scales the ambience
extern SPSoundTable* sp_table;
extern float SFXVolMultipliers[AUDIO_MULTIPLIERS];
extern float MusicVolMultiplier;
extern float AmbientVolMultiplier;
extern AXVPB* MusicChannel1;  // music
extern AXVPB* MusicChannel2;  // music
extern AXVPB* MusicChannel3;  // ambience
extern AXVPB* MusicChannel4;  // ambience
extern int MusicIsPaused;
extern int MusicAtZero;
extern int AmbientAtZero;
extern int LastScheme;
extern int AudioInitialized;
extern const char16_t* aMusicSchemeStrings[2];

void AudioInit();
void AudioLoadSFX(int level);
void AudioLoadStream(int level, SFXENUM unused);
AXVPB* PlaySFX(SFXENUM sound, int id, int, float, float);
void StopSFX(SFXENUM unused, int id);
void StreamSetVolume();
void PauseAudio();
void ResumeAudio();
void CleanupSound();
void AudioHeartBeat();
void ax_demo_callback();
void ax_drop_voice_callback(void* voice);

// Tests: every PlaySFX (play 1) and StopSFX (play 0) call with its sound and id, before it acts.
typedef void (*AudioTraceFunc)(int play, SFXENUM sound, int id);
void AudioSetTrace(AudioTraceFunc trace);

// The fader (0.1 dB) of a volume setting 0..20 scaled by a multiplier.
int AudioFader(int volume, float multiplier);
