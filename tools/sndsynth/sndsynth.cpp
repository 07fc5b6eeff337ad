/*
 * Synthesizes short effects, ambience and music as arithmetic on buffers of doubles, then packs
 * them into banks of 16-bit samples. Tone and NoiseBurst make the raw material, Add mixes it at a
 * time offset, and Finish scales the mix to a peak and converts it. SynthBuildBank chooses the
 * sounds for each slot from the bank's index and its row in kBanks, and SynthWriteBank hands them
 * to the bank writer. Randomness comes only from seeded Noise objects, so changing a seed or the
 * order of draws changes the samples.
 */
#include "sndsynth.h"

#include <cmath>
#include <cstdint>

namespace {

const u32 kRate = 22050;
const double kPi = 3.14159265358979323846;

// A small deterministic noise source (xorshift), seeded per sound.
struct Noise {
    uint32_t s;
    // Xorshift never leaves a zero state, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : s(seed ? seed : 1) {}
    double Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2.0 - 1.0;
    }
};

typedef std::vector<double> Buf;

Buf Silence(double seconds) { return Buf(static_cast<size_t>(seconds * kRate), 0.0); }

// The decay runs from t = 0, under the attack ramp as well, and reaches about 0.37 at t = decay. A
// decay of 1e9 holds the level flat. With attack 0 the division is never reached.
double Env(double t, double attack, double decay) { return (t < attack ? t / attack : 1.0) * std::exp(-(t) / decay); }

Buf Tone(double freq, double seconds, double attack, double decay, double bend = 0.0)
{
    Buf b = Silence(seconds);
    double phase = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate;
        // Phase is accumulated rather than computed from t, so a changing pitch stays continuous.
        // bend is the relative change per second: 660 Hz with -0.8 has dropped to 528 Hz after
        // 0.25 s.
        phase += 2 * kPi * freq * (1.0 + bend * t) / kRate;
        b[i] = std::sin(phase) * Env(t, attack, decay);
    }
    return b;
}

// Noise through a one-pole low-pass with coefficient `smooth` (0 bright .. 0.99 dull).
Buf NoiseBurst(uint32_t seed, double seconds, double attack, double decay, double smooth)
{
    Noise n(seed);
    Buf b = Silence(seconds);
    double y = 0;
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate;
        y = smooth * y + (1 - smooth) * n.Next();
        // Stronger smoothing lowers the level, and the last factor makes up for it: smooth 0.9
        // gives a gain of about 5.3. smooth must stay below 1, where the filter would pass
        // nothing.
        b[i] = y * Env(t, attack, decay) * (1.0 / (1.0 - smooth * 0.9));
    }
    return b;
}

void Add(Buf& dst, const Buf& src, double gain, double at = 0.0)
{
    size_t off = static_cast<size_t>(at * kRate);
    // dst grows to fit, so a mix may start from an empty buffer, as Call and Hooves do.
    if (dst.size() < off + src.size())
        dst.resize(off + src.size(), 0.0);
    for (size_t i = 0; i < src.size(); i++)
        dst[off + i] += src[i] * gain;
}

SPBankSound Finish(const Buf& b, double peak, bool loop = false)
{
    // The tiny floor keeps an all-zero buffer from dividing by zero. Since the loudest sample
    // always lands on peak, gains inside a mix are only relative; peak must not exceed 1 or the
    // s16 conversion overflows.
    double m = 1e-9;
    for (double v : b)
        m = std::fmax(m, std::fabs(v));
    SPBankSound s;
    s.sampleRate = kRate;
    s.loop = loop;
    s.samples.reserve(b.size());
    for (double v : b)
        s.samples.push_back(static_cast<s16>(std::lround(v / m * peak * 32767.0)));
    return s;
}

// --- the sounds -------------------------------------------------------------------------------

SPBankSound Cursor() { return Finish(Tone(1320, 0.06, 0.002, 0.02), 0.6); }
SPBankSound Select()
{
    Buf b = Tone(880, 0.25, 0.002, 0.08);
    Add(b, Tone(1320, 0.2, 0.002, 0.08), 0.8, 0.06);
    return Finish(b, 0.7);
}
SPBankSound Cancel() { return Finish(Tone(660, 0.25, 0.002, 0.09, -0.8), 0.7); }
SPBankSound Change() { return Finish(NoiseBurst(3, 0.3, 0.08, 0.08, 0.7), 0.5); }
SPBankSound Knock()
{
    Buf b = Tone(180, 0.2, 0.001, 0.04);
    Add(b, NoiseBurst(4, 0.05, 0.001, 0.01, 0.3), 0.5);
    return Finish(b, 0.7);
}

