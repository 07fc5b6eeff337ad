// Scene loading and the stage interface on the recording backend with the generated disc: the
// dispatch of every view to its level's row, the load and unload order and what they leave
// behind, the stage balls, the aim view's own steps and the fly-by loop.
#include "bowler/bowler_support.h"
#include "frontend/mainmenu.h"
#include "support/fontload.h"

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "match/letterfx.h"
#include "match/scene.h"
#include "match/shadow.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "pad/pad.h"
#include "physics/p_main.h"
#include "shell/debug.h"
#include "shot/aim.h"
#include "standin/trace.h"
#include "text/font.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using bowlertest::BowlerWorld;
using bowlertest::LiveBlocks;
using bowlertest::Records;

std::vector<std::string> sCalls;  // what the recording stage was asked, "op level args"
std::vector<std::string> sLog;    // developer messages
// SetUp fills this copy. The recording row calls the real loaders through it, and TearDown puts
// the table back from it.
SceneStage sSaved[NUM_LEVELS];    // the table as built
// What the recording row's fly-by returns; a test sets it to 1 to see that the value reaches the
// caller.
int sFlybyResult = 0;

// The level is read when the call happens and goes last: "aim 2 4660" on level 2 is stored as "aim
// 2 4660 2".
void Call(const std::string& what) { sCalls.push_back(what + " " + std::to_string(CurrentLevel)); }
// The name is the bowler's index, found by pointer difference, so the pointer must be null or
// point into Bowlers.
std::string Who(_MYBOWLER* b) { return b ? std::to_string(b - Bowlers) : "null"; }

// Every operation records itself; the loaders and unloader also run the level's real row.
const SceneStage kRecording = {
    [] {
        // The entries are matched to SceneStage's fields by position, so their order must follow
        // the struct.
        Call("textures");
        // The real loader has to come from sSaved. The live row is this recorder, and calling
        // through SceneStages would recurse without end.
        sSaved[CurrentLevel].loadTextures();
    },
    [] {
        Call("geometry");
        sSaved[CurrentLevel].loadGeometry();
    },
    [] {
        Call("postload");
        sSaved[CurrentLevel].postLoadProcess();
    },
    [](_MYBOWLER* a, _MYBOWLER* b) { Call("setshadow " + Who(a) + " " + Who(b)); },
    [] {
        Call("unload");
        sSaved[CurrentLevel].unload();
    },
    [](_MYBOWLER* b, int pin) { Call("practice " + Who(b) + " " + std::to_string(pin)); },
    [](_MYBOWLER* b, int i) { Call("closeup " + Who(b) + " " + std::to_string(i)); },
    [](_MYBOWLER* b, int replay) { Call("world " + Who(b) + " " + std::to_string(replay)); },
    [](_MYBOWLER* b, int i) { Call("split " + Who(b) + " " + std::to_string(i)); },
    [](_MYBOWLER* b, int mask) { Call("aim " + Who(b) + " " + std::to_string(mask)); },
    [](_MYBOWLER* b, int mask) {
        Call("flyby " + Who(b) + " " + std::to_string(mask));
        return sFlybyResult;
    },
    [] { Call("end"); },
    [](_MYBOWLER* b) { Call("approach " + Who(b)); },
    [](_MYBOWLER* b) { Call("reaction " + Who(b)); },
};

