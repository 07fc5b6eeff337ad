/*
 * Produces repeatable pseudo-random 32-bit numbers from one shared table of 624 words, which
 * genrand refills when it is used up and seeding overwrites.
 */
#include "shell/random.h"

#include <cstdint>

static const int N = 624;
static const int M = 397;
static const uint32_t MATRIX_A = 0x9908B0DFu;
static const uint32_t UPPER_MASK = 0x80000000u;
static const uint32_t LOWER_MASK = 0x7FFFFFFFu;

static uint32_t mt[N];
static int mti = N + 1;  // N + 1: never seeded

void sgenrand(unsigned long seed)
{
    uint32_t s = static_cast<uint32_t>(seed);
    for (int i = 0; i < N; i++) {
        // Each word joins the high halves of two successive generator steps, because the low bits
        // of such a generator repeat quickly.
        mt[i] = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        mt[i] |= (s & 0xFFFF0000u) >> 16;
        s = 69069u * s + 1u;
    }
    mti = N;
}

void InitRandom(int seed) { sgenrand(static_cast<uint32_t>(seed)); }

unsigned int genrand()
{
    static const uint32_t mag01[2] = {0u, MATRIX_A};
    uint32_t y;
    if (mti >= N) {
        if (mti == N + 1)
            sgenrand(4355);
        int kk;
        for (kk = 0; kk < N - M; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
        }
        for (; kk < N - 1; kk++) {
            y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
            // M - N is -227, so these words mix with ones already renewed in this pass: word 227
            // uses word 0.
            mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        y = (mt[N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
        mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
        mti = 0;
    }
    y = mt[mti++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

int RandNum(int n)
{
    // Also keeps zero out of the modulo, and consumes no number.
    if (n < 2)
        return 0;
    return static_cast<int>(genrand() % static_cast<unsigned int>(n));
}
