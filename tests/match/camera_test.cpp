// Match cameras: the choice per phase under seeded draws, the switch to the pin view, the fixed
// camera frames and the look-at helpers.
#include "engine/engine_fixture.h"
#include "match/camera.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "match/scene.h"
#include "shot/ball.h"

#include <cmath>
#include <functional>
#include <set>

namespace {

// Checks how the match cameras are picked and placed, on bare RenderWare objects instead of a
// loaded scene. SetUp hangs a ball clump and a second camera on the shared globals and resets the
// options, indices, level and roll flag. A test then changes the few it needs, calls a select,
// update, step or placing function, and reads back what that left in the globals or the camera.
// The camera handed to those functions comes from the base fixture, while worldCamera is reached
// only through WorldPointer. Rotated axes are worked out by Turn and compared by ExpectNear.
struct CameraTest : WorldTest {
    RpClump* ball = nullptr;
    _BSPWorld bundle = {};
    RwCamera* worldCamera = nullptr;
    void SetUp() override
    {
        WorldTest::SetUp();
        ball = RpClumpCreate();
        RpClumpSetFrame(ball, RwFrameCreate());
        BowlingBall = ball;
        worldCamera = RwCameraCreate();
        RwCameraSetFrame(worldCamera, RwFrameCreate());
        bundle.camera = worldCamera;
        WorldPointer = &bundle;
        // Option 0 means a random draw; a test that wants a fixed camera sets a positive option
        // and puts 0 back afterwards.
        ApproachCamScheme = BallCamScheme = PinCamScheme = 0;
        // 99 is no camera's index, so the first random draw has no camera in use to leave out.
        CurrentApproachCamera = CurrentBallRollCamera = CurrentPinViewCamera = CurrentReactionCamera = 99;
        CurrentLevel = 0;
        // A roll starts with the flag at 1; crossing the switch line in a live roll takes it to 0.
        BallRoll = 1;
    }
    void TearDown() override
    {
        // The globals are cleared before the objects they point at are destroyed.
        BowlingBall = nullptr;
        WorldPointer = nullptr;
        RwFrame* f = RwCameraGetFrame(worldCamera);
        // The frame is detached before it is destroyed, so the camera does not hold a dead frame
        // when it is destroyed in turn.
        RwCameraSetFrame(worldCamera, nullptr);
        RwFrameDestroy(f);
        RwCameraDestroy(worldCamera);
        RpClumpDestroy(ball);
        WorldTest::TearDown();
    }
    // Only z varies between tests; x 5 and y 4.275 come back in the position expected of ball-roll
    // Five.
    void BallAt(float z)
    {
        RwV3d p = {5, 4.275f, z};
        // REPLACE drops the old matrix, so repeated calls set the position instead of adding to
        // it.
        RwFrameTranslate(RpClumpGetFrame(ball), &p, rwCOMBINEREPLACE);
    }
    // This is a reference to the live matrix: the next placement changes what it shows, so a test
    // comparing two placements must copy the first.
    const RwMatrix& Frame() { return *RwFrameGetMatrix(RwCameraGetFrame(camera)); }
};

// v turned right-handedly about axis by deg (Rodrigues), independent of the engine.
RwV3d Turn(RwV3d v, RwV3d axis, float deg)
{
    // The axis is normalised here, so a table row may give one of any length, such as {0.1, 0, 1},
    // but not a zero vector.
    double n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    double kx = axis.x / n, ky = axis.y / n, kz = axis.z / n;
    double a = deg * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    double dot = kx * v.x + ky * v.y + kz * v.z;
    // The cross product axis x v fixes the sense of the turn: 90 degrees about +y carries +z to
    // +x.
    double cx = ky * v.z - kz * v.y, cy = kz * v.x - kx * v.z, cz = kx * v.y - ky * v.x;
    // The cosine term shrinks the whole vector, so the dot term adds back the part along the axis;
    // a vector lying on the axis comes out unchanged.
    return {static_cast<float>(v.x * c + cx * s + kx * dot * (1 - c)),
            static_cast<float>(v.y * c + cy * s + ky * dot * (1 - c)),
            static_cast<float>(v.z * c + cz * s + kz * dot * (1 - c))};
}

// The tolerance is absolute for unit axes and positions alike. At z 685 neighbouring floats are
// about 0.00006 apart, so a position there may be off by about one step.
void ExpectNear(const RwV3d& got, const RwV3d& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST_F(CameraTest, EachFixedOptionSelectsItsCamera)
{
    // Each row points at the option, index and callback globals it concerns, so one loop can drive
    // all three selectors. Option values are not indices: approach option 1 gives index 1 (Two),
    // option 2 gives index 0 (One).
    struct Case {
        int* option;
        int value;
        void (*select)();
        int* current;
        CameraCallback* callback;
        int index;
        CameraCallback camera;
    } cases[] = {
        {&ApproachCamScheme, 1, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 1,
         CameraApproachTwo},
        {&ApproachCamScheme, 2, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 0,
         CameraApproachOne},
        {&ApproachCamScheme, 3, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 2,
         CameraApproachThree},
        {&ApproachCamScheme, 4, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 5,
         CameraApproachSix},
        {&ApproachCamScheme, 5, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 4,
         CameraApproachFive},
        {&ApproachCamScheme, 6, CameraSelectApproachCamera, &CurrentApproachCamera, &ApproachCameraCallback, 3,
         CameraApproachFour},
        {&BallCamScheme, 1, CameraSelectBallRollCamera, &CurrentBallRollCamera, &BallRollCameraCallback, 1,
         CameraBallRollTwo},
        {&BallCamScheme, 2, CameraSelectBallRollCamera, &CurrentBallRollCamera, &BallRollCameraCallback, 0,
         CameraBallRollOne},
        {&BallCamScheme, 3, CameraSelectBallRollCamera, &CurrentBallRollCamera, &BallRollCameraCallback, 2,
         CameraBallRollThree},
        {&BallCamScheme, 4, CameraSelectBallRollCamera, &CurrentBallRollCamera, &BallRollCameraCallback, 3,
         CameraBallRollFour},
        {&BallCamScheme, 5, CameraSelectBallRollCamera, &CurrentBallRollCamera, &BallRollCameraCallback, 4,
         CameraBallRollFive},
        {&PinCamScheme, 1, CameraSelectPinViewCamera, &CurrentPinViewCamera, &PinViewCameraCallback, 3,
         CameraPinViewFour},
        {&PinCamScheme, 2, CameraSelectPinViewCamera, &CurrentPinViewCamera, &PinViewCameraCallback, 2,
         CameraPinViewThree},
        {&PinCamScheme, 3, CameraSelectPinViewCamera, &CurrentPinViewCamera, &PinViewCameraCallback, 0,
         CameraPinViewOne},
        {&PinCamScheme, 4, CameraSelectPinViewCamera, &CurrentPinViewCamera, &PinViewCameraCallback, 1,
         CameraPinViewTwo},
    };
    for (const Case& c : cases) {
        *c.option = c.value;
        for (int repeat = 0; repeat < 3; repeat++) {  // a fixed option repeats its camera
            // Three calls in a row tell a fixed choice from a drawn one, since a draw may not
            // return the camera in use.
            c.select();
            EXPECT_EQ(*c.current, c.index) << "option " << c.value;
            EXPECT_EQ(*c.callback, c.camera) << "option " << c.value;
        }
        *c.option = 0;
    }
}

TEST_F(CameraTest, RandomChoicesKeepTheirRules)
{
    // A fixed seed makes the draws the same on each run.
    InitRandom(7);
    // Slot 0 gathers the pin views drawn on levels 0 and 1, slot 1 those drawn on levels 2 and 9.
    std::set<int> seenPin[2];
    for (int level : {0, 1, 2, 9}) {
        CurrentLevel = level;
        for (int n = 0; n < 400; n++) {
            // Approach: never the one in use, never 2 right after reaction camera 3.
            const int reaction = CurrentReactionCamera, approach = CurrentApproachCamera;
            CameraSelectApproachCamera();
            EXPECT_NE(CurrentApproachCamera, approach);
            // The reaction camera seen here was drawn at the end of the previous pass, so the rule
            // is tested across the step from one shot's reaction to the next approach.
            if (reaction == 3) {
                EXPECT_NE(CurrentApproachCamera, 2);
            }
            // The index and the callback are separate globals and must name the same camera after
            // each draw.
            EXPECT_EQ(ApproachCameraCallback, ApproachCameraCallbackArray[CurrentApproachCamera]);
            const int pin = CurrentPinViewCamera, roll = CurrentBallRollCamera;
            CameraSelectPinViewCamera();
            EXPECT_NE(CurrentPinViewCamera, pin);
            seenPin[level >= 2].insert(CurrentPinViewCamera);
            CameraSelectBallRollCamera();
            EXPECT_NE(CurrentBallRollCamera, roll);
            EXPECT_GE(CurrentBallRollCamera, 0);
            EXPECT_LT(CurrentBallRollCamera, 5);
            const int before = CurrentReactionCamera;
            CameraSelectReactionCamera();
            EXPECT_NE(CurrentReactionCamera, before);
        }
    }
    EXPECT_EQ(seenPin[0].count(4), 0u) << "pin view Five is never drawn on the indoor alleys";
    EXPECT_EQ(seenPin[1].count(4), 1u) << "elsewhere it is";
    // With index 4 ruled out above, a size of four shows that the remaining pin views did come up
    // in the 800 draws on those two levels.
    EXPECT_EQ(seenPin[0].size(), 4u);
}

TEST_F(CameraTest, FixedThenRandomAvoidsTheFixedCamera)
{
    // A single draw could miss the fixed camera by luck, so 199 seeds are tried.
    for (int seed = 1; seed < 200; seed++) {
        InitRandom(seed);
        BallCamScheme = 3;
        CameraSelectBallRollCamera();
        BallCamScheme = 0;
        CameraSelectBallRollCamera();
        // Ball-roll option 3 leaves index 2 and pin option 3 leaves index 0, so a fixed selection
        // must record its index for the following draw to avoid it.
        EXPECT_NE(CurrentBallRollCamera, 2) << "seed " << seed;
        PinCamScheme = 3;
        CameraSelectPinViewCamera();
        PinCamScheme = 0;
        CameraSelectPinViewCamera();
        EXPECT_NE(CurrentPinViewCamera, 0) << "seed " << seed;
    }
}

TEST_F(CameraTest, AnOptionOutsideItsTableActsAsRandom)
{
    // The rows go past both ends: 9 is too high, -1 is below zero, and 5 is the first value after
    // the four fixed pin options.
    struct Case {
        int* option;
        int value;
        void (*select)();
        int* current;
    } cases[] = {{&ApproachCamScheme, 9, CameraSelectApproachCamera, &CurrentApproachCamera},
                 {&ApproachCamScheme, -1, CameraSelectApproachCamera, &CurrentApproachCamera},
                 {&BallCamScheme, 9, CameraSelectBallRollCamera, &CurrentBallRollCamera},
                 {&PinCamScheme, 9, CameraSelectPinViewCamera, &CurrentPinViewCamera},
                 {&PinCamScheme, 5, CameraSelectPinViewCamera, &CurrentPinViewCamera}};
    for (const Case& c : cases) {
        std::vector<int> random, odd;
        // Pass 0 records twenty draws under option 0, pass 1 twenty under the outside value.
        for (int pass = 0; pass < 2; pass++) {
            // Both the seed and the index in use shape a draw, so both are reset before each pass;
            // otherwise the two lists could not be compared.
            InitRandom(11);
            *c.current = 99;
            *c.option = pass ? c.value : 0;
            for (int n = 0; n < 20; n++) {
                c.select();
                (pass ? odd : random).push_back(*c.current);
            }
        }
        *c.option = 0;
        EXPECT_EQ(odd, random) << "option " << c.value;
    }
}

TEST_F(CameraTest, PinViewIsChosenOnceAtTheSwitchLineOfALiveRoll)
{
    InitRandom(3);
    CurrentLevel = 2;
    BallCamScheme = 2;  // ball roll One
    // The ball-roll camera must be selected first, because the update places the camera through
    // its callback.
    CameraSelectBallRollCamera();
    // Every random choice differs from the last, so a choice shows as a change of index.
    int changes = 0;
    int last = CurrentPinViewCamera;
    // The steps land exactly on 640 (100 + 27 x 20), which tests that the line itself counts as
    // crossed. Six updates fall at or past it, yet only one may choose a pin view.
    for (float z = 100; z < 760; z += 20) {
        BallAt(z);
        // The second argument is 0 for a live roll and 1 for a replay; the result is 1 once the
        // ball has reached the switch line.
        const int result = CameraUpdateBallRollCamera(camera, 0);
        EXPECT_EQ(result, z >= 640 ? 1 : 0) << "z " << z;
        EXPECT_EQ(BallRoll, z >= 640 ? 0 : 1) << "z " << z;
        if (CurrentPinViewCamera != last)
            changes++;
        last = CurrentPinViewCamera;
        if (z < 640) {
            // Ball-roll One keeps z -20 on this level however far the ball has gone, which tells
            // its placement from a pin view's.
            EXPECT_FLOAT_EQ(Frame().pos.z, -20) << "the ball-roll camera places the camera";
        }
    }
    EXPECT_EQ(changes, 1);
    // A replay of the same roll keeps the pin view.
    for (float z = 100; z < 760; z += 20) {
        BallAt(z);
        EXPECT_EQ(CameraUpdateBallRollCamera(camera, 1), z >= 640 ? 1 : 0);
        EXPECT_EQ(CurrentPinViewCamera, last);
    }
    // The next live roll chooses again.
    BallAt(300);
    // One update short of the line comes first, so that the ball crosses it anew in the next call.
    CameraUpdateBallRollCamera(camera, 0);
    BallAt(650);
    CameraUpdateBallRollCamera(camera, 0);
    EXPECT_NE(CurrentPinViewCamera, last);
}

TEST_F(CameraTest, UpdatesWithoutAChoiceOrABallLeaveTheCamera)
{
    // With no callback set, each update has nothing to place the camera with and must still return
    // normally.
    ApproachCameraCallback = ReactionCameraCallback = BallRollCameraCallback = PinViewCameraCallback = nullptr;
    RwV3d at = {1, 2, 3};
    RwFrameTranslate(RwCameraGetFrame(camera), &at, rwCOMBINEREPLACE);
    CameraUpdateApproachCamera(camera);
    CameraUpdateReactionCamera(camera);
    BallAt(700);
    // The replay flag matters here: a live roll past the line would choose a pin view and so fill
    // the empty callback. The result still reports the crossing.
    EXPECT_EQ(CameraUpdateBallRollCamera(camera, 1), 1);
    BowlingBall = nullptr;
    // Without a ball there is no position to test against the line, so the result is 0.
    EXPECT_EQ(CameraUpdateBallRollCamera(camera, 0), 0);
    ExpectNear(Frame().pos, at, "camera kept");
    CameraApproachOne(nullptr);  // no camera: nothing happens
}

TEST_F(CameraTest, FixedCameraFramesFollowTheirRows)
{
    const RwV3d right = {1, 0, 0}, up = {0, 1, 0}, at = {0, 0, 1};
    // A row describes a turn about startAxis from the identity axes, then a turn about worldAxis,
    // then the position. The second axis is a world axis, not one carried along by the first turn.
    struct Case {
        const char* what;
        int level;
        CameraCallback place;
        RwV3d startAxis;
        float start;
        RwV3d worldAxis;
        float world;
        RwV3d pos;
    } cases[] = {
        {"approach One, level 0", 0, CameraApproachOne, {0, 1, 0}, 98, {0.1f, 0, 1}, -20, {-200, 100, -20}},
        {"approach One, level 14", 14, CameraApproachOne, {0, 1, 0}, 85, {0, 0, 1}, -22, {-240, 120, -80}},
        {"approach Six", 5, CameraApproachSix, {1, 0, 0}, 37, {0, 0, 1}, 0, {0, 180, -250}},
        {"pin view Two, level 0", 0, CameraPinViewTwo, {1, 0, 0}, 59.5f, {0, 0, 1}, 0, {0, 100, 685}},
        {"pin view One", 7, CameraPinViewOne, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 14, 640}},
        {"reaction One, level 10", 10, CameraReactionOne, {0, 1, 0}, 180, {1, 0, 0}, -20, {0, 80, 40}},
    };
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        c.place(camera);
        const RwMatrix& m = Frame();
        // The inner Turn is the start rotation and runs first. For reaction One, at goes from (0,
        // 0, 1) to (0, 0, -1) by the half turn, then to about (0, -0.342, -0.940) by -20 degrees
        // about x: back up the lane and down.
        ExpectNear(m.right, Turn(Turn(right, c.startAxis, c.start), c.worldAxis, c.world), c.what);
        ExpectNear(m.up, Turn(Turn(up, c.startAxis, c.start), c.worldAxis, c.world), c.what);
        ExpectNear(m.at, Turn(Turn(at, c.startAxis, c.start), c.worldAxis, c.world), c.what);
        ExpectNear(m.pos, c.pos, c.what);
    }
    // A local turn comes after the start rotation, about the camera's own axis: approach Two on
    // level 6 (Y 268, local X 16) looks down by 16 degrees.
    CurrentLevel = 6;
    CameraApproachTwo(camera);
    // The turn about Y leaves at level, so its y comes from the local tilt alone: -sin 16, about
    // -0.276.
    EXPECT_NEAR(Frame().at.y, -std::sin(16 * M_PI / 180), 1e-5);
    ExpectNear(Frame().right, Turn(right, up, 268), "local turns keep right");
}

