// Background bowlers on the recording backend with the generated disc: the stored frames, the
// active lanes, a lane's timings through the pinsetter, pausing, the playback and the release.
#include "engine/engine_fixture.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "bowler/hanim.h"
#include "match/fakebowlers.h"
#include "menu/pausemenu.h"
#include "shell/random.h"
#include "shell/rware.h"
#include "shot/ai.h"
#include "standin/standin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Runs the background lanes update by update from fixed seeds and checks their states, update
// counts, drawing and memory. The fixture has the disc, a world, pin frames for each lane and the
// shot tables ready before a test calls InitializeFakeBowlers, which works out the stored shots
// from those tables. Tests then step HandleFakeBowlers and read the lane's record between calls.
// The counting allocators keep the addresses of live blocks in sLive, and only the destroy test
// installs them.
std::set<void*> sLive;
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
void* CountRealloc(void* p, size_t n)
{
    // The old address is erased first because realloc may return the same one; erasing after the
    // insert would then lose a live block.
    sLive.erase(p);
    void* q = std::realloc(p, n);
    sLive.insert(q);
    return q;
}
void CountFree(void* p)
{
    // Erasing an address that is not in the set does nothing, so freeing a block taken before the
    // counters were installed does not disturb the count.
    sLive.erase(p);
    std::free(p);
}

struct FakeBowlerTest : WorldTest {
    _BSPWorld bundle = {};
    std::vector<RwFrame*> frames;
    void SetUp() override
    {
        WorldTest::SetUp();
        TestMountDisc();
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        FakeBowlersAllocate();
        // RwBBox lists the upper corner before the lower one.
        RwBBox bb = {{1000, 1000, 1000}, {-1000, -1000, -1000}};
        bundle.world = RpWorldCreate(&bb);
        bundle.camera = camera;
        WorldPointer = &bundle;
        for (int lane = 0; lane < FAKE_LANES; lane++)
            for (int pin = 0; pin < FAKE_LANE_PINS; pin++) {
                // Each pin gets two frames, one for itself and one for its reflection; the vector
                // keeps both so that TearDown can destroy them.
                frames.push_back(RwFrameCreate());
                SetLanePinFrame(lane, pin, frames.back());
                frames.push_back(RwFrameCreate());
                SetReflectedLanePinFrame(lane, pin, frames.back());
            }
        FUCOpen(const_cast<char*>("GCNFUCS/AI.FUC"), 0, 0);
        LoadAIFiles();
        FUCClose();
        PauseMenuActive = 0;
        // The update counts expected below depend on this time step.
        deltaTime = 1.0f;
    }
    void TearDown() override
    {
        // The bowlers go first, while the world, the pin frames and the texture dictionary they
        // were set up with still exist.
        DestroyFakeBowlers();
        for (RwFrame* f : frames)
            RwFrameDestroy(f);
        for (int lane = 0; lane < FAKE_LANES; lane++)
            for (int pin = 0; pin < FAKE_LANE_PINS; pin++) {
                SetLanePinFrame(lane, pin, nullptr);
                SetReflectedLanePinFrame(lane, pin, nullptr);
            }
        WorldPointer = nullptr;
        RpWorldDestroy(bundle.world);
        // The current dictionary is looked up, not remembered from SetUp, because the destroy test
        // puts a new one in its place.
        RwTexDictionary* d = RwTexDictionaryGetCurrent();
        RwTexDictionarySetCurrent(nullptr);
        RwTexDictionaryDestroy(d);
        TestUnmountDisc();
        WorldTest::TearDown();
    }
};

