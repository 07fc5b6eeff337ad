#include "shell/random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

// The seeding routine written out independently: two LCG steps per state word.
static std::mt19937 ReferenceGenerator(uint32_t seed)
{
    std::ostringstream state;
    uint32_t s = seed;
    for (int i = 0; i < 624; i++) {
        uint32_t hi = s & 0xFFFF0000u;
        s = 69069u * s + 1u;
        uint32_t lo = (s & 0xFFFF0000u) >> 16;
        s = 69069u * s + 1u;
        state << (hi | lo) << ' ';
    }
    std::mt19937 ref;
    std::istringstream in(state.str());
    in >> ref;  // the standard generator loaded with that state
    return ref;
}

TEST(Random, MatchesStandardGeneratorForBootSeed)
{
    std::mt19937 ref = ReferenceGenerator(0x12345678u);
    InitRandom(0x12345678);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(genrand(), static_cast<unsigned>(ref())) << "draw " << i;
}

TEST(Random, SecondNameSeedsTheSame)
{
    sgenrand(4355);
    unsigned a = genrand(), b = genrand();
    std::mt19937 ref = ReferenceGenerator(4355u);
    EXPECT_EQ(a, static_cast<unsigned>(ref()));
    EXPECT_EQ(b, static_cast<unsigned>(ref()));
}

TEST(Random, SmallArgumentsDrawNothing)
{
    std::mt19937 ref = ReferenceGenerator(0x12345678u);
    InitRandom(0x12345678);
    for (int n : {0, 1, -1, -100})
        EXPECT_EQ(RandNum(n), 0) << n;
    // The sequence is untouched: the next draws are the generator's first outputs.
    EXPECT_EQ(static_cast<unsigned>(RandNum(1000)), static_cast<unsigned>(ref()) % 1000u);
    EXPECT_EQ(genrand(), static_cast<unsigned>(ref()));
}

TEST(Random, RangeIsZeroToNMinusOne)
{
    InitRandom(7);
    for (int i = 0; i < 1000; i++) {
        int v = RandNum(8);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 8);
    }
}
