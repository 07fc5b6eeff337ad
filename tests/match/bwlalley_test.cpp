// The indoor bowling alley on the recording backend with the generated disc: the loader's reads
// and their order, the placed instances, the pin prototype's failure path, the side lanes' racks,
// the shadows, the views' draws and cameras, and the release.
#include "bowler/bowler_support.h"

#include "GCN/gcn.h"
#include "archive/fucuse.h"
#include "match/camera.h"
#include "match/fakebowlers.h"
#include "match/letterfx.h"
#include "match/replay.h"
#include "match/scene.h"
#include "match/shadow.h"
#include "menu/pausemenu.h"
#include "physics/p_main.h"
#include "rplodatm.h"
#include "shell/debug.h"
#include "shot/ai.h"
#include "shot/aim.h"
#include "shot/ballmove.h"
#include "shot/pinwindow.h"
#include "stages/bwlalley.h"
#include "text/font.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using bowlertest::BowlerWorld;
using bowlertest::LiveBlocks;
using bowlertest::Records;

// Checks the alley's loading, placing, drawing and release by reading engine state and the
// recorded draw calls instead of pixels. Load wraps the stage's post-load hook to note how many
// members were unpacked before it, and the file-order test wraps the geometry hook in the same
// way. The view tests set the pin flags, clear the trace, render one view and count the recorded
// atomics. The state here is global because the hooks are plain function pointers and cannot
// capture the fixture. SetUp resets it before each test.
int sMembers = 0;             // members unpacked (load-display calls)
int sMembersBeforePost = -1;  // ... when the post-load step starts
// The wrapped hooks call the real functions through this copy, and the row is put back from it
// afterwards.
SceneStage sAlley;            // level 0's row as built
std::vector<std::string> sLog;
int sCallbacks = 0;

// Runs every test on level 0 with empty bowlers and a fixed time step of 1. A test calls Load
// itself, after attaching the bowlers it needs, because the post-load step looks at them.
struct AlleyTest : BowlerWorld {
    void SetUp() override
    {
        BowlerWorld::SetUp();
        // Taken before a test replaces any of the row's function pointers.
        sAlley = SceneStages[0];
        FakeBowlersAllocate();
        WorldPointer = &GeometryWorld;
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        sMembers = 0;
        sMembersBeforePost = -1;
        sLog.clear();
        sCallbacks = 0;
        DebugSetSink([](const char* line) { sLog.push_back(line); });
        FUCSetLoadDisplay([] { sMembers++; });
        PauseMenuActive = 0;
        deltaTime = 1.0f;
        CurrentLevel = 0;
        GameMode = GM_OPENPLAY;
    }
    void TearDown() override
    {
        FUCSetLoadDisplay(nullptr);
        DebugSetSink(nullptr);
        // Restored here as well as in Load, because a failed ASSERT can leave a test while a
        // wrapped row is still in place.
        SceneStages[0] = sAlley;
        RenderCallback = nullptr;
        for (_MYBOWLER& b : Bowlers)
            b = _MYBOWLER{};
        Font_UnloadAll();
        BowlerWorld::TearDown();
    }
    void Load()
    {
        sMembers = 0;
        // The counter is read at the moment the post-load step begins, which splits the total into
        // members unpacked before it and during it.
        SceneStages[0].postLoadProcess = [] {
            sMembersBeforePost = sMembers;
            sAlley.postLoadProcess();
        };
        LoadSceneAssets();
        // Put back at once, so a later load in the same test runs unwrapped.
        SceneStages[0] = sAlley;
    }
    _MYBOWLER* Bowler(int i, AIType ai)
    {
        Attach(&Bowlers[i], BOWLER_BOB);
        Bowlers[i].aiType = ai;
        Bowlers[i].standingPins = FULL_RACK;
        return &Bowlers[i];
    }
    // Lists the drawn atomics in draw order and keeps duplicates, so a count of 2 means the object
    // was drawn twice.
    static std::vector<const void*> Drawn()
    {
        std::vector<const void*> out;
        for (const RwTraceRecord& r : Records(rwTRACEATOMIC))
            out.push_back(r.object);
        return out;
    }
    static int Count(const std::vector<const void*>& drawn, const void* object)
    {
        return static_cast<int>(std::count(drawn.begin(), drawn.end(), object));
    }
    // The trace records atomics, not clumps, so one atomic stands for the whole clump. A null or
    // empty clump counts as 0, which means an expected 0 does not prove that the clump exists.
    static int CountClump(const std::vector<const void*>& drawn, RpClump* clump)
    {
        RpAtomic* atomic = nullptr;
        if (clump)
            RpClumpForAllAtomics(clump, GetAtomic, &atomic);
        return atomic ? Count(drawn, atomic) : 0;
    }
    // Asks for the world matrix, which the engine brings up to date first if the frame or a parent
    // has changed.
    static RwV3d Position(RpClump* clump) { return RwFrameGetLTM(RpClumpGetFrame(clump))->pos; }
    static RwV3d Position(RpAtomic* atomic) { return RwFrameGetLTM(RpAtomicGetFrame(atomic))->pos; }
};

