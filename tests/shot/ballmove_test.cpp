// Ball-roll playback and the pin window on the recording backend: the posing matrices, the
// sound cues, the frame steps, pausing, the tropical splashes and the window's lifetime.
#include "engine/engine_fixture.h"

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// One call of the audio trace. A nonzero play is a start and zero is a stop.
struct Sound {
    int play;
    SFXENUM sound;
    int id;
};
std::vector<Sound> sSounds;
void RecordSound(int play, SFXENUM sound, int id) { sSounds.push_back({play, sound, id}); }

// Drops the stops and keeps the order of the starts, so tests can compare cues by position.
std::vector<Sound> Plays()
{
    std::vector<Sound> out;
    for (const Sound& s : sSounds)
        if (s.play)
            out.push_back(s);
    return out;
}

// Sets up one atomic per pin slot, a ball with just a frame, and stage views that log instead of
// drawing. Tests fill the physics arrays, call SetPinSoundFrames and InitDisplayBallPath, then
// step displayBallPath and read sSounds, the trace log and the splashes.
struct Playback : WorldTest {
    std::vector<RpClump*> clumps;
    // SceneStages is global, so SetUp copies the whole table here and TearDown puts it back.
    SceneStage savedStages[NUM_LEVELS];
    void SetUp() override
    {
        WorldTest::SetUp();
        // Every stage's ball-roll and close-up views only record that they were drawn.
        std::copy(SceneStages, SceneStages + NUM_LEVELS, savedStages);
        for (SceneStage& stage : SceneStages) {
            // The bowler argument is ignored, which lets the tests pass a null bowler to
            // displayBallPath.
            stage.renderWorld = [](_MYBOWLER*, int) { StandinTrace("RenderSceneWorld"); };
            stage.renderPinCloseup = [](_MYBOWLER*, int) { StandinTrace("RenderScenePinCloseup"); };
        }
        for (int i = 0; i < NUM_PIN_SLOTS; i++) {
            RpAtomic* a = nullptr;
            RpGeometry* g = TriangleGeometry(rpGEOMETRYLIGHT);
            // The clumps own the pins and RealPins just borrows them. TearDown therefore destroys
            // the clumps and nulls the slots.
            clumps.push_back(OneAtomicClump(g, &a));
            RpGeometryDestroy(g);  // the atomic holds its own reference
            RealPins[i] = a;
            ReflectedPins[i] = nullptr;
        }
        BowlingBall = RpClumpCreate();
        RpClumpSetFrame(BowlingBall, RwFrameCreate());
        ReflectedBowlingBall = nullptr;
        sSounds.clear();
        AudioSetTrace(RecordSound);
        CurrentLevel = 0;
        // With a delta of 1.0 each playback call moves two recorded frames.
        deltaTime = 1.0f;
        GameErrorDisplay = 0;
        StandinSplashes().clear();
        // A zero entry means that the pin did not fall.
        std::memset(FramePinActivates, 0, sizeof FramePinActivates);
        FrameBallHitGutter = FrameBallHitsBackWall = FrameBallPastEnd = 0;
    }
    void TearDown() override
    {
        std::copy(savedStages, savedStages + NUM_LEVELS, SceneStages);
        AudioSetTrace(nullptr);
        for (RpClump* c : clumps)
            RpClumpDestroy(c);
        for (int i = 0; i < NUM_PIN_SLOTS; i++)
            RealPins[i] = nullptr;
        RpClumpDestroy(BowlingBall);
        BowlingBall = nullptr;
        WorldTest::TearDown();
    }
    // A recording of n frames, each holding the ball at height y(frame) (physics units, y down).
    void Recording(int n, float (*ballY)(int) = nullptr)
    {
        NumPhysFrames = n;
        for (int f = 0; f < n; f++) {
            // With one bit set, each frame stores a single pose, so the data index equals the
            // frame number.
            PhysPinsMask[f] = 1;  // the ball only
            PhysDataIndex[f] = static_cast<u16>(f);
            RefFrame_t& r = PhysOrientFrame[f];
            r.position = {5.2f, ballY ? ballY(f) : -1.06875f, static_cast<float>(f) * 0.1f};
            r.up = {0, -1, 0};
            r.forward = {0, 0, 1};
        }
    }
};

