// The ball selection page: opening, browsing with wrap, OK and Cancel, the help bar, the weight
// line and the turning preview (recording backend).
#include "engine/engine_fixture.h"
#include "menus/menus_fixture.h"

#include "bowler/bowler.h"
#include "match/scene.h"
#include "shot/ball.h"
#include "text/widestr.h"

#include <cmath>

using namespace menutest;

namespace {

// Gives every catalogue row its own empty clump, so comparing BowlingBall with models[n] tells
// which ball is current. Tests open the page with Open and drive it through PressAndRun, as the
// paused game would.
class BallSelect : public MenuTest {
protected:
    _MYBOWLER bowler{};
    _BSPWorld bundle{};
    RpClump* models[NUM_BALLS] = {};
    void SetUp() override
    {
        AttachWorldPlugins();
        MenuTest::SetUp();
        bowler = _MYBOWLER{};
        bowler.pad = PADID_1;
        // Ball 5 is the one that Cancel has to bring back.
        bowler.ball = 5;
        for (int i = 0; i < NUM_BALLS; i++) {
            models[i] = RpClumpCreate();
            RpClumpSetFrame(models[i], RwFrameCreate());
            aBalls[i].ball = models[i];
        }
        // The camera comes from MenuTest::SetUp, so this has to follow it.
        bundle.camera = camera;
        WorldPointer = &bundle;
        PauseMenuCreate(u"Paused");
        SetBall(bowler.ball);
    }
    void TearDown() override
    {
        // The page and the pause end before the models go, so neither can use a destroyed clump.
        PauseMenuSetScreen(nullptr);
        PauseMenuEnd(0);
        for (int i = 0; i < NUM_BALLS; i++) {
            aBalls[i].ball = nullptr;
            RpClumpDestroy(models[i]);
        }
        // Row 0 is empty by now, so this leaves the current ball null instead of pointing at a
        // freed model.
        SetBall(0);
        WorldPointer = &GeometryWorld;
        MenuTest::TearDown();
    }
    // The pause menu's activation and the page both play the select sound.
    void Open()
    {
        InitBallSelectScreen(&bowler);
        // Reading the sounds also empties the list, so later checks see just what came after
        // opening.
        ASSERT_EQ(TakeSounds(), (std::vector<int>{1, 1}));
    }
    // One frame of the paused shot: the press sampled, then the pause logic runs the page.
    void PressAndRun(const std::string& lines)
    {
        Press(lines);
        PauseMenuSelection(&bowler);
        // Releases the buttons, so the same button in the next call counts as a new press.
        Press("");
    }
};

}  // namespace

TEST_F(BallSelect, OpensAsAPausePage)
{
    Open();
    EXPECT_EQ(IsBallSelectShowing(), 1);
    EXPECT_EQ(PauseMenuIsPaused(), 1);
    EXPECT_EQ(ScreenFunctionCallback, ShowBallSelect);

    // The help bar is filled when the page runs, not when it opens.
    PauseMenuSelection(&bowler);
    ASSERT_EQ(HelpMessageCount, 3);
    const char16_t more[] = {0x08, 0x55, u' ', u'M', u'o', u'r', u'e', 0};
    EXPECT_EQ(Str(HelpMessages[0].text), Str(more));
    // The first entry is a label without an action, while the other two carry the page's own
    // callbacks.
    EXPECT_EQ(HelpMessages[0].callback, nullptr);
    EXPECT_EQ(HelpMessages[1].callback, BallSelectFinish);
    // The first two code units stand for the button, as in the array above, so they are skipped
    // before comparing.
    EXPECT_EQ(Str(HelpMessages[1].text).substr(2), u" OK");
    EXPECT_EQ(HelpMessages[2].callback, BallSelectCanceled);
    EXPECT_EQ(Str(HelpMessages[2].text).substr(2), u" Cancel");
}

TEST_F(BallSelect, BrowsingWrapsBothWays)
{
    bowler.ball = 0;
    SetBall(0);
    Open();
    PressAndRun("0 Left");
    EXPECT_EQ(bowler.ball, 13);
    EXPECT_EQ(BowlingBall, models[13]);
    EXPECT_EQ(TakeSounds(), std::vector<int>{0});
    PressAndRun("0 Right");
    EXPECT_EQ(bowler.ball, 0);
    EXPECT_EQ(BowlingBall, models[0]);
    PressAndRun("0 Right");
    EXPECT_EQ(bowler.ball, 1);
    // A ball outside the catalogue counts as ball 0.
    bowler.ball = 20;
    // 20 is taken as 0, and one step left from there wraps to 13.
    PressAndRun("0 Left");
    EXPECT_EQ(bowler.ball, 13);
    bowler.ball = -3;
    // -3 is taken as 0 too, so one step right gives 1.
    PressAndRun("0 Right");
    EXPECT_EQ(bowler.ball, 1);
    EXPECT_EQ(IsBallSelectShowing(), 1);
}