std::vector<std::string> sOpened;  // files the geometry loader opened, in order
rwFnFopen sOpen = nullptr;
// Notes the name and passes the call on to the real open function, so loading goes on as usual.
void* RecordOpen(const RwChar* name, const RwChar* access)
{
    sOpened.push_back(name);
    return sOpen(name, access);
}

}  // namespace

TEST_F(AlleyTest, TheGeometryLoaderReadsItsModelsInOrder)
{
    sOpened.clear();
    SceneStages[0].loadGeometry = [] {
        RwFileFunctions* files = RwOsGetFileInterface();
        sOpen = files->rwfopen;
        // The replacement is active only during the geometry step. Files opened by the texture and
        // post-load steps stay out of the list.
        files->rwfopen = RecordOpen;
        sAlley.loadGeometry();
        files->rwfopen = sOpen;
    };
    LoadSceneAssets();
    SceneStages[0] = sAlley;
    const std::vector<std::string> stage = {
        "ART\\BWLALLEY\\LANE8.BSP",    "ART\\ALIENBWL\\LANE7PRJ.BSP",   "ART\\BWLALLEY\\BRETURNS.DFF",
        "ART\\BWLALLEY\\FLOOR.DFF",    "ART\\BWLALLEY\\GUTTERS2.DFF",   "ART\\BWLALLEY\\LOWPIN.DFF",
        "ART\\BWLALLEY\\MONITORS.DFF", "ART\\BWLALLEY\\PINLOD1.DFF",    "ART\\BWLALLEY\\PINLOD2.DFF",
        "ART\\BWLALLEY\\PINLOD3.DFF",  "ART\\BWLALLEY\\PINSORT.DFF",    "ART\\BWLALLEY\\GLASS.DFF",
        "ART\\BWLALLEY\\MARKERS.DFF",  "ART\\BWLALLEY\\REFLECTED2.DFF", "ART\\BWLALLEY\\TABLES.DFF",
        "ART\\BWLALLEY\\WOOD3.DFF",    "ART\\BWLALLEY\\BRETURN.RWS",    "ART\\BWLALLEY\\MONITOR.RWS",
        "ART\\BWLALLEY\\SCORTABL.RWS",
    };
    // The stage's own models, then the shared ones (balls first).
    std::vector<std::string> own;
    // Shared models live in other folders, so filtering by folder leaves the stage's own files in
    // the order they were opened.
    for (const std::string& name : sOpened)
        if (name.find("BWLALLEY") != std::string::npos || name.find("ALIENBWL") != std::string::npos)
            own.push_back(name);
    EXPECT_EQ(own, stage);
    ASSERT_GT(sOpened.size(), stage.size());
    // There are 19 stage files. If the last of them is at index 18, no shared file was opened
    // before or between them.
    EXPECT_EQ(sOpened[stage.size() - 1], stage.back()) << "the shared models come after the stage's";
    EXPECT_NE(sOpened.back().find("COMMON"), std::string::npos) << sOpened.back();
    UnloadSceneAssets();
}