TEST_F(Playback, PosingMatricesNormalAndMirrored)
{
    RefFrame_t pose;
    pose.position = {2.0f, -1.5f, 100.0f};
    pose.up = {0.0f, -1.0f, 0.0f};
    pose.forward = {1.0f, 0.0f, 0.0f};
    RwMatrix m;
    // Physics units are scaled by four and y changes sign. Position (2, -1.5, 100) becomes x = 8 +
    // 40 - 61 = -13, y = 6 and z = 400. The pose's forward becomes the matrix's right axis.
    PhysicsPoseMatrix(&pose, 0, &m);
    EXPECT_FLOAT_EQ(m.pos.x, (4 * 2.0f + 40) - 61);
    EXPECT_FLOAT_EQ(m.pos.y, 6.0f);
    EXPECT_FLOAT_EQ(m.pos.z, 400.0f);
    EXPECT_FLOAT_EQ(m.right.x, 1.0f);
    EXPECT_FLOAT_EQ(m.up.y, -1.0f);
    // at = right x up
    EXPECT_FLOAT_EQ(m.at.z, -1.0f);
    // Mirroring negates y, right and up. The two axis signs cancel in the cross product, so at.z
    // stays -1.
    PhysicsPoseMatrix(&pose, 1, &m);
    EXPECT_FLOAT_EQ(m.pos.y, -6.0f) << "mirrored under the floor";
    EXPECT_FLOAT_EQ(m.right.x, -1.0f);
    EXPECT_FLOAT_EQ(m.up.y, 1.0f);
    EXPECT_FLOAT_EQ(m.at.z, -1.0f);
    // On a model's frame.
    PhysicsPosition(RealPins[3], &pose, 0, 1);
    // Reading the LTM makes RenderWare bring the frame up to date, so this also shows that the
    // change was passed on to the frame.
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RpAtomicGetFrame(RealPins[3]))->pos.z, 400.0f);
    PhysicsPosition(nullptr, &pose, 0, 1);  // ignored
}

TEST_F(Playback, PinSoundCueFrames)
{
    NumPhysFrames = 1000;
    // The gap between the first fall and a later one decides whether there is a second sound: 419
    // - 300 = 119 is too short, 420 - 300 = 120 is enough. The number of fallen pins picks the
    // crash sound. With no fall both cues lie past frame 1000 and cannot be reached.
    struct Case {
        const char* what;
        std::vector<int> falls;
        int crash, extra, crashSfx;  // crashSfx -1: unchanged
    } cases[] = {
        {"no pin falls", {}, 1100, 1045, -1},
        {"300 and 419: no late pin", {300, 419}, 300, 1045, 8},
        {"300 and 420: the late pin at 420", {300, 420}, 300, 420, 8},
        {"one pin", {250}, 250, 1045, 9},
        {"five pins", {250, 251, 252, 253, 254}, 250, 1045, 10},
        {"ten pins", {250, 251, 252, 253, 254, 255, 256, 257, 258, 259}, 250, 1045, 4},
    };
    for (const Case& c : cases) {
        std::memset(FramePinActivates, 0, sizeof FramePinActivates);
        for (size_t k = 0; k < c.falls.size(); k++)
            FramePinActivates[k] = c.falls[k];
        // No case expects 77 as a sound, so finding it afterwards proves the crash sound was left
        // alone.
        pPinCrashSfx = 77;
        pExtraPinSfx = 0;
        // The mask has ten bits set, from 0x4000, which is pin slot 0, down to 0x20, which is slot
        // 9.
        SetPinSoundFrames(0x7fe0);
        EXPECT_EQ(FramePinCrash, c.crash) << c.what;
        EXPECT_EQ(FrameExtraPinHit, c.extra) << c.what;
        EXPECT_EQ(pPinCrashSfx, c.crashSfx < 0 ? 77 : c.crashSfx) << c.what;
        EXPECT_EQ(NumPinsHit, static_cast<int>(c.falls.size())) << c.what;
        if (c.extra == 420) {
            EXPECT_EQ(pExtraPinSfx, 3);
        }
    }
}

