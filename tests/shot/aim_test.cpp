// Aiming on the recording backend with the generated disc's characters: the two views and the
// start of the approach, the glide, the aim point and the stance with their holds and edges, the
// close-up intro and its skip, and the aim line from the roll-phase preview.
#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "bowler/bowler_support.h"
#include "match/letterfx.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "rpspline.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shot/aim.h"
#include "shot/meter.h"
#include "standin/trace.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using bowlertest::BowlerWorld;

struct Aim : BowlerWorld {
    _MYBOWLER b{};

    void SetUp() override
    {
        BowlerWorld::SetUp();
        deltaTime = 1.0f;
        std::memset(LocalPads, 0, sizeof LocalPads);
        LocalPads[0].connected = 1;
        InputBlocked = 0;
        GameErrorDisplay = 0;
        PauseMenuActive = 0;
        FadeSetState(FADE_IDLE);
        BowlerLoadModelFiles();
        Attach(&b, BOWLER_BOB);
        b.pad = PADID_1;
        b.strength = 10;
        b.curve = 10;
        b.spin = 50.0f;
        InitMeter();
        InitSpinMeter(&b);
        CreateAimSpline();
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        SetNewOilPattern(OIL_BLEND);
        AimArrow = MakeArrow();
        ReflectedAimArrow = MakeArrow();
        ResetBowler(&b);
        InitializeAim();
        InitializeBowlerAim(&b);
    }
    void TearDown() override
    {
        for (RpClump** c : {&AimArrow, &ReflectedAimArrow}) {
            if (*c)
                RpClumpDestroy(*c);
            *c = nullptr;
        }
        DestroyAimSpline();
        DestroyBowlerCloseup();
        BowlerCloseupCancel();
        GameMode = GM_OPENPLAY;
        BigHeadMode = 0;
        BowlerWorld::TearDown();
    }

    // An arrow as the shared models give it: a floor marker, then the spinning arrow, each on
    // its own frame under the clump's.
    static RpClump* MakeArrow()
    {
        RpClump* c = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RpClumpSetFrame(c, root);
        for (int i = 0; i < 2; i++) {
            RpAtomic* a = RpAtomicCreate();
            RwFrame* f = RwFrameCreate();
            RwFrameAddChild(root, f);
            RpAtomicSetFrame(a, f);
            RpClumpAddAtomic(c, a);
        }
        return c;
    }

    // One controller sample: the last values become the previous ones, then the given cells change.
    static void Sample(std::initializer_list<std::pair<int, int>> cells = {})
    {
        LocalPad& p = LocalPads[0];
        std::memcpy(p.previous, p.current, sizeof p.current);
        for (auto [button, value] : cells)
            p.current[button] = static_cast<s8>(value);
    }
    int Aiming(std::initializer_list<std::pair<int, int>> cells = {})
    {
        Sample(cells);
        return AimMovePointer(&b, 1);
    }
    // Frames without new input until the glide ends; returns how many ran.
    int Glide()
    {
        int frames = 0;
        while ((AimScreenState == AIM_TO_ARROW || AimScreenState == AIM_TO_BOWLER) && frames < 200) {
            Aiming();
            frames++;
        }
        return frames;
    }
    void ToArrowView()
    {
        Aiming({{PAD_B, 127}});
        Aiming({{PAD_B, 0}});
        Glide();
        ASSERT_EQ(AimScreenState, AIM_ARROW_VIEW);
    }
    static bool Near(const RwV3d& a, const RwV3d& c, float eps = 1e-3f)
    {
        return std::fabs(a.x - c.x) < eps && std::fabs(a.y - c.y) < eps && std::fabs(a.z - c.z) < eps;
    }
    RwMatrix CameraMatrix() const { return *RwFrameGetMatrix(RwCameraGetFrame(bundle.camera)); }
    // Close-up frames until it finishes; returns how many ran.
    int CloseupFrames()
    {
        int frames = 0;
        while (!BowlerCloseupDone() && frames < 1000) {
            Sample();
            BowlerCloseupMoveCamera(&b);
            frames++;
        }
        return frames;
    }
};