TEST_F(AlleyTest, LoadsEveryMemberAndGivesEverythingBack)
{
    // Loaded before the baseline below, so the bowler models do not count as blocks of the stage.
    BowlerLoadModelFiles();
    Bowler(0, AI_HUMAN);
    // Loading and dropping a font first puts whatever stays resident into the baseline. The same
    // unload is repeated before the final comparison.
    Font_Load(FONT_FRESCPT);
    Font_UnloadNonResident();
    const long before = LiveBlocks();
    const int clumps = TotalClumpNumber;
    Load();
    for (const std::string& line : sLog)
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    EXPECT_EQ(sMembersBeforePost, 135) << "members unpacked before the background bowlers";
    // The difference, 157 - 135 = 22 members, is unpacked in the post-load step.
    EXPECT_EQ(sMembers, 157) << "with the background bowlers";

    ASSERT_NE(GeometryWorld.world, nullptr);
    ASSERT_NE(BowlingAlleyShadowWorld()->world, nullptr);
    EXPECT_EQ(GeometryWorld.shadowWorld, BowlingAlleyShadowWorld()->world);
    for (RpClump* c : {Floor, Gutters, Wood, Reflected, DummyBox})
        EXPECT_NE(c, nullptr);
    EXPECT_EQ(Pin, nullptr) << "the low pin is destroyed after cloning";
    for (RpClump* c : {BReturns, Monitors, Tables, BReturn, Monitor, ScoreTable})
        EXPECT_EQ(c, nullptr) << "layouts and instanced models are destroyed after placing";
    EXPECT_EQ(RpClumpGetWorld(Floor), GeometryWorld.world);
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        ASSERT_NE(RealPins[i], nullptr);
        ASSERT_NE(ReflectedPins[i], nullptr);
        // Pins stay outside the world, so the world pass does not draw them. The views draw them
        // one by one and can leave some out.
        EXPECT_EQ(RpAtomicGetWorld(RealPins[i]), nullptr);
        EXPECT_EQ(RpAtomicGetWorld(ReflectedPins[i]), nullptr);
        EXPECT_NE(RpLODAtomicGetGeometry(RealPins[i], 0), nullptr);
        EXPECT_NE(RpLODAtomicGetGeometry(RealPins[i], 2), nullptr);
        // The detail levels are slots 0 to 2, so slot 3 must be empty.
        EXPECT_EQ(RpLODAtomicGetGeometry(RealPins[i], 3), nullptr);
        EXPECT_NE(RpLODAtomicGetGeometry(RealPins[i], 0), RpLODAtomicGetGeometry(RealPins[i], 1));
    }
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++) {
        ASSERT_NE(DeadLanePins[i], nullptr);
        ASSERT_NE(DeadLaneReflectedPins[i], nullptr);
    }
    for (RwTexture* t : {PauseCard, ScoreCard, BlankScoreCard, EnvMap2})
        EXPECT_NE(t, nullptr);
    EXPECT_STREQ(RwTextureGetName(EnvMap2), "ALLEYENV");
    EXPECT_STREQ(RwTextureGetName(ScoreCard), "SCRCARD");
    EXPECT_STREQ(RwTextureGetName(BlankScoreCard), "SCRCARD2");
    // A null second argument asks for the count alone.
    for (int kind = 0; kind < 3; kind++)
        EXPECT_GT(BowlingAlleyInstances(kind, nullptr), 0);

    UnloadSceneAssets();
    Font_UnloadNonResident();
    // The pointers are cleared as well as the objects freed, which is what lets the second unload
    // below find nothing.
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++)
        EXPECT_EQ(DeadLanePins[i], nullptr);
    for (RpClump* c : {Floor, Gutters, Wood, Reflected, DummyBox})
        EXPECT_EQ(c, nullptr);
    EXPECT_EQ(BowlingAlleyShadowWorld()->world, nullptr);
    EXPECT_EQ(BowlingAlleyShadowWorld()->camera, nullptr);
    for (int kind = 0; kind < 3; kind++)
        EXPECT_EQ(BowlingAlleyInstances(kind, nullptr), 0);
    EXPECT_EQ(TotalClumpNumber, clumps);
    EXPECT_EQ(LiveBlocks(), before) << "every engine object and texture of the stage is freed";
    UnLoadBowlingAlleyAssets();  // a second unload finds nothing
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(AlleyTest, InstancesSitAtTheirPlaceholdersWorldMatrices)
{
    Load();
    // The layouts again, placed as the loader places them.
    FUCOpen(const_cast<char*>("GCNFUCS/BWLALLEY.FUC"), 0, 0);
    // The array index is the instance kind: 0 monitors, 1 tables, 2 ball returns. The order must
    // match BowlingAlleyInstances.
    RpClump* layouts[3] = {
        CreateClump(const_cast<char*>("ART\\"), const_cast<char*>("ART\\BWLALLEY\\MONITORS.DFF"), nullptr, 0),
        CreateClump(const_cast<char*>("ART\\"), const_cast<char*>("ART\\BWLALLEY\\TABLES.DFF"), nullptr, 0),
        CreateClump(const_cast<char*>("ART\\"), const_cast<char*>("ART\\BWLALLEY\\BRETURNS.DFF"), nullptr, 0)};
    FUCClose();
    // Post-concatenation adds the 20 units of height to the frame's existing matrix. The ball
    // returns below use replace instead, which drops the matrix and leaves a plain offset.
    ClumpTranslate(layouts[0], 0.0f, 20.0f, 0.0f, rwCOMBINEPOSTCONCAT);
    ClumpTranslate(layouts[2], 299.0f, 0.0f, -152.0f, rwCOMBINEREPLACE);
    for (int kind = 0; kind < 3; kind++) {
        ASSERT_NE(layouts[kind], nullptr);
        std::vector<RwMatrix> spots;
        // Collects each placeholder's world matrix by value. The callback returns the atomic
        // because a null return would stop the walk early.
        RpClumpForAllAtomics(
            layouts[kind],
            [](RpAtomic* a, void* v) {
                static_cast<std::vector<RwMatrix>*>(v)->push_back(*RwFrameGetLTM(RpAtomicGetFrame(a)));
                return a;
            },
            &spots);
        RpClump* const* clumps = nullptr;
        const int n = BowlingAlleyInstances(kind, &clumps);
        ASSERT_EQ(n, static_cast<int>(spots.size())) << "kind " << kind;
        // Instance i is compared with placeholder i, so the loader's order is checked too, along
        // with all three axes and the position.
        for (int i = 0; i < n; i++) {
            const RwMatrix* m = RwFrameGetLTM(RpClumpGetFrame(clumps[i]));
            const RwV3d* got[4] = {&m->right, &m->up, &m->at, &m->pos};
            const RwV3d* want[4] = {&spots[i].right, &spots[i].up, &spots[i].at, &spots[i].pos};
            for (int k = 0; k < 4; k++) {
                EXPECT_NEAR(got[k]->x, want[k]->x, 1e-3f) << kind << " " << i << " " << k;
                EXPECT_NEAR(got[k]->y, want[k]->y, 1e-3f) << kind << " " << i << " " << k;
                EXPECT_NEAR(got[k]->z, want[k]->z, 1e-3f) << kind << " " << i << " " << k;
            }
            EXPECT_EQ(RpClumpGetWorld(clumps[i]), GeometryWorld.world) << "drawn by the world pass";
        }
        // These layouts belong to the test, so the stage's unload would not free them.
        DestroyClump(layouts[kind]);
    }
    // The monitors face the bowlers: tilted, not the layout's identity.
    RpClump* const* monitors = nullptr;
    BowlingAlleyInstances(0, &monitors);
    // With unit axes and a tilt about x, |up.z| is the sine of the tilt. The limits 0.1 and 0.99
    // allow roughly 6 to 82 degrees; an untilted monitor would give 0.
    EXPECT_LT(std::fabs(RwFrameGetLTM(RpClumpGetFrame(monitors[0]))->up.z), 0.99f);
    EXPECT_GT(std::fabs(RwFrameGetLTM(RpClumpGetFrame(monitors[0]))->up.z), 0.1f);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, SideLanesHoldTheStandardRackMovedByTheirOffsets)
{
    Load();
    // The last rack of the load is the full rack with the fixed label direction.
    std::vector<RwMatrix> posed;
    // Copies the matrices, because the set-up calls below pose the same frames again.
    for (int j = 0; j < 10; j++)
        posed.push_back(*RwFrameGetMatrix(RpAtomicGetFrame(RealPins[j])));
    SetupPins(static_cast<short>(FULL_RACK), 1, 1, 0);
    ShowNewPhysicsPinSetup(FULL_RACK);
    for (int j = 0; j < 10; j++) {
        const RwMatrix* m = RwFrameGetMatrix(RpAtomicGetFrame(RealPins[j]));
        // The right axis in x and z shows the turn about the vertical. Equal values mean the load
        // left the pins in the pose these arguments give.
        EXPECT_NEAR(m->right.x, posed[j].right.x, 1e-5f) << j;
        EXPECT_NEAR(m->right.z, posed[j].right.z, 1e-5f) << j;
    }
    EXPECT_FLOAT_EQ(AlleyLaneOffset[6], 458.5f);
    EXPECT_FLOAT_EQ(AlleyLaneOffset[12], -390.0f);
    for (int lane = 0; lane < ALLEY_SIDE_LANES; lane++)
        for (int j = 0; j < 10; j++) {
            // Side pins are stored ten to a lane, so pin 3 of lane 6 is index 63, and it sits
            // 458.5 units in x from real pin 3. Height and depth must match the real lane.
            const RwV3d real = Position(RealPins[j]), side = Position(DeadLanePins[lane * 10 + j]);
            EXPECT_NEAR(side.x, real.x + AlleyLaneOffset[lane], 1e-3f) << lane << " " << j;
            EXPECT_NEAR(side.y, real.y, 1e-4f);
            EXPECT_NEAR(side.z, real.z, 1e-4f);
            const RwV3d mirror = Position(ReflectedPins[j]),
                        sideMirror = Position(DeadLaneReflectedPins[lane * 10 + j]);
            EXPECT_NEAR(sideMirror.x, mirror.x + AlleyLaneOffset[lane], 1e-3f);
            EXPECT_NEAR(sideMirror.y, mirror.y, 1e-4f);
            EXPECT_LT(sideMirror.y, 0.0f) << "mirror images lie under the floor";
        }
    UnloadSceneAssets();
}