TEST_F(CameraTest, NearClipPlanesGoToTheCameraEachRowNames)
{
    // The last two fields are the near planes expected afterwards on the camera passed in and on
    // the one behind WorldPointer.
    struct Case {
        const char* what;
        int level;
        CameraCallback place;
        float given, world;
    } cases[] = {
        {"pin view Two, level 0: the given camera", 0, CameraPinViewTwo, 87, 1},
        {"pin view Two, level 4: none", 4, CameraPinViewTwo, 1, 1},
        {"approach Six: the world camera", 3, CameraApproachSix, 1, 150},
        {"pin view Three, level 8", 8, CameraPinViewThree, 1, 45},
        {"pin view Four, level 9", 9, CameraPinViewFour, 1, 45},
        {"pin view Four, level 10: none", 10, CameraPinViewFour, 1, 1},
        {"pin view Five, level 12", 12, CameraPinViewFive, 1, 45},
    };
    for (const Case& c : cases) {
        // Both planes start at 1, so a 1 afterwards means that the placing function left that
        // camera's plane alone.
        RwCameraSetNearClipPlane(camera, 1);
        RwCameraSetNearClipPlane(worldCamera, 1);
        CurrentLevel = c.level;
        c.place(camera);
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(camera), c.given) << c.what;
        EXPECT_FLOAT_EQ(RwCameraGetNearClipPlane(worldCamera), c.world) << c.what;
    }
}