struct SceneTest : BowlerWorld {
    void SetUp() override
    {
        BowlerWorld::SetUp();
        // The copy is taken before a test can change a row; taken later, it would save a recorder
        // as the real stage.
        std::copy(SceneStages, SceneStages + NUM_LEVELS, sSaved);
        WorldPointer = &GeometryWorld;
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        sCalls.clear();
        sLog.clear();
        // Each message is copied into a string of its own, so the log does not depend on how long
        // the caller's text lives.
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        StandinTraceClear();
        PauseMenuActive = 0;
        GameErrorDisplay = 0;
        FadeStatus = FADE_IDLE;
        // One time unit per frame makes the progress and frame counts below repeatable.
        deltaTime = 1.0f;
    }
    void TearDown() override
    {
        DebugSetSink(nullptr);
        // Rows changed by Record or by hand are put back here, since the table is global and
        // outlives the test.
        std::copy(sSaved, sSaved + NUM_LEVELS, SceneStages);
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        CurrentLevel = 0;
        Font_UnloadAll();
        BowlerWorld::TearDown();
    }
    void Record(int level) { SceneStages[level] = kRecording; }
    // The whole line must match, a closing line break included.
    bool Logged(const std::string& line) const { return std::find(sLog.begin(), sLog.end(), line) != sLog.end(); }
    static int Count(const std::string& name)
    {
        const std::vector<std::string>& log = StandinTraceLog();
        return static_cast<int>(std::count(log.begin(), log.end(), name));
    }
    // A bowler of the character in slot i, human or computer.
    _MYBOWLER* Bowler(int i, BowlerModelType model, AIType ai)
    {
        Attach(&Bowlers[i], model);
        Bowlers[i].aiType = ai;
        Bowlers[i].standingPins = FULL_RACK;
        return &Bowlers[i];
    }
    // Atomics drawn this trace that are among the given ones.
    static int DrawnOf(RpAtomic* const* atomics, int n)
    {
        int drawn = 0;
        // Draws are counted, not different atomics: one drawn twice adds two. A check for exactly
        // 10 pins thus also catches a pin drawn again.
        for (const RwTraceRecord& r : Records(rwTRACEATOMIC))
            if (std::find(atomics, atomics + n, r.object) != atomics + n)
                drawn++;
        return drawn;
    }
    static int DrawnOfClump(RpClump* clump)
    {
        std::vector<RpAtomic*> atomics;
        // A null clump leaves the list empty, and the count is then 0.
        if (clump)
            RpClumpForAllAtomics(
                clump,
                [](RpAtomic* a, void* v) {
                    static_cast<std::vector<RpAtomic*>*>(v)->push_back(a);
                    // Returning the atomic keeps the walk going; a null would end it at the first
                    // one.
                    return a;
                },
                &atomics);
        return DrawnOf(atomics.data(), static_cast<int>(atomics.size()));
    }
};

}  // namespace

TEST_F(SceneTest, EachViewCallsItsLevelsOperationWithItsArguments)
{
    for (int level = 0; level < NUM_LEVELS; level++)
        Record(level);
    _MYBOWLER* b = &Bowlers[2];
    // The levels are picked at the edges: -1 and 16 lie just outside the table, 0 and 1 are
    // indoors, 2 and 15 are the first and last outdoors.
    for (int level : {-1, 0, 1, 2, 15, 16}) {
        CurrentLevel = level;
        sCalls.clear();
        sFlybyResult = 0;
        SceneSetShadow(b, nullptr);
        SceneSetShadow(&Bowlers[0], &Bowlers[1]);
        RenderScenePractice(b, 7);
        RenderScenePinCloseup(nullptr, 0);
        RenderSceneWorld(b, 1);
        RenderSceneWorldMultiplePinViews(b, 3);
        // The row gets the bowler and the mask but not the 0.5: 0x1234 shows up as 4660 with
        // nothing after it but the level. The fly-by's 0x7fe0 shows up as 32736.
        RenderSceneAim(b, 0x1234, 0.5f);
        const int done = RenderSceneFlyby(b, 0x7fe0);
        RenderSceneEnd();
        RenderSceneBowlerApproach(b);
        RenderSceneBowlerReaction(b);
        const std::string l = " " + std::to_string(level);
        std::vector<std::string> expected;
        // Outside the table the expected list stays empty, so no view may reach a row. Indoors the
        // fly-by entry is missing as well, though the recorded row has one.
        if (level >= 0 && level < NUM_LEVELS) {
            expected = {"setshadow 2 null" + l, "setshadow 0 1" + l, "practice 2 7" + l, "closeup null 0" + l,
                        "world 2 1" + l,        "split 2 3" + l,     "aim 2 4660" + l};
            if (level >= 2)
                expected.push_back("flyby 2 32736" + l);
            for (const char* rest : {"end", "approach 2", "reaction 2"})
                expected.push_back(rest + l);
        }
        EXPECT_EQ(sCalls, expected) << "level " << level;
        EXPECT_EQ(done, level >= 2 && level < NUM_LEVELS ? 0 : 1)
            << "indoors and outside 0..15 the fly-by is done at once; level " << level;
        // The first call returned the recorder's 0. A second with 1 proves that the result is
        // passed on and is not a constant.
        if (level >= 2 && level < NUM_LEVELS) {
            sFlybyResult = 1;
            EXPECT_EQ(RenderSceneFlyby(b, 0), 1);
            sFlybyResult = 0;
        }
    }
    // The special scene belongs to the alien alley and never shows.
    for (int level : {0, 1, 2}) {
        CurrentLevel = level;
        SceneStartSpecial();
        SceneCancelSpecial();
        RenderSceneSpecial(b);
        EXPECT_EQ(SceneShowingSpecial(), 0);
    }
}

