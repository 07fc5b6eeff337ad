// Replay presentation on the recording backend: the timecode, the slider knob, the lit buttons,
// the REPLAY sign's cycle, the split view's windows and its cameras per stage.
#include "engine/engine_fixture.h"

#include "GCN/gcn.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "physics/p_main.h"
#include "shell/rware.h"

#include <cmath>
#include <string>

namespace {

// The five rows fix the scale: 120 frames make one step of the first field and two frames one step
// of the second, both cut off and not rounded. Frame 250 is 2 x 120 + 10, and 10 / 2 = 5 gives
// 02:05. Frame 119.9 gives 59.95, which stays 59 and does not carry to 01:00.
TEST(ReplayOverlay, Timecode)
{
    struct Case {
        float frame;
        const char16_t* text;
    } cases[] = {{240.0f, u"02:00"}, {250.0f, u"02:05"}, {1.0f, u"00:00"}, {119.9f, u"00:59"}, {7199.0f, u"59:59"}};
    for (const Case& c : cases) {
        char16_t text[16];
        ReplayTimecode(c.frame, text, 16);
        EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.frame;
    }
}

TEST(ReplayOverlay, KnobRunsAlongTheGroove)
{
    // With 806 recorded frames the span is 800, six fewer. The knob moves length / 800 per frame
    // counted from zero, so frame 1 already stands one step in, and frame 801 stands at left +
    // length x 1.00125, one step beyond the groove.
    NumPhysFrames = 806;
    const float left = 0.1582031f, length = 0.3190104f;
    EXPECT_FLOAT_EQ(ReplayKnobCentre(1.0f), left + length / 800.0f);
    EXPECT_FLOAT_EQ(ReplayKnobCentre(801.0f), left + length * 801.0f / 800.0f) << "just past the right end";
    EXPECT_GT(ReplayKnobCentre(801.0f), left + length);
    // Six frames less six leave a span of zero. The result must stay finite; no particular
    // position is asked for.
    NumPhysFrames = 6;  // no span: no division by zero
    EXPECT_TRUE(std::isfinite(ReplayKnobCentre(1.0f)));
}

TEST(ReplayOverlay, ButtonsLightForFiveFrames)
{
    // Clearing all the times first keeps the reverse button dark: its press then lies at least 100
    // frames before the times tried below.
    for (float& t : VCRControlActivateTime)
        t = 0.0f;
    VCRControlActivateTime[VCR_FORWARD] = 100.0f;
    // The limit is inclusive: 105 - 100 = 5 is still lit, 5.5 is not.
    struct Case {
        float now;
        int lit;
    } cases[] = {{100.0f, 1}, {103.0f, 1}, {105.0f, 1}, {105.5f, 0}, {200.0f, 0}};
    for (const Case& c : cases) {
        totalTime = c.now;
        EXPECT_EQ(ReplayButtonLit(VCR_FORWARD), c.lit) << c.now;
        EXPECT_EQ(ReplayButtonLit(VCR_REVERSE), 0) << c.now;
    }
    // The indexes just below and just above the table must answer 0.
    EXPECT_EQ(ReplayButtonLit(-1), 0);
    EXPECT_EQ(ReplayButtonLit(VCR_NUM_CONTROLS), 0);
}

TEST(ReplaySign, ShowsTwentyOneFramesAndHidesTen)
{
    deltaTime = 1.0f;
    ReplaySetSignClock(0.0f);
    std::string pattern;
    // Visibility is sampled before the render call, which moves the clock on by deltaTime even
    // when given null. Clock values 0 to 20 show and 21 to 30 hide, then the clock wraps, so 62
    // frames cover two cycles of 31 and test the wrap as well.
    for (int f = 0; f < 62; f++) {
        pattern += ReplaySignVisible() ? 'X' : '.';
        ReplayRenderReplaySign(nullptr);
    }
    const std::string cycle = std::string(21, 'X') + std::string(10, '.');
    EXPECT_EQ(pattern, cycle + cycle);
    ReplaySetSignClock(20.0f);
    EXPECT_EQ(ReplaySignVisible(), 1);
    ReplaySetSignClock(21.0f);
    EXPECT_EQ(ReplaySignVisible(), 0);
}

TEST(ReplaySplit, WindowRectangles)
{
    // At 640 x 480 the lower windows end at 4 + 312 = 316 and start again at 322, and both the
    // upper and the right one end at 634. The 1280 x 960 row is not simply doubled (4 becomes 9,
    // 312 becomes 625), so it also pins how fractions of a pixel are cut.
    struct Case {
        int w, h;
        RwRect rect[3];
    } cases[] = {
        {640, 480, {{4, 4, 630, 232}, {4, 242, 312, 232}, {322, 242, 312, 232}}},
        {1280, 960, {{9, 9, 1260, 465}, {9, 484, 625, 465}, {644, 484, 625, 465}}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 3; i++) {
            RwRect r = ReplaySubRasterRect(i, c.w, c.h);
            EXPECT_EQ(r.x, c.rect[i].x) << c.w << " window " << i;
            EXPECT_EQ(r.y, c.rect[i].y) << c.w << " window " << i;
            EXPECT_EQ(r.w, c.rect[i].w) << c.w << " window " << i;
            EXPECT_EQ(r.h, c.rect[i].h) << c.w << " window " << i;
        }
}

// Builds a bundle with one full-screen camera and three sub-cameras of size zero, which get their
// windows from UpdateSubRasters. WorldPointer makes the bundle the one that the replay code works
// on.
struct ReplaySplitCameras : WorldTest {
    _BSPWorld bundle = {};
    void SetUp() override
    {
        WorldTest::SetUp();
        RsGlobal = {640, 480};
        bundle.splitCamera = CameraCreate(640, 480, 1);
        for (RwCamera*& c : bundle.subCamera)
            c = CameraCreate(0, 0, 1);
        WorldPointer = &bundle;
    }
    void TearDown() override
    {
        // The sub-cameras go first because their rasters may be windows of the split camera's
        // raster.
        for (RwCamera* c : bundle.subCamera)
            CameraDestroy(c);
        CameraDestroy(bundle.splitCamera);
        WorldPointer = nullptr;
        CurrentLevel = 0;
        WorldTest::TearDown();
    }
};

TEST_F(ReplaySplitCameras, SubRastersAreWindowsOfTheFullScreenCamera)
{
    UpdateSubRasters();
    RwRaster* main = RwCameraGetRaster(bundle.splitCamera);
    const RwRect expect[3] = {{4, 4, 630, 232}, {4, 242, 312, 232}, {322, 242, 312, 232}};
    for (int i = 0; i < 3; i++) {
        RwRaster* r = RwCameraGetRaster(bundle.subCamera[i]);
        RwRaster* z = RwCameraGetZRaster(bundle.subCamera[i]);
        EXPECT_EQ(RwRasterGetParent(r), main) << i;
        // The depth raster must be a window of the same parent camera too, or colour and depth
        // would not line up.
        EXPECT_EQ(RwRasterGetParent(z), RwCameraGetZRaster(bundle.splitCamera)) << i;
        RwInt16 x = 0, y = 0;
        RwRasterGetOffset(r, &x, &y);
        EXPECT_EQ(x, expect[i].x) << i;
        EXPECT_EQ(y, expect[i].y) << i;
        EXPECT_EQ(RwRasterGetWidth(r), expect[i].w) << i;
        EXPECT_EQ(RwRasterGetHeight(r), expect[i].h) << i;
        const RwV2d* vw = RwCameraGetViewWindow(bundle.subCamera[i]);
        EXPECT_FLOAT_EQ(vw->x, i == 0 ? 0.55f : 0.4f) << i;
        // The view window keeps the shape of its raster, so the picture is not stretched: 0.55 x
        // 232 / 630 is about 0.203 for the wide window and 0.4 x 232 / 312 about 0.297 for the
        // lower two.
        EXPECT_NEAR(vw->y / vw->x, static_cast<float>(expect[i].h) / static_cast<float>(expect[i].w), 0.01f) << i;
    }
    // Without a full-screen camera the windows are only sized.
    CameraDestroy(bundle.splitCamera);
    // The pointer is cleared because the camera is gone; otherwise UpdateSubRasters and TearDown
    // would both use a destroyed camera.
    bundle.splitCamera = nullptr;
    UpdateSubRasters();
}

TEST_F(ReplaySplitCameras, PlacedPerStage)
{
    struct Case {
        int level;
        RwV3d two, three;
        float nearTwo, nearThree;
        float twoAtY, twoAtZ;  // signs of the viewing direction
    } cases[] = {
        {0, {0, 90, 675}, {-50, 6, 670}, 87.0f, 1.0f, -1, 1},
        {4, {-1, 22, 810}, {-66, 16, 710}, 1.0f, 1.0f, -1, -1},
        {8, {0, 90, 675}, {-50, 35, 680}, 1.0f, 45.0f, -1, 1},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        // The near planes go back to 1 for each row, so that the 87 set for level 0 cannot carry
        // over into level 4, where 1 is expected.
        for (RwCamera* cam : bundle.subCamera)
            RwCameraSetNearClipPlane(cam, 1.0f);
        ReplayMultiCamOne(bundle.subCamera[0]);
        ReplayMultiCamTwo(bundle.subCamera[1]);
        ReplayMultiCamThree(bundle.subCamera[2]);
        const RwMatrix* one = RwFrameGetMatrix(RwCameraGetFrame(bundle.subCamera[0]));
        const RwMatrix* two = RwFrameGetMatrix(RwCameraGetFrame(bundle.subCamera[1]));
        const RwMatrix* three = RwFrameGetMatrix(RwCameraGetFrame(bundle.subCamera[2]));
        // The first camera has the same place and direction on all three levels, so its numbers
        // stand here and not in the table.
        EXPECT_FLOAT_EQ(one->pos.z, 660.0f) << c.level;
        EXPECT_FLOAT_EQ(one->at.z, 1.0f) << "down the lane";
        EXPECT_NEAR(two->pos.x, c.two.x, 1e-3f) << c.level;
        EXPECT_NEAR(two->pos.y, c.two.y, 1e-3f) << c.level;
        EXPECT_NEAR(two->pos.z, c.two.z, 1e-3f) << c.level;
        EXPECT_NEAR(three->pos.x, c.three.x, 1e-3f) << c.level;
        EXPECT_NEAR(three->pos.y, c.three.y, 1e-3f) << c.level;
        EXPECT_NEAR(three->pos.z, c.three.z, 1e-3f) << c.level;
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(bundle.subCamera[1]), c.nearTwo) << c.level;
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(bundle.subCamera[2]), c.nearThree) << c.level;
        EXPECT_EQ(two->at.y < 0, c.twoAtY < 0) << c.level << " looks down";
        EXPECT_EQ(two->at.z > 0, c.twoAtZ > 0) << c.level;
        EXPECT_GT(three->at.x, 0.0f) << c.level << " from the left, towards the pins";
        EXPECT_GT(three->at.z, 0.0f) << c.level;
    }
    // Level 0's top-down camera looks down at 59.5 degrees.
    CurrentLevel = 0;
    // The loop ended on level 8, so the camera has to be placed again for level 0. The sine of
    // 59.5 degrees is about 0.862, which makes at.y about -0.862.
    ReplayMultiCamTwo(bundle.subCamera[1]);
    const RwMatrix* two = RwFrameGetMatrix(RwCameraGetFrame(bundle.subCamera[1]));
    EXPECT_NEAR(two->at.y, -std::sin(59.5f * 3.14159265f / 180.0f), 1e-4f);
    ReplayMultiCamOne(nullptr);  // ignored
}

}  // namespace
