// The ball catalogue and the shared scene assets, loaded from the generated disc's stage
// archives on the recording backend.
#include "engine/engine_fixture.h"

#include "GCN/dlfs.h"
#include "archive/fucuse.h"
#include "dvd/dvd.h"
#include "match/scene.h"
#include "pc/pcconfig.h"
#include "rpmatfx.h"
#include "shell/debug.h"
#include "shell/rware.h"
#include "shot/aim.h"
#include "shot/ball.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Lines passed to the debug sink while BallDisc runs. SetUp empties it, so each test judges its
// own messages by searching for "Unable".
std::vector<std::string> gLog;
void Collect(const char* line) { gLog.push_back(line); }

// Runs a whole engine per test. SetUp starts it, opens the disc file system and hooks Collect to
// the debug output. A test then loads through LoadStage, and TearDown releases things in the order
// their owners need: shared assets, file system, camera, dictionary, engine.
class BallDisc : public ::testing::Test {
protected:
    _BSPWorld bundle{};
    int instance = 0;
    void SetUp() override
    {
        // The plugins go in before the engine starts, because RenderWare fixes the layout of its
        // extended objects before any are created.
        AttachWorldPlugins();
        StartEngine(rwBACKENDTRACE);
        RsGlobal = {640, 480};
        RwTextureSetReadCallBack(RwGameCubeDDSTextureRead);
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
        // PINVALE_DISC overrides the disc folder. Without it the configured folder stays in force.
        if (const char* disc = std::getenv("PINVALE_DISC"))
            PCGetConfig().discDir = disc;
        DVDTestSetSynchronous(TRUE);
        _rwDolphinFSOpen(&instance, 0, 48);
        bundle.camera = CameraCreate(640, 480, 1);
        WorldPointer = &bundle;
        // A map left here by an earlier test would be put on the shiny balls, so each test begins
        // without one.
        EnvMap2 = nullptr;
        gLog.clear();
        DebugSetSink(Collect);
    }
    void TearDown() override
    {
        // The sink goes first, so messages from the teardown itself do not reach gLog.
        DebugSetSink(nullptr);
        // Has to run while the engine is up. It leaves a new empty dictionary current, and that
        // one is destroyed further down.
        FreeShared();
        CurrentLevel = 0;
        _rwDolphinFSClose(&instance, 0, 48);
        CameraDestroy(bundle.camera);
        // The bundle dies with the fixture, so the global must stop pointing at it.
        WorldPointer = &GeometryWorld;
        RwTexDictionaryDestroy(RwTexDictionaryGetCurrent());
        StopEngine();
    }
    // What the scene unloader frees of the shared assets, and a fresh scene dictionary.
    void FreeShared()
    {
        UnloadBallGeometry();
        // The list holds addresses of the globals, so the loop can null each one after destroying
        // its clump. Entries may already be null when an archive lacked the model.
        for (RpClump** c :
             {&AimArrow, &ReflectedAimArrow, &PAMeter, &PAMeter2, &SpinIcon, &PracticeTorus, &PracticeReflectedTorus}) {
            DestroyClump(*c);
            *c = nullptr;
        }
        if (PinAlphaMask)
            RwImageDestroy(PinAlphaMask);
        PinAlphaMask = nullptr;
        // A new dictionary keeps the next stage from finding the previous stage's textures by
        // name.
        RwTexDictionaryDestroy(RwTexDictionaryGetCurrent());
        RwTexDictionarySetCurrent(RwTexDictionaryCreate());
    }
    // The stage's archive open, as the scene loader has it.
    void LoadStage(int level, const char* archive)
    {
        // The level is set before loading because the loaded set depends on it. Textures come
        // before geometry, since the models' materials look them up by name in the current
        // dictionary.
        CurrentLevel = level;
        ASSERT_TRUE(FUCOpen(const_cast<char*>(archive), 0, 0));
        LoadSharedSceneTextures();
        LoadSharedSceneGeometry();
        FUCClose();
    }
    // Looks at material 0 of the atomic that GetAtomic reports. Null means either no atomic or no
    // environment map, so tests that expect null accept both.
    static RwTexture* EnvMapOf(RpClump* clump)
    {
        RpAtomic* atomic = nullptr;
        RpClumpForAllAtomics(clump, GetAtomic, &atomic);
        RpGeometry* g = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
        return g ? RpMatFXMaterialGetEnvMapTexture(RpGeometryGetMaterial(g, 0)) : nullptr;
    }
};

}  // namespace

