// The replay loops on the recording backend with scripted controllers and a recording stage: the
// full replay's start, end and quitting, the pin-action replay's split view, its cameras, the
// fade-out, a failed sub-camera and a failed full-screen camera.
#include "engine/engine_fixture.h"

#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "bowler/bowler.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "pad/pad.h"
#include "physics/oil.h"
#include "shell/debug.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "vi/vi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ReplayStore keeps the address of the ball's physics, not a copy, so this object has to outlive
// the entries that refer to it.
BallPhysicsInfo sCpu = {0.27f, 0.7f, 61, 245, -1, 16.0f};

// A snapshot taken during a stage call. The replay loops change the callback, ball and camera
// before they return, so the tests can judge these values only from a record made while drawing.
struct Call {
    std::string view;
    void (*callback)(_MYBOWLER*);
    float ballZ;
    RwCamera* slot;  // the world bundle's camera during the call
};
std::vector<Call> sCalls;
std::vector<std::string> sLog;
// Compared with the number of calls recorded so far, which starts at 1, so -1 matches no call.
int sQuitAfter = -1;  // quit during this stage call

float BallZ() { return BowlingBall ? RwFrameGetMatrix(RpClumpGetFrame(BowlingBall))->pos.z : 0.0f; }

// Takes the place of the stage's world view. It records first, so the size of sCalls is the
// 1-based number of this call when sQuitAfter is checked, then runs the overlay callback as part
// of the draw.
void RecordWorld(_MYBOWLER* bowler, int)
{
    sCalls.push_back({"world", RenderCallback, BallZ(), WorldPointer->camera});
    RenderStart(WorldPointer, 1);
    if (RenderCallback)
        RenderCallback(bowler);
    if (static_cast<int>(sCalls.size()) == sQuitAfter)
        ApplicationQuitting = 1;
}

void RecordSplit(_MYBOWLER*, int) { sCalls.push_back({"split", RenderCallback, BallZ(), WorldPointer->camera}); }

// Engine allocations fail from the n-th one on (n < 0: never).
int sAllocations = 0;
// The counter in Fails() moves only while this is 0 or more. With 2, allocations 0 and 1 succeed,
// and number 2 and those after it return null.
int sFailFrom = -1;
bool Fails() { return sFailFrom >= 0 && sAllocations++ >= sFailFrom; }
void* FailingMalloc(size_t n) { return Fails() ? nullptr : std::malloc(n); }
void* FailingCalloc(size_t n, size_t m) { return Fails() ? nullptr : std::calloc(n, m); }
// On a failure the old block is left alone and still belongs to the caller, as with the standard
// realloc.
void* FailingRealloc(void* p, size_t n) { return Fails() ? nullptr : std::realloc(p, n); }

struct ReplayLoops : WorldTest {
    _BSPWorld bundle = {};
    _MYBOWLER bowler = {};
    RpClump* ball = nullptr;
    SceneStage saved{};
    RwMemoryFunctions memory{};

