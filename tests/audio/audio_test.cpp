// Sound banks, effect voices and loop channels over the software mixer (no output device:
// the tests run the mixer themselves).
#include "GCN/audio.h"
#include "ax/ai.h"
#include "ax/ax.h"
#include "ax/mix.h"
#include "ax/spbank.h"
#include "os/os.h"
#include "pc/pcconfig.h"
#include "menu/pausemenu.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Plays effects and loops from small synthetic banks and checks voice states, faders and mixed
// samples. The fixture writes the banks to a scratch disc and starts the audio code; PlaySFX then
// fills slots of demo_voice, and AudioLoadStream starts four loops held in MusicChannel1 to
// MusicChannel4. Time passes when a test calls Mix, so a stopped voice keeps its slot until the
// mixer has run. Changes to MusicScheme and the volumes reach running loops through
// StreamSetVolume.
const int kRampEntry = 1;      // 48 kHz ramp, one-shot
const int kHalfRateEntry = 2;  // 24 kHz ramp, one-shot

void WriteFile(const fs::path& p, const std::vector<u8>& data)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// An alley bank (15 entries, 11-14 loops) and a front-end bank on a scratch disc.
void WriteDisc(const fs::path& root)
{
    std::vector<SPBankSound> alley(15);
    for (int i = 0; i < 15; i++) {
        SPBankSound& s = alley[i];
        s.sampleRate = 22050;
        // 2205 samples at 22050 Hz last 0.1 s, which is 4800 output frames at 48 kHz. The loops
        // below have the same length, 4800 samples at 48000 Hz.
        s.samples.assign(2205, 1000);
        if (i >= 11) {
            s.sampleRate = 48000;
            s.samples.assign(4800, 500);
            s.loop = true;
        }
    }
    alley[kRampEntry].sampleRate = 48000;
    alley[kRampEntry].samples.clear();
    // The ramp starts at 10, not 0, so the first output sample already tells a playing voice from
    // silence.
    for (int k = 0; k < 480; k++)
        alley[kRampEntry].samples.push_back(static_cast<s16>(10 * (k + 1)));
    alley[kHalfRateEntry].sampleRate = 24000;
    alley[kHalfRateEntry].samples.clear();
    // Values pass the s16 range from k = 328 (32800) and wrap. The mixer test stays below that:
    // its 400 output frames at half rate use about the first 200 samples, up to roughly 20000.
    for (int k = 0; k < 480; k++)
        alley[kHalfRateEntry].samples.push_back(static_cast<s16>(100 * k));
    std::vector<u8> spt, spd;
    std::string err;
    ASSERT_TRUE(SPWriteBank(alley, &spt, &spd, &err)) << err;
    WriteFile(root / "GCNSND1" / "alley.spt", spt);
    WriteFile(root / "GCNSND1" / "alley.spd", spd);
    std::vector<SPBankSound> fe(7);
    for (auto& s : fe)
        s.samples.assign(100, 200);
    fe[6].loop = true;
    ASSERT_TRUE(SPWriteBank(fe, &spt, &spd, &err)) << err;
    WriteFile(root / "GCNSND2" / "FRONTEND.SPT", spt);  // found case-insensitively
    WriteFile(root / "GCNSND2" / "frontend.spd", spd);
}

class Audio : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override
    {
        // The process number keeps test programs that run at the same time out of each other's
        // files.
        root = fs::temp_directory_path() / ("pinvale_audio_" + std::to_string(::getpid()));
        fs::remove_all(root);
        WriteDisc(root);
        PCGetConfig().discDir = root.string();
        AIHostSetOutputEnabled(FALSE);
        // The heap outlives a single test, so it is created for the first one and reused
        // afterwards.
        if (__OSCurrHeap < 0) {  // the sound table lives on the current heap
            void* lo = OSInitAlloc(OSGetArenaLo(), OSGetArenaHi(), 1);
            OSSetCurrentHeap(OSCreateHeap(lo, OSGetArenaHi()));
        }
        // These are globals that the tests change, so they are set again before each test. 15 is
        // the volume behind the fader numbers expected below.
        MusicScheme = 1;
        MusicVolume = 15;
        EffectVolume = 15;
        AudioInit();
    }
    void TearDown() override
    {
        CleanupSound();
        // CleanupSound stops the voices; one mixed frame lets the callback free them, so that the
        // next test finds the slots empty.
        Mix(AX_FRAME_SAMPLES);
        fs::remove_all(root);
    }
    std::vector<s16> Mix(u32 frames)
    {
        // Output is interleaved stereo: frame k has left at 2k and right at 2k + 1.
        std::vector<s16> out(2 * frames);
        AXMix(out.data(), frames);
        return out;
    }
    void LoadAlley(bool loops)
    {
        AudioLoadSFX(0);
        ASSERT_NE(sp_table, nullptr);
        if (loops)
            AudioLoadStream(0, 0);
    }
    // Loop channels take slots too, so four loops and one effect count as 5.
    int SlotsInUse()
    {
        int n = 0;
        for (auto& s : demo_voice)
            n += s.voice != nullptr;
        return n;
    }
};