TEST_F(SceneTest, SetBallGivesTheStageBallAndLeavesItOutsideTheLevels)
{
    // Indexed by level. The two indoor levels have balls of their own, and from level 2 on the
    // levels share them in pairs, so levels 2 and 3 both give 7.
    const int balls[NUM_LEVELS] = {5, 6, 7, 7, 8, 8, 11, 11, 9, 9, 10, 10, 13, 13, 12, 12};
    _MYBOWLER b = {};
    for (int level = 0; level < NUM_LEVELS; level++) {
        CurrentLevel = level;
        // 0 is not in the table, so a ball that was never set cannot pass. The 3 used outside the
        // levels is not in it either.
        b.ball = 0;
        SceneSetBall(&b);
        EXPECT_EQ(b.ball, balls[level]) << "level " << level;
    }
    for (int level : {-1, 16}) {
        CurrentLevel = level;
        b.ball = 3;
        SceneSetBall(&b);
        EXPECT_EQ(b.ball, 3);
    }
    // A null bowler must be accepted.
    SceneSetBall(nullptr);
}

TEST_F(SceneTest, SetupPinsUsesTheVariantAndATableIgnoresTheFixedDecal)
{
    // Three floats for each pin slot; passing the table instead of null selects the other way of
    // racking.
    float table[NUM_PIN_SLOTS * 3] = {};
    for (int level : {0, 1, 2, 15}) {
        CurrentLevel = level;
        SceneSetupPins(static_cast<short>(FULL_RACK), 0, 1, nullptr);
        // A full rack stands in slots 0 to 9, and the slots above must be switched off.
        for (int i = 0; i < NUM_PIN_SLOTS; i++)
            EXPECT_EQ(PinsToRender[i], i < 10 ? 1 : 0);
        // A table racks its own pins: the same with either fixed-decal flag.
        SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, table);
        // A copy, not a reference: the next set-up writes to Pins again, and the comparison would
        // then be of a pin with itself.
        const PinState first = Pins[0];
        SceneSetupPins(static_cast<short>(FULL_RACK), 0, 1, table);
        EXPECT_EQ(Pins[0].position.x, first.position.x);
        EXPECT_EQ(Pins[0].forward.x, first.forward.x);
    }
}