TEST_F(FakeBowlerTest, StoredFramesClearTheDeckAndActiveLanesAvoidTheEdges)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        InitRandom(seed);
        InitializeFakeBowlers();
        FakeShot* shots = FakeBowlerShots();
        ASSERT_NE(shots, nullptr);
        for (int s = 0; s < FAKE_SHOTS; s++) {
            const FakeShot& f = shots[s];
            // 0x7fe0 has ten bits set, one for each pin of a full rack.
            EXPECT_EQ(f.ball[0].standing, 0x7fe0);
            if (f.strike) {
                EXPECT_EQ(f.ball[0].result, 0) << seed << " " << s;
            } else if (FakeBowlerMostAttempts() < 50) {
                // The second ball faces exactly the pins the first one left. Frames are held to
                // this only while the search stayed under its limit of fifty attempts, since at
                // the limit a frame may keep pins standing.
                EXPECT_EQ(f.ball[1].standing, f.ball[0].result);
                EXPECT_EQ(f.ball[1].result, 0) << "every frame ends with all ten down";
            }
            EXPECT_GT(f.ball[0].numFrames, 12);
        }
        // Lanes 0, 6 and 7 never play (0 and 7 are switched off by every update); at most three
        // a side.
        HandleFakeBowlers();
        int sideA = 0, sideB = 0;
        for (int lane = 0; lane < FAKE_LANES; lane++)
            if (FakeBowlerStatus[lane])
                (lane <= 6 ? sideA : sideB)++;
        EXPECT_EQ(FakeBowlerStatus[0] + FakeBowlerStatus[6] + FakeBowlerStatus[7], 0) << seed;
        EXPECT_LE(sideA, 3);
        EXPECT_LE(sideB, 3);
        EXPECT_GE(sideA + sideB, 1);
        // Each seed sets the lanes up again, so they are released here; TearDown then calls the
        // release once more with nothing set up.
        DestroyFakeBowlers();
    }
}

TEST_F(FakeBowlerTest, AFrameThatNeverClearsKeepsItsLastAttempt)
{
    // Without shot tables every ball is the spare shot of an empty record: it never clears the
    // deck, so each frame uses its fifty attempts and keeps the last.
    SetupPins(0x7fe0, 1, 0, 0);
    // This wipes the tables SetUp loaded, and must come before InitializeFakeBowlers, which uses
    // them.
    std::memset(aAIData, 0, sizeof aAIData);
    InitRandom(9);
    InitializeFakeBowlers();
    EXPECT_EQ(FakeBowlerMostAttempts(), 50);
    EXPECT_NE(FakeBowlerShots()[0].ball[1].result, 0);
}

TEST_F(FakeBowlerTest, ALaneThroughTheApproachTheRollAndThePinsetter)
{
    InitRandom(3);
    InitializeFakeBowlers();
    const int lane = 2;
    FakeBowlerStatus[lane] = 1;
    _FAKEBOWLER& b = FakeBowlers[lane];
    // A first ball that is not a strike, then its second ball.
    FakeShot* shots = FakeBowlerShots();
    int s = 0;
    // A strike has no second ball, so the search passes over strikes to a frame that goes through
    // the full pinsetter cycle.
    while (s < FAKE_SHOTS && shots[s].strike)
        s++;
    ASSERT_LT(s, FAKE_SHOTS) << "a stored frame with a second ball";
    b.shot = s;
    b.shotBall = 0;
    b.idleTimer = 0.5f;
    // Counts the updates spent in a state. A lane that is not in that state gives 0, so a wrong
    // order of states fails the next check, and the cap of 5000 ends a lane that is stuck.
    auto framesIn = [&](int state) {
        int n = 0;
        while (b.state == state && n < 5000) {
            HandleFakeBowlers();
            n++;
        }
        return n;
    };
    EXPECT_EQ(framesIn(1), 1);
    // 135 updates for 3.375 s makes each update 0.025 s.
    EXPECT_EQ(framesIn(2), 135) << "to the release at 3.375 s";
    int roll = framesIn(3);
    // The playback uses two stored frames an update: 202 frames would take about 100 updates.
    EXPECT_NEAR(roll, (shots[s].ball[0].numFrames - 2) / 2, 2);
    EXPECT_EQ(b.state, 4) << "after a first ball the grab comes down";
    EXPECT_EQ(b.nextShot, s);
    EXPECT_EQ(b.nextBall, 1) << "the same frame's second ball comes next";
    EXPECT_EQ(framesIn(4), 56);
    EXPECT_EQ(framesIn(5), 56);
    EXPECT_EQ(framesIn(6), 38);
    EXPECT_EQ(framesIn(7), 38);
    EXPECT_EQ(framesIn(9), 1);
    EXPECT_EQ(framesIn(10), 56);
    EXPECT_EQ(framesIn(11), 56);
    // State 8 closes the cycle although its number is lower: the order is 4, 5, 6, 7, 9, 10, 11,
    // 8, or 329 updates in all.
    EXPECT_EQ(framesIn(8), 28);
    EXPECT_EQ(b.shotBall, 1);
    EXPECT_FLOAT_EQ(DisplayBallPathFrames[lane], 0.0f) << "the playback starts again at frame 0";
    // The second ball: after it, 28 frames of sweep, and the next ball is a first ball.
    b.idleTimer = 0.5f;
    framesIn(0);
    framesIn(1);
    framesIn(2);
    framesIn(3);
    // After the second ball the lane skips state 4 and goes straight to 5, which then lasts 28
    // updates instead of 56.
    EXPECT_EQ(b.state, 5);
    EXPECT_EQ(b.nextBall, 0);
    EXPECT_EQ(framesIn(5), 28);
}