TEST_F(Aim, AimingStartsInTheBowlerViewAndTheApproachStartsOnlyFromTheArrowView)
{
    EXPECT_EQ(AimScreenState, AIM_BOWLER_VIEW);
    EXPECT_TRUE(Near(CameraDeltaVector, {0, 80, -295}));
    EXPECT_EQ(CameraDeltaAngle, 14.5f);
    EXPECT_GE(mAimX, 147.0f);
    EXPECT_LE(mAimX, 266.0f);
    EXPECT_EQ(BowlerTranslation.x, 140.563f);

    // A in the bowler view is the view switch, never the start of the approach.
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 0);
    EXPECT_EQ(AimScreenState, AIM_TO_ARROW);
    EXPECT_EQ(Aiming({{PAD_A, 0}}), 0);
    // Accepted while still gliding to the arrow view (state 3) ...
    ASSERT_EQ(AimScreenState, AIM_TO_ARROW);
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 1);
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 0) << "one press starts once";
    Aiming({{PAD_A, 0}});
    Glide();
    // ... and in the arrow view (state 0).
    ASSERT_EQ(AimScreenState, AIM_ARROW_VIEW);
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 1);
    Aiming({{PAD_A, 0}});

    // Nothing at all while paused, under the error box, without input or in a fade-out.
    PauseMenuActive = 1;
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 0);
    PauseMenuActive = 0;
    Aiming({{PAD_A, 0}});
    GameErrorDisplay = 1;
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 0);
    GameErrorDisplay = 0;
    Aiming({{PAD_A, 0}});
    Sample({{PAD_A, 127}});
    EXPECT_EQ(AimMovePointer(&b, 0), 0);
    Sample({{PAD_A, 0}});
    FadeSetState(FADE_OUT);
    EXPECT_EQ(Aiming({{PAD_A, 127}}), 0);
    FadeSetState(FADE_IDLE);
}

TEST_F(Aim, TheGlideTakesFiftyFramesEachWayAndReversesMidway)
{
    Aiming({{PAD_B, 127}});
    Sample({{PAD_B, 0}});
    EXPECT_EQ(Glide(), 50);
    EXPECT_EQ(CameraInterp, 0.0f);
    EXPECT_TRUE(Near(CameraDeltaVector, {0, 30, 70}));
    EXPECT_EQ(CameraDeltaAngle, 15.0f);

    Aiming({{PAD_X, 127}});
    EXPECT_EQ(AimScreenState, AIM_TO_BOWLER);
    Sample({{PAD_X, 0}});
    EXPECT_EQ(Glide(), 50);
    EXPECT_EQ(CameraInterp, 1.0f);
    EXPECT_TRUE(Near(CameraDeltaVector, {0, 80, -295}));
    EXPECT_EQ(CameraDeltaAngle, 14.5f);

    // Twenty frames towards the arrow view, then back: twenty frames home again.
    Aiming({{PAD_B, 127}});
    Sample({{PAD_B, 0}});
    for (int i = 0; i < 20; i++)
        Aiming();
    ASSERT_EQ(AimScreenState, AIM_TO_ARROW);
    EXPECT_NEAR(CameraInterp, 0.6f, 1e-4f);
    RwV3d mid;
    RpSplineFindPosition(AimSpline, rpSPLINEPATHSMOOTH, CameraInterp, &mid, nullptr);
    EXPECT_TRUE(Near(CameraDeltaVector, mid));
    EXPECT_NEAR(CameraDeltaAngle, 15.0f - 0.5f * 0.6f, 1e-4f);
    Aiming({{PAD_X, 127}});
    EXPECT_EQ(AimScreenState, AIM_TO_BOWLER);
    Sample({{PAD_X, 0}});
    EXPECT_EQ(Glide(), 21) << "the reversing frame still steps away once";
    EXPECT_EQ(AimScreenState, AIM_BOWLER_VIEW);
}