TEST_F(CameraTest, ReactionTwoAndThreeAreOneViewOnTheEgyptianStages)
{
    for (int level : {6, 7}) {
        CurrentLevel = level;
        CameraReactionTwo(camera);
        // The matrix is copied by value, because the next call writes over the frame that Frame()
        // refers to.
        const RwMatrix two = Frame();
        CameraReactionThree(camera);
        const RwMatrix three = Frame();
        ExpectNear(two.right, three.right, "right");
        ExpectNear(two.at, three.at, "at");
        ExpectNear(two.pos, three.pos, "pos");
    }
    CurrentLevel = 0;
    CameraReactionTwo(camera);
    const float x = Frame().pos.x;
    CameraReactionThree(camera);
    EXPECT_FLOAT_EQ(Frame().pos.x, -x) << "elsewhere they are the two sides";
}

TEST_F(CameraTest, LookAtGivesALevelWorldUpCamera)
{
    // The target lies straight along +z, so the expected axes are the identity.
    RwV3d eye = {3, 4, 5}, target = {3, 4, 50};
    CameraLookAt(camera, &eye, &target);
    ExpectNear(Frame().right, {1, 0, 0}, "right");
    ExpectNear(Frame().up, {0, 1, 0}, "up");
    ExpectNear(Frame().at, {0, 0, 1}, "at");
    ExpectNear(Frame().pos, eye, "pos");
    // NULL up means (0, -1, 0); looking across, up stays +y.
    RwV3d side = {50, 4, 5};
    RwCameraLookAt(camera, &eye, &side, nullptr);
    ExpectNear(Frame().up, {0, 1, 0}, "up");
    // Looking along +x with up on +y, right is up x at, which is -z.
    ExpectNear(Frame().right, {0, 0, -1}, "right");
    // Degenerate views leave the camera.
    RwCameraLookAt(camera, &eye, &eye, nullptr);
    // This target is straight overhead, so the view direction is parallel to up and no right axis
    // can be formed from the two.
    RwV3d above = {3, 90, 5};
    RwCameraLookAt(camera, &eye, &above, nullptr);
    // The at axis is still the one from the sideways look, so neither degenerate call touched the
    // frame.
    ExpectNear(Frame().at, {1, 0, 0}, "kept");
    // Ball-roll Five rides behind the ball, looking just ahead of it.
    BallAt(300);
    CameraBallRollFive(camera);
    // With the ball at (5, 4.275, 300) the camera sits 6 above it and 24 behind.
    ExpectNear(Frame().pos, {5, 10.275f, 276}, "ball-roll Five");
    // The view drops 7 over 44 forward, so it aims at y 3.275, z 320: 20 ahead of the ball and 1
    // below its centre. Dividing by the length, about 44.55, gives a unit vector.
    const float len = std::sqrt(7.0f * 7.0f + 44.0f * 44.0f);
    ExpectNear(Frame().at, {0, -7 / len, 44 / len}, "ball-roll Five looks just ahead");

    RwMatrix m;
    // This up is neither unit length nor square to the view. Its z part lies along at and must be
    // removed, leaving (0, 2, 0), which normalises to (0, 1, 0).
    RwV3d worldUp = {0, 2, 0.5f};
    MatrixLookAt(&m, &eye, &target, &worldUp);
    ExpectNear(m.at, {0, 0, 1}, "at");
    ExpectNear(m.up, {0, 1, 0}, "orthogonalised up");
    ExpectNear(m.right, {1, 0, 0}, "right");
}