TEST_F(AlleyTest, NoPrototypeMeansNoPlayerPinsAndNoCrash)
{
    // A stage archive without the alley's members: no pin models, every model NULL.
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    // Opens another stage's archive and then calls the load steps one by one, so that each of them
    // meets models that cannot be found.
    FUCOpen(const_cast<char*>("GCNFUCS/PIRASHIP.FUC"), 0, 0);
    LoadPinLOD("BWLALLEY");
    EXPECT_EQ(PinLODAtomic, nullptr);
    LoadBowlingAlleyTextures();
    LoadBowlingAlleyGeometry();
    FUCClose();
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        EXPECT_EQ(RealPins[i], nullptr);
        EXPECT_EQ(ReflectedPins[i], nullptr);
    }
    EXPECT_EQ(DeadLanePins[0], nullptr);
    EXPECT_EQ(Wood, nullptr);
    // The post-load step must also cope with a stage that has no models.
    BowlingAlleyPostLoadProcess();
    _MYBOWLER* b = &Bowlers[0];
    b->aiType = AI_HUMAN;
    // Every slot is switched on although all the pin pointers are null, so the draw loops reach
    // the null entries instead of skipping them by flag.
    for (int i = 0; i < NUM_REAL_PINS; i++)
        PinsToRender[i] = RefPinsToRender[i] = 1;
    RenderBowlingAlleyPractice(b, 0);
    RenderEnd(WorldPointer, 0);
    RenderBowlingAlleyWorld(b, 0);
    RenderEnd(WorldPointer, 0);
    // This view has no RenderEnd after it, unlike the others, because it ends its own camera
    // updates.
    RenderBowlingAlleyMultiplePinViews(b, 0);
    RenderBowlingAlleyAim(b, FULL_RACK);
    RenderEnd(WorldPointer, 0);
    RenderBowlingAlleyEnd();
    RenderEnd(WorldPointer, 0);
    RenderBowlingAlleyBowlerApproach(b);
    RenderEnd(WorldPointer, 0);
    RenderBowlingAlleyBowlerReaction(b);
    RenderEnd(WorldPointer, 0);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, PostLoadAndShadowRecreationRegisterBowlersAndTheBall)
{
    BowlerLoadModelFiles();
    Bowler(0, AI_HUMAN);
    Bowler(2, AI_HUMAN);
    // Bowlers 0 and 2 are attached, so the missing bowler shadows come from the demo mode and not
    // from empty slots.
    GameMode = GM_DEMO;
    Load();
    for (const _MYBOWLER& b : Bowlers)
        EXPECT_EQ(b.shadowIndex, -1) << "no bowler shadow in the demo";
    // With no bowler registered, the ball gets the first slot.
    EXPECT_EQ(BowlingBallShadowIndex, 0) << "only the ball's (no pin shadows)";
    EXPECT_EQ(ShadowObjects[0].inUse, 1);
    EXPECT_EQ(ShadowObjects[1].inUse, 0);
    EXPECT_FLOAT_EQ(ShadowStrength, 0.25f);

    // The post-load step again outside the demo (its shadows and background bowlers freed first).
    GameMode = GM_OPENPLAY;
    // Empties the slots first, so numbering starts again from 0.
    RemoveAllShadows();
    DestroyFakeBowlers();
    BowlingAlleyPostLoadProcess();
    // Slots are given in bowler order with no gaps: bowler 0 gets 0, the empty bowler 1 gets none,
    // bowler 2 gets 1, and the ball comes last with 2.
    EXPECT_EQ(Bowlers[0].shadowIndex, 0);
    EXPECT_EQ(Bowlers[1].shadowIndex, -1);
    EXPECT_EQ(Bowlers[2].shadowIndex, 1);
    EXPECT_EQ(BowlingBallShadowIndex, 2);

    // Naming one bowler rebuilds the slots for that bowler and the ball alone, so bowler 2 moves
    // from slot 1 to 0 and bowler 0 loses its shadow.
    BowlingAlleySetShadow(&Bowlers[2], nullptr);
    EXPECT_EQ(Bowlers[0].shadowIndex, -1);
    EXPECT_EQ(Bowlers[2].shadowIndex, 0);
    EXPECT_EQ(BowlingBallShadowIndex, 1);
    EXPECT_EQ(ShadowObjects[2].inUse, 0) << "one bowler and the ball";
    // Every slot's light camera looks along the light turned 85 degrees about x, -15 about y.
    const RwMatrix* m = RwFrameGetLTM(RwCameraGetFrame(ShadowObjects[0].camera));
    RwMatrix want;
    RwMatrixSetIdentity(&want);
    const RwV3d x = {1, 0, 0}, y = {0, 1, 0};
    // The order matters: first the turn about x, which replaces the matrix, then the one about y
    // on top of it. The y turn leaves at.y alone, at about -0.996, so the light points almost
    // straight down.
    RwMatrixRotate(&want, &x, 85.0f, rwCOMBINEREPLACE);
    RwMatrixRotate(&want, &y, -15.0f, rwCOMBINEPOSTCONCAT);
    EXPECT_NEAR(m->at.x, want.at.x, 1e-3f);
    EXPECT_NEAR(m->at.y, want.at.y, 1e-3f);
    EXPECT_NEAR(m->at.z, want.at.z, 1e-3f);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, PracticeDrawsTheTenPinsWithAbsentOnesBlackAndEveryMirrorSlot)
{
    Load();
    for (int i = 0; i < NUM_REAL_PINS; i++)
        PinsToRender[i] = RefPinsToRender[i] = 1;
    // Pin 3 is taken out of the set-up while its mirror flag stays on, to see which flag the
    // practice view follows.
    PinsToRender[3] = 0;
    RefPinsToRender[3] = 1;
    RwTraceClear();
    RenderBowlingAlleyPractice(nullptr, 2);
    RenderEnd(WorldPointer, 0);
    const std::vector<const void*> drawn = Drawn();
    for (int i = 0; i < NUM_REAL_PINS; i++) {
        // Only the first ten real pins are drawn, pin 3 among them, though it is absent.
        EXPECT_EQ(Count(drawn, RealPins[i]), i < 10 ? 1 : 0) << i;
        // The mirror of pin 3 is left out even though its own flag is set. All other mirror slots
        // are drawn, including those from 10 up.
        EXPECT_EQ(Count(drawn, ReflectedPins[i]), i == 3 ? 0 : 1) << i;
    }
    for (const RwTraceRecord& r : Records(rwTRACEATOMIC)) {
        if (r.object == RealPins[3]) {
            EXPECT_EQ(r.colour.red + r.colour.green + r.colour.blue, 0) << "a pin not in the set-up is black";
        } else if (r.object == RealPins[4]) {
            // A pin in the set-up must be lit, which shows that black is not simply the colour of
            // every pin.
            EXPECT_GT(r.colour.red, 60);
        }
    }
    // Mirror pass, depth clear, real pass.
    std::vector<RwTraceKind> kinds;
    for (const RwTraceRecord& r : Records(rwTRACECLEAR))
        kinds.push_back(static_cast<RwTraceKind>(r.value));
    ASSERT_EQ(kinds.size(), 2u);
    // The second clear touches depth alone. The mirror pass stays in the picture, and the real
    // pass is not hidden by the mirror images' depth.
    EXPECT_EQ(static_cast<int>(kinds[1]), rwCAMERACLEARZ);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, EndViewDrawsEachStandingPinOnceAndNoBallOrBowler)
{
    BowlerLoadModelFiles();
    _MYBOWLER* b = Bowler(0, AI_HUMAN);
    Load();
    // A ball and a bowler both exist here, so the zero counts below mean that the view leaves them
    // out.
    SetBall(b->ball);
    // Ten pins with pin 5 knocked out, so the view must follow the flags.
    for (int i = 0; i < NUM_REAL_PINS; i++)
        PinsToRender[i] = RefPinsToRender[i] = i < 10 && i != 5;
    RwTraceClear();
    RenderBowlingAlleyEnd();
    RenderEnd(WorldPointer, 0);
    const std::vector<const void*> drawn = Drawn();
    for (int i = 0; i < NUM_REAL_PINS; i++)
        EXPECT_EQ(Count(drawn, RealPins[i]), PinsToRender[i] ? 1 : 0) << i;
    EXPECT_EQ(CountClump(drawn, BowlingBall), 0);
    EXPECT_EQ(CountClump(drawn, ReflectedBowlingBall), 0);
    EXPECT_EQ(CountClump(drawn, b->clump), 0);
    // The side racks are full whatever the player's flags say.
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++)
        EXPECT_EQ(CountClump(drawn, DeadLanePins[i]), 1);
    // The end camera: turned 1 degree about x, at (0, 30, -110).
    const RwMatrix* m = RwFrameGetLTM(RwCameraGetFrame(GeometryWorld.camera));
    EXPECT_NEAR(m->pos.y, 30.0f, 1e-4f);
    EXPECT_NEAR(m->pos.z, -110.0f, 1e-4f);
    // A positive turn about x tips the view down: at.y is -sin(1 degree), about -0.0175.
    EXPECT_NEAR(m->at.y, -std::sin(1.0f * 3.14159265f / 180.0f), 1e-4f);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, SplitViewDrawsTheNearestSideLanesOnly)
{
    Load();
    for (RwCamera*& c : GeometryWorld.subCamera)
        c = CameraCreate(320, 240, 1);
    for (int i = 0; i < NUM_REAL_PINS; i++)
        PinsToRender[i] = RefPinsToRender[i] = i < 10;
    // Set so that the zero count below shows the view not calling it; an unset callback would
    // prove nothing.
    RenderCallback = [](_MYBOWLER*) { sCallbacks++; };
    RwTraceClear();
    RenderBowlingAlleyMultiplePinViews(nullptr, 0);
    const std::vector<const void*> drawn = Drawn();
    for (int lane = 0; lane < ALLEY_SIDE_LANES; lane++)
        for (int j = 0; j < 10; j++) {
            // Lanes 0 and 7 are drawn three times each and the other lanes not at all.
            const int want = (lane == 0 || lane == 7) ? 3 : 0;
            EXPECT_EQ(CountClump(drawn, DeadLanePins[lane * 10 + j]), want) << lane;
            EXPECT_EQ(CountClump(drawn, DeadLaneReflectedPins[lane * 10 + j]), want) << lane;
        }
    for (int lane = 0; lane < FAKE_LANES; lane++)
        EXPECT_EQ(CountClump(drawn, FakeBowlers[lane].clump), 0) << "no background bowlers";
    EXPECT_EQ(sCallbacks, 0);
    // Each sub-camera's update is ended.
    EXPECT_EQ(Records(rwTRACECAMERABEGIN).size(), Records(rwTRACECAMERAEND).size());
    // Six updates for three draws of each shown pin, so every draw of the rack goes with two
    // updates.
    EXPECT_EQ(Records(rwTRACECAMERABEGIN).size(), 6u);
    for (RwCamera*& c : GeometryWorld.subCamera) {
        // The sub-cameras were made by the test, so they are destroyed here and their pointers
        // cleared before the stage is unloaded.
        CameraDestroy(c);
        c = nullptr;
    }
    UnloadSceneAssets();
}