TEST_F(FakeBowlerTest, NothingMovesWhilePausedButTheAttendantIsDrawn)
{
    InitRandom(4);
    InitializeFakeBowlers();
    FakeBowlerStatus[3] = 1;
    FakeBowlers[3].idleTimer = 0;
    HandleFakeBowlers();
    HandleFakeBowlers();
    ASSERT_EQ(FakeBowlers[3].state, 2);
    PauseMenuActive = 1;
    // The progress is read after the pause begins, so any movement in the thirty updates below
    // would show.
    float t = GetHAnimProgress(FakeBowlers[3].clump);
    for (int k = 0; k < 30; k++)
        HandleFakeBowlers();
    EXPECT_EQ(FakeBowlers[3].state, 2);
    EXPECT_FLOAT_EQ(GetHAnimProgress(FakeBowlers[3].clump), t);
    std::vector<const void*> drawn = AtomicsDrawn([] { RenderFakeBowlers(); });
    RpAtomic* guy = nullptr;
    ASSERT_NE(FakeBowlerSnackBarGuy(), nullptr);
    // The callback stores an atomic of the attendant's clump in guy, which is then looked for
    // among those drawn.
    RpClumpForAllAtomics(FakeBowlerSnackBarGuy(), GetAtomic, &guy);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), guy), drawn.end());
    PauseMenuActive = 0;
}

TEST_F(FakeBowlerTest, DestroyGivesBackEverythingTheLanesTook)
{
    // The table is copied by value because its entries are replaced in place and must be put back
    // afterwards.
    RwMemoryFunctions saved = *RwOsGetMemoryInterface();
    RwOsGetMemoryInterface()->rwmalloc = CountMalloc;
    RwOsGetMemoryInterface()->rwcalloc = CountCalloc;
    RwOsGetMemoryInterface()->rwrealloc = CountRealloc;
    RwOsGetMemoryInterface()->rwfree = CountFree;
    InitRandom(5);
    size_t before = sLive.size();
    InitializeFakeBowlers();
    // The six textures stay in the scene's dictionary, which the scene frees.
    RwTexDictionary* d = RwTexDictionaryGetCurrent();
    DestroyFakeBowlers();
    RwTexDictionarySetCurrent(nullptr);
    // Destroying the dictionary frees the textures loaded into it; otherwise they would count as
    // blocks the lanes had kept.
    RwTexDictionaryDestroy(d);
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    size_t after = sLive.size();
    *RwOsGetMemoryInterface() = saved;
    // The replacement dictionary was created while the counters were on, hence the allowance of
    // one.
    EXPECT_LE(after, before + 1) << "at most the new dictionary";
}

}  // namespace