TEST_F(CameraTest, ReplayStepsWrapAndSkipTheRestrictedPinView)
{
    // Index 4 is the last ball-roll camera, so one step forward wraps to 0 and one step back
    // returns to 4.
    CurrentBallRollCamera = 4;
    BallRollCameraNext();
    EXPECT_EQ(CurrentBallRollCamera, 0);
    EXPECT_EQ(BallRollCameraCallback, CameraBallRollOne);
    BallRollCameraPrevious();
    EXPECT_EQ(CurrentBallRollCamera, 4);
    EXPECT_EQ(BallRollCameraCallback, CameraBallRollFive);
    for (int level : {0, 2}) {
        CurrentLevel = level;
        CurrentPinViewCamera = 3;
        PinViewCameraNext();
        // On level 0 the step from 3 passes over the restricted 4 and wraps to 0; on level 2 it
        // lands on 4.
        EXPECT_EQ(CurrentPinViewCamera, level == 0 ? 0 : 4);
        PinViewCameraPrevious();
        // Both levels end on 3 by different ways: level 0 wraps back from 0 and skips 4, level 2
        // just steps down from 4.
        EXPECT_EQ(CurrentPinViewCamera, level == 0 ? 3 : 3);
        EXPECT_EQ(PinViewCameraCallback, CameraPinViewFour);
        EXPECT_EQ(CameraRestrictedPinViewCamera(4), level == 0 ? 1 : 0);
        EXPECT_EQ(CameraRestrictedPinViewCamera(3), 0);
    }
    CurrentApproachCamera = 0;
    ApproachCameraPrevious();
    // The approach cameras run from 0 to 5, so stepping back from 0 gives 5 and stepping on gives
    // 0 again.
    EXPECT_EQ(CurrentApproachCamera, 5);
    ApproachCameraNext();
    EXPECT_EQ(GetApproachCameraNumber(), 0);
    EXPECT_EQ(ApproachCameraCallback, CameraApproachOne);
    EXPECT_EQ(CameraControlGetCamera(), nullptr);
    EXPECT_EQ(CameraRead(nullptr), nullptr);
}