TEST_F(AlleyTest, BallRollViewDrawsBothPassesAndCallsTheCallback)
{
    BowlerLoadModelFiles();
    _MYBOWLER* b = Bowler(0, AI_HUMAN);
    Load();
    SetBall(b->ball);
    for (int i = 0; i < NUM_REAL_PINS; i++)
        PinsToRender[i] = RefPinsToRender[i] = i < 10;
    RenderCallback = [](_MYBOWLER*) { sCallbacks++; };
    RwTraceClear();
    RenderBowlingAlleyWorld(b, 0);
    RenderEnd(WorldPointer, 0);
    const std::vector<const void*> drawn = Drawn();
    // The callback runs once for the view, not once per pass.
    EXPECT_EQ(sCallbacks, 1);
    EXPECT_EQ(CountClump(drawn, BowlingBall), 1);
    EXPECT_EQ(CountClump(drawn, ReflectedBowlingBall), 1);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(Count(drawn, RealPins[i]), 1);
        EXPECT_EQ(Count(drawn, ReflectedPins[i]), 1);
    }
    for (int i = 0; i < ALLEY_SIDE_LANE_PINS; i++)
        EXPECT_EQ(CountClump(drawn, DeadLaneReflectedPins[i]), 1);
    // The mirror images come before the depth clear, the real ball after it.
    RwInt32 n = 0;
    const RwTraceRecord* r = RwTraceGetRecords(&n);
    // The loop below keeps the last matching index. The value -1 for an undrawn mirror ball would
    // pass the first comparison, but the counts above have already shown that both balls were
    // drawn.
    int depthClear = -1, mirrorBall = -1, realBall = -1;
    RpAtomic *ball = nullptr, *mirror = nullptr;
    RpClumpForAllAtomics(BowlingBall, GetAtomic, &ball);
    RpClumpForAllAtomics(ReflectedBowlingBall, GetAtomic, &mirror);
    for (int i = 0; i < n; i++) {
        // The value must be the depth flag alone, so a clear that also covers colour does not
        // match.
        if (r[i].kind == rwTRACECLEAR && r[i].value == rwCAMERACLEARZ)
            depthClear = i;
        if (r[i].kind == rwTRACEATOMIC && r[i].object == mirror)
            mirrorBall = i;
        if (r[i].kind == rwTRACEATOMIC && r[i].object == ball)
            realBall = i;
    }
    EXPECT_LT(mirrorBall, depthClear);
    EXPECT_LT(depthClear, realBall);
    UnloadSceneAssets();
}

