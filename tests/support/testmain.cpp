#include "pc/pcconfig.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Unit tests never open a window: video (if a test starts it) is the headless context.
    PCGetConfig().headless = true;
    return RUN_ALL_TESTS();
}
