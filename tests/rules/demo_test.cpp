// The idle countdown: 1800 frames of deltaTime, held full while the message box is up.
#include "GCN/gcn.h"
#include "menu/menu.h"
#include "rules/demo.h"

#include <gtest/gtest.h>

TEST(DemoCountdown, CountsDeltaTimeDownAndIsHeldByTheBox)
{
    const float savedDelta = deltaTime;
    GameErrorDisplay = 0;
    DemoCountdownReset();
    EXPECT_EQ(DemoCountdown, 1800.0f);
    deltaTime = 2.5f;
    EXPECT_EQ(DemoCountdownComplete(), 0);
    EXPECT_EQ(DemoCountdown, 1797.5f);

    // The box sets it back to 1800 and holds it there.
    GameErrorDisplay = 1;
    EXPECT_EQ(DemoCountdownComplete(), 0);
    EXPECT_EQ(DemoCountdown, 1800.0f);
    GameErrorDisplay = 0;

    // Complete at or below 0, and it stays complete until reset.
    deltaTime = 1.0f;
    int frames = 0;
    while (!DemoCountdownComplete() && frames < 5000)
        frames++;
    EXPECT_EQ(frames, 1799);  // the 1800th call reaches 0
    EXPECT_LE(DemoCountdown, 0.0f);
    EXPECT_EQ(DemoCountdownComplete(), 1);
    DemoCountdownReset();
    EXPECT_EQ(DemoCountdownComplete(), 0);
    deltaTime = savedDelta;
}
