// Fade timings in single precision at deltaTime 1.0, and the state rules.
#include <gtest/gtest.h>

#include "GCN/gcn.h"
#include "frontend/mainmenu.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "standin/trace.h"
#include "text_fixture.h"

namespace {

// Fade state, speed and the error flag are globals, so they are put back before and after each
// test. With deltaTime at 1 and speed 30, one call is one step of a 30-step fade.
class Fade : public ::testing::Test {
protected:
    void SetUp() override
    {
        deltaTime = 1.0f;
        GameErrorDisplay = 0;
        FadeSetState(FADE_IDLE);
        FadeSetSpeed(30);
    }
    void TearDown() override
    {
        FadeSetState(FADE_IDLE);
        GameErrorDisplay = 0;
    }
};

TEST_F(Fade, FadeInBecomesIdleOnThirtiethCall)
{
    FadeSetState(FADE_IN);
    EXPECT_EQ(FadeValue, 255.0f);
    for (int call = 1; call <= 29; ++call) {
        EXPECT_EQ(FadeComplete(), 0);
        ASSERT_EQ(FadeGetState(), FADE_IN) << call;
    }
    EXPECT_EQ(FadeComplete(), 0);
    EXPECT_EQ(FadeGetState(), FADE_IDLE);
    EXPECT_EQ(FadeValue, 0.0f);
}

TEST_F(Fade, FadeOutReportsOnThirtiethCallThenEveryThird)
{
    FadeSetState(FADE_OUT);
    std::vector<int> reports;
    for (int call = 1; call <= 40; ++call)
        if (FadeComplete())
            reports.push_back(call);
    // Completion is not reported just once: a caller that keeps polling gets it again every third
    // call and must cope with the repeats.
    EXPECT_EQ(reports, (std::vector<int>{30, 33, 36, 39}));
    EXPECT_EQ(FadeGetState(), FADE_OUT);  // the screen stays black
}

TEST_F(Fade, StateChangesKeepOrSetTheValue)
{
    FadeSetState(FADE_IN);
    for (int i = 0; i < 10; ++i)
        FadeComplete();
    const float midway = FadeValue;
    FadeSetState(FADE_IN);  // already fading in: not reset to black
    EXPECT_EQ(FadeValue, midway);
    FadeSetState(FADE_OUT);  // starts from the current value
    EXPECT_EQ(FadeValue, midway);
    FadeComplete();
    // A fade-out step is 275 / 30, about 9.17, so 30 steps from 0 reach 275 and not 255. The last
    // steps therefore run past full black.
    EXPECT_FLOAT_EQ(FadeValue, midway + 275.0f / 30.0f);
    FadeSetState(FADE_IDLE);
    EXPECT_EQ(FadeValue, 0.0f);
    EXPECT_EQ(FadeComplete(), 0);
}

TEST_F(Fade, FrozenWhileTheErrorMenuShows)
{
    FadeSetState(FADE_OUT);
    for (int i = 0; i < 29; ++i)
        FadeComplete();
    GameErrorDisplay = 1;
    // 29 steps are done before the freeze. None of these 100 calls may count, so the first call
    // after it is the 30th step and reports completion.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(FadeComplete(), 0);
    GameErrorDisplay = 0;
    EXPECT_EQ(FadeComplete(), 1);
}

// The plane: nothing below 1, the value truncated, opaque from 255 to 275; the tiles in tile mode.
TEST_F(Fade, PlaneAlpha)
{
    RwCamera* camera = TextTestCamera();
    ASSERT_NE(RwCameraBeginUpdate(camera), nullptr);
    struct Case {
        float value;
        int alpha;  // -1: no plane
    };
    const Case cases[] = {{0.0f, -1},    {0.999f, -1},  {-15.0f, -1}, {1.0f, 1},
                          {100.7f, 100}, {255.0f, 255}, {275.0f, 255}};
    for (const Case& c : cases) {
        FadeValue = c.value;
        // Each case starts with an empty trace, so draws[0] can only come from the plane drawn for
        // this value.
        RwTraceClear();
        FadeRenderFadePlane(nullptr);
        const auto draws = TextTestDraws();
        if (c.alpha < 0) {
            EXPECT_TRUE(draws.empty()) << c.value;
            continue;
        }
        ASSERT_FALSE(draws.empty()) << c.value;
        EXPECT_EQ(draws[0].colour.alpha, c.alpha) << c.value;
        EXPECT_EQ(draws[0].colour.red, 0);
        EXPECT_EQ(draws[0].raster, nullptr);
    }
    // Depth testing and writing are on again afterwards.
    RwBool z = FALSE;
    // The variable starts as FALSE, so a query that failed to write it would fail the check too.
    RwRenderStateGet(rwRENDERSTATEZTESTENABLE, &z);
    EXPECT_TRUE(z);

    FadeSetBGTileMode(1);
    FadeValue = 128.0f;
    RwTraceClear();
    FadeRenderFadePlane(nullptr);
    const auto tiles = TextTestDraws();  // the menu backdrop at the plane's alpha
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].colour.alpha, 128);
    // The plain plane has red 0, so 255 shows that the tiles were drawn in its place.
    EXPECT_EQ(tiles[0].colour.red, 255);
    // Tile mode is not reset by TearDown, so it must be switched off here or later fades would
    // draw tiles.
    FadeSetBGTileMode(0);
    RwCameraEndUpdate(camera);
}

}  // namespace