TEST_F(AlleyTest, AimViewKeepsTheCloseupCameraUntilLettersAndCloseupAreDone)
{
    BowlerLoadModelFiles();
    _MYBOWLER* b = Bowler(0, AI_HUMAN);
    Load();
    RwFrame* frame = RwCameraGetFrame(GeometryWorld.camera);
    // Known aim values, far from the close-up pose used below, so the camera's position tells
    // which of the two was used.
    CameraDeltaAngle = 10.0f;
    CameraDeltaVector = {0.0f, 45.0f, -120.0f};
    const int letterStages[2] = {0, 3};
    const int closeups[2] = {CLOSEUP_MOVING, CLOSEUP_DONE};
    // Tries all four combinations; only letters at stage 3 together with a finished close-up may
    // release the camera.
    for (int l = 0; l < 2; l++)
        for (int c = 0; c < 2; c++) {
            // The camera is set back to the close-up pose each time, because the view may have
            // moved it in the round before.
            RwMatrixSetIdentity(RwFrameGetMatrix(frame));
            const RwV3d closeup = {5.0f, 60.0f, 300.0f};
            RwFrameTranslate(frame, &closeup, rwCOMBINEREPLACE);
            RwFrameUpdateObjects(frame);
            LettersStage = letterStages[l];
            CloseupScreenState = closeups[c];
            RenderBowlingAlleyAim(b, FULL_RACK);
            RenderEnd(WorldPointer, 0);
            const RwV3d pos = RwFrameGetLTM(frame)->pos;
            if (l == 1 && c == 1) {
                EXPECT_NEAR(pos.y, 45.0f, 1e-4f);
                EXPECT_NEAR(pos.z, -120.0f, 1e-4f);
                // The aim camera is tipped down by the 10 degrees set above, so at.y is about
                // -0.174.
                EXPECT_NEAR(RwFrameGetLTM(frame)->at.y, -std::sin(10.0f * 3.14159265f / 180.0f), 1e-4f);
            } else {
                // z = 300 means the pose set before the call was left alone.
                EXPECT_NEAR(pos.z, 300.0f, 1e-4f) << l << " " << c;
            }
        }
    UnloadSceneAssets();
}

