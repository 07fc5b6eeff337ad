/*
 * Loads one sound bank into a fixed ARAM region and plays its sounds on a shared table of voice
 * slots, both one-shots and up to four loops. AudioInit comes first; AudioLoadSFX then loads a
 * level's bank, and AudioLoadStream starts the loops out of that bank. StreamSetVolume applies
 * changed settings to running loops, while a one-shot takes its fader when it starts. Stopping a
 * sound just changes its voice state: ax_demo_callback later frees the voice and its slot. The AX
 * callbacks change the same slots, so playing, stopping, pausing and resuming run with interrupts
 * off.
 */
#include "GCN/audio.h"

#include "ax/ai.h"
#include "ax/ar.h"
#include "ax/mix.h"
#include "os/os.h"
#include "text/textstring.h"
#include "standin/standin.h"
#include "menu/pausemenu.h"

#include <cstring>

VoiceSlot demo_voice[AUDIO_VOICES];
int MusicScheme = 1;
int MusicVolume = 15;
int EffectVolume = 15;
SPSoundTable* sp_table = nullptr;
float SFXVolMultipliers[AUDIO_MULTIPLIERS];
float MusicVolMultiplier = 1.0f;
float AmbientVolMultiplier = 1.0f;
AXVPB* MusicChannel1 = nullptr;
AXVPB* MusicChannel2 = nullptr;
AXVPB* MusicChannel3 = nullptr;
AXVPB* MusicChannel4 = nullptr;
int MusicIsPaused = 0;
int MusicAtZero = 0;
int AmbientAtZero = 0;
int LastScheme = 0;
int AudioInitialized = 0;
const char16_t* aMusicSchemeStrings[2];

static const u32 kUserAramBytes = 0x800000;
static u32 aramUserBase = 0;
static u32 aramUserBaseBackup = 0;
static u32 aramZeroBase = 0;
static u32 aramMemArray[3];
alignas(32) static u8 sTransferBuffer[0x4000];

// --- bank tables ----------------------------------------------------------------------------

enum BankID {
    BANK_FRONTEND,
    BANK_ALLEY,
    BANK_PIRATE,
    BANK_TROPICAL,
    BANK_EGYPT,
    BANK_CASTLE,
    BANK_CASTLEN,
    BANK_LUNAR,
    BANK_WESTERN,
    BANK_WESTERNN,
    BANK_JAPAN,
    BANK_JAPANN,
    // Must stay last: its value is the number of real banks and sizes kBankFiles, besides meaning
    // that a level has no bank.
    BANK_NONE
};

struct BankFiles {
    const char* table;
    const char* samples;
};

static const BankFiles kBankFiles[BANK_NONE] = {
    {"/GCNSND2/frontend.spt", "/GCNSND2/frontend.spd"}, {"/GCNSND1/alley.spt", "/GCNSND1/alley.spd"},
    {"/GCNSND2/pirate.spt", "/GCNSND2/pirate.spd"},     {"/GCNSND2/tropical.spt", "/GCNSND2/tropical.spd"},
    {"/GCNSND1/egypt.spt", "/GCNSND1/egypt.spd"},       {"/GCNSND1/castle.spt", "/GCNSND1/castle.spd"},
    {"/GCNSND1/castlen.spt", "/GCNSND1/castlen.spd"},   {"/GCNSND2/lunar.spt", "/GCNSND2/lunar.spd"},
    {"/GCNSND2/western.spt", "/GCNSND2/western.spd"},   {"/GCNSND2/westernn.spt", "/GCNSND2/westernn.spd"},
    {"/GCNSND1/japan.spt", "/GCNSND1/japan.spd"},       {"/GCNSND1/japann.spt", "/GCNSND1/japann.spd"},
};

static BankID BankOfLevel(int level)
{
    static const BankID kLevels[17] = {BANK_FRONTEND, BANK_ALLEY,    BANK_ALLEY, BANK_PIRATE,  BANK_PIRATE,
                                       BANK_TROPICAL, BANK_TROPICAL, BANK_EGYPT, BANK_EGYPT,   BANK_CASTLE,
                                       BANK_CASTLEN,  BANK_LUNAR,    BANK_LUNAR, BANK_WESTERN, BANK_WESTERNN,
                                       BANK_JAPAN,    BANK_JAPANN};
    // Level -1 is the front end, hence the + 1 on the index: level 9 reads entry 10, BANK_CASTLEN.
    if (level < -1 || level > 15)
        return BANK_NONE;
    return kLevels[level + 1];
}