TEST(BallCatalogue, EntryNineIsEntryZero)
{
    const BallModelEntry& a = aBalls[0];
    const BallModelEntry& b = aBalls[9];
    EXPECT_STREQ(a.modelFile, b.modelFile);
    EXPECT_STREQ(a.shadowFile, b.shadowFile);
    EXPECT_EQ(a.shininess, b.shininess);
    // A byte comparison covers the whole struct, so a field added to BallPhysicsInfo is checked
    // without a change here.
    EXPECT_EQ(0, std::memcmp(&a.physics, &b.physics, sizeof(BallPhysicsInfo)));
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.core, b.core);
    EXPECT_EQ(a.cover, b.cover);
    // A few rows as given.
    EXPECT_STREQ(aBalls[7].modelFile, "ART\\BALLS\\CANBALL.RWS");
    EXPECT_EQ(aBalls[7].physics.weight, 20.0f);
    EXPECT_EQ(aBalls[8].physics.oilAbsorb, 122);
    EXPECT_EQ(aBalls[13].physics.RG, 0.95f);
    EXPECT_EQ(aBalls[3].physics.absorbRate, -1);
    EXPECT_EQ(aBalls[10].name, 63);
    for (const BallModelEntry& e : aBalls)
        EXPECT_STREQ(e.shadowFile, "ART\\BALLS\\BALLSHAD.RWS");
}

TEST(BallCatalogue, SetBallOutsideTheCatalogueDoesNothing)
{
    // Any distinct non-null address will do, as SetBall is expected just to copy the pointer. The
    // row is cleared again below so that no later unload takes it for a real clump.
    RpClump* fake = reinterpret_cast<RpClump*>(&aBalls[4]);
    aBalls[4].ball = fake;
    SetBall(4);
    EXPECT_EQ(BowlingBall, fake);
    // The rows run from 0 to 13, so 14 and -1 are the nearest indices outside. Both must leave the
    // current ball as it was.
    SetBall(14);
    SetBall(-1);
    EXPECT_EQ(BowlingBall, fake);
    aBalls[4].ball = nullptr;
    SetBall(0);
    EXPECT_EQ(BowlingBall, nullptr);
}

TEST_F(BallDisc, ReflectedModelsOnlyOnTheIndoorAlleys)
{
    // Reflection and shadow vary separately: levels 0 and 1 have both, 2 and 15 have just the
    // shadow, and 16 has neither.
    const struct {
        int level;
        const char* archive;
        bool reflected, shadow;
    } stages[] = {
        {0, "GCNFUCS/BWLALLEY.FUC", true, true},    {1, "GCNFUCS/ALIENBWL.FUC", true, true},
        {2, "GCNFUCS/PIRASHIP.FUC", false, true},   {15, "GCNFUCS/JAPANITE.FUC", false, true},
        {16, "GCNFUCS/TROPICAL.FUC", false, false},
    };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.archive);
        LoadStage(s.level, s.archive);
        for (int i = 0; i < NUM_BALLS; i++) {
            EXPECT_NE(aBalls[i].ball, nullptr) << i;
            EXPECT_EQ(aBalls[i].reflected != nullptr, s.reflected) << i;
            EXPECT_EQ(aBalls[i].shadow != nullptr, s.shadow) << i;
        }
        // After loading, the current shadow is row 0's. On level 16 both sides are null.
        EXPECT_EQ(BowlingBallShadow, aBalls[0].shadow);
        SetBall(7);
        EXPECT_EQ(BowlingBall, aBalls[7].ball);
        EXPECT_EQ(ReflectedBowlingBall, aBalls[7].reflected);
        // Called directly so the table can be checked by itself. FreeShared calls it again, so
        // unloading an emptied table must do no harm.
        UnloadBallGeometry();
        for (const BallModelEntry& e : aBalls)
            EXPECT_TRUE(!e.ball && !e.reflected && !e.shadow);
        FreeShared();
        // The current ball goes with the models.
        EXPECT_EQ(BowlingBall, nullptr);
        EXPECT_EQ(ReflectedBowlingBall, nullptr);
        EXPECT_EQ(BowlingBallShadow, nullptr);
    }
    // The log spans all five stages, so a reflection or shadow that a stage lacks must not be
    // reported as a failed load.
    for (const std::string& line : gLog)
        EXPECT_EQ(line.find("Unable"), std::string::npos) << line;
}

TEST_F(BallDisc, EnvironmentMapOnlyForShinyBalls)
{
    // Differs from the 0.75 expected at the end, which shows that the load sets the value again.
    EnvMapShininess = 0.2f;
    CurrentLevel = 0;
    // LoadStage is not used because EnvMap2 has to be set between the textures and the geometry.
    ASSERT_TRUE(FUCOpen(const_cast<char*>("GCNFUCS/BWLALLEY.FUC"), 0, 0));
    LoadSharedSceneTextures();
    EnvMap2 = EnvMap;  // GLOSS stands in for the stage's map
    ASSERT_NE(EnvMap2, nullptr);
    LoadSharedSceneGeometry();
    FUCClose();
    for (int i = 0; i < NUM_BALLS; i++) {
        SCOPED_TRACE(i);
        // A positive shininess gives the ball the map, with the shininess itself as coefficient.
        // Zero or less gives no map.
        if (aBalls[i].shininess > 0.0f) {
            EXPECT_EQ(EnvMapOf(aBalls[i].ball), EnvMap2);
            RpAtomic* atomic = nullptr;
            RpClumpForAllAtomics(aBalls[i].ball, GetAtomic, &atomic);
            EXPECT_FLOAT_EQ(RpMatFXMaterialGetEnvMapCoefficient(RpGeometryGetMaterial(RpAtomicGetGeometry(atomic), 0)),
                            aBalls[i].shininess);
        } else {
            EXPECT_EQ(EnvMapOf(aBalls[i].ball), nullptr);
        }
    }
    // Rows 8 and 10 are named outright. The loop alone would still pass if their shininess became
    // positive.
    EXPECT_EQ(EnvMapOf(aBalls[8].ball), nullptr);
    EXPECT_EQ(EnvMapOf(aBalls[10].ball), nullptr);
    EXPECT_FLOAT_EQ(EnvMapShininess, 0.75f);
}