TEST_F(Playback, StepsOfTwoFromFrameTenHeldAtTheEndAndCuesInOrder)
{
    Recording(400);
    // The falls are 200 frames apart, well over the 120 needed, so frame 300 gets its own cue.
    FramePinActivates[0] = 100;
    FramePinActivates[1] = 300;  // late pin
    SetPinSoundFrames(0x7fe0);
    FrameBallHitGutter = 7;  // at or below 10: never sounds
    // An odd frame is stepped over, as playback goes from 200 to 202. The cue must still sound
    // once.
    FrameBallHitsBackWall = 201;
    FrameBallPastEnd = 250;
    InitDisplayBallPath();
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, 10.0f);
    std::vector<float> frames;
    int calls = 0;
    // The count of 1000 ends the loop if playback fails to report its end. Just the calls that
    // return 0 are stored in frames.
    while (!displayBallPath(nullptr, 0) && calls < 1000) {
        frames.push_back(DisplayBallPathFrame);
        calls++;
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_FLOAT_EQ(frames[0], 12.0f);
    EXPECT_FLOAT_EQ(frames[1], 14.0f);
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, 398.0f) << "held at N - 2";
    // Another call after the end reports the end again and leaves the frame at 398.
    EXPECT_EQ(displayBallPath(nullptr, 0), 1);
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, 398.0f);
    std::vector<Sound> plays = Plays();
    // The crash at 100, the back wall at 201 and the late pin at 300 sound in that order. The
    // gutter cue at 7 adds nothing.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].sound, 8);  // two pins fell
    EXPECT_EQ(plays[0].id, 10);
    EXPECT_EQ(plays[1].sound, 6);
    EXPECT_EQ(plays[1].id, 9);
    EXPECT_EQ(plays[2].sound, 3);
    EXPECT_EQ(plays[2].id, 11);
    // The stops at the ball's end: the roll and the gutter sound.
    int stops = 0;
    for (const Sound& s : sSounds)
        if (!s.play && s.id == 8)
            stops++;
    EXPECT_EQ(stops, 2);
}

TEST_F(Playback, NothingAdvancesOrSoundsWhilePausedButTheSceneIsDrawn)
{
    Recording(400);
    // From frame 10 the cue at 20 is five steps away, so twenty calls that did advance would have
    // played it.
    FramePinActivates[0] = 20;
    SetPinSoundFrames(0x7fe0);
    InitDisplayBallPath();
    StandinTraceClear();
    GameErrorDisplay = 1;
    for (int k = 0; k < 20; k++)
        displayBallPath(nullptr, 0);
    // The second argument holds playback on its own. It is tried here with the error display and
    // below without it.
    displayBallPath(nullptr, 1);
    GameErrorDisplay = 0;
    displayBallPath(nullptr, 1);  // held
    EXPECT_FLOAT_EQ(DisplayBallPathFrame, 10.0f);
    EXPECT_TRUE(Plays().empty());
    const std::vector<std::string>& log = StandinTraceLog();
    // Twenty calls, then one, then one more: every held call still draws the scene once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "RenderSceneWorld"), 22);
}

TEST_F(Playback, ShortRecordingsEndAtOnce)
{
    // Playback starts at 10 and holds at N - 2. Even for 11 frames that is 9, already behind the
    // start, so the first call reports the end.
    for (int n : {0, 5, 11}) {
        NumPhysFrames = n;
        InitDisplayBallPath();
        EXPECT_EQ(displayBallPath(nullptr, 0), 1) << n;
    }
}

TEST_F(Playback, TwoDropsIntoTheWaterGiveOneSplashSoundAndTwoBursts)
{
    // The ball sinks below the water line at frame 40; a pin (slot 0) at frame 44.
    NumPhysFrames = 200;
    for (int f = 0; f < 200; f++) {
        // Two poses are stored per frame in the order of the mask bits from the top: the pin at
        // 2f, then the ball at 2f + 1. Frame 40 thus has its ball at index 81.
        PhysDataIndex[f] = static_cast<u16>(2 * f);
        PhysPinsMask[f] = 0x4000 | 1;  // pin slot 0 and the ball
        RefFrame_t& pin = PhysOrientFrame[2 * f];
        RefFrame_t& ball = PhysOrientFrame[2 * f + 1];
        // Physics y points down, so 8 becomes -32 in the scene, below the water at -20.
        pin.position = {2, f < 44 ? 0.0f : 8.0f, 170};
        pin.up = {0, -1, 0};
        pin.forward = {1, 0, 0};
        ball.position = {5, f < 40 ? -1.0f : 8.0f, 100};
        ball.up = {0, -1, 0};
        ball.forward = {0, 0, 1};
    }
    CurrentLevel = 4;
    totalTime = 1000.0f;
    SetPinSoundFrames(0x7fe0);  // no pin falls: no crash sound
    FrameBallHitGutter = 30;    // silent on the tropical stages
    InitDisplayBallPath();
    // Thirty calls reach frame 70. The ball sinks on the 15th call and the pin on the 17th, just
    // 2.0 apart in totalTime, so the second drop gives a burst but no sound.
    for (int k = 0; k < 30; k++) {
        displayBallPath(nullptr, 0);
        totalTime += 1.0f;
    }
    std::vector<Sound> plays = Plays();
    ASSERT_EQ(plays.size(), 1u);
    // Any of the four sounds from 11 to 14 is accepted.
    EXPECT_GE(plays[0].sound, 11);
    EXPECT_LE(plays[0].sound, 14);
    ASSERT_EQ(StandinSplashes().size(), 2u);
    EXPECT_EQ(StandinSplashes()[0].slot, 550) << "the ball's own slots";
    EXPECT_FLOAT_EQ(StandinSplashes()[0].point.y, -20.0f);
    EXPECT_EQ(StandinSplashes()[1].night, 0);
}