// The multiplier and loop-channel group of a level: 0 front end, 1 alley-like, 2 pirate,
// 3 tropical, 4 egypt, 5 castle, 6 lunar; -1 none.
static int GroupOfLevel(int level)
{
    // Same index as kLevels. The western and japan levels 12 to 15 share group 1 with the alley
    // although they load their own banks.
    static const int kGroups[17] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 1, 1, 1, 1};
    if (level < -1 || level > 15)
        return -1;
    return kGroups[level + 1];
}

static void SetMultipliers(int lo, int hi, float value)
{
    for (int i = lo; i <= hi && i < AUDIO_MULTIPLIERS; i++)
        SFXVolMultipliers[i] = value;
}

static void SetBankMultipliers(int group)
{
    if (group < 0)
        return;
    SFXVolMultipliers[0] = 0.3f;
    if (group == 0) {
        SFXVolMultipliers[3] = 0.4f;
        SetMultipliers(4, 5, 1.2f);
        return;
    }
    SetMultipliers(3, 9, 1.2f);
    SFXVolMultipliers[10] = 1.1f;
    switch (group) {
    case 2:
        SetMultipliers(11, 14, 1.6f);
        SetMultipliers(15, 20, 0.8f);
        break;
    case 3:
        SetMultipliers(11, 14, 0.9f);
        SetMultipliers(15, 16, 1.1f);
        break;
    case 4:
        SFXVolMultipliers[11] = 0.8f;
        SFXVolMultipliers[12] = 0.6f;
        break;
    case 5:
        SFXVolMultipliers[11] = 1.2f;
        SetMultipliers(12, 13, 1.1f);
        SFXVolMultipliers[14] = 0.8f;
        break;
    case 6:
        SetMultipliers(11, 21, 0.8f);
        break;
    // Group 1 adds nothing: its entries from 11 up stay at the 1.0 that AudioLoadSFX wrote.
    default:
        break;
    }
}

struct LoopChannels {
    int channel[4];  // bank indices of channels 1..4, -1 none
    float music;
    float ambient;
};

// Indexed by GroupOfLevel; the numbers are sounds of that level's bank. Level 2 gives group 2:
// music loops 21 and 22 at 0.8, ambience loops 19 and 20 at 1.4. The front end has a single music
// loop, sound 6.
static const LoopChannels kLoops[7] = {
    {{6, -1, -1, -1}, 0.9f, 1.0f},  {{13, 14, 11, 12}, 0.5f, 1.4f}, {{21, 22, 19, 20}, 0.8f, 1.4f},
    {{19, 20, 17, 18}, 0.6f, 1.6f}, {{15, 16, 13, 14}, 0.5f, 1.4f}, {{15, 16, 13, 14}, 0.7f, 2.0f},
    {{24, 25, 22, 23}, 0.8f, 1.6f},
};

// --- voices ---------------------------------------------------------------------------------

static bool IsLoopChannel(const AXVPB* v)
{
    return v && (v == MusicChannel1 || v == MusicChannel2 || v == MusicChannel3 || v == MusicChannel4);
}

static bool IsMusicChannel(const AXVPB* v) { return v && (v == MusicChannel1 || v == MusicChannel2); }

static void ForgetLoopChannel(const AXVPB* v)
{
    if (MusicChannel1 == v)
        MusicChannel1 = nullptr;
    if (MusicChannel2 == v)
        MusicChannel2 = nullptr;
    if (MusicChannel3 == v)
        MusicChannel3 = nullptr;
    if (MusicChannel4 == v)
        MusicChannel4 = nullptr;
}

static void ClearSlot(VoiceSlot& s) { s = VoiceSlot{nullptr, nullptr, AUDIO_NO_ID, 0}; }

static void FreeSlotVoice(VoiceSlot& s)
{
    // The voice goes back to AX last, after the mixer and the channel globals have let go of it,
    // so neither keeps a pointer to a voice that AX may hand out again.
    if (s.voice) {
        MIXReleaseChannel(s.voice);
        ForgetLoopChannel(s.voice);
        AXFreeVoice(s.voice);
    }
    ClearSlot(s);
}

