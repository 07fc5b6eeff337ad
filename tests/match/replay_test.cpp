// Replay store and playback: the store, the golden re-runs of human and computer shots, the
// video-recorder controls, the pin-action rules, the short replay's frames and its cameras.
#include "engine/engine_fixture.h"

#include "GCN/gcn.h"
#include "GCN/pad.h"
#include "bowler/bowler.h"
#include "match/camera.h"
#include "match/replay.h"
#include "match/replayview.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "physics/oil.h"
#include "physics/p_main.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/ball.h"
#include "shot/ballmove.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The store tests expect an entry to hold the address of one of these, so they live at file level
// and outlast the bowler's entries.
BallPhysicsInfo sUrethane = {0.5f, 0.6175f, 20, 184, 1, 12.0f};
BallPhysicsInfo sPlastic = {0.36f, 0.6175f, 20, 0, 0, 10.0f};
BallPhysicsInfo sCpu = {0.27f, 0.7f, 61, 245, -1, 16.0f};

// A null pointer gives an empty string, since constructing a std::u16string from null is
// undefined.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// What a shot left: its recording, event frames and result.
struct Capture {
    int frames = 0;
    // These two have one element per recorded frame, while the records below are counted
    // separately by OutputFramesUsed.
    std::vector<u16> mask, index;
    std::vector<RefFrame_t> records;
    std::vector<int> activates, wobbles;
    int gutter = 0, pastEnd = 0, backWall = 0;
    int crash = 0, lastHit = 0, extra = 0;
    int result = 0;
    // Not compared by ExpectSame, because a re-run puts the live carried oil back. Tests that
    // depend on it compare it themselves.
    u16 ballOil = 0;
};

// Copies the simulation's global output. The next shot overwrites those buffers, so a result has
// to be taken before anything else is simulated.
Capture Take()
{
    Capture c;
    c.frames = NumPhysFrames;
    c.mask.assign(PhysPinsMask, PhysPinsMask + NumPhysFrames);
    c.index.assign(PhysDataIndex, PhysDataIndex + NumPhysFrames);
    c.records.assign(PhysOrientFrame, PhysOrientFrame + OutputFramesUsed);
    c.activates.assign(FramePinActivates, FramePinActivates + NUM_PIN_SLOTS);
    c.wobbles.assign(FramePinStartWobble, FramePinStartWobble + NUM_PIN_SLOTS);
    c.gutter = FrameBallHitGutter;
    c.pastEnd = FrameBallPastEnd;
    c.backWall = FrameBallHitsBackWall;
    c.crash = FramePinCrash;
    c.lastHit = FrameLastPinHit;
    c.extra = FrameExtraPinHit;
    c.result = static_cast<u16>(GetPhysicsResultMask());
    c.ballOil = GetBallOil();
    return c;
}

// Compares two runs bit for bit. The frame and record counts are asserted first, so a mismatch
// stops here and memcmp never reads past the shorter array.
void ExpectSame(const Capture& a, const Capture& b, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.index, b.index);
    ASSERT_EQ(a.records.size(), b.records.size());
    EXPECT_EQ(std::memcmp(a.records.data(), b.records.data(), a.records.size() * sizeof(RefFrame_t)), 0);
    EXPECT_EQ(a.activates, b.activates);
    EXPECT_EQ(a.wobbles, b.wobbles);
    EXPECT_EQ(a.gutter, b.gutter);
    EXPECT_EQ(a.pastEnd, b.pastEnd);
    EXPECT_EQ(a.backWall, b.backWall);
    EXPECT_EQ(a.crash, b.crash);
    EXPECT_EQ(a.lastHit, b.lastHit);
    EXPECT_EQ(a.extra, b.extra);
    EXPECT_EQ(a.result, b.result);
}

struct Shot {
    float x, vx, speed, spin;
    BallPhysicsInfo* ball;
};