SPBankSound PinCrash(uint32_t seed)
{
    Buf b = NoiseBurst(seed, 1.4, 0.001, 0.25, 0.2 + 0.05 * (seed % 4));
    Noise n(seed * 7);
    for (int k = 0; k < 9; k++) {  // pins clattering: short resonant knocks
        // The random factor runs from 0.6 to 1, so the last knock starts at 0.98 s at the latest
        // and ends within the 1.4 s burst.
        double at = 0.02 + 0.12 * k * (0.6 + 0.4 * (n.Next() + 1) / 2);
        Add(b, Tone(700 + 300 * (n.Next() + 1), 0.15, 0.0005, 0.03), 0.6 / (1 + k * 0.3), at);
    }
    return Finish(b, 0.9);
}

SPBankSound BallRoll()
{
    Buf b = NoiseBurst(11, 8.0, 0.2, 1e9, 0.985);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate;
        b[i] *= 0.8 + 0.2 * std::sin(2 * kPi * 3.0 * t);
        // Fades linearly to nothing over the last half second: the factor is 0.5 at 7.75 s. Both
        // numbers depend on the 8 s length above.
        if (t > 7.5)
            b[i] *= (8.0 - t) / 0.5;
    }
    return Finish(b, 0.8);
}

SPBankSound BackWall()
{
    Buf b = Tone(60, 0.6, 0.001, 0.15);
    Add(b, NoiseBurst(12, 0.4, 0.001, 0.08, 0.9), 0.8);
    return Finish(b, 0.9);
}

SPBankSound Gutter()
{
    Buf b = NoiseBurst(13, 2.5, 0.05, 1.2, 0.97);
    Add(b, NoiseBurst(14, 2.5, 0.05, 0.6, 0.5), 0.15);
    return Finish(b, 0.8);
}