int AudioFader(int volume, float multiplier)
{
    // A setting of 20 at multiplier 1.0 gives 1.0 and so 0 dB; 15 gives 0.75, then -50, which is
    // -5 dB. Products above 20 give a boost: 20 at 2.0 yields +200. Zero yields -200, just -20 dB,
    // so callers treat volume 0 separately.
    float v = static_cast<float>(volume) * multiplier / 20.0f;
    if (v < 0.0f)
        v = 0.0f;
    return static_cast<int>((v - 1.0f) * 200.0f);
}

void AudioInit()
{
    aMusicSchemeStrings[0] = TextGetString(164);
    aMusicSchemeStrings[1] = TextGetString(165);
    ARInit(aramMemArray, 3);
    ARQInit();
    AIInit(nullptr);
    AXInit();
    MIXInit();
    aramUserBase = ARAlloc(kUserAramBytes);
    aramUserBaseBackup = aramUserBase;
    AMInit(aramUserBase, kUserAramBytes);
    aramZeroBase = AMGetZeroBuffer();
    AXSetMode(AX_MODE_STEREO);
    MIXSetSoundMode(OSGetSoundMode() == OS_SOUND_MODE_STEREO ? MIX_SOUND_MODE_STEREO : MIX_SOUND_MODE_MONO);
    for (auto& s : demo_voice)
        ClearSlot(s);
    for (float& m : SFXVolMultipliers)
        m = 1.0f;
    AudioInitialized = 1;
}

void AudioLoadSFX(int level)
{
    // Resets the allocator, so the new bank replaces the old one in ARAM. The zero buffer comes
    // from that allocator and has to be fetched again after each AMInit.
    AMInit(aramUserBaseBackup, kUserAramBytes);
    aramZeroBase = AMGetZeroBuffer();
    for (float& m : SFXVolMultipliers)
        m = 1.0f;
    BankID bank = BankOfLevel(level);
    if (bank != BANK_NONE) {
        BOOL lvl = OSDisableInterrupts();
        // A table still loaded (no clean-up since the last bank) and any voice not yet freed by
        // the frame callback go now: their samples are about to be overwritten.
        for (auto& s : demo_voice)
            FreeSlotVoice(s);
        MusicChannel1 = MusicChannel2 = MusicChannel3 = MusicChannel4 = nullptr;
        if (sp_table) {
            OSFree(sp_table);
            sp_table = nullptr;
        }
        OSRestoreInterrupts(lvl);
        SPSoundTable* table = SPReadSoundTable(kBankFiles[bank].table);
        u32 bytes = 0;
        u32 samples = AMPushBuffered(kBankFiles[bank].samples, sTransferBuffer, sizeof sTransferBuffer, &bytes);
        // When the samples or the table cannot be set up, the table is dropped and PlaySound finds
        // none, so the level stays silent.
        if (table && (samples == 0 || !SPInitSoundTable(table, samples, bytes, aramZeroBase))) {
            OSFree(table);
            table = nullptr;
        }
        sp_table = table;
        AXRegisterCallback(ax_demo_callback);
        SetBankMultipliers(GroupOfLevel(level));
        MusicAtZero = 0;
        AmbientAtZero = 0;
    }
    AudioInitialized = 1;
}