TEST_F(Aim, TheArrowMovesTwoTenthsAFrameAtHalfStickAndAfterAPressPausesFiveFrames)
{
    ToArrowView();
    mAimX = 200.0f;
    // The stick matches every frame it is pushed: 4 x 64 / 128 a frame, rightwards lowering x.
    for (int i = 1; i <= 3; i++) {
        Aiming({{PAD_STICKX, 64}});
        EXPECT_FLOAT_EQ(mAimX, 200.0f - 2.0f * static_cast<float>(i));
    }
    Aiming({{PAD_STICKX, 0}});
    Aiming();
    EXPECT_FLOAT_EQ(mAimX, 194.0f);

    // A button press moves once, pauses five frames, then moves every frame while held.
    const float step = 4.0f * 127.0f / 128.0f;
    Aiming({{PAD_LEFT, 127}});
    float x = 194.0f + step;
    EXPECT_FLOAT_EQ(mAimX, x);
    for (int i = 0; i < 5; i++) {
        Aiming();
        EXPECT_FLOAT_EQ(mAimX, x) << "pause frame " << i;
    }
    for (int i = 0; i < 3; i++) {
        Aiming();
        x += step;
        EXPECT_FLOAT_EQ(mAimX, x) << "held frame " << i;
    }
    Aiming({{PAD_LEFT, 0}});
    Aiming();
    EXPECT_FLOAT_EQ(mAimX, x) << "released";

    // The arrow stands at the aim point; its mirror under the lane.
    ASSERT_NE(AimArrow, nullptr);
    EXPECT_NEAR(RwFrameGetMatrix(RpClumpGetFrame(AimArrow))->pos.x, x / 10.0f - 21.0f, 1e-4f);
    EXPECT_NEAR(RwFrameGetMatrix(RpClumpGetFrame(AimArrow))->pos.z, 175.0f, 1e-4f);
    if (ReflectedAimArrow) {
        const RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(ReflectedAimArrow));
        EXPECT_NEAR(m->pos.y, -0.25f, 1e-4f);
        EXPECT_NEAR(m->up.y, -1.0f, 1e-4f);
    }
}

TEST_F(Aim, AimPointAndStanceStopAtTheEdgesAndARightStepIntoTheEdgeReturnsToIdle)
{
    ToArrowView();
    mAimX = 7.0f;
    Aiming({{PAD_RIGHT, 127}});
    EXPECT_EQ(mAimX, 5.0f);
    Aiming({{PAD_RIGHT, 0}});
    mAimX = 413.0f;
    Aiming({{PAD_LEFT, 127}});
    EXPECT_EQ(mAimX, 415.0f);
    Aiming({{PAD_LEFT, 0}});

    // The bowler view: a right step plays STEPR ...
    AimScreenState = AIM_BOWLER_VIEW;
    BowlerTranslation.x = 100.0f;
    const float modelX = RwFrameGetMatrix(RpClumpGetFrame(b.clump))->pos.x;
    Aiming({{PAD_RIGHT, 127}});
    const float step = 0.5f * 127.0f * 0.0625f;
    EXPECT_FLOAT_EQ(BowlerTranslation.x, 100.0f - step);
    EXPECT_NEAR(RwFrameGetMatrix(RpClumpGetFrame(b.clump))->pos.x, modelX - step / 10.0f, 1e-4f);
    EXPECT_EQ(b.animation, ANIM_STEPR);
    EXPECT_FLOAT_EQ(BowlerAimAnimationSpeed, 127.0f / 3000.0f);
    Aiming({{PAD_RIGHT, 0}});
    // ... and one that reaches 5 stops there and turns back to the idle.
    BowlerTranslation.x = 6.0f;
    Aiming({{PAD_RIGHT, 127}});
    EXPECT_EQ(BowlerTranslation.x, 5.0f);
    EXPECT_EQ(b.animation, ANIM_IDLE2);
    EXPECT_EQ(BowlerAimAnimationSpeed, 0.025f);
    Aiming({{PAD_RIGHT, 0}});
    BowlerTranslation.x = 414.0f;
    Aiming({{PAD_LEFT, 127}});
    EXPECT_EQ(BowlerTranslation.x, 415.0f);
    EXPECT_EQ(b.animation, ANIM_IDLE2);
    Aiming({{PAD_LEFT, 0}});

    // The ball toss stands still.
    BowlerSetAnimation(&b, ANIM_BALLTOSS);
    BowlerTranslation.x = 200.0f;
    Aiming({{PAD_LEFT, 127}});
    EXPECT_EQ(BowlerTranslation.x, 200.0f);
    EXPECT_EQ(b.animation, ANIM_BALLTOSS);
    EXPECT_EQ(BowlerAimAnimationSpeed, 0.025f);
}

