#include "match/replay.h"
#include "rules_fixture.h"

#include <gtest/gtest.h>

TEST(IsSplit, GapsBetweenColumnsWithTheHeadPinDown)
{
    struct Case {
        int mask;
        int split;
    };
    const Case cases[] = {
        {0x0120, 1},           // 7-10
        {0x4120, 0},           // head pin standing
        {PinSet({2, 8}), 0},   // one column
        {PinSet({4, 5}), 1},   // columns 32 and 8, 16 empty
        {PinSet({6, 10}), 0},  // neighbouring columns
        {PinSet({4, 7, 10}), 1},
        {PinSet({3, 10}), 1},
        {PinSet({5, 7}), 1},
        {PinSet({2, 4, 5}), 0},  // 32, 16, 8: one run
        {PinSet({2, 3}), 1},     // 16 and 4 around the empty head-pin column
        {PinSet({10}), 0},
        {0, 0},
        {0x001e, 0},                // slots 10..13 only
        {PinSet({7}) | 0x0002, 0},  // a spare slot beside a single pin
        {0x7fe0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSplit(c.mask), c.split) << std::hex << c.mask;
}