static AXVPB* PlaySound(SFXENUM sound, int id, bool loop)
{
    if (AudioInitialized != 1 || !sp_table || sound < 0)
        return nullptr;
    SPSoundEntry* entry = SPGetSoundEntry(sp_table, static_cast<u32>(sound));
    if (!entry)
        return nullptr;
    // Interrupts stay off from the slot search until the voice runs, so the frame callback does
    // not meet a slot that is half filled in.
    BOOL lvl = OSDisableInterrupts();
    VoiceSlot* slot = nullptr;
    for (auto& s : demo_voice)
        if (!s.voice) {
            slot = &s;
            break;
        }
    // No voice is taken without a slot, since ax_demo_callback frees voices by walking the slots
    // and would never find it.
    AXVPB* vpb = slot ? AXAcquireVoice(AX_PRIORITY_MAX, ax_drop_voice_callback, 0) : nullptr;
    if (!vpb) {
        OSRestoreInterrupts(lvl);
        return nullptr;
    }
    slot->voice = vpb;
    slot->entry = entry;
    slot->id = id;
    slot->paused = 0;
    SPPrepareSound(entry, vpb, entry->sampleRate);
    // A one-shot has to reach its end, where its voice stops and the callback frees it; loops keep
    // what SPPrepareSound set up.
    if (!loop)
        AXSetVoiceLoop(vpb, AX_PB_LOOP_OFF);
    float mult = sound < AUDIO_MULTIPLIERS ? SFXVolMultipliers[sound] : 1.0f;
    // Volume 0 uses -596 dB, because AudioFader would still leave the sound audible at -20 dB.
    int fader = EffectVolume == 0 ? -5960 : AudioFader(EffectVolume, mult);
    MIXInitChannel(vpb, MIX_MODE_NORMAL, 0, -960, -960, 64, 127, fader);
    AXSetVoiceSrcType(vpb, AX_SRC_TYPE_4TAP);
    AXSetVoiceState(vpb, AX_PB_STATE_RUN);
    OSRestoreInterrupts(lvl);
    return vpb;
}

static AudioTraceFunc sTrace = nullptr;

void AudioSetTrace(AudioTraceFunc trace) { sTrace = trace; }

AXVPB* PlaySFX(SFXENUM sound, int id, int, float, float)
{
    if (sTrace)
        sTrace(1, sound, id);
    return PlaySound(sound, id, false);
}

void StopSFX(SFXENUM sound, int id)
{
    if (sTrace)
        sTrace(0, sound, id);
    // Matches by id alone and stops every voice that has it; the sound number just goes to the
    // trace. AudioLoadStream starts its loops with id 0, so that id reaches them too.
    BOOL lvl = OSDisableInterrupts();
    for (auto& s : demo_voice)
        if (s.voice && s.id == id) {
            AXSetVoiceState(s.voice, AX_PB_STATE_STOP);
            s.paused = 0;  // a stopped sound is not restarted by a resume
        }
    OSRestoreInterrupts(lvl);
}

void AudioLoadStream(int level, SFXENUM)
{
    int saved = EffectVolume;
    // Makes PlaySound start the loops at -5960, so nothing is heard at a wrong level before
    // StreamSetVolume, called below with the real setting restored, gives them their faders.
    EffectVolume = 0;
    MusicVolMultiplier = 1.0f;
    AmbientVolMultiplier = 1.0f;
    MusicChannel1 = MusicChannel2 = MusicChannel3 = MusicChannel4 = nullptr;
    int group = GroupOfLevel(level);
    if (group >= 0) {
        const LoopChannels& l = kLoops[group];
        AXVPB** channels[4] = {&MusicChannel1, &MusicChannel2, &MusicChannel3, &MusicChannel4};
        for (int i = 0; i < 4; i++)
            if (l.channel[i] >= 0)
                *channels[i] = PlaySound(l.channel[i], 0, true);
        MusicVolMultiplier = l.music;
        AmbientVolMultiplier = l.ambient;
    }
    MusicAtZero = 0;
    // Forces a difference from MusicScheme so that StreamSetVolume takes its scheme branch: with
    // music on it clears MusicIsPaused, with music off it stops the music voices just started.
    LastScheme = MusicScheme ? 0 : 1;
    EffectVolume = saved;
    StreamSetVolume();
    MIXUpdateSettings();
}

static void SetPair(AXVPB* a, AXVPB* b, void (*fn)(AXVPB*))
{
    if (a)
        fn(a);
    if (b)
        fn(b);
}