TEST_F(SceneTest, LoadAndUnloadRunInOrderAndGiveEverythingBack)
{
    // The model files and the attached bowler come before the block count as well, because
    // UnloadSceneAssets is not asked to free them.
    BowlerLoadModelFiles();
    Bowler(0, BOWLER_BOB, AI_HUMAN);
    // The font dictionary outlives the scene: made before counting.
    Font_Load(FONT_LUCIDA);
    Font_UnloadNonResident();
    Bowlers[1].ball = 2;  // a slot not in use still gets the stage ball
    // The baseline for the leak check: after unloading, the number of live engine blocks must be
    // exactly this again.
    const long before = LiveBlocks();
    // A stand-in stage's level (the indoor alley has tests of its own).
    CurrentLevel = LEVEL_PIRATESHIP;
    // The recorder notes the order but still runs the real row, so the assets checked below are
    // really loaded.
    Record(LEVEL_PIRATESHIP);
    LoadSceneAssets();
    EXPECT_EQ(sCalls, (std::vector<std::string>{"textures 2", "geometry 2", "postload 2"}));
    EXPECT_NE(AimSpline, nullptr);
    for (const _MYBOWLER& b : Bowlers)
        EXPECT_EQ(b.ball, 7);
    ASSERT_NE(GeometryWorld.world, nullptr);
    EXPECT_NE(GeometryWorld.camera, nullptr);
    EXPECT_NE(GeometryWorld.ambient, nullptr);
    EXPECT_NE(GeometryWorld.directional, nullptr);
    EXPECT_NE(GeometryWorld.shadowWorld, nullptr);
    // This stage has no pin reflections, so the second array must stay empty while the first is
    // full.
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        EXPECT_NE(RealPins[i], nullptr);
        EXPECT_EQ(ReflectedPins[i], nullptr);
    }
    for (RwTexture* t : {BackgroundTile, BoxCornerTexture, BoxLineTexture, PauseCard, ScoreCard, BlankScoreCard,
                         EnvMap2, PCCircle, EnvMap, ScoreRing})
        EXPECT_NE(t, nullptr);
    EXPECT_EQ(RwTextureGetFilterMode(PCCircle), rwFILTERLINEAR);
    EXPECT_NE(aBalls[7].ball, nullptr);
    EXPECT_NE(AimArrow, nullptr);
    EXPECT_NE(NumLetters, 0);
    EXPECT_GT(aAIData[0].count, 0);
    // Shadows: fourteen pins, the bowler in use, the ball.
    for (int i = 0; i < NUM_REAL_PINS; i++)
        EXPECT_EQ(ShadowObjects[i].inUse, 1);
    EXPECT_EQ(Bowlers[0].shadowIndex, 14);
    EXPECT_EQ(Bowlers[1].shadowIndex, -1);
    EXPECT_EQ(BowlingBallShadowIndex, 15);
    for (const std::string& line : sLog)
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;

    // With the load entries cleared, the next comparison sees what unloading asked for and nothing
    // else.
    sCalls.clear();
    StandinTraceClear();
    UnloadSceneAssets();
    // Fonts that are not resident are released by a call of their own; the count is compared after
    // both.
    Font_UnloadNonResident();
    EXPECT_EQ(sCalls, (std::vector<std::string>{"unload 2"}));
    EXPECT_EQ(AimSpline, nullptr);
    EXPECT_EQ(GeometryWorld.world, nullptr);
    EXPECT_EQ(GeometryWorld.camera, nullptr);
    EXPECT_EQ(GeometryWorld.ambient, nullptr);
    EXPECT_EQ(GeometryWorld.directional, nullptr);
    for (int i = 0; i < NUM_REAL_PINS; i++)
        EXPECT_EQ(RealPins[i], nullptr);
    EXPECT_EQ(PinAlphaMask, nullptr);
    EXPECT_EQ(PauseCard, nullptr);
    EXPECT_EQ(aBalls[7].ball, nullptr);
    EXPECT_EQ(ShadowObjects[0].inUse, 0);
    EXPECT_EQ(LiveBlocks(), before) << "every engine object and texture of the scene is freed";

    // A second unload has nothing left to free.
    UnloadSceneAssets();
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(SceneTest, ALevelOutsideTheTableLoadsNoStageAndSaysSo)
{
    // With recorders in all the rows, a stray call to any stage would show up in sCalls.
    for (int level = 0; level < NUM_LEVELS; level++)
        Record(level);
    Font_Load(FONT_FRESCPT);
    Font_UnloadNonResident();
    const long before = LiveBlocks();
    for (int level : {16, -1}) {
        CurrentLevel = level;
        sLog.clear();
        // A ball number that no stage uses, so a change made by the loader would be seen.
        Bowlers[0].ball = 4;
        LoadSceneAssets();
        EXPECT_TRUE(sCalls.empty());
        EXPECT_EQ(Bowlers[0].ball, 4);
        EXPECT_EQ(GeometryWorld.world, nullptr);
        const std::string eek = "EEEEK!  UNHANDLED LANE " + std::to_string(level) + " PASSED TO LoadSceneAssets()";
        // One load reports the level exactly twice. The log is cleared at the top of each pass, so
        // the counts of the two levels do not add up.
        EXPECT_EQ(std::count(sLog.begin(), sLog.end(), eek), 2);
        EXPECT_EQ(RenderSceneFlyby(&Bowlers[0], FULL_RACK), 1);
        // The trace is cleared after loading, so that what is counted below comes from the two
        // render calls.
        RwTraceClear();
        RenderSceneAim(&Bowlers[0], FULL_RACK, 1.0f);
        RenderSceneEnd();
        EXPECT_EQ(Records(rwTRACEATOMIC).size() + Records(rwTRACEIM2D).size(), 0u) << "nothing drawn";
        UnloadSceneAssets();
        // Unlike the loader's message, this one ends in a line break, and Logged compares it too.
        EXPECT_TRUE(Logged("UNHANDLED LEVEL " + std::to_string(level) + " in UnloadSceneAssets().\n"));
        Font_UnloadNonResident();
        EXPECT_EQ(LiveBlocks(), before);
    }
}