TEST_F(Aim, StepsStopChangingTheStanceAfterSixTenthsOfASecond)
{
    BowlerTranslation.x = 200.0f;
    Aiming({{PAD_STICKX, -127}});
    ASSERT_EQ(b.animation, ANIM_STEPL);
    const float afterOne = BowlerTranslation.x;
    EXPECT_GT(afterOne, 200.0f);
    UpdateHAnimation(b.clump, 0.3f);
    Aiming({{PAD_STICKX, -127}});
    EXPECT_GT(BowlerTranslation.x, afterOne);
    const float held = BowlerTranslation.x;
    UpdateHAnimation(b.clump, 0.35f);
    ASSERT_GE(GetHAnimProgress(b.clump), 0.6f);
    for (int i = 0; i < 3; i++)
        Aiming({{PAD_STICKX, -127}});
    EXPECT_EQ(BowlerTranslation.x, held);
    EXPECT_EQ(b.animation, ANIM_STEPL) << "the step plays on";
}

TEST_F(Aim, TheCloseupLastsAHundredFramesAndThenItsPathEndingAtTheBowlerView)
{
    UpdateBowlerAnimation(&b, 0.0f);  // the bones where the stance put the figure
    InitializeBowlerCloseup(&b);
    EXPECT_EQ(BowlerCloseupDone(), 0);
    ASSERT_NE(BowlerLoopSpline, nullptr);
    const int human = CloseupFrames();
    EXPECT_EQ(human, 100 + 143);
    // Level, on the centre line, tilted 14.5 degrees: the bowler view's camera.
    RwV3d end;
    RpSplineFindPosition(BowlerLoopSpline, rpSPLINEPATHSMOOTH, 1.0f, &end, nullptr);
    const RwMatrix m = CameraMatrix();
    EXPECT_TRUE(Near(m.pos, end));
    EXPECT_NEAR(end.x, 0.0f, 1e-4f);
    EXPECT_NEAR(end.y, 80.0f, 1e-4f);
    EXPECT_NEAR(end.z, LookAt1.z + 103.0f - 295.0f, 1e-3f);
    const float a = 14.5f * 3.14159265f / 180.0f;
    EXPECT_TRUE(Near(m.at, {0.0f, -std::sin(a), std::cos(a)}, 1e-4f));
    EXPECT_TRUE(Near(m.right, {1.0f, 0.0f, 0.0f}, 1e-4f));
    EXPECT_EQ(CameraDeltaAngle, 14.5f);

    // With the head 103 inches behind the foul line the path ends exactly where the bowler
    // view's camera stands, tilted as it is.
    ClumpTranslate(b.clump, 0.0f, 0.0f, -103.0f - LookAt1.z, rwCOMBINEPOSTCONCAT);
    UpdateBowlerAnimation(&b, 0.0f);
    InitializeBowlerCloseup(&b);
    ASSERT_NEAR(LookAt1.z, -103.0f, 1e-3f);
    CloseupFrames();
    const RwMatrix closeup = CameraMatrix();
    CloseupScreenState = CLOSEUP_MOVING;
    BowlerCloseupCancel();
    const RwMatrix view = CameraMatrix();
    EXPECT_TRUE(Near(closeup.pos, view.pos));
    EXPECT_TRUE(Near(closeup.at, view.at, 1e-5f));
    EXPECT_TRUE(Near(closeup.up, view.up, 1e-5f));

    // A computer's loop takes 333 frames; the error box holds it still.
    b.aiType = 1;
    InitializeBowlerCloseup(&b);
    for (int i = 0; i < 150; i++) {
        Sample();
        BowlerCloseupMoveCamera(&b);
    }
    const float t = CloseupInterp;
    GameErrorDisplay = 1;
    for (int i = 0; i < 10; i++)
        BowlerCloseupMoveCamera(&b);
    EXPECT_EQ(CloseupInterp, t);
    GameErrorDisplay = 0;
    EXPECT_NEAR(150 + CloseupFrames(), 100 + 333, 1);
}