// Runs on the physics and the store alone, without an engine world. The lane, the carried oil and
// the dispersion switch are globals that survive a test, so SetUp sets them again.
struct ReplayStoreTest : ::testing::Test {
    _MYBOWLER bowler = {};
    void SetUp() override
    {
        // Zeroing leaves an empty store and aiType 0, which counts as a human player.
        std::memset(&bowler, 0, sizeof bowler);
        bowler.pad = PADID_1;
        bowler.ball = 3;
        OilDispersion = 1;
        CurrentLevel = 0;
        SetAlleyPhysicsParameters(9.25f, 1.0f, 3.5f, 30.0f);
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(0);
    }
    void TearDown() override { OilDispersion = 1; }

    // The shot sequence's steps for one ball: rack, store at the release, simulate, the cue frames.
    Capture Bowl(const Shot& s, int mask = FULL_RACK, const char16_t* description = u"Frame 1, Ball 1")
    {
        // The drawn rack and the physics rack are set up from the same mask, and both have to be
        // ready before the shot starts.
        SceneSetupPins(static_cast<short>(mask), 1, 0, nullptr);
        ShowNewPhysicsPinSetup(mask);
        // Stored before StartPhysics, because the entry must hold the oil as it was at the release
        // and not as the shot leaves it.
        ReplayStore(&bowler, s.x, s.vx, s.speed, s.spin, s.ball, 3, mask, nullptr, description);
        int more = StartPhysics(s.x, 0.0f, s.vx, s.speed, s.spin, 0.0f, s.ball, GetActiveOilPattern(),
                                ReplayThrowType(&bowler));
        InterpolateBallRollFrames();
        if (more)
            while (RunPhysics()) {}
        // The cue frames are worked out from the finished recording, so this follows the last
        // physics step, and Take() reads everything after it.
        SetPinSoundFrames(mask);
        return Take();
    }
};

TEST_F(ReplayStoreTest, TwentySixthShotDropsTheOldest)
{
    // The x position serves as a label. The store holds 25 entries, so shot 25 pushes out shot 0,
    // the others move down by one, and x 1 to 25 end up at indices 0 to 24.
    for (int i = 0; i < 26; i++)
        ReplayStore(&bowler, static_cast<float>(i), 0, 70, 0, &sPlastic, 1, FULL_RACK, nullptr, u"x");
    EXPECT_EQ(bowler.replayCount, 25);
    EXPECT_FLOAT_EQ(bowler.replays[0].x, 1.0f);
    EXPECT_FLOAT_EQ(bowler.replays[24].x, 25.0f);
    EXPECT_FLOAT_EQ(bowler.replays[23].x, 24.0f);
    EXPECT_EQ(ReplayIsReplayValid(&bowler), 1);
    bowler.replayCount = 0;
    EXPECT_EQ(ReplayIsReplayValid(&bowler), 0);
    EXPECT_EQ(ReplayIsReplayValid(nullptr), 0);
}

TEST_F(ReplayStoreTest, DescriptionsAndTheCopiedInputs)
{
    ReplayStore(&bowler, 7.5f, -0.6f, 68.0f, -0.5f, &sUrethane, 4, 0x0120, nullptr, nullptr);
    EXPECT_EQ(Text(bowler.replays[0].description), u"Missing Text");
    const char16_t* longText = u"0123456789012345678901234567890123456789";
    ReplayStore(&bowler, 0, 0, 70, 0, &sPlastic, 1, FULL_RACK, nullptr, longText);
    // The text has 40 characters. The entry keeps the first 31 and a terminating zero at index 31.
    EXPECT_EQ(Text(bowler.replays[1].description), std::u16string(longText, 31));
    EXPECT_EQ(bowler.replays[1].description[31], 0);

    const ReplayEntry& e = bowler.replays[0];
    EXPECT_FLOAT_EQ(e.x, 7.5f);
    EXPECT_FLOAT_EQ(e.vx, -0.6f);
    EXPECT_FLOAT_EQ(e.speed, 68.0f);
    EXPECT_FLOAT_EQ(e.spin, -0.5f);
    EXPECT_EQ(e.physics, &sUrethane);
    EXPECT_EQ(e.ball, 4);
    EXPECT_EQ(e.standingPins, 0x0120);
    EXPECT_EQ(e.pins, nullptr);
    // The grid is a copy: wearing the lane afterwards leaves the entry as it was.
    const OilGrid before = *GetActiveOilPattern();
    EXPECT_EQ(std::memcmp(&e.oil, &before, sizeof before), 0);
    // XOR with a nonzero value is certain to change the cell, so an entry that pointed at the live
    // grid would no longer match.
    GetActiveOilPattern()->cell[3][8] ^= 0x1234;
    EXPECT_EQ(std::memcmp(&e.oil, &before, sizeof before), 0);
}

