// Random numbers: a linear congruential generator (RpRandom) and a Mersenne twister
// (RpRandomMT), both 31-bit results, seeded 0 until RpRandomSeed / RpRandomSeedMT.
#include "rprandom.h"

#include <random>

static RwUInt32 g_lcg = 0;
static std::mt19937 g_mt(0);

RwBool RpRandomPluginAttach() { return TRUE; }

RwUInt32 RpRandom()
{
    g_lcg = g_lcg * 1103515245u + 12345u;
    return (g_lcg >> 1) & 0x7fffffffu;
}

void RpRandomSeed(RwUInt32 seed) { g_lcg = seed; }

RwUInt32 RpRandomMT() { return (RwUInt32)(g_mt() >> 1); }

void RpRandomSeedMT(RwUInt32 seed) { g_mt.seed(seed); }