TEST_F(Aim, TheSkipAfterTheLettersGoesStraightToTheBowlerViewAndEndsTheDemo)
{
    for (int mode : {GM_OPENPLAY, GM_DEMO}) {
        GameMode = mode;
        InitializeBowlerCloseup(&b);
        for (int i = 0; i < 120; i++) {
            Sample();
            BowlerCloseupMoveCamera(&b);
        }
        ASSERT_EQ(CloseupScreenState, CLOSEUP_MOVING);
        StandinTraceClear();
        Sample({{PAD_START, 127}});
        BowlerCloseupMoveCamera(&b);
        Sample({{PAD_START, 0}});
        EXPECT_EQ(BowlerCloseupDone(), 1);
        const RwMatrix m = CameraMatrix();
        EXPECT_TRUE(Near(m.pos, {0, 80, -295}));
        const float a = 14.5f * 3.14159265f / 180.0f;
        EXPECT_TRUE(Near(m.at, {0.0f, -std::sin(a), std::cos(a)}, 1e-4f));
        const std::vector<std::string>& log = StandinTraceLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "DemoEnd"), mode == GM_DEMO ? 1 : 0);
        // Finished, the cancel leaves the camera alone.
        RwFrameGetMatrix(RwCameraGetFrame(bundle.camera))->pos = {1, 2, 3};
        BowlerCloseupCancel();
        EXPECT_TRUE(Near(CameraMatrix().pos, {1, 2, 3}));
    }
}

TEST_F(Aim, TheLookAtPointIsTheHeadAndBigHeadRaisesIt)
{
    struct Case {
        BowlerModelType model;
        int bigHead;
    } cases[] = {{BOWLER_BOB, 0}, {BOWLER_BOB, 1}, {BOWLER_ALIEN, 0}, {BOWLER_ALIEN, 1}};
    for (const Case& c : cases) {
        BigHeadMode = c.bigHead;
        Attach(&b, c.model);
        UpdateBowlerAnimation(&b, 0.0f);
        RwMatrix* bones = Bones(&b);
        ASSERT_NE(bones, nullptr);
        InitializeBowlerCloseup(&b);
        float y = (bones[4].pos.y + bones[5].pos.y) / 2.0f;
        if (c.model == BOWLER_ALIEN)
            y = c.bigHead ? bones[7].pos.y + 5.0f : bones[6].pos.y;
        else if (c.bigHead)
            y = bones[6].pos.y;
        EXPECT_TRUE(Near(LookAt1, {bones[6].pos.x, y, bones[4].pos.z}))
            << c.model << " big head " << c.bigHead << ": " << LookAt1.x << " " << LookAt1.y << " " << LookAt1.z;
        // The path starts level with the head, 73 in front of it.
        RwV3d start;
        RpSplineFindPosition(BowlerLoopSpline, rpSPLINEPATHSMOOTH, 0.0f, &start, nullptr);
        EXPECT_TRUE(Near(start, {LookAt1.x, LookAt1.y, LookAt1.z + 73.0f}));
    }
}