TEST_F(SceneTest, AMissingWorldStillGivesACameraAndLights)
{
    // A row whose geometry loader finds no world on the disc.
    CurrentLevel = 2;
    // One field of the row is replaced and the others stay real. The loader first asks for a world
    // that is not there, which must leave the pointer null, and then runs the saved loader, so the
    // load has to recover within the same bundle.
    SceneStages[2].loadGeometry = [] {
        CreateBSP(const_cast<char*>("ART\\"), const_cast<char*>("ART\\STANDIN\\NOWORLD.BSP"), &GeometryWorld, 0);
        EXPECT_EQ(GeometryWorld.world, nullptr);
        sSaved[2].loadGeometry();
    };
    LoadSceneAssets();
    EXPECT_NE(GeometryWorld.world, nullptr);
    EXPECT_NE(GeometryWorld.camera, nullptr);
    EXPECT_NE(GeometryWorld.ambient, nullptr);
    EXPECT_NE(GeometryWorld.directional, nullptr);
    UnloadSceneAssets();
    Font_UnloadNonResident();
}

struct SceneAimTest : SceneTest {
    void SetUp() override
    {
        SceneTest::SetUp();
        // The model files must be there before a test attaches a bowler.
        BowlerLoadModelFiles();
    }
    void Load(int level)
    {
        // The level is set first because loading picks the stage row by it. Tests attach their
        // bowlers before calling this, since loading gives shadows to the bowlers in use and not
        // to empty slots.
        CurrentLevel = level;
        LoadSceneAssets();
        SceneSetupPins(static_cast<short>(FULL_RACK), 0, 0, nullptr);
        SetBall(5);
    }
    void TearDown() override
    {
        // Runs after every test of this fixture, including those that have already unloaded a
        // scene themselves.
        UnloadSceneAssets();
        Font_UnloadNonResident();
        SceneTest::TearDown();
    }
};

TEST_F(SceneAimTest, AHumanGetsLineArrowAndSpinMeterAComputerOnlyTheSlidingBarAndPinWindow)
{
    _MYBOWLER* human = Bowler(0, BOWLER_MARYANNE, AI_HUMAN);
    _MYBOWLER* computer = Bowler(1, BOWLER_BOB, static_cast<AIType>(1));
    Load(2);
    for (_MYBOWLER* b : {human, computer}) {
        std::vector<float> frameLeft;
        std::vector<std::vector<float>> overlay;
        // The two ends of the slide, 0 and 1, are drawn with the traces cleared in between, so the
        // positions can be compared afterwards.
        for (float t : {0.0f, 1.0f}) {
            RwTraceClear();
            StandinTraceClear();
            RenderSceneAim(b, FULL_RACK, t);
            // RenderSceneAim leaves the update open, and it must be closed before the next frame
            // begins.
            RwCameraEndUpdate(GeometryWorld.camera);
            const bool isHuman = b == human;
            int line = 0;  // the aim line: untextured 3-D triangles
            for (const RwTraceRecord& r : Records(rwTRACEIM3D))
                if (!r.raster)
                    line++;
            EXPECT_EQ(line > 0, isHuman);
            EXPECT_EQ(DrawnOfClump(AimArrow) > 0, isHuman);
            EXPECT_EQ(DrawnOfClump(SpinIcon) > 0, isHuman);
            EXPECT_EQ(DrawnOf(RealPins, 10), 10) << "the standing pins";
            EXPECT_GT(DrawnOfClump(b->clump), 0) << "the bowler";
            // The pin window's frame, and where the other 2-D quads (the bar) stand.
            float frameX = 1e9f;
            std::vector<float> rest;
            for (const RwTraceRecord& r : Records(rwTRACEIM2D)) {
                if (std::string(r.name) == "PCCIRCLE")
                    frameX = std::min(frameX, r.firstVertex.x);
                else
                    rest.push_back(r.firstVertex.y);
            }
            frameLeft.push_back(frameX);
            overlay.push_back(rest);
        }
        EXPECT_LT(frameLeft[1], frameLeft[0]) << "the pin window slides in with t";
        EXPECT_LT(frameLeft[0], 1e9f);
        EXPECT_FALSE(overlay[1].empty()) << "the score bar";
        // The lists hold the heights of the first corners in drawing order, so they differ if a
        // quad moved or if their number changed.
        EXPECT_NE(overlay[0], overlay[1]) << "the score bar slides in with t";
    }
}