// A seamless loop: the last `fade` seconds are blended into the start and cut off.
Buf MakeSeamless(Buf b, double fade)
{
    size_t f = static_cast<size_t>(fade * kRate);
    if (b.size() <= 2 * f)
        return b;
    size_t n = b.size() - f;
    // At i = 0 the result is b[n], the sample that followed the new last one, so the wrap is
    // continuous; the weight then shifts to the original start.
    for (size_t i = 0; i < f; i++) {
        double w = double(i) / f;
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    b.resize(n);
    return b;
}

SPBankSound Ambience(uint32_t seed, double smooth, double wobble)
{
    Buf b = NoiseBurst(seed, 4.5, 0.001, 1e9, smooth);
    // The 0.5 Hz swell has a 2 s period and the loop is 4 s after the fade is cut, so it wraps on
    // a whole cycle. Other lengths need to keep that. wobble 0.3 swings the level between 0.4 and
    // 1.
    for (size_t i = 0; i < b.size(); i++)
        b[i] *= 1.0 - wobble + wobble * std::sin(2 * kPi * 0.5 * double(i) / kRate);
    return Finish(MakeSeamless(b, 0.5), 0.5, true);
}

// An 8-second phrase of 16 beats on a chord progression; every note ends inside its beat, so
// the loop is seamless.
SPBankSound Music(int key, int variant)
{
    static const int kProgressions[4][4] = {{0, 5, 7, 5}, {0, 3, 5, 7}, {0, 8, 3, 10}, {0, 7, 9, 5}};
    const int* prog = kProgressions[variant % 4];
    const double beat = 0.5;
    Buf b = Silence(8.0);
    for (int k = 0; k < 16; k++) {
        // Each chord lasts four beats. Roots are semitones above 220 Hz, so key 0 with an offset
        // of 5 gives about 294 Hz.
        int root = key + prog[k / 4];
        double f0 = 220.0 * std::pow(2.0, root / 12.0);
        static const int kArp[4] = {0, 4, 7, 12};
        double f = f0 * std::pow(2.0, kArp[(k + variant) % 4] / 12.0);
        Add(b, Tone(f, beat * 0.95, 0.005, 0.15), 0.6, k * beat);
        // The bass note sounds an octave below the root for 1.95 s of the chord's 2 s; the last
        // one ends at 7.95 s, inside the loop.
        if (k % 4 == 0)
            Add(b, Tone(f0 / 2, beat * 3.9, 0.01, 0.8), 0.5, k * beat);
    }
    b.resize(static_cast<size_t>(8.0 * kRate));
    return Finish(b, 0.6, true);
}

SPBankSound Cannon(uint32_t seed)
{
    Buf b = Tone(45, 1.5, 0.002, 0.4);
    Add(b, NoiseBurst(seed, 1.5, 0.002, 0.3, 0.95), 1.2);
    return Finish(b, 0.9);
}
SPBankSound Creak(uint32_t seed)
{
    Buf b = Silence(0.8);
    double phase = 0;
    Noise n(seed);
    for (size_t i = 0; i < b.size(); i++) {
        double t = double(i) / kRate;
        phase += 2 * kPi * (120 + 40 * std::sin(2 * kPi * (1.5 + seed % 3) * t)) / kRate;
        // The fmod term is a sawtooth from -1 to 1. The sine window is zero at both ends only
        // while its 0.8 matches the buffer length.
        b[i] = (std::fmod(phase, 2 * kPi) / kPi - 1.0 + 0.2 * n.Next()) * std::sin(kPi * t / 0.8);
    }
    return Finish(b, 0.5);
}
SPBankSound Splash(uint32_t seed) { return Finish(NoiseBurst(seed, 0.9, 0.01, 0.2, 0.4), 0.7); }
SPBankSound Call(double freq, double bend, int calls, uint32_t seed)
{
    Buf b;
    for (int k = 0; k < calls; k++) {
        Buf c = Tone(freq, 0.25, 0.01, 0.1, bend);
        Add(c, NoiseBurst(seed + k, 0.25, 0.01, 0.08, 0.3), 0.15);
        // Cries last 0.25 s and start 0.3 s apart, leaving 0.05 s of silence between them.
        Add(b, c, 1.0, k * 0.3);
    }
    return Finish(b, 0.6);
}
SPBankSound Hooves(uint32_t seed)
{
    Buf b;
    // Delaying the odd beats makes the gaps alternate between 0.23 s and 0.13 s, which gives the
    // gallop its limp.
    for (int k = 0; k < 6; k++)
        Add(b, NoiseBurst(seed + k, 0.1, 0.001, 0.02, 0.6), 1.0, k * 0.18 + (k % 2) * 0.05);
    return Finish(b, 0.7);
}
SPBankSound Radio(uint32_t seed)
{
    Noise n(seed);
    Buf b = NoiseBurst(seed, 1.2, 0.01, 1e9, 0.2);
    for (double& v : b)
        v *= 0.15;
    for (int k = 0; k < 5; k++)
        Add(b, Tone(500 + 400 * (n.Next() + 1), 0.12, 0.005, 0.1), 0.6, 0.05 + k * 0.22);
    return Finish(b, 0.5);
}

// Row order matters: SynthBuildBank switches on the index and derives seeds and music keys from
// it. After the first row, the loops take the last four slots, with loops[2] the lowest; the slots
// from 11 up to it hold stage sounds.
const std::vector<SynthBankInfo> kBanks = {
    {"/GCNSND2/frontend.spt", "/GCNSND2/frontend.spd", 7, {6, -1, -1, -1}},
    {"/GCNSND1/alley.spt", "/GCNSND1/alley.spd", 15, {13, 14, 11, 12}},
    {"/GCNSND2/pirate.spt", "/GCNSND2/pirate.spd", 23, {21, 22, 19, 20}},
    {"/GCNSND2/tropical.spt", "/GCNSND2/tropical.spd", 21, {19, 20, 17, 18}},
    {"/GCNSND1/egypt.spt", "/GCNSND1/egypt.spd", 17, {15, 16, 13, 14}},
    {"/GCNSND1/castle.spt", "/GCNSND1/castle.spd", 17, {15, 16, 13, 14}},
    {"/GCNSND1/castlen.spt", "/GCNSND1/castlen.spd", 17, {15, 16, 13, 14}},
    {"/GCNSND2/lunar.spt", "/GCNSND2/lunar.spd", 26, {24, 25, 22, 23}},
    {"/GCNSND2/western.spt", "/GCNSND2/western.spd", 15, {13, 14, 11, 12}},
    {"/GCNSND2/westernn.spt", "/GCNSND2/westernn.spd", 15, {13, 14, 11, 12}},
    {"/GCNSND1/japan.spt", "/GCNSND1/japan.spd", 15, {13, 14, 11, 12}},
    {"/GCNSND1/japann.spt", "/GCNSND1/japann.spd", 15, {13, 14, 11, 12}},
};

}  // namespace