TEST_F(BallDisc, SharedTexturesAndModelsInPlace)
{
    LoadStage(4, "GCNFUCS/TROPICAL.FUC");
    for (RwTexture* t : {PCCircle, DialogTexture, PCPowerMeterCarrot, EnvMap, PCPowerMeter, PCPowerMeterFill,
                         PCAccuracyMeter, PCAccuracyMeterFill, ScoreRing, VCRCameraIcon, VCRFilmIcon})
        EXPECT_NE(t, nullptr);
    ASSERT_NE(PinAlphaMask, nullptr);
    EXPECT_EQ(RwImageGetWidth(PinAlphaMask), 256);
    EXPECT_EQ(RwImageGetHeight(PinAlphaMask), 256);
    for (RpClump* c : {AimArrow, ReflectedAimArrow, PAMeter, PAMeter2, SpinIcon, PracticeTorus, PracticeReflectedTorus})
        ASSERT_NE(c, nullptr);
    EXPECT_EQ(RpClumpGetNumAtomics(AimArrow), 2);
    EXPECT_LE(RpClumpGetNumAtomics(SpinIcon), 2);

    const RwMatrix* pa = RwFrameGetMatrix(RpClumpGetFrame(PAMeter));
    EXPECT_NEAR(pa->pos.y, -11.0f, 1e-5f);
    EXPECT_NEAR(pa->pos.z, 55.0f, 1e-5f);
    const RwMatrix* pa2 = RwFrameGetMatrix(RpClumpGetFrame(PAMeter2));
    // Half a turn about z negates both the x and y axes, hence -1 in right.x and up.y.
    EXPECT_NEAR(pa2->right.x, -1.0f, 1e-5f);  // turned round about z
    EXPECT_NEAR(pa2->up.y, -1.0f, 1e-5f);
    EXPECT_NEAR(pa2->pos.y, -13.0f, 1e-5f);
    EXPECT_NEAR(pa2->pos.z, 55.0f, 1e-5f);
    EXPECT_NEAR(SpinIconMatrix.pos.x, -17.5f, 1e-5f);
    EXPECT_NEAR(SpinIconMatrix.pos.y, -10.625f, 1e-5f);
    EXPECT_NEAR(SpinIconMatrix.pos.z, 65.0f, 1e-5f);

    // EARTHBAL is read twice; the dictionary keeps one reference, the models' materials theirs.
    RwTexture* earth = RwTexDictionaryFindNamedTexture(RwTexDictionaryGetCurrent(), "EARTHBAL");
    ASSERT_NE(earth, nullptr);
    // Taken while ball 10 still holds its references. Once that clump is gone the count must fall
    // to the dictionary's single one.
    const RwInt32 withModel = RwTextureGetRefCount(earth);
    DestroyClump(aBalls[10].ball);
    // Nulled so the unload in TearDown does not destroy the clump twice. The loop below skips this
    // row for the same reason.
    aBalls[10].ball = nullptr;
    EXPECT_EQ(RwTextureGetRefCount(earth), 1);
    EXPECT_GT(withModel, 1);

    // Every model's textures were found by name.
    for (const BallModelEntry& e : aBalls) {
        if (!e.ball)
            continue;
        RpAtomic* atomic = nullptr;
        RpClumpForAllAtomics(e.ball, GetAtomic, &atomic);
        RpGeometry* g = RpAtomicGetGeometry(atomic);
        for (int m = 0; m < RpGeometryGetNumMaterials(g); m++)
            EXPECT_NE(RpMaterialGetTexture(RpGeometryGetMaterial(g, m)), nullptr) << e.modelFile << " " << m;
    }
    for (const std::string& line : gLog)
        EXPECT_EQ(line.find("Unable"), std::string::npos) << line;
}

TEST_F(BallDisc, MissingModelsStayNull)
{
    // An archive without the shared assets: nothing is found, nothing breaks.
    CurrentLevel = 0;
    ASSERT_TRUE(FUCOpen(const_cast<char*>("GCNFUCS/MAINMENU.FUC"), 0, 0));
    LoadSharedSceneTextures();
    LoadSharedSceneGeometry();
    FUCClose();
    for (const BallModelEntry& e : aBalls)
        EXPECT_TRUE(!e.ball && !e.reflected && !e.shadow);
    EXPECT_EQ(PCPowerMeter, nullptr);
    EXPECT_EQ(SpinIcon, nullptr);
    // Row 3 is valid but has no model, so the current ball becomes null instead of keeping an old
    // pointer.
    SetBall(3);
    EXPECT_EQ(BowlingBall, nullptr);
    EXPECT_FLOAT_EQ(EnvMapShininess, 0.75f);
}