TEST_F(SceneAimTest, TheAlienAlleyDrawsNoPinsAndNoShadowPasses)
{
    _MYBOWLER* b = Bowler(0, BOWLER_ZIZI, AI_HUMAN);
    // Begun updates of the main camera: index 0 for level 1, index 1 for level 2.
    int begins[2] = {};
    for (int level : {1, 2}) {
        Load(level);
        RwTraceClear();
        RenderSceneAim(b, FULL_RACK, 1.0f);
        RwCameraEndUpdate(GeometryWorld.camera);
        EXPECT_EQ(DrawnOf(RealPins, NUM_REAL_PINS), level == 1 ? 0 : 10);
        for (const RwTraceRecord& r : Records(rwTRACECAMERABEGIN))
            if (r.object == GeometryWorld.camera)
                begins[level - 1]++;
        // The scene is released before the next level is loaded into the same global bundle.
        UnloadSceneAssets();
    }
    // Outdoors the bowler and the ball cast their shadows, each in an update of its own.
    EXPECT_EQ(begins[1], begins[0] + 2);
    // Leaves a scene loaded, so that TearDown has the usual one to unload.
    Load(0);
}

TEST_F(SceneAimTest, PausedOnlyReattachesTheBall)
{
    // A computer bowler: no spin meter takes the ball away from the hand.
    _MYBOWLER* b = Bowler(0, BOWLER_BOB, static_cast<AIType>(1));
    Load(0);
    RenderSceneAim(b, FULL_RACK, 1.0f);
    RwCameraEndUpdate(GeometryWorld.camera);
    // Taken after one running frame; the paused frame must give exactly this value.
    const float running = GetHAnimProgress(b->clump);
    PauseMenuActive = 1;
    RwFrame* ball = RpClumpGetFrame(BowlingBall);
    // The ball is moved far below the lane, so a height above 0 afterwards can only mean that the
    // paused frame put it back.
    RwFrameGetMatrix(ball)->pos = {0.0f, -500.0f, 0.0f};
    RenderSceneAim(b, FULL_RACK, 1.0f);
    RwCameraEndUpdate(GeometryWorld.camera);
    EXPECT_EQ(GetHAnimProgress(b->clump), running) << "the animation stands still";
    EXPECT_GT(RwFrameGetMatrix(ball)->pos.y, 0.0f) << "the ball is back in the hand";
    PauseMenuActive = 0;
    // One frame after the pause the animation must have moved on, which shows that it was held and
    // not stopped for good.
    RenderSceneAim(b, FULL_RACK, 1.0f);
    RwCameraEndUpdate(GeometryWorld.camera);
    EXPECT_GT(GetHAnimProgress(b->clump), running);
}

TEST_F(SceneAimTest, FlybyIndoorsRacksResetsAndFadesInWithoutAFrame)
{
    _MYBOWLER* b = Bowler(0, BOWLER_BOB, AI_HUMAN);
    for (int level : {0, 1}) {
        Load(level);
        // Slot 0 is bit 14 and the bits go down from there: 0x7000 sets bits 14, 13 and 12. The
        // sum over slots 0 to 3 is therefore 3, with the fourth pin not standing.
        b->standingPins = 0x7000;  // slots 0..2
        b->ball = 3;
        // Both values are ones that the set-up must change: the view has to become 1, and 0 lies
        // below the range 147 to 266 of a new aim point.
        AimScreenState = 0;
        mAimX = 0.0f;
        RwTraceClear();
        StandinTraceClear();
        // Starting from an idle fade shows that the fade-in was begun by FlybyLoop.
        FadeStatus = FADE_IDLE;
        FlybyLoop(b);
        EXPECT_EQ(PinsToRender[0] + PinsToRender[1] + PinsToRender[2] + PinsToRender[3], 3);
        EXPECT_EQ(AimScreenState, 1) << "the bowler view";
        EXPECT_GE(mAimX, 147.0f) << "a new aim point";
        EXPECT_LE(mAimX, 266.0f);
        EXPECT_EQ(FadeGetState(), FADE_IN);
        EXPECT_EQ(BowlingBall, aBalls[3].ball);
        EXPECT_TRUE(Records(rwTRACESHOW).empty()) << "no fly-by frame";
        UnloadSceneAssets();
    }
    Load(0);
}