// Live engine allocations of the pin window.
std::set<void*> sLive;
// Records each block in sLive, so the size of the set is the number of blocks now held through
// these functions.
void* CountMalloc(size_t n)
{
    void* p = std::malloc(n);
    sLive.insert(p);
    return p;
}
void* CountCalloc(size_t n, size_t m)
{
    void* p = std::calloc(n, m);
    sLive.insert(p);
    return p;
}
// The old address is removed before the call because realloc may return the same one. Removing it
// afterwards would drop the live block from the set.
void* CountRealloc(void* p, size_t n)
{
    sLive.erase(p);
    void* q = std::realloc(p, n);
    sLive.insert(q);
    return q;
}
void CountFree(void* p)
{
    // Erasing an address that is not in the set does nothing, so blocks from before the functions
    // were installed can be freed here too.
    sLive.erase(p);
    std::free(p);
}

TEST_F(Playback, PinWindowDrawsFivePassesShowsAtTheRightAndGivesEverythingBack)
{
    // The four functions are replaced inside the live table, so the whole table is saved and put
    // back as the last step, after the world is destroyed.
    RwMemoryFunctions saved = *RwOsGetMemoryInterface();
    RwOsGetMemoryInterface()->rwmalloc = CountMalloc;
    RwOsGetMemoryInterface()->rwcalloc = CountCalloc;
    RwOsGetMemoryInterface()->rwrealloc = CountRealloc;
    RwOsGetMemoryInterface()->rwfree = CountFree;
    _BSPWorld bundle = {};
    RwBBox bb = {{100, 100, 100}, {-100, -100, -100}};
    bundle.world = RpWorldCreate(&bb);
    _BSPWorld* savedWorld = WorldPointer;
    WorldPointer = &bundle;
    // Taken after the world is created, so the comparison at the end covers just what the pin
    // window allocates.
    size_t before = sLive.size();
    ASSERT_NE(PinWindowInitialize(), nullptr);
    StandinTraceClear();
    GameMode = GM_GOLF;
    PinWindowUpdate();
    const std::vector<std::string>& log = StandinTraceLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "RenderScenePinCloseup"), 5);
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RwCameraGetFrame(PinWindowCamera))->pos.z, 680.0f);
    GameMode = GM_OPENPLAY;
    RwTraceClear();
    // Immediate mode drawing has to lie between a camera's begin and end.
    RwCameraBeginUpdate(camera);
    PinWindowShow(1.0f);
    RwCameraEndUpdate(camera);
    std::vector<RwTraceRecord> quads = TraceOf(rwTRACEIM2D);
    ASSERT_EQ(quads.size(), 1u) << "no circle texture: only the picture";
    float w = static_cast<float>(RsGlobal.width);
    // The picture spans 452 to 600 on a 640 wide layout, scaled to the real width. Vertex 0 is on
    // its left edge and vertex 3 on its right.
    EXPECT_NEAR(quads[0].pos[0].x, 452.0f / 640.0f * w, 0.01f);
    EXPECT_NEAR(quads[0].pos[3].x, 600.0f / 640.0f * w, 0.01f);
    PinWindowDestroy();
    EXPECT_EQ(PinWindowCamera, nullptr);
    EXPECT_EQ(sLive.size(), before);
    // With the window gone, a second destroy, an update and a show must all return without
    // touching the null camera.
    PinWindowDestroy();  // nothing to do
    PinWindowUpdate();
    PinWindowShow(1.0f);
    WorldPointer = savedWorld;
    RpWorldDestroy(bundle.world);
    *RwOsGetMemoryInterface() = saved;
}

}  // namespace