TEST_F(AlleyTest, ApproachOverlayIsDrawnWithTheCameraAtTheIdentity)
{
    BowlerLoadModelFiles();
    _MYBOWLER* b = Bowler(0, 1);
    Load();
    SetBall(b->ball);
    ResetBowler(b);
    CameraSelectApproachCamera();
    RwTraceClear();
    RenderBowlingAlleyBowlerApproach(b);
    // Copies the records of the main camera only; updates of other cameras, such as those for
    // shadows, would disturb the first and last entries.
    std::vector<RwTraceRecord> begins;
    for (const RwTraceRecord& r : Records(rwTRACECAMERABEGIN))
        if (r.object == GeometryWorld.camera)
            begins.push_back(r);
    // At least two updates are needed: the first is the scene, the last is the overlay.
    ASSERT_GE(begins.size(), 2u);
    const RwMatrix& last = begins.back().matrix;
    EXPECT_FLOAT_EQ(last.right.x, 1.0f);
    EXPECT_FLOAT_EQ(last.up.y, 1.0f);
    EXPECT_FLOAT_EQ(last.at.z, 1.0f);
    EXPECT_FLOAT_EQ(last.pos.x + last.pos.y + last.pos.z, 0.0f);
    const RwMatrix& scene = begins.front().matrix;
    // A distance sum above 1 tells the scene pose apart from the overlay's identity, which has its
    // position at 0.
    EXPECT_GT(std::fabs(scene.pos.x) + std::fabs(scene.pos.y) + std::fabs(scene.pos.z), 1.0f)
        << "the scene pass uses the approach camera";
    // The approach pose is back for the next update.
    const RwMatrix* now = RwFrameGetMatrix(RwCameraGetFrame(GeometryWorld.camera));
    // Read before RenderEnd and straight from the frame's own matrix, so it shows that the view
    // itself restored the pose.
    EXPECT_FLOAT_EQ(now->pos.x, scene.pos.x);
    EXPECT_FLOAT_EQ(now->pos.y, scene.pos.y);
    EXPECT_FLOAT_EQ(now->pos.z, scene.pos.z);
    RenderEnd(WorldPointer, 0);
    UnloadSceneAssets();
}