TEST_F(SceneAimTest, FlybyOutdoorsEndsWhenItsFadeOutCompletesOrOnTheSkip)
{
    _MYBOWLER* b = Bowler(0, BOWLER_BOB, AI_HUMAN);
    // The speed bounds the frame counts below: a fly-by that fades out at once takes under 40
    // frames.
    FadeSetSpeed(30);
    Load(4);
    RwTraceClear();
    FlybyLoop(b);
    const size_t frames = Records(rwTRACESHOW).size();
    // The loop ends with the fade-out and not at the end of the path, so the progress stops
    // between 0.9 and 1.
    EXPECT_GE(CameraPathProgress, 0.9f);
    EXPECT_LE(CameraPathProgress, 1.0f);
    EXPECT_GT(frames, 900u);
    EXPECT_LT(frames, 1000u);

    // A second fly-by on the same load starts at its end and fades out at once.
    RwTraceClear();
    // FlybyLoop does not set the progress back, so this run goes on from where the first one
    // ended.
    FlybyLoop(b);
    EXPECT_LT(Records(rwTRACESHOW).size(), 40u);

    // The skip (A or Start) starts the fade-out; in the demo it also ends the demo.
    for (int mode : {GM_OPENPLAY, GM_DEMO}) {
        GameMode = mode;
        // Back to the start of the path, so that the short run below is due to the skip and not to
        // the end of the flight.
        CameraPathProgress = 0.0f;
        const u32 now = VIGetPresentCount();
        // The script's times are present counts. With now = 1000 it presses Start on pad 0 at 1020
        // and releases it at 1021. Twenty frames of flight and the fade-out stay below the limit
        // of 80.
        const std::string script = std::to_string(now + 20) + " 0 Start\n" + std::to_string(now + 21) + " 0 -\n";
        ASSERT_TRUE(PADLoadScript(script.c_str(), "skip"));
        RwTraceClear();
        StandinTraceClear();
        FlybyLoop(b);
        EXPECT_LT(Records(rwTRACESHOW).size(), 80u);
        EXPECT_LT(CameraPathProgress, 0.1f);
        EXPECT_EQ(Count("DemoEnd"), mode == GM_DEMO ? 1 : 0);
        // The script is dropped before the next mode loads its own, which counts from a later
        // present.
        PADShutdown();
    }
    GameMode = GM_OPENPLAY;
}

TEST_F(SceneAimTest, FlybyLeavesWhenTheProgramQuits)
{
    _MYBOWLER* b = Bowler(0, BOWLER_BOB, AI_HUMAN);
    Load(6);
    // The flag is set before the loop starts, so it must be tested before the first frame is
    // shown; not even one is allowed.
    ApplicationQuitting = 1;
    RwTraceClear();
    FlybyLoop(b);
    // Cleared before the checks, because the flag is global and would cut short the loops of later
    // tests.
    ApplicationQuitting = 0;
    EXPECT_TRUE(Records(rwTRACESHOW).empty());
    EXPECT_EQ(FadeGetState(), FADE_IN) << "the rest of the set-up still ran";
}

TEST_F(SceneTest, LoadingFrameDrawsItsTextTwiceIntoTheCamera)
{
    ASSERT_TRUE(TestLoadFonts());
    RwCamera* camera = bundle.camera;
    RwTraceClear();
    // Buffering is switched on beforehand so that the check can tell a restored setting from one
    // that was simply left off.
    Font_SetBuffering(1);
    SceneRenderLoading(camera);
    EXPECT_EQ(Font_GetBuffering(), 1) << "the buffering is given back";
    // Each record adds 1 if it belongs to this camera and 0 if not, so work on other cameras is
    // not counted.
    int begins = 0, clears = 0, text = 0;
    for (const RwTraceRecord& r : Records(rwTRACECAMERABEGIN))
        begins += r.object == camera;
    for (const RwTraceRecord& r : Records(rwTRACECLEAR))
        clears += r.object == camera;
    // Text still held in the buffer would be drawn later and not under this camera. Quads recorded
    // here thus show that the function drew directly.
    for (const RwTraceRecord& r : Records(rwTRACEIM2D))
        text += r.camera == camera;
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(clears, 2);
    EXPECT_GT(text, 0) << "Loading... drawn inside the updates";
    Font_SetBuffering(0);
    SceneRenderLoading(nullptr);  // no camera: nothing
}