TEST_F(ReplayStoreTest, ShotTypeAndCarriedOilAreStored)
{
    // Any nonzero aiType counts as a computer, as the rows with 1 and 2 show, and OilDispersion
    // picks the dispersion variant of either kind.
    struct Case {
        AIType ai;
        int dispersion;
        ThrowType type;
    } cases[] = {
        {static_cast<AIType>(0), 1, THROW_HUMAN_DISPERSION},
        {static_cast<AIType>(0), 0, THROW_HUMAN},
        {static_cast<AIType>(1), 1, THROW_CPU_DISPERSION},
        {static_cast<AIType>(2), 0, THROW_CPU},
    };
    for (const Case& c : cases) {
        bowler.aiType = c.ai;
        OilDispersion = c.dispersion;
        SetBallOil(1234);
        // Emptying the store puts the next entry at index 0, where the checks below look.
        bowler.replayCount = 0;
        ReplayStore(&bowler, 5, 0, 70, 0, &sPlastic, 1, FULL_RACK, nullptr, u"x");
        EXPECT_EQ(bowler.replays[0].throwType, c.type) << c.ai << " " << c.dispersion;
        EXPECT_EQ(bowler.replays[0].ballOil, 1234);
    }
}

// Golden: a shot re-run after other simulations rebuilds exactly the first run; the live carried
// oil and the lane are as the re-run found them.
TEST_F(ReplayStoreTest, ReRunRepeatsTheShotExactly)
{
    struct Case {
        const char* what;
        AIType ai;
        Shot shot;
    } cases[] = {
        {"human with carried oil", static_cast<AIType>(0), {7.5f, -0.6f, 68.0f, -0.5f, &sUrethane}},
        {"computer", static_cast<AIType>(1), {6.9f, -0.3f, 70.0f, -0.3f, &sCpu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bowler.replayCount = 0;
        bowler.aiType = c.ai;
        // Shots wear the lane, so each case starts from a new pattern instead of the one the
        // previous case left.
        SetNewOilPattern(OIL_BLEND);
        SetBallOil(3000);  // oil carried over from an earlier shot
        const Capture first = Bowl(c.shot);
        // A shot that missed the pins would leave nothing of the pin simulation to compare.
        ASSERT_NE(first.result, FULL_RACK) << "the shot reaches the pins";
        // Unrelated simulations in between change the carried oil and the lane.
        Bowl({3.0f, 0.4f, 60.0f, 0.6f, &sPlastic}, 0x7fe0, u"other");
        // These two shots are stored as entries 1 and 2, so the shot under test stays at index 0.
        Bowl({8.0f, -0.9f, 75.0f, -0.8f, &sUrethane}, 0x0120, u"other");
        // Read after the other shots, so the test can tell the live oil from the stored value that
        // the re-run uses for itself.
        const u16 liveOil = GetBallOil();
        const OilGrid lane = *GetActiveOilPattern();
        ASSERT_EQ(ReplayRestore(&bowler, 0), 1);
        ExpectSame(first, Take(), "re-run");
        EXPECT_EQ(GetBallOil(), liveOil) << "the live carried oil is put back";
        EXPECT_EQ(std::memcmp(GetActiveOilPattern(), &lane, sizeof lane), 0) << "the lane is untouched";
    }
}

// The next live shot is the same whether or not the shot before was watched again.
TEST_F(ReplayStoreTest, WatchingChangesNoLaterShot)
{
    for (AIType ai : {static_cast<AIType>(0), static_cast<AIType>(1)}) {
        // Bowls one shot, watches it again if asked, and returns only the second shot. Both runs
        // start from the same lane, carried oil and seed, so watching is the one difference
        // between them.
        auto run = [&](bool watch) {
            bowler.replayCount = 0;
            bowler.aiType = ai;
            SetNewOilPattern(OIL_BLEND);
            SetBallOil(0);
            InitRandom(7);
            Bowl({7.5f, -0.6f, 68.0f, -0.5f, &sUrethane});
            if (watch) {
                // Two re-runs in a row, so an effect that adds up from one to the next would show
                // as well.
                ReplayRestore(&bowler, 0);
                ReplayRestore(&bowler, 0);
            }
            InitRandom(8);  // the same rack turns for the next shot
            return Bowl({7.0f, -0.5f, 69.0f, -0.4f, &sUrethane});
        };
        const Capture plain = run(false);
        const Capture watched = run(true);
        ExpectSame(plain, watched, ai ? "computer" : "human");
        // ExpectSame leaves the carried oil out, so it is compared here: oil left over from a
        // re-run would change later shots.
        EXPECT_EQ(plain.ballOil, watched.ballOil);
    }
}

TEST_F(ReplayStoreTest, IndexOutsideTheEntriesIsRefused)
{
    Bowl({7.5f, -0.6f, 68.0f, -0.5f, &sUrethane});
    const Capture before = Take();
    // With one entry stored, 1 is the first index past the end, and 25 is past the last place in a
    // full store.
    for (int index : {-1, 1, 25, 1000})
        EXPECT_EQ(ReplayRestore(&bowler, index), 0) << index;
    EXPECT_EQ(ReplayRestore(nullptr, 0), 0);
    ExpectSame(before, Take(), "nothing was simulated");
}

// --- the controls ---------------------------------------------------------------------------

void ClearPads()
{
    std::memset(LocalPads, 0, sizeof LocalPads);
    // The memset also cleared the connected flags, so they are set again and the pads count as
    // plugged in.
    for (LocalPad& p : LocalPads)
        p.connected = 1;
    InputBlocked = 0;
}
// Equal current and previous values mean the control is down without having just been pressed. The
// value also carries a stick position, such as -100.
void Hold(PadButtonID b, s8 value = 1)
{
    LocalPads[0].current[b] = value;
    LocalPads[0].previous[b] = value;
}
// A zero previous value makes this a new press, which single-step controls such as next and
// previous react to.
void Press(PadButtonID b)
{
    LocalPads[0].current[b] = 1;
    LocalPads[0].previous[b] = 0;
}

struct ReplayControls : ReplayStoreTest {
    void SetUp() override
    {
        ReplayStoreTest::SetUp();
        ClearPads();
        deltaTime = 1.0f;
        // Lit slots are stamped with this time, so it must differ from the 0 that the slots are
        // cleared to.
        totalTime = 500.0f;
        for (float& t : VCRControlActivateTime)
            t = 0.0f;
    }
    void TearDown() override
    {
        ClearPads();
        ReplayStoreTest::TearDown();
    }
};

TEST_F(ReplayControls, StepsAndTheirClamp)
{
    Bowl({7.5f, -0.6f, 68.0f, -0.5f, &sUrethane});
    // The furthest frame playback may reach. With 600 recorded frames it is 595, so a forward step
    // of 2 from 594 stops at 595 instead of 596.
    const float last = static_cast<float>(NumPhysFrames - 5);
    // Steps are per frame at deltaTime 1: 2 for forward, 0.66 for slow. The stick adds 1/12 plus
    // its value times 0.026902888, so 100 takes frame 10 to about 12.77 and -100 to about 7.39.
    // With nothing held, frame 0 is raised to 1.
    struct Case {
        const char* what;
        std::vector<PadButtonID> held;
        s8 stick;
        float from, to;
        int slot;  // lit slot, -1 none, -2 forward and reverse
    } cases[] = {
        {"reverse at 1 stays 1", {PAD_Y}, 0, 1.0f, 1.0f, VCR_REVERSE},
        {"forward", {PAD_X}, 0, 10.0f, 12.0f, VCR_FORWARD},
        {"forward stops at N - 5", {PAD_X}, 0, last - 1.0f, last, VCR_FORWARD},
        {"slow forward", {PAD_RIGHT}, 0, 10.0f, 10.66f, VCR_SLOWFORWARD},
        {"slow reverse", {PAD_LEFT}, 0, 10.0f, 9.34f, VCR_SLOWREVERSE},
        {"forward and reverse together", {PAD_X, PAD_Y}, 0, 10.0f, 10.0f, -2},
        {"analog right", {}, 100, 10.0f, 10.0f + 1.0f / 12.0f + 100 * 0.026902888f, -1},
        {"analog left", {}, -100, 10.0f, 10.0f + 1.0f / 12.0f - 100 * 0.026902888f, -1},
        {"nothing", {}, 0, 0.0f, 1.0f, -1},
    };
    for (const Case& c : cases) {
        ClearPads();
        for (float& t : VCRControlActivateTime)
            t = 0.0f;
        for (PadButtonID b : c.held)
            Hold(b);
        Hold(PAD_STICKX, c.stick);
        EXPECT_NEAR(ReplayControl(&bowler, c.from), c.to, 1e-4f) << c.what;
        // The delta is the movement that took place after clamping: a forward step that is stopped
        // one frame on gives 1, not 2.
        EXPECT_FLOAT_EQ(ReplayGetFrameDelta(), ReplayGetFrame() - c.from) << c.what;
        for (int s = 0; s < VCR_NUM_CONTROLS; s++) {
            // Forward and reverse cancel out in the frame number, yet both slots light up. Reverse
            // at frame 1 also lights its slot without moving.
            const bool lit = s == c.slot || (c.slot == -2 && (s == VCR_FORWARD || s == VCR_REVERSE));
            EXPECT_EQ(VCRControlActivateTime[s], lit ? totalTime : 0.0f) << c.what << " slot " << s;
        }
    }
}

TEST_F(ReplayControls, EndWithOtherControlsAppliesNothing)
{
    Bowl({7.5f, -0.6f, 68.0f, -0.5f, &sUrethane});
    Press(PAD_B);
    Press(PAD_START);
    Hold(PAD_X);
    Press(PAD_R);
    const int camera = GetBallRollCameraNumber();
    // 0 is the value that tells the loop to end, as playback frames start at 1. End wins over the
    // reset, forward and camera buttons held with it.
    EXPECT_EQ(ReplayControl(&bowler, 50.0f), 0.0f);
    EXPECT_EQ(VCRControlActivateTime[VCR_END], totalTime);
    // Starts at 1 because slot 0 is the end control checked above.
    for (int s = 1; s < VCR_NUM_CONTROLS; s++)
        EXPECT_EQ(VCRControlActivateTime[s], 0.0f) << s;
    EXPECT_EQ(GetBallRollCameraNumber(), camera);
    // Reset alone goes back to frame 1.
    ClearPads();
    Press(PAD_START);
    EXPECT_EQ(ReplayControl(&bowler, 50.0f), 1.0f);
    EXPECT_EQ(VCRControlActivateTime[VCR_RESET], totalTime);
}

TEST_F(ReplayControls, PreviousAndNextWrapAndRestart)
{
    const Shot shots[3] = {{7.5f, -0.6f, 68.0f, -0.5f, &sUrethane},
                           {5.3f, 0.0f, 70.0f, 0.0f, &sPlastic},
                           {3.0f, 0.4f, 60.0f, 0.6f, &sPlastic}};
    // The first run of each shot is kept, so that stepping to an entry can be shown to simulate
    // that shot again and not just change the index.
    std::vector<Capture> firsts;
    for (const Shot& s : shots)
        firsts.push_back(Bowl(s));
    ReplayShowFull(nullptr, 0);  // ignored
    struct Case {
        const char* what;
        PadButtonID button;
        int from, to;
    } cases[] = {
        {"previous on 0 wraps to the latest", PAD_DOWN, 0, 2},
        {"previous", PAD_DOWN, 2, 1},
        {"next on the latest wraps to 0", PAD_UP, 2, 0},
        {"next", PAD_UP, 0, 1},
    };
    for (const Case& c : cases) {
        // Put the replay on entry `from` through a run of previous steps from 0.
        ClearPads();
        bowler.replayCount = 3;
        // The current index outlasts a table row, so the loop starts wherever the previous row
        // ended. PAD_UP goes to the next entry and wraps after the latest, so it gets to `from`
        // from any entry.
        int index = ReplayGetCurrentIndex();
        while (index != c.from) {
            // Clearing before each press gives a new press every time. Without it the loop could
            // not step twice.
            ClearPads();
            Press(PAD_UP);
            ReplayControl(&bowler, 5.0f);
            index = ReplayGetCurrentIndex();
        }
        ClearPads();
        Press(c.button);
        EXPECT_EQ(ReplayControl(&bowler, 40.0f), 1.0f) << c.what;
        EXPECT_EQ(ReplayGetCurrentIndex(), c.to) << c.what;
        ExpectSame(firsts[static_cast<size_t>(c.to)], Take(), c.what);
    }
    // One entry: both re-run the same shot and restart it at frame 1.
    bowler.replayCount = 1;
    for (PadButtonID b : {PAD_DOWN, PAD_UP}) {
        ClearPads();
        Press(b);
        EXPECT_EQ(ReplayControl(&bowler, 30.0f), 1.0f);
        EXPECT_EQ(ReplayGetCurrentIndex(), 0);
        ExpectSame(firsts[0], Take(), "one entry");
    }
}

// --- the pin-action replay's rules ----------------------------------------------------------

struct PinActionRules : ReplayStoreTest {
    void SetUp() override
    {
        ReplayStoreTest::SetUp();
        WorldPointer = nullptr;  // decides without showing
        ReplaySetPriorPinMask(0);
        bowler.ballInFrame = 1;
        bowler.scoreCell = 3;
    }
    // A result of standing pins (racked), with the crash at 200 and the last pin at 200 + span.
    void Result(int standing, int span)
    {
        SetupPins(static_cast<short>(standing), 0, 0, 0);
        // Wobble frames left by an earlier simulation would let the rule about wobbling pins
        // apply, so they are cleared.
        std::memset(FramePinStartWobble, 0, sizeof FramePinStartWobble);
        FramePinCrash = 200;
        FrameLastPinHit = 200 + span;
    }
};

TEST_F(PinActionRules, RulesAsATable)
{
    const int all = 0;
    // The letters name the reasons to show a replay: a) a split on a first ball, b) a split
    // converted, c) a strike with a span over 70, d) standing pins that all wobbled. scoreCell
    // counts from 0, so 9 is frame 10 and still allowed while 10 is not. In 0x4120 the head pin's
    // bit 0x4000 is added to the 7-10 split 0x0120, which makes it no split.
    struct Case {
        const char* what;
        int mode, ai, prior, result, span, ballInFrame, scoreCell;
        int wobbled;  // mask of slots that wobbled
        int shown;
    } cases[] = {
        {"a: 7-10 on a first ball", GM_OPENPLAY, 0, 0, 0x0120, 10, 1, 3, 0, 1},
        {"a: in the tournament", GM_TOURNEY, 0, 0, 0x0120, 10, 1, 9, 0, 1},
        {"a: not on a second ball", GM_OPENPLAY, 0, 0, 0x0120, 10, 2, 3, 0, 0},
        {"a: not past frame 10", GM_OPENPLAY, 0, 0, 0x0120, 10, 1, 10, 0, 0},
        {"a: not in skins", GM_SKINS, 0, 0, 0x0120, 10, 1, 3, 0, 0},
        {"a: head pin standing is no split", GM_OPENPLAY, 0, 0, 0x4120, 10, 1, 3, 0, 0},
        {"b: split converted", GM_OPENPLAY, 0, 0x0120, all, 10, 2, 3, 0, 1},
        {"b: not in golf", GM_GOLF, 0, 0x0120, all, 10, 2, 3, 0, 0},
        {"c: span 71 strike", GM_SKINS, 0, 0, all, 71, 1, 3, 0, 1},
        {"c: span 70 not shown", GM_SKINS, 0, 0, all, 70, 1, 3, 0, 0},
        {"c: span 71 with a pin left", GM_SKINS, 0, 0, 0x4000, 71, 1, 3, 0, 0},
        {"d: every standing pin wobbled", GM_CHALLENGE, 0, 0, 0x0120, 10, 2, 3, 0x0120, 1},
        {"d: one standing pin did not", GM_CHALLENGE, 0, 0, 0x0120, 10, 2, 3, 0x0100, 0},
        {"computer outside the demo", GM_OPENPLAY, 1, 0, 0x0120, 10, 1, 3, 0, 0},
        {"computer in the demo", GM_DEMO, 1, 0, 0x0120, 10, 1, 3, 0, 1},
        {"practice never", GM_PRACTICE, 0, 0, all, 200, 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        GameMode = c.mode;
        bowler.aiType = static_cast<AIType>(c.ai);
        bowler.ballInFrame = c.ballInFrame;
        bowler.scoreCell = c.scoreCell;
        ReplaySetPriorPinMask(c.prior);
        // A nonzero frame means that the slot's pin wobbled. With the mask 0x0100 the pin of bit
        // 0x0020 stays at 0, so one standing pin of 0x0120 did not wobble and rule d fails.
        for (int i = 0; i < NUM_PIN_SLOTS; i++)
            FramePinStartWobble[i] = (c.wobbled & PinSlotBit(i)) ? 300 : 0;
        EXPECT_EQ(ReplayPinActionWanted(&bowler, c.result, c.span), c.shown) << c.what;
    }
    // The mode is global and this fixture does not reset it, so the test puts it back itself.
    GameMode = GM_OPENPLAY;
}

TEST_F(PinActionRules, PriorPinMaskIsTheLastHumanShot)
{
    // Being stored is a separate matter from being shown: practice never shows a replay but still
    // records its result. A computer's shot counts only in the demo.
    struct Case {
        const char* what;
        int mode, ai;
        bool stored;
    } cases[] = {
        {"human", GM_OPENPLAY, 0, true},
        {"computer outside the demo", GM_OPENPLAY, 1, false},
        {"computer in the demo", GM_DEMO, 1, true},
        {"practice", GM_PRACTICE, 0, true},
    };
    for (const Case& c : cases) {
        GameMode = c.mode;
        bowler.aiType = static_cast<AIType>(c.ai);
        // A mask unlike the new result 0x0120, so that storing and keeping can be told apart.
        ReplaySetPriorPinMask(0x0003);
        Result(0x0120, 10);
        // The drawn pins are copied because deciding on a replay must not disturb them, even when
        // no replay is shown.
        int flags[NUM_PIN_SLOTS];
        std::memcpy(flags, PinsToRender, sizeof flags);
        ReplayShowPinAction(&bowler);
        EXPECT_EQ(ReplayGetPriorPinMask(), c.stored ? 0x0120 : 0x0003) << c.what;
        EXPECT_EQ(std::memcmp(flags, PinsToRender, sizeof flags), 0) << c.what;
    }
    GameMode = GM_OPENPLAY;
}

// The start is the crash less 120 frames, but not below 0. The end is the latest pin activation or
// ball-past-end frame plus 240, held at the frame count less 5. So 420 gives 660, a ball past the
// end at 500 gives 740, and 400 gives 640, cut to 495 when there are 500 frames.
TEST(ReplayShortLoop, StartAndEndFrames)
{
    struct Case {
        const char* what;
        int crash, frames, pastEnd;
        std::vector<int> activates;
        float start;
        int end;
    } cases[] = {
        {"crash at 300", 300, 1200, 0, {300, 350, 420}, 180.0f, 660},
        {"crash before frame 120 starts at 0", 80, 1200, 0, {80, 90}, 0.0f, 330},
        {"ball past the end latest", 300, 1200, 500, {300}, 180.0f, 740},
        {"end held at N - 5", 300, 500, 0, {300, 400}, 180.0f, 495},
    };
    for (const Case& c : cases) {
        FramePinCrash = c.crash;
        NumPhysFrames = c.frames;
        FrameBallPastEnd = c.pastEnd;
        // Slots that a case does not fill must be 0, or an activation left from an earlier case
        // could count as the latest one.
        std::memset(FramePinActivates, 0, sizeof FramePinActivates);
        for (size_t k = 0; k < c.activates.size(); k++)
            FramePinActivates[k] = c.activates[k];
        EXPECT_FLOAT_EQ(ReplayShortStartFrame(), c.start) << c.what;
        EXPECT_EQ(ReplayShortEndFrame(), c.end) << c.what;
    }
}

}  // namespace