const std::vector<SynthBankInfo>& SynthBanks() { return kBanks; }

std::vector<SPBankSound> SynthBuildBank(int index)
{
    std::vector<SPBankSound> s;
    if (index < 0 || index >= static_cast<int>(kBanks.size()))
        return s;
    const SynthBankInfo& info = kBanks[index];
    // Banks are 100 apart and the offsets added below stay under that, so their seed ranges do not
    // meet.
    uint32_t seed = 100u * (index + 1);
    s.resize(info.entries);
    s[0] = Cursor();
    s[1] = Select();
    s[2] = Cancel();
    s[3] = Change();
    // The early return also keeps the -1 loop entries of this bank from being used as indices
    // below.
    if (index == 0) {  // front end: letter knock, ball roll, music loop
        s[4] = Knock();
        s[5] = BallRoll();
        s[6] = Music(0, 0);
        return s;
    }
    s[4] = PinCrash(seed + 4);
    s[5] = BallRoll();
    s[6] = BackWall();
    s[7] = Gutter();
    for (int i = 8; i <= 10; i++)
        s[i] = PinCrash(seed + i);
    // Stage sounds before the loop channels.
    for (int i = 11; i < info.loops[2]; i++) {
        uint32_t k = seed + i;
        switch (index) {
        // Slots 11 and 12 are cannons, 13 to 18 creaks.
        case 2:
            s[i] = i <= 12 ? Cannon(k) : Creak(k);
            break;  // pirate
        case 3:
            s[i] = i <= 14 ? Splash(k) : Call(1800, -0.6, 3, k);
            break;  // tropical
        case 4:
            s[i] = Call(700, -0.3, 2, k);
            break;  // egypt: ravens
        case 5:
        case 6:
            s[i] = Hooves(k);
            break;  // castle: horses
        case 7:
            s[i] = Radio(k);
            break;  // moon base
        default:
            s[i] = Knock();
            break;
        }
    }
    // Ambience (channels 3, 4) and music (channels 1, 2); castle's first ambience doubles as
    // the raven cry, so it is made of cries.
    s[info.loops[2]] = Ambience(seed + 50, 0.95 - 0.01 * (index % 5), 0.3);
    s[info.loops[3]] = Ambience(seed + 51, 0.7, 0.5);
    // Replaces the ambience stored just above for both castle banks.
    if (index == 5 || index == 6) {
        Buf b = NoiseBurst(seed + 52, 4.5, 0.001, 1e9, 0.97);
        for (double& v : b)
            v *= 0.2;
        SPBankSound cry = Call(650, -0.3, 2, seed + 53);
        Buf c;
        for (s16 v : cry.samples)
            c.push_back(v / 32767.0);
        // The cry runs from 1.0 s to 1.55 s, clear of the first half second that MakeSeamless
        // blends and of the end it cuts off.
        Add(b, c, 1.0, 1.0);
        s[info.loops[2]] = Finish(MakeSeamless(b, 0.5), 0.6, true);
    }
    // Keys rise two semitones per bank, and the second tune sits seven higher on the next
    // progression: bank 1 uses keys 2 and 9.
    s[info.loops[0]] = Music(index * 2, index);
    s[info.loops[1]] = Music(index * 2 + 7, index + 1);
    return s;
}

bool SynthWriteBank(int index, std::vector<u8>* spt, std::vector<u8>* spd, std::string* error)
{
    std::vector<SPBankSound> sounds = SynthBuildBank(index);
    if (sounds.empty()) {
        *error = "no such bank";
        return false;
    }
    return SPWriteBank(sounds, spt, spd, error);
}