TEST(Faders, ComputedInFloat)
{
    // Faders are in tenths of a decibel. The rows follow 10 x volume x multiplier - 200: 15 x 0.3
    // gives 45 - 200 = -155. For 15 x 1.4 this would be 10 on paper, but 9 is expected, because
    // the float result falls just short and loses its fraction. Rounding to the nearest number
    // would break that row.
    struct Case {
        int volume;
        float mult;
        int fader;
    } cases[] = {{15, 0.3f, -155}, {15, 1.2f, -20}, {15, 1.1f, -35},  {20, 1.6f, 120},
                 {10, 1.0f, -100}, {1, 0.3f, -197}, {15, 0.5f, -125}, {15, 1.4f, 9},
                 {20, 2.0f, 200},  {7, 0.9f, -137}, {3, 0.8f, -176},  {0, 1.0f, -200}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioFader(c.volume, c.mult), c.fader) << c.volume << " x " << c.mult;
}

TEST_F(Audio, OneShotFaderFollowsEffectVolumeAndBankMultiplier)
{
    LoadAlley(false);
    EXPECT_EQ(MIXGetFader(PlaySFX(0, 1, 4096, 0.0f, 0.0f)), -155);  // 0.3
    EXPECT_EQ(MIXGetFader(PlaySFX(10, 1, 4096, 0.0f, 0.0f)), -35);  // 1.1
    EXPECT_EQ(MIXGetFader(PlaySFX(14, 1, 4096, 0.0f, 0.0f)), -50);  // 1.0
    EffectVolume = 0;
    // Volume 0 does not give the -200 of the formula. -5960 is a gain of 10^(-5960/200), about
    // 10^-30, which is silence. The new volume counts for the next PlaySFX without any further
    // call.
    EXPECT_EQ(MIXGetFader(PlaySFX(3, 1, 4096, 0.0f, 0.0f)), -5960);
}