    void SetUp() override
    {
        WorldTest::SetUp();
        // A copy of the whole function table, so that TearDown can undo FailEngineAllocationsFrom
        // even when a test stops early.
        memory = *RwOsGetMemoryInterface();
        // Set again for each test, because the full-screen camera test leaves a width of 9000
        // behind.
        RsGlobal = {640, 480};
        RwBBox box = {{1000, 1000, 10000}, {-1000, -1000, -1000}};
        bundle.world = RpWorldCreate(&box);
        bundle.camera = CameraCreate(640, 480, 1);
        RpWorldAddCamera(bundle.world, bundle.camera);
        WorldPointer = &bundle;
        ball = RpClumpCreate();
        RpClumpSetFrame(ball, RwFrameCreate());
        // Slot 3 has to agree with bowler.ball and with the ball number that Bowl() passes to
        // ReplayStore.
        aBalls[3].ball = ball;
        SetBall(3);
        CurrentLevel = 0;
        // The stage table is global, so the entry is copied before its two view functions are
        // replaced and put back in TearDown.
        saved = SceneStages[0];
        SceneStages[0].renderWorld = RecordWorld;
        SceneStages[0].renderMultiplePinViews = RecordSplit;
        sCalls.clear();
        sLog.clear();
        sQuitAfter = -1;
        // The lambda captures nothing, so the lines go to the file-level sLog, where Logged()
        // searches them.
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        std::memset(&bowler, 0, sizeof bowler);
        bowler.pad = PADID_1;
        bowler.ball = 3;
        bowler.ballInFrame = 1;
        bowler.scoreCell = 3;
        GameMode = GM_OPENPLAY;
        GameErrorDisplay = 0;
        ApplicationQuitting = 0;
        FadeSetState(FADE_IDLE);
        InputBlocked = 0;
        deltaTime = 1.0f;
        OilDispersion = 1;
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
        ReplaySetPriorPinMask(0);
        // An empty script still loads the opening neutral line, so the controller starts with
        // nothing pressed.
        Script("");
    }
    void TearDown() override
    {
        *RwOsGetMemoryInterface() = memory;
        sFailFrom = -1;
        RenderCallback = nullptr;
        ApplicationQuitting = 0;
        DebugSetSink(nullptr);
        PADShutdown();
        SceneStages[0] = saved;
        // The globals let go of the clump before it is destroyed, so none of them is left pointing
        // at freed memory.
        aBalls[3].ball = nullptr;
        BowlingBall = nullptr;
        RpClumpDestroy(ball);
        WorldPointer = nullptr;
        // The camera leaves the world before either of them is destroyed.
        RpWorldRemoveCamera(bundle.world, bundle.camera);
        CameraDestroy(bundle.camera);
        RpWorldDestroy(bundle.world);
        FadeSetState(FADE_IDLE);
        GameMode = GM_OPENPLAY;
        WorldTest::TearDown();
    }
    // Controller 1 follows `lines` ("FRAME STATE...", frames counted from the next one shown).
    void Script(const std::string& lines)
    {
        PADShutdown();
        // Script frames are absolute present counts, so the relative numbers are shifted by the
        // current count.
        const u32 base = VIGetPresentCount();
        std::string script = std::to_string(base) + " 0 -\n";
        size_t pos = 0;
        while (pos < lines.size()) {
            size_t nl = lines.find('\n', pos);
            const std::string line = lines.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? lines.size() : nl + 1;
            const size_t space = line.find(' ');
            if (space == std::string::npos)
                continue;
            // Example: with base 100, "4 B" becomes "104 0 B", where 0 is the first controller's
            // port. The substring starts at the space and so brings its own separator.
            script += std::to_string(base + std::stoul(line.substr(0, space))) + " 0" + line.substr(space) + "\n";
        }
        ASSERT_TRUE(PADLoadScript(script.c_str(), "replay"));
        PadInit();
    }
    void FailEngineAllocationsFrom(int n)
    {
        // Restarting the count makes n relative to this call, whatever was allocated before.
        sAllocations = 0;
        sFailFrom = n;
        RwOsGetMemoryInterface()->rwmalloc = FailingMalloc;
        RwOsGetMemoryInterface()->rwcalloc = FailingCalloc;
        RwOsGetMemoryInterface()->rwrealloc = FailingRealloc;
    }
    // The shot sequence for one ball of the bowler (racks, stores, simulates); its result.
    int Bowl(float x, float vx)
    {
        SceneSetupPins(FULL_RACK, 1, 0, nullptr);
        ShowNewPhysicsPinSetup(FULL_RACK);
        // The store has to come before the simulation: it copies the lane's oil and the carried
        // oil as they are at the release, and the shot then changes both.
        ReplayStore(&bowler, x, vx, 70.0f, 0.0f, &sCpu, 3, FULL_RACK, nullptr, u"Frame 1, Ball 1");
        int more = StartPhysics(x, 0.0f, vx, 70.0f, 0.0f, 0.0f, &sCpu, GetActiveOilPattern(), ReplayThrowType(&bowler));
        // The roll frames are filled in before the pin simulation continues. RunPhysics is then
        // called until it returns 0, and skipped if StartPhysics reports nothing left to do.
        InterpolateBallRollFrames();
        if (more)
            while (RunPhysics()) {}
        SetPinSoundFrames(FULL_RACK);
        return static_cast<u16>(GetPhysicsResultMask());
    }
    // A strike of the bowler (the latest entry).
    void Strike()
    {
        // Tries start positions against target points until no pin stands. Over 180 units at speed
        // 70, a sideways speed of (target - x0) / 180 * 70 drifts by target - x0 on a straight
        // path: from 3 to 6 it is about 1.17. Failed tries stay stored as older entries, and the
        // return on success keeps the strike the latest.
        for (float target = 5.8f; target <= 6.4f; target += 0.1f)
            for (float x0 = 3.0f; x0 <= 8.0f; x0 += 1.0f)
                if (Bowl(x0, (target - x0) / 180.0f * 70.0f) == 0)
                    return;
        FAIL() << "no strike found";
    }
    bool Logged(const std::string& text) const
    {
        return std::any_of(sLog.begin(), sLog.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    }
    int Count(const char* view) const
    {
        return static_cast<int>(
            std::count_if(sCalls.begin(), sCalls.end(), [&](const Call& c) { return c.view == view; }));
    }
};

// Does nothing. Its address is a recognizable value that shows whether a replay put the earlier
// callback back.
void Sentinel(_MYBOWLER*) {}

TEST_F(ReplayLoops, FullReplayNeedsAnEntry)
{
    RenderCallback = Sentinel;
    ReplayShowFull(&bowler, 0);
    bowler.replayCount = 0;
    EXPECT_TRUE(sCalls.empty());
    EXPECT_EQ(RenderCallback, Sentinel);
    // One entry makes index 0 the only valid one, so 1 and -1 are both just outside.
    Bowl(6.0f, -0.1f);
    ReplayShowFull(&bowler, 1);  // past the entries
    ReplayShowFull(&bowler, -1);
    EXPECT_TRUE(sCalls.empty());
}

TEST_F(ReplayLoops, FullReplayStartsPausedAndEndsOnTheEndControl)
{
    Bowl(6.0f, -0.1f);
    const OilGrid lane = *GetActiveOilPattern();
    // Alternating flags, so a replay that left them all set or all cleared would be noticed.
    for (int i = 0; i < NUM_PIN_SLOTS; i++)
        PinsToRender[i] = i % 2;
    int flags[NUM_PIN_SLOTS];
    std::memcpy(flags, PinsToRender, sizeof flags);
    // B is the end control. It goes down on the fourth frame, which leaves at least three drawn
    // frames to check.
    Script("4 B\n5 -\n");
    ReplayShowFull(&bowler, 0);
    ASSERT_GE(sCalls.size(), 3u);
    for (const Call& c : sCalls) {
        EXPECT_EQ(c.callback, ReplayRenderVCROverlay);
        EXPECT_EQ(c.view, "world");
    }
    EXPECT_EQ(ReplayGetFrame(), 0.0f) << "ended";
    EXPECT_FLOAT_EQ(sCalls.front().ballZ, sCalls.back().ballZ) << "paused on frame 1";
    EXPECT_EQ(RenderCallback, nullptr);
    EXPECT_EQ(std::memcmp(flags, PinsToRender, sizeof flags), 0);
    EXPECT_EQ(std::memcmp(&lane, GetActiveOilPattern(), sizeof lane), 0);
    EXPECT_EQ(BowlingBall, ball);
}

TEST_F(ReplayLoops, ForwardMovesTheBallAndQuittingClearsTheOverlay)
{
    Bowl(6.0f, -0.1f);
    Script("1 X\n");
    // Quitting is raised inside the 30th draw, so a count of exactly 30 shows that nothing is
    // drawn after it.
    sQuitAfter = 30;
    ReplayShowFull(&bowler, 0);
    ASSERT_EQ(sCalls.size(), 30u);
    EXPECT_GT(sCalls.back().ballZ, sCalls.front().ballZ);
    EXPECT_EQ(RenderCallback, nullptr) << "cleared on the way out";
}

TEST_F(ReplayLoops, PinActionShowsTheSplitViewAndRestoresTheCallback)
{
    Strike();
    // With a split as the prior result, a strike counts as a converted split, so the replay is
    // shown however long the pins took to fall.
    ReplaySetPriorPinMask(0x0120);  // a split converted
    RenderCallback = Sentinel;
    ReplayShowPinAction(&bowler);
    ASSERT_FALSE(sCalls.empty());
    EXPECT_TRUE(Logged("Showing auto-replay"));
    EXPECT_GT(Count("split"), 0);
    EXPECT_GT(Count("world"), 0);
    for (const Call& c : sCalls) {
        EXPECT_EQ(c.callback, ReplayRenderReplaySign);
        // Checks both directions: from z 640 on the view must be the split one, and before that it
        // must not be.
        EXPECT_EQ(c.view == "split", c.ballZ >= 640.0f) << c.ballZ;
        EXPECT_EQ(c.slot, bundle.camera) << "the world camera while the stage draws";
    }
    // A quarter of the live speed from 120 frames before the crash to the end frame.
    const int frames = ReplayShortEndFrame() - static_cast<int>(ReplayShortStartFrame());
    // Each call advances half a recorded frame, so frames 180 to 660 would take about 960 calls.
    // The tolerance covers rounding at the two ends.
    EXPECT_NEAR(static_cast<int>(sCalls.size()), 2 * frames, 2);
    EXPECT_EQ(RenderCallback, Sentinel);
    EXPECT_EQ(bundle.splitCamera, nullptr);
    for (RwCamera* c : bundle.subCamera)
        EXPECT_EQ(c, nullptr);
    // The strike's own result, 0, has replaced the split as the prior mask.
    EXPECT_EQ(ReplayGetPriorPinMask(), 0);
}

TEST_F(ReplayLoops, SkipEndsThePinActionAndInTheDemoFadesOut)
{
    Strike();
    ReplaySetPriorPinMask(0x0120);
    Script("10 A\n11 -\n");
    ReplayShowPinAction(&bowler);
    EXPECT_NEAR(static_cast<int>(sCalls.size()), 10, 1) << "the skip ends it";

    GameMode = GM_DEMO;
    sCalls.clear();
    // The first replay overwrote the prior mask with the strike's 0, so the split has to be set
    // again for the second to be shown.
    ReplaySetPriorPinMask(0x0120);
    FadeSetSpeed(30);
    Script("10 A\n11 -\n");
    ReplayShowPinAction(&bowler);
    // More than 15 calls means drawing went on after the skip at frame 10, and fewer than 60 means
    // the fade ended it rather than the end of the recording.
    EXPECT_GT(sCalls.size(), 15u) << "goes on until the fade-out completes";
    EXPECT_LT(sCalls.size(), 60u);
    EXPECT_EQ(RenderCallback, nullptr);
    EXPECT_EQ(bundle.splitCamera, nullptr);
}

TEST_F(ReplayLoops, FailedSubCameraSkipsTheReplay)
{
    Strike();
    // The allocations of the full-screen camera, then the first sub-camera fails.
    int n = 0;
    // A limit too high to be reached makes nothing fail but keeps the counter running, so creating
    // one camera measures its allocations.
    FailEngineAllocationsFrom(1 << 30);
    sAllocations = 0;
    CameraDestroy(CameraCreate(640, 480, 1));
    n = sAllocations;
    // Numbers 0 to n - 1 serve the full-screen camera, and number n, the first one for a
    // sub-camera, fails.
    FailEngineAllocationsFrom(n);
    ReplaySetPriorPinMask(0x0120);
    RenderCallback = Sentinel;
    ReplayShowPinAction(&bowler);
    *RwOsGetMemoryInterface() = memory;
    sFailFrom = -1;
    EXPECT_TRUE(sCalls.empty());
    EXPECT_TRUE(Logged("ReplayShowPinAction():  Failed to create replay subcamera 0."));
    // The failure returns before the shot's result is stored as the prior mask.
    EXPECT_EQ(ReplayGetPriorPinMask(), 0x0120) << "kept";
    EXPECT_EQ(RenderCallback, Sentinel);
    EXPECT_EQ(bundle.splitCamera, nullptr);
    for (RwCamera* c : bundle.subCamera)
        EXPECT_EQ(c, nullptr);
}

TEST_F(ReplayLoops, FailedFullScreenCameraSkipsOnlyTheSplitView)
{
    Strike();
    RsGlobal = {9000, 480};  // no raster that wide
    ReplaySetPriorPinMask(0x0120);
    ReplayShowPinAction(&bowler);
    // Unlike a failed sub-camera, a missing full-screen camera leaves the world view playing.
    EXPECT_GT(Count("world"), 0);
    EXPECT_EQ(Count("split"), 0);
    EXPECT_EQ(bundle.splitCamera, nullptr);
    for (RwCamera* c : bundle.subCamera)
        EXPECT_EQ(c, nullptr);
}

}  // namespace