void StreamSetVolume()
{
    int music = AudioFader(MusicVolume, MusicVolMultiplier);
    if (MusicVolume == 0) {
        if (!MusicAtZero) {
            SetPair(MusicChannel1, MusicChannel2, MIXMute);
            MusicAtZero = 1;
        }
    } else if (MusicAtZero) {
        SetPair(MusicChannel1, MusicChannel2, MIXUnMute);
        MusicAtZero = 0;
    }
    if (MusicScheme != LastScheme) {
        // Stopped music voices keep their slots so they can start again later. MusicIsPaused is
        // what holds ax_demo_callback back from freeing them, and interrupts stay off so it cannot
        // run between the stop and the flag.
        BOOL lvl = OSDisableInterrupts();
        if (MusicScheme == 0) {
            SetPair(MusicChannel1, MusicChannel2, [](AXVPB* v) { AXSetVoiceState(v, AX_PB_STATE_STOP); });
            MusicIsPaused = 1;
        } else {
            // Under the pause menu the music stays stopped; ResumeAudio can start it, since
            // MusicIsPaused is 0 by then.
            if (!PauseMenuIsPaused())
                SetPair(MusicChannel1, MusicChannel2, [](AXVPB* v) { AXSetVoiceState(v, AX_PB_STATE_RUN); });
            MusicIsPaused = 0;
        }
        OSRestoreInterrupts(lvl);
        LastScheme = MusicScheme;
    }
    if (MusicScheme) {
        if (MusicChannel1)
            MIXSetFader(MusicChannel1, music);
        if (MusicChannel2)
            MIXSetFader(MusicChannel2, music);
    }
    int ambient = AudioFader(EffectVolume, AmbientVolMultiplier);
    if (EffectVolume == 0) {
        if (!AmbientAtZero) {
            SetPair(MusicChannel3, MusicChannel4, MIXMute);
            AmbientAtZero = 1;
        }
    } else if (AmbientAtZero) {
        SetPair(MusicChannel3, MusicChannel4, MIXUnMute);
        AmbientAtZero = 0;
    }
    if (MusicChannel3)
        MIXSetFader(MusicChannel3, ambient);
    if (MusicChannel4)
        MIXSetFader(MusicChannel4, ambient);
}

void PauseAudio()
{
    BOOL lvl = OSDisableInterrupts();
    for (auto& s : demo_voice) {
        if (!s.voice)
            continue;
        // The mark tells the callback that this stopped voice is to be kept, and ResumeAudio which
        // voices to start.
        s.paused = 1;
        if (!(MusicIsPaused && IsMusicChannel(s.voice)))
            AXSetVoiceState(s.voice, AX_PB_STATE_STOP);
    }
    OSRestoreInterrupts(lvl);
}

void ResumeAudio()
{
    BOOL lvl = OSDisableInterrupts();
    for (auto& s : demo_voice) {
        if (!s.voice || !s.paused)
            continue;
        s.paused = 0;
        if (!(MusicIsPaused && IsMusicChannel(s.voice)))
            AXSetVoiceState(s.voice, AX_PB_STATE_RUN);
    }
    OSRestoreInterrupts(lvl);
}

void CleanupSound()
{
    if (!AudioInitialized)
        return;
    // With the channels forgotten, the callback no longer sees the loops as such and frees them
    // even while MusicIsPaused is set.
    MusicChannel1 = MusicChannel2 = MusicChannel3 = MusicChannel4 = nullptr;
    BOOL lvl = OSDisableInterrupts();
    for (auto& s : demo_voice)
        if (s.voice) {
            AXSetVoiceState(s.voice, AX_PB_STATE_STOP);
            s.paused = 0;  // so the frame callback frees it
        }
    OSRestoreInterrupts(lvl);
    AudioInitialized = 0;
    if (sp_table) {
        OSFree(sp_table);
        sp_table = nullptr;
    }
}

void AudioHeartBeat()
{
    if (AudioInitialized)
        MIXUpdateSettings();
}

void ax_demo_callback()
{
    for (auto& s : demo_voice) {
        if (!s.voice || s.voice->state != AX_PB_STATE_STOP)
            continue;
        // Stopped voices are kept in two cases: loops while the music is switched off, and voices
        // that PauseAudio marked. The rest have ended or were stopped for good.
        if (MusicIsPaused && IsLoopChannel(s.voice))
            continue;
        if (s.paused)
            continue;
        FreeSlotVoice(s);
    }
}

void ax_drop_voice_callback(void* voice)
{
    for (auto& s : demo_voice)
        if (s.voice && s.voice == voice) {
            // AX is taking this voice for another use, so it is not freed here; the mixer channel
            // and our pointers are let go, and the null voice marks the slot empty.
            MIXReleaseChannel(s.voice);
            ForgetLoopChannel(s.voice);
            s.voice = nullptr;
            s.entry = nullptr;
        }
}