TEST_F(BallSelect, CancelRestoresOkKeeps)
{
    Open();
    PressAndRun("0 Right");
    PressAndRun("0 Right");
    EXPECT_EQ(bowler.ball, 7);
    // Throws away the two browsing sounds, leaving the cancel sound alone in the next check.
    TakeSounds();
    PressAndRun("0 B");
    EXPECT_EQ(bowler.ball, 5);
    EXPECT_EQ(BowlingBall, models[5]);
    EXPECT_EQ(TakeSounds(), std::vector<int>{2});
    EXPECT_EQ(IsBallSelectShowing(), 0);
    EXPECT_EQ(PauseMenuIsPaused(), 0);
    EXPECT_EQ(ScreenFunctionCallback, nullptr);

    Open();
    // Reopening starts from the restored ball 5, so one step left gives 4, which OK then keeps.
    PressAndRun("0 Left");
    TakeSounds();
    PressAndRun("0 A");
    EXPECT_EQ(bowler.ball, 4);
    EXPECT_EQ(BowlingBall, models[4]);
    EXPECT_EQ(TakeSounds(), std::vector<int>{1});
    EXPECT_EQ(IsBallSelectShowing(), 0);
    EXPECT_EQ(PauseMenuIsPaused(), 0);
}

TEST_F(BallSelect, WeightLineTruncatesToPounds)
{
    char16_t line[64];
    // The catalogue is shared by all tests, so the real weight is put back after the cases.
    const float kept = aBalls[2].physics.weight;
    const struct {
        float weight;
        const char16_t* text;
    } cases[] = {{12.0f, u"Weight: 12 lbs."}, {15.99f, u"Weight: 15 lbs."}, {9.5f, u"Weight: 9 lbs."}};
    for (const auto& c : cases) {
        aBalls[2].physics.weight = c.weight;
        BallSelectWeightText(2, line, 64);
        EXPECT_EQ(Str(line), Str(c.text));
    }
    aBalls[2].physics.weight = kept;
    // An index outside the catalogue still yields a complete line.
    BallSelectWeightText(99, line, 64);
    EXPECT_EQ(Str(line), u"Weight: 10 lbs.");
}

TEST_F(BallSelect, PreviewTurnsTheBallInFrontOfTheMovedCamera)
{
    RwMatrix before = *RwFrameGetMatrix(RwCameraGetFrame(camera));
    // A position unlike the preview's own, so the check at the end can tell that the camera was
    // put back.
    before.pos = RwV3d{1.0f, 2.0f, 3.0f};
    *RwFrameGetMatrix(RwCameraGetFrame(camera)) = before;
    // The matrix was written directly, so the frame has to be marked as changed.
    RwFrameUpdateObjects(RwCameraGetFrame(camera));
    RpClumpDestroy(models[10]);
    RpGeometry* g = TriangleGeometry(rpGEOMETRYPRELIT);
    // An empty clump would leave no atomic in the trace, so ball 10 gets one triangle. Storing it
    // in models as well lets TearDown free it.
    models[10] = aBalls[10].ball = OneAtomicClump(g);
    RpGeometryDestroy(g);
    bowler.ball = 10;
    SetBall(10);

    RwTraceClear();
    ShowBallSelectBall(&bowler);
    // The second call is there for the turn: comparing the two drawings gives the angle of one
    // frame.
    ShowBallSelectBall(&bowler);
    std::vector<RwTraceRecord> begins = TraceOf(rwTRACECAMERABEGIN);
    ASSERT_FALSE(begins.empty());
    EXPECT_NEAR(begins.back().matrix.pos.x, -28.0f, 1e-5f);
    EXPECT_NEAR(begins.back().matrix.pos.y, -16.4f, 1e-5f);
    EXPECT_NEAR(begins.back().matrix.pos.z, 50.0f, 1e-5f);
    std::vector<RwTraceRecord> clears = TraceOf(rwTRACECLEAR);
    ASSERT_FALSE(clears.empty());
    // Clearing depth but not colour keeps the picture already drawn behind the ball.
    EXPECT_EQ(clears.back().value, rwCAMERACLEARZ);
    std::vector<RwTraceRecord> drawn = TraceOf(rwTRACEATOMIC);
    ASSERT_EQ(drawn.size(), 2u);
    const RwMatrix& m = drawn[1].matrix;
    // The ball stands 34 in front of the moved camera (84 - 50) and 1.9 above it (-14.5 + 16.4).
    EXPECT_NEAR(m.pos.x, -28.0f, 1e-4f);
    EXPECT_NEAR(m.pos.y, -14.5f, 1e-4f);
    EXPECT_NEAR(m.pos.z, 84.0f, 1e-4f);
    // Ball 10 lies 270 degrees about x under its turn about y: its up axis lies level; the turn
    // grows one degree a frame.
    EXPECT_NEAR(m.up.y, 0.0f, 1e-4f);
    const RwMatrix& first = drawn[0].matrix;
    // The right axis stays level while the ball turns about y, so its x and z give the angle. The
    // sign is dropped below, so either direction passes.
    const float step = std::atan2(m.right.z, m.right.x) - std::atan2(first.right.z, first.right.x);
    EXPECT_NEAR(std::fabs(step) * 180.0f / 3.14159265f, 1.0f, 1e-3f);
    // The camera is back where it was.
    EXPECT_NEAR(RwFrameGetMatrix(RwCameraGetFrame(camera))->pos.z, 3.0f, 1e-6f);

    // No model: nothing drawn, no harm.
    aBalls[10].ball = nullptr;
    SetBall(10);
    RwTraceClear();
    ShowBallSelectBall(&bowler);
    EXPECT_TRUE(TraceOf(rwTRACEATOMIC).empty());
    aBalls[10].ball = models[10];
}
