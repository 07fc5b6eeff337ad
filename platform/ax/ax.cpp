/*
 * Mixes a fixed table of voices, whose samples lie in auxiliary memory, into 16-bit stereo. AXInit
 * resets the table and installs AXMix as the output's mixer; voices can be acquired only after
 * that. AXMix cuts each request at audio frame boundaries, runs the user callback at the start of
 * a frame, then lets MixVoice resample each running voice into a float sum. Interpolate reads
 * around the current position and Advance moves it.
 */
#include "ax/ax.h"

#include "ax/ai.h"
#include "ax/ar.h"
#include "os/os.h"

#include <cmath>
#include <cstring>

static AXVPB sVoices[AX_MAX_VOICES];
static bool sInit = false;
static u32 sMode = AX_MODE_STEREO;
static AXUserCallback sUserCallback = nullptr;
static u32 sFramePhase = 0;  // output samples into the current audio frame

// Holds interrupts off for a scope and hands back the level it found, so guards can nest, as when
// a user callback inside AXMix registers another callback.
struct InterruptGuard {
    BOOL level;
    InterruptGuard() : level(OSDisableInterrupts()) {}
    ~InterruptGuard() { OSRestoreInterrupts(level); }
};

static void ResetVoice(AXVPB& v, u32 index)
{
    std::memset(&v, 0, sizeof v);
    v.index = index;
    v.state = AX_PB_STATE_STOP;
    v.srcType = AX_SRC_TYPE_4TAP;
    // Steps are 32.32 fixed point: 1 << 32 is one source sample per output sample.
    v.step = 1ull << 32;
}

void AXInit()
{
    InterruptGuard g;
    for (u32 i = 0; i < AX_MAX_VOICES; i++)
        ResetVoice(sVoices[i], i);
    sUserCallback = nullptr;
    sFramePhase = 0;
    sInit = true;
    AIHostSetMixer(AXMix);
}

void AXQuit()
{
    InterruptGuard g;
    for (u32 i = 0; i < AX_MAX_VOICES; i++)
        ResetVoice(sVoices[i], i);
    sUserCallback = nullptr;
    // AXMix stays installed and writes silence from here on.
    sInit = false;
}

BOOL AXIsInit() { return sInit ? TRUE : FALSE; }
void AXSetMode(u32 mode) { sMode = mode; }
u32 AXGetMode() { return sMode; }

AXUserCallback AXRegisterCallback(AXUserCallback callback)
{
    InterruptGuard g;
    AXUserCallback old = sUserCallback;
    sUserCallback = callback;
    return old;
}

AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext)
{
    if (!sInit || priority == AX_PRIORITY_FREE || priority > AX_PRIORITY_MAX)
        return nullptr;
    InterruptGuard g;
    AXVPB* pick = nullptr;
    for (auto& v : sVoices)
        if (v.priority == AX_PRIORITY_FREE) {
            pick = &v;
            break;
        }
    if (!pick) {
        // With no free voice, takes the lowest priority strictly below the request, the first in
        // the table on a tie. If all voices have priority 2, a request at 2 gets null and one at 3
        // gets the first voice.
        for (auto& v : sVoices)
            if (v.priority < priority && (!pick || v.priority < pick->priority))
                pick = &v;
        if (!pick)
            return nullptr;
        // The old owner is told before the reset, while the voice still holds its settings.
        if (pick->callback)
            pick->callback(pick);
    }
    ResetVoice(*pick, pick->index);
    pick->priority = priority;
    pick->callback = callback;
    pick->userContext = userContext;
    return pick;
}

void AXFreeVoice(AXVPB* voice)
{
    if (!voice)
        return;
    InterruptGuard g;
    ResetVoice(*voice, voice->index);
}

void AXSetVoiceState(AXVPB* voice, u16 state)
{
    if (voice)
        voice->state = state ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
}