TEST_F(Audio, RefusedWithoutBankAfterCleanupAndOutOfRange)
{
    EXPECT_EQ(PlaySFX(1, 1, 0, 0.0f, 0.0f), nullptr);  // initialised, no bank yet
    AudioLoadSFX(99);
    // An unknown bank number loads nothing but leaves the audio code initialised, so a valid bank
    // can still be loaded later.
    EXPECT_EQ(AudioInitialized, 1);
    EXPECT_EQ(PlaySFX(1, 1, 0, 0.0f, 0.0f), nullptr);
    LoadAlley(false);
    // The bank has 15 entries, so 14 is the last valid index.
    EXPECT_EQ(PlaySFX(15, 1, 0, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(PlaySFX(-1, 1, 0, 0.0f, 0.0f), nullptr);
    EXPECT_NE(PlaySFX(14, 1, 0, 0.0f, 0.0f), nullptr);
    CleanupSound();
    EXPECT_EQ(PlaySFX(1, 1, 0, 0.0f, 0.0f), nullptr);
    Mix(AX_FRAME_SAMPLES);
    EXPECT_EQ(SlotsInUse(), 0);
    // Unlike 99, -1 does select a bank, and loading it also lifts the refusal that CleanupSound
    // brought.
    AudioLoadSFX(-1);
    EXPECT_NE(PlaySFX(1, 1, 0, 0.0f, 0.0f), nullptr);
}

TEST_F(Audio, SixtyFifthSoundIsRefusedAndChangesNothing)
{
    LoadAlley(false);
    for (int i = 0; i < 64; i++)
        ASSERT_NE(PlaySFX(3, i, 0, 0.0f, 0.0f), nullptr) << i;
    EXPECT_EQ(PlaySFX(3, 100, 0, 0.0f, 0.0f), nullptr);
    // A refused sound must neither take over a slot nor stop a voice, so ids and states are
    // compared for all 64.
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(demo_voice[i].id, i);
        EXPECT_EQ(demo_voice[i].voice->state, (u32)AX_PB_STATE_RUN);
    }
    // Sounds that end free their slots.
    Mix(48000 / 10 + AX_FRAME_SAMPLES * 2);
    // Entry 3 lasts 4800 output frames. The two extra frames give the callback time to see the
    // ended voices and free them.
    EXPECT_EQ(SlotsInUse(), 0);
    EXPECT_NE(PlaySFX(3, 100, 0, 0.0f, 0.0f), nullptr);
}

TEST_F(Audio, StopSfxStopsOnlyThatId)
{
    LoadAlley(false);
    AXVPB* a = PlaySFX(5, 8, 4096, 1.0f, 1.0f);
    AXVPB* b = PlaySFX(5, 9, 4096, 1.0f, 1.0f);
    StopSFX(0, 8);
    // The state changes at once, while the slot is released in the mixing that follows.
    EXPECT_EQ(a->state, (u32)AX_PB_STATE_STOP);
    EXPECT_EQ(b->state, (u32)AX_PB_STATE_RUN);
    Mix(AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(demo_voice[0].voice, nullptr);
    EXPECT_EQ(demo_voice[0].id, AUDIO_NO_ID);
    EXPECT_EQ(demo_voice[1].voice, b);
    EXPECT_EQ(demo_voice[1].id, 9);
}

// A sound stopped or cleaned up while paused is gone: the resume does not restart it, and the
// frame callback frees its voice (a paused voice is otherwise kept).
TEST_F(Audio, SoundsStoppedDuringAPauseStayStoppedAndAreFreed)
{
    LoadAlley(false);
    AXVPB* stopped = PlaySFX(5, 8, 0, 0.0f, 0.0f);
    AXVPB* kept = PlaySFX(5, 9, 0, 0.0f, 0.0f);
    PauseAudio();
    StopSFX(0, 8);
    ResumeAudio();
    EXPECT_EQ(stopped->state, (u32)AX_PB_STATE_STOP);
    EXPECT_EQ(kept->state, (u32)AX_PB_STATE_RUN);
    Mix(AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(demo_voice[0].voice, nullptr);
    EXPECT_EQ(demo_voice[1].voice, kept);

    // The kept voice is now paused in its turn, so this part covers CleanupSound where the first
    // covered StopSFX.
    PauseAudio();
    CleanupSound();
    Mix(AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(SlotsInUse(), 0) << "a paused voice must not outlive the cleanup";
    ResumeAudio();
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(Audio, MusicOffKeepsTheLoopsAndOnResumesWhereTheyStopped)
{
    LoadAlley(true);
    ASSERT_NE(MusicChannel1, nullptr);
    ASSERT_NE(MusicChannel2, nullptr);
    EXPECT_EQ(MIXGetFader(MusicChannel1), -125);  // 15 x 0.5
    EXPECT_EQ(MIXGetFader(MusicChannel3), 9);     // 15 x 1.4
    // Playback first moves away from the start; otherwise a loop that restarted could not be told
    // from one that resumed.
    Mix(1000);
    MusicScheme = 0;
    StreamSetVolume();
    EXPECT_EQ(MusicIsPaused, 1);
    EXPECT_EQ(MusicChannel1->state, (u32)AX_PB_STATE_STOP);
    // Channels 1 and 2 are music and obey MusicScheme. Channels 3 and 4 are ambience and play on.
    EXPECT_EQ(MusicChannel3->state, (u32)AX_PB_STATE_RUN);
    u32 at = MusicChannel1->addr.currentAddress;
    AXVPB* music = MusicChannel1;
    Mix(AX_FRAME_SAMPLES * 4);
    EXPECT_EQ(MusicChannel1, music);  // still allocated
    EXPECT_EQ(MusicChannel1->addr.currentAddress, at);
    MusicScheme = 1;
    StreamSetVolume();
    EXPECT_EQ(MusicIsPaused, 0);
    EXPECT_EQ(MusicChannel1->state, (u32)AX_PB_STATE_RUN);
    EXPECT_EQ(MusicChannel2->state, (u32)AX_PB_STATE_RUN);
    // The loops repeat past their end (4800 samples).
    Mix(20000);
    // At 48 kHz one sample is used per output frame, so 20000 frames pass the 4800-sample end four
    // times.
    EXPECT_EQ(MusicChannel1->state, (u32)AX_PB_STATE_RUN);
}

TEST_F(Audio, PauseWithMusicOffThenResumeLeavesTheMusicStopped)
{
    LoadAlley(true);
    AXVPB* fx = PlaySFX(5, 3, 0, 0.0f, 0.0f);
    MusicScheme = 0;
    StreamSetVolume();
    PauseAudio();
    for (AXVPB* v : {MusicChannel1, MusicChannel2, MusicChannel3, MusicChannel4, fx})
        EXPECT_EQ(v->state, (u32)AX_PB_STATE_STOP);
    Mix(AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(SlotsInUse(), 5);  // paused voices are kept
    ResumeAudio();
    // The resume must respect the music switch: the pause stopped all five voices, but the two
    // music channels were already off and stay off.
    EXPECT_EQ(MusicChannel1->state, (u32)AX_PB_STATE_STOP);
    EXPECT_EQ(MusicChannel2->state, (u32)AX_PB_STATE_STOP);
    EXPECT_EQ(MusicChannel3->state, (u32)AX_PB_STATE_RUN);
    EXPECT_EQ(MusicChannel4->state, (u32)AX_PB_STATE_RUN);
    EXPECT_EQ(fx->state, (u32)AX_PB_STATE_RUN);
}

// Music switched back on while the pause menu is up stays stopped until play resumes, whether
// it was switched off before the pause or during it.
TEST_F(Audio, MusicOnDuringThePauseStartsAtTheResume)
{
    LoadAlley(true);
    // The first pass turns the music off before the pause, the second while paused. Both end with
    // the loops running, which is the state the next pass starts from.
    for (bool offBeforePause : {true, false}) {
        if (offBeforePause) {
            MusicScheme = 0;
            StreamSetVolume();
        }
        PauseGame();
        PauseAudio();
        MusicScheme = 0;
        StreamSetVolume();
        MusicScheme = 1;
        StreamSetVolume();
        // The flag follows the switch at once, but the voices stay stopped because the game is
        // still paused.
        EXPECT_EQ(MusicIsPaused, 0);
        EXPECT_EQ(MusicChannel1->state, (u32)AX_PB_STATE_STOP) << offBeforePause;
        EXPECT_EQ(MusicChannel3->state, (u32)AX_PB_STATE_STOP) << offBeforePause;
        Mix(AX_FRAME_SAMPLES * 2);
        EXPECT_EQ(SlotsInUse(), 4);
        // The game leaves its paused state before the audio resumes, in the same order as the
        // pause above.
        ResumeGame();
        ResumeAudio();
        for (AXVPB* v : {MusicChannel1, MusicChannel2, MusicChannel3, MusicChannel4})
            EXPECT_EQ(v->state, (u32)AX_PB_STATE_RUN) << offBeforePause;
    }
}

TEST_F(Audio, AmbienceMutedAtEffectVolumeZeroAfterABankReload)
{
    // Set before loading, so the mute has to be applied when the channels start and not by a later
    // StreamSetVolume.
    EffectVolume = 0;
    LoadAlley(true);
    EXPECT_TRUE(MIXIsMute(MusicChannel3));
    EXPECT_TRUE(MIXIsMute(MusicChannel4));
    CleanupSound();
    Mix(AX_FRAME_SAMPLES);
    LoadAlley(true);
    EXPECT_TRUE(MIXIsMute(MusicChannel3));
    EXPECT_TRUE(MIXIsMute(MusicChannel4));
    Mix(AX_FRAME_SAMPLES * 2);
    // The mute flag alone is not enough; after two frames the gain used for mixing must be 0 as
    // well.
    EXPECT_EQ(MusicChannel3->gainL, 0.0f);
    EffectVolume = 1;
    StreamSetVolume();
    EXPECT_FALSE(MIXIsMute(MusicChannel3));
    EXPECT_EQ(MIXGetFader(MusicChannel3), AudioFader(1, 1.4f));
    // Music at volume 0 is muted the same way.
    MusicVolume = 0;
    StreamSetVolume();
    EXPECT_TRUE(MIXIsMute(MusicChannel1));
}

TEST_F(Audio, LoopEntryPlaysOnceOutsideTheLoopChannels)
{
    LoadAlley(false);
    AXVPB* v = PlaySFX(13, 4, 0, 0.0f, 0.0f);
    ASSERT_NE(v, nullptr);
    // The bank marks entry 13 as a loop, yet through PlaySFX it ends after its 4800 samples; if it
    // looped, the slot would stay taken.
    Mix(4800 + AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(Audio, FreedLoopVoicesClearTheirChannelPointers)
{
    LoadAlley(true);
    StopSFX(0, 0);  // the loop channels carry id 0
    MusicScheme = 1;
    Mix(AX_FRAME_SAMPLES * 2);
    EXPECT_EQ(MusicChannel3, nullptr);
    EXPECT_EQ(MusicChannel4, nullptr);
    AudioLoadStream(0, 0);
    // Calling the callback directly stands in for the mixer taking the voice away. The channel
    // pointer must be cleared, or later volume changes would use a voice that is gone.
    ax_drop_voice_callback(MusicChannel1);
    EXPECT_EQ(MusicChannel1, nullptr);
    StreamSetVolume();  // skips the missing channel
}

TEST_F(Audio, MixerOutputOfAKnownVoice)
{
    // 10 x 20 x 1.0 - 200 = 0, so samples reach the output unscaled and can be compared exactly.
    EffectVolume = 20;  // multiplier 1.0 at index 1 and 2: 0 dB
    LoadAlley(false);
    AXVPB* v = PlaySFX(kRampEntry, 1, 0, 0.0f, 0.0f);
    ASSERT_NE(v, nullptr);
    std::vector<s16> out = Mix(500);
    for (int k = 0; k < 480; k++) {
        ASSERT_EQ(out[2 * k], 10 * (k + 1)) << k;
        ASSERT_EQ(out[2 * k + 1], 10 * (k + 1)) << k;
    }
    // The ramp has 480 samples, so frame 480 is the first one after its end.
    EXPECT_EQ(out[2 * 480], 0);

    // Half rate: every second output sample is an input sample, the others the 4-tap
    // midpoint, which on a ramp is the mean of the neighbours.
    v = PlaySFX(kHalfRateEntry, 2, 0, 0.0f, 0.0f);
    out = Mix(400);
    // Output k is 100 x (k / 2) = 50k. For k = 3 it is the mean of 100 and 200, which is 150. The
    // check starts at 2 because the filter has no full set of neighbours at the start.
    for (int k = 2; k < 400; k++)
        ASSERT_NEAR(out[2 * k], 50 * k, 1) << k;

    // A fader of -6.0 dB scales by 10^(-60/200).
    StopSFX(0, 2);
    // 400 of the voice's 960 output frames have been mixed, so it would still be heard in the next
    // output unless it is stopped and freed first.
    Mix(AX_FRAME_SAMPLES * 2);
    v = PlaySFX(kRampEntry, 3, 0, 0.0f, 0.0f);
    // Replaces the fader that PlaySFX set with -60 for this voice, before anything is mixed.
    MIXInitChannel(v, 0, 0, -960, -960, 64, 127, -60);
    out = Mix(100);
    // The gain is 10^-0.3, about 0.501, so the sample 1000 becomes about 501. Half a unit of
    // tolerance covers rounding to s16, and 1e-9 the comparison itself.
    for (int k = 0; k < 100; k++)
        ASSERT_NEAR(out[2 * k], 10 * (k + 1) * std::pow(10.0, -0.3), 0.5 + 1e-9) << k;
}

}  // namespace