TEST_F(Aim, TheLineRunsToTheAccuracyLimitAlongTheRecordedRoll)
{
    // The preview changes neither the lane's oil nor the racked frame 0.
    SetupPins(static_cast<short>(PINMASK_TENPINS), 0, 0, 0);
    OilGrid oil = *GetActiveOilPattern();
    const u16 mask0 = PhysPinsMask[0], index0 = PhysDataIndex[0];
    std::vector<RefFrame_t> rack(PhysOrientFrame, PhysOrientFrame + OutputFramesUsedSave);
    b.ball = 2;  // a ball that sheds oil as it slides
    SetBallOil(500);
    const u16 carried = GetBallOil();

    for (int accuracy : {0, 20}) {
        b.accuracy = accuracy;
        RwTraceClear();
        ASSERT_TRUE(RwCameraBeginUpdate(bundle.camera));
        DrawBallAimLine(&b);
        RwCameraEndUpdate(bundle.camera);
        const AimLineState s = AimGetLineState();
        const float limit = accuracy == 0 ? 36.0f : 177.0f;
        EXPECT_NEAR(s.limitZ, limit, 1e-3f);
        ASSERT_GE(s.pairCount, 2);
        EXPECT_EQ(s.indexCount, 6 * (s.pairCount - 1));
        const float lastZ = s.pairs[2 * (s.pairCount - 1)].z / 4.0f;
        EXPECT_LE(lastZ, limit);
        EXPECT_GT(lastZ, limit - 3.0f) << accuracy;
        // Each pair is two inches wide around the recorded ball, a unit or more apart.
        EXPECT_FLOAT_EQ(s.pairs[0].x + 1.0f, 4.0f * (BowlerTranslation.x / 40.0f) - 21.0f);
        for (int k = 1; k < s.pairCount; k++) {
            EXPECT_FLOAT_EQ(s.pairs[2 * k + 1].x - s.pairs[2 * k].x, 2.0f);
            EXPECT_GT(s.pairs[2 * k].z - s.pairs[2 * k - 2].z, 4.0f);
        }
        int matched = 0;
        for (int f = 1; f < NumPhysFrames && matched < s.pairCount; f++) {
            const RefFrame_t& r = PhysOrientFrame[PhysDataIndex[f] + __builtin_popcount(PhysPinsMask[f] & ~1u)];
            if (std::fabs(4.0f * r.position.z - s.pairs[2 * matched].z) < 1e-4f &&
                std::fabs(4.0f * r.position.x - 22.0f - s.pairs[2 * matched].x) < 1e-4f)
                matched++;
        }
        EXPECT_EQ(matched, s.pairCount) << "pairs follow the recording";
        EXPECT_EQ(std::vector<int>(s.indices, s.indices + 6), (std::vector<int>{2, 1, 0, 1, 2, 3}));
        // The head sits ahead of the band's end, pointing down the lane.
        ASSERT_EQ(s.heads, 1);
        EXPECT_GT(s.head[2].z, s.pairs[2 * (s.pairCount - 1)].z + 10.0f);
        // Drawn: the band as one red list, then the head with culling off.
        const std::vector<RwTraceRecord> draws = bowlertest::Records(rwTRACEIM3D);
        ASSERT_EQ(draws.size(), 2u);
        EXPECT_EQ(draws[0].numVertices, s.indexCount);
        EXPECT_EQ(draws[0].primType, rwPRIMTYPETRILIST);
        EXPECT_EQ(draws[0].rgba[0].red, 255);
        EXPECT_EQ(draws[0].rgba[0].green, 0);
        EXPECT_NEAR(draws[0].pos[0].y, 0.05f, 1e-6f);
        EXPECT_EQ(draws[1].numVertices, 3);
    }
    EXPECT_EQ(std::memcmp(&oil, GetActiveOilPattern(), sizeof oil), 0);
    EXPECT_EQ(PhysPinsMask[0], mask0);
    EXPECT_EQ(PhysDataIndex[0], index0);
    EXPECT_EQ(std::memcmp(rack.data(), PhysOrientFrame, rack.size() * sizeof(RefFrame_t)), 0);
    EXPECT_NE(GetBallOil(), carried) << "the preview's ball sheds carried oil like any shot";

    // A computer gets no line.
    b.aiType = 1;
    RwTraceClear();
    ASSERT_TRUE(RwCameraBeginUpdate(bundle.camera));
    DrawBallAimLine(&b);
    RwCameraEndUpdate(bundle.camera);
    EXPECT_TRUE(bowlertest::Records(rwTRACEIM3D).empty());
}

TEST_F(Aim, MissingArrowsSplinesAndSkeletonsAreSkipped)
{
    RpClump* arrow = AimArrow;
    AimArrow = nullptr;
    RpClump* mirror = ReflectedAimArrow;
    ReflectedAimArrow = nullptr;
    DestroyAimSpline();
    InitializeAim();
    EXPECT_EQ(AimArrowAtomic, nullptr);
    ToArrowView();
    EXPECT_TRUE(Near(CameraDeltaVector, {0, 80, -295})) << "no spline: the camera position stays";
    Aiming({{PAD_LEFT, 127}});

    _MYBOWLER bare{};
    bare.pad = PADID_1;
    LookAt1 = {1, 2, 3};
    InitializeBowlerCloseup(&bare);
    EXPECT_TRUE(Near(LookAt1, {1, 2, 3}));
    EXPECT_EQ(CloseupFrames(), 243);
    AimArrow = arrow;
    ReflectedAimArrow = mirror;
}

}  // namespace