void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr)
{
    if (!voice || !addr)
        return;
    voice->addr = *addr;
    voice->frac = 0;
    // Marks a fresh start: the next gain applies without a ramp, and taps before the first sample
    // read silence.
    voice->started = FALSE;
}

void AXSetVoiceLoop(AXVPB* voice, u16 loop)
{
    if (voice)
        voice->addr.loopFlag = loop ? AX_PB_LOOP_ON : AX_PB_LOOP_OFF;
}

void AXSetVoiceSrcType(AXVPB* voice, u32 type)
{
    if (voice)
        voice->srcType = type <= AX_SRC_TYPE_4TAP ? type : AX_SRC_TYPE_4TAP;
}

void AXSetVoiceSrcRatio(AXVPB* voice, float ratio)
{
    if (!voice)
        return;
    // Written as a negation so that NaN also becomes 1.
    if (!(ratio > 0.0f))
        ratio = 1.0f;
    if (ratio > 64.0f)
        ratio = 64.0f;
    // A ratio of 0.5 gives 0x80000000, half a source sample per output sample.
    voice->step = static_cast<u64>(static_cast<double>(ratio) * 4294967296.0 + 0.5);
}

void AXSetVoiceGain(AXVPB* voice, float left, float right)
{
    if (!voice)
        return;
    voice->targetL = left;
    voice->targetR = right;
    // A voice not yet heard takes its gain at once. A sounding one glides to it during the next
    // mixed block, which avoids a click.
    if (!voice->started) {
        voice->gainL = left;
        voice->gainR = right;
        voice->rampPending = FALSE;
    } else {
        voice->rampPending = TRUE;
    }
}

AXVPB* AXHostVoice(int index) { return index >= 0 && index < AX_MAX_VOICES ? &sVoices[index] : nullptr; }

// --- mixing ---------------------------------------------------------------------------------

// Sample `offset` steps after the voice's current one: past the end it wraps to the loop
// start (looping) or reads silence; before its start it reads silence.
static float Tap(const AXVPB& v, const s16* mem, long offset)
{
    // Addresses count 16-bit samples, not bytes, and endAddress is itself played. Signed
    // arithmetic lets an offset of -1 at address 0 go negative and be caught below.
    long at = static_cast<long>(v.addr.currentAddress) + offset;
    long end = static_cast<long>(v.addr.endAddress);
    if (at > end) {
        if (!v.addr.loopFlag)
            return 0.0f;
        long loop = static_cast<long>(v.addr.loopAddress);
        long len = end - loop + 1;
        if (len <= 0)
            return 0.0f;
        // With a loop from 100 to 109, address 110 reads 100 and 111 reads 101. The modulo covers
        // loops shorter than the reach of the taps.
        at = loop + (at - end - 1) % len;
    }
    if (at < 0 || static_cast<u64>(at) >= AR_SIZE / 2)
        return 0.0f;
    if (offset < 0 && !v.started)
        return 0.0f;
    return static_cast<float>(mem[at]);
}

static float Interpolate(const AXVPB& v, const s16* mem)
{
    float t = static_cast<float>(static_cast<double>(v.frac) / 4294967296.0);
    switch (v.srcType) {
    case AX_SRC_TYPE_NONE:
        return Tap(v, mem, 0);
    case AX_SRC_TYPE_LINEAR: {
        float a = Tap(v, mem, 0), b = Tap(v, mem, 1);
        return a + (b - a) * t;
    }
    // Catmull-Rom cubic through four neighbours: it gives p1 at t = 0 and approaches p2 as t nears
    // 1, so the curve joins up from one sample to the next.
    default: {
        // On a whole position the cubic equals p1, so one read is enough; a ratio of 1 passes
        // samples through unchanged.
        if (v.frac == 0)
            return Tap(v, mem, 0);
        float p0 = Tap(v, mem, -1), p1 = Tap(v, mem, 0), p2 = Tap(v, mem, 1), p3 = Tap(v, mem, 2);
        float a = -0.5f * p0 + 1.5f * p1 - 1.5f * p2 + 0.5f * p3;
        float b = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        float c = -0.5f * p0 + 0.5f * p2;
        return ((a * t + b) * t + c) * t + p1;
    }
    }
}

// Advances the voice by one output sample; FALSE when a one-shot has run out.
static bool Advance(AXVPB& v)
{
    // The fraction carries over: 0.75 plus a step of 1.5 is 2.25, so the voice moves 2 samples and
    // keeps 0.25.
    u64 pos = v.frac + v.step;
    u64 whole = pos >> 32;
    v.frac = pos & 0xffffffffull;
    u64 next = static_cast<u64>(v.addr.currentAddress) + whole;
    u64 end = v.addr.endAddress;
    if (next > end) {
        if (!v.addr.loopFlag)
            return false;
        u64 loop = v.addr.loopAddress;
        u64 len = end >= loop ? end - loop + 1 : 0;
        if (len == 0)
            return false;
        // A large step can pass a short loop several times: in a loop from 100 to 103, position
        // 110 lands on 102.
        next = loop + (next - end - 1) % len;
    }
    v.addr.currentAddress = static_cast<u32>(next);
    return true;
}

static void MixVoice(AXVPB& v, const s16* mem, float* acc, u32 frames)
{
    float gl = v.gainL, gr = v.gainR;
    float dl = 0.0f, dr = 0.0f;
    // Spreads the gain change evenly over this block: from 0 to 1 in 4 frames the samples get 0,
    // 0.25, 0.5 and 0.75.
    if (v.rampPending) {
        dl = (v.targetL - v.gainL) / static_cast<float>(frames);
        dr = (v.targetR - v.gainR) / static_cast<float>(frames);
    }
    for (u32 i = 0; i < frames; i++) {
        float s = Interpolate(v, mem);
        // Set after the first read, which must still see silence before the start.
        v.started = TRUE;
        acc[2 * i] += s * gl;
        acc[2 * i + 1] += s * gr;
        gl += dl;
        gr += dr;
        // The last sample has been mixed by now; the rest of the block gets nothing from this
        // voice.
        if (!Advance(v)) {
            v.state = AX_PB_STATE_STOP;
            break;
        }
    }
    if (v.rampPending) {
        // Lands exactly on the target, whatever the rounding and even when the voice stopped
        // partway.
        v.gainL = v.targetL;
        v.gainR = v.targetR;
        v.rampPending = FALSE;
    }
}

void AXMix(s16* out, u32 frames)
{
    InterruptGuard g;
    static float acc[2 * AX_FRAME_SAMPLES];
    const s16* mem = reinterpret_cast<const s16*>(ARHostBytes(0, AR_SIZE));
    u32 done = 0;
    while (done < frames) {
        // The phase persists between calls, so the callback keeps its rate whatever block sizes
        // the device asks for.
        if (sFramePhase == 0 && sInit && sUserCallback)
            sUserCallback();
        // Takes the shorter of what is left of the audio frame and of the request, so acc never
        // overflows.
        u32 n = AX_FRAME_SAMPLES - sFramePhase;
        if (n > frames - done)
            n = frames - done;
        std::memset(acc, 0, sizeof(float) * 2 * n);
        if (sInit && mem) {
            for (auto& v : sVoices)
                if (v.priority != AX_PRIORITY_FREE && v.state == AX_PB_STATE_RUN)
                    MixVoice(v, mem, acc, n);
        }
        // With a null out the voices still advance and callbacks still run.
        if (out) {
            for (u32 i = 0; i < 2 * n; i++) {
                float s = std::nearbyint(acc[i]);
                // Clamped only after summing, since several loud voices together can exceed the
                // 16-bit range.
                out[2 * done + i] = static_cast<s16>(s > 32767.0f ? 32767 : (s < -32768.0f ? -32768 : s));
            }
        }
        done += n;
        sFramePhase = (sFramePhase + n) % AX_FRAME_SAMPLES;
    }
}
