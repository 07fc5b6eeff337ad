// The character models from the generated disc, the pose table, the idle cycle, the ball in the
// hand, the big head, the left-hander's corrections and drawing (recording backend).
#include "GCN/gcn.h"
#include "bowler_support.h"
#include "modelkit.h"
#include "shell/debug.h"
#include "shell/random.h"
#include "shot/aim.h"

#include <cmath>
#include <string>

namespace {

using bowlertest::BowlerWorld;
using bowlertest::LiveBlocks;

// The debug sink is a plain function and cannot carry a fixture pointer, so the current test's log
// is reached through this. While it is null, lines are dropped.
std::string* sLog = nullptr;
void KeepLine(const char* line)
{
    if (sLog)
        *sLog += line;
}

// Captures debug output in log and supplies a ball made of nothing but a clump and a frame, which
// is enough for tests that only look at where the ball is put.
struct BowlerModels : BowlerWorld {
    std::string log;
    RpClump* ball = nullptr;

    void SetUp() override
    {
        BowlerWorld::SetUp();
        sLog = &log;
        DebugSetSink(KeepLine);
        // The per-frame amounts expected below, a fall of 1 and a roll of 3, are for this frame
        // step.
        deltaTime = 1.0f;
        ball = RpClumpCreate();
        RpClumpSetFrame(ball, RwFrameCreate());
    }
    void TearDown() override
    {
        // The sink is removed before the log it writes to goes away, and the ball is destroyed
        // before the base class tears down its world.
        DebugSetSink(nullptr);
        sLog = nullptr;
        RpClumpDestroy(ball);
        BowlerWorld::TearDown();
    }
    static bool Same(const RwMatrix& a, const RwMatrix& b, float eps = 1e-4f)
    {
        // Each pointer covers three consecutive floats, so the twelve meaningful numbers are
        // compared and the matrix's flags and padding are ignored. The tolerance applies to each
        // number separately.
        const float* x[4] = {&a.right.x, &a.up.x, &a.at.x, &a.pos.x};
        const float* y[4] = {&b.right.x, &b.up.x, &b.at.x, &b.pos.x};
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 3; c++)
                if (std::fabs(x[r][c] - y[r][c]) > eps)
                    return false;
        return true;
    }
    // Returns a copy, so a value taken before a call still shows the old pose afterwards.
    static RwMatrix FrameOf(_MYBOWLER* b) { return *RwFrameGetMatrix(RpClumpGetFrame(b->clump)); }
};

TEST_F(BowlerModels, EightCharactersLoadFromTheDiscAndUnloadCompletely)
{
    // A first load and unload settles the engine's one-time allocations (image path, registries).
    BowlerLoadModelFiles();
    BowlerUnloadModelFiles();
    // Counted after the warm-up, so whatever the first load leaves allocated for good is in both
    // counts and only a real leak makes them differ.
    const long before = LiveBlocks();
    log.clear();
    BowlerLoadModelFiles();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ASSERT_NE(pBowlerTexDict, nullptr);
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        const BowlerModelEntry& e = aBowlerModels[m];
        const char* name = aBowlerFiles[m].folder;
        EXPECT_EQ(e.loaded, 1) << name;
        ASSERT_NE(e.clump, nullptr) << name;
        EXPECT_NE(e.shadowClump, nullptr) << name;
        EXPECT_NE(e.cloneClump, nullptr) << name;
        for (int k = 0; k < 7; k++)
            EXPECT_NE(e.animations[k], nullptr) << name << " animation " << k;
        EXPECT_GE(e.animations[0]->duration, 3.95f) << name;
        // Turned about y and moved to (41.2, 0, -60); the start pose further along z.
        EXPECT_NEAR(e.loadMatrix.right.x, -1.0f, 1e-5f) << name;
        // With right.x also at -1, this is a half turn about y.
        EXPECT_NEAR(e.loadMatrix.at.z, -1.0f, 1e-5f) << name;
        EXPECT_NEAR(e.loadMatrix.pos.x, 41.2f, 1e-4f) << name;
        EXPECT_NEAR(e.loadMatrix.pos.z, -60.0f, 1e-4f) << name;
        RwMatrix expected = e.loadMatrix;
        expected.pos.z += BowlerStartOffsetZ(static_cast<BowlerModelType>(m), aBowlerFiles[m].approachType);
        EXPECT_TRUE(Same(e.startMatrix, expected)) << name;
        // Every listed texture is in the dictionary.
        for (int t = 0; t < 15 && aBowlerFiles[m].textures[t]; t++)
            EXPECT_NE(RwTexDictionaryFindNamedTexture(pBowlerTexDict, aBowlerFiles[m].textures[t]), nullptr)
                << name << " " << aBowlerFiles[m].textures[t];
    }
    // These are the load position of -60 plus each character's start offset: 10 for the robot and
    // 12 for Bob.
    EXPECT_NEAR(aBowlerModels[BOWLER_ROBOT].startMatrix.pos.z, -50.0f, 1e-4f);
    EXPECT_NEAR(aBowlerModels[BOWLER_BOB].startMatrix.pos.z, -48.0f, 1e-4f);
    EXPECT_NE(log.find("Number of bowler atomics: 1\n"), std::string::npos);

    BowlerUnloadModelFiles();
    EXPECT_EQ(pBowlerTexDict, nullptr);
    for (const BowlerModelEntry& e : aBowlerModels) {
        EXPECT_EQ(e.loaded, 0);
        EXPECT_EQ(e.clump, nullptr);
    }
    EXPECT_EQ(LiveBlocks(), before) << "the engine's objects are all freed";
}

TEST_F(BowlerModels, MissingArchivesLeaveNullModelsThatNothingTrips)
{
    PCGetConfig().discDir = "/nonexistent-disc";
    BowlerLoadModelFile(BOWLER_ZIZI);
    // The archive, a model, an animation and a texture must each be named in the log, which shows
    // that loading carries on after the first failure instead of stopping there.
    EXPECT_NE(log.find("GCNFUCS/ZIZI.FUC"), std::string::npos) << log;
    EXPECT_NE(log.find("GIRL.DFF"), std::string::npos) << log;
    EXPECT_NE(log.find("IDLE2.ANM"), std::string::npos) << log;
    EXPECT_NE(log.find("OBFACE"), std::string::npos) << log;
    EXPECT_EQ(aBowlerModels[BOWLER_ZIZI].clump, nullptr);
    _MYBOWLER b;
    Attach(&b, BOWLER_ZIZI);
    EXPECT_EQ(b.model, BOWLER_ZIZI);
    EXPECT_EQ(b.clump, nullptr);
    BowlingBall = ball;
    // Big heads are switched on so that the update also reaches the code that edits bones, here
    // with no clump to edit.
    BigHeadMode = 1;
    EXPECT_EQ(UpdateBowlerAnimation(&b, 1.0f), 0);
    BowlerSetAnimation(&b, ANIM_APPROACH);
    ResetBowler(&b);
    BowlerDraw(&b, 1);
    HandleAnimatedBall(&b, 0.0f);

    // An unloaded character leaves the record as it was.
    _MYBOWLER other;
    Attach(&other, BOWLER_ZIZI);
    // The ball's clump serves as a marker: if the refused change touched the record, this pointer
    // would be gone.
    other.clump = ball;
    log.clear();
    BowlerSetModel(&other, BOWLER_ALIEN);
    EXPECT_NE(log.find("BowlerSetModel():  Attempted to set unloaded model.\n"), std::string::npos);
    EXPECT_EQ(other.model, BOWLER_ZIZI);
    EXPECT_EQ(other.clump, ball);
    BowlerSetModel(&other, static_cast<BowlerModelType>(9));
    EXPECT_EQ(other.model, BOWLER_ZIZI);
}

TEST_F(BowlerModels, PoseTableRowsHeightsAndGaps)
{
    BowlerLoadModelFiles();
    _MYBOWLER b;
    Attach(&b, BOWLER_MARYANNE);
    // Each row gives an animation, a character and a level with the up vector and position
    // expected from them. Heights follow the character: Mary Anne's FISTPUMP at 36.4555 is her
    // idle height of 37.5 less 1.0445, and Bob's castle row is written as the same subtraction
    // from 34.6.
    struct Case {
        BowlerAnimationType type;
        BowlerModelType model;
        int level;
        RwV3d up;
        float x, y, z;            // NAN: kept
        float tolerance = 0.02f;  // the rows as stored, orthonormalised
    } cases[] = {
        {ANIM_IDLE2, BOWLER_MARYANNE, 0, {-0.1118f, 0.9840f, 0.1383f}, NAN, 37.5f, NAN},
        {ANIM_HEADROLL, BOWLER_ROBOT, 8, {-0.1118f, 0.9840f, 0.1383f}, NAN, 28.0f, NAN},
        {ANIM_BALLTOSS, BOWLER_DURUZ, 9, {-0.1118f, 0.9840f, 0.1383f}, NAN, 34.8f, NAN},
        {ANIM_APPROACH, BOWLER_MARYANNE, 0, {-0.0369f, 0.9687f, 0.2455f}, NAN, 37.5f, NAN},
        {ANIM_APPROACH, BOWLER_SUNGMI, 0, {0.0373f, 0.9758f, 0.2111f}, NAN, 35.5f, NAN},
        {ANIM_STEPR, BOWLER_ALIEN, 0, {-0.1118f, 0.9840f, 0.1383f}, NAN, 32.0f, NAN},
        {ANIM_FISTPUMP, BOWLER_MARYANNE, 0, {0, 1, 0}, 0.444488f, 36.4555f, -91.143646f},
        {ANIM_BOW, BOWLER_MARYANNE, 0, {-0.007562f, 0.139732f, 0.990161f}, 0.444488f, 13.8f, -86.978241f},
        {ANIM_DROOP, BOWLER_MARYANNE, 0, {0.132222f, 0.954821f, -0.262775f}, 0.105601f, 36.7555f, -91.143646f, 0.07f},
        {ANIM_FISTPUMP, BOWLER_BOB, 8, {0, 1, 0}, 0.444488f, 34.6f - 1.0445f, -91.143646f},
    };
    for (const Case& c : cases) {
        // Only the fields that select a row are changed. The clump stays Mary Anne's throughout,
        // which is enough because the pose is written to the clump's frame.
        b.model = c.model;
        b.approachType = aBowlerFiles[c.model].approachType;
        CurrentLevel = c.level;
        RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(b.clump));
        // Recognisable numbers make kept coordinates visible: where a row has NAN, x must still be
        // 11 or z still 33 afterwards.
        m->pos = RwV3d{11, 22, 33};
        BowlerSetReactionMatrix(&b, c.type);
        const RwMatrix f = FrameOf(&b);
        const std::string what = std::string(aBowlerFiles[c.model].folder) + " type " + std::to_string(c.type);
        EXPECT_NEAR(f.up.x, c.up.x, c.tolerance) << what;
        EXPECT_NEAR(f.up.y, c.up.y, c.tolerance) << what;
        EXPECT_NEAR(f.up.z, c.up.z, c.tolerance) << what;
        EXPECT_NEAR(RwV3dDotProduct(&f.right, &f.up), 0.0f, 1e-5f) << what << ": stored orthonormal";
        EXPECT_NEAR(f.pos.x, std::isnan(c.x) ? 11.0f : c.x, 1e-4f) << what;
        EXPECT_NEAR(f.pos.y, c.y, 1e-4f) << what;
        EXPECT_NEAR(f.pos.z, std::isnan(c.z) ? 33.0f : c.z, 1e-4f) << what;
    }
    // No entry: the steps of the others and the spinner approaches leave the pose alone.
    CurrentLevel = 0;
    b.model = BOWLER_BOB;
    b.approachType = 2;
    // The idle pose is set first as the reference, so a later call that writes anything to the
    // frame shows up as a difference.
    BowlerSetReactionMatrix(&b, ANIM_IDLE2);
    RwMatrix idle = FrameOf(&b);
    BowlerSetReactionMatrix(&b, ANIM_STEPL);
    EXPECT_TRUE(Same(FrameOf(&b), idle));
    b.approachType = 4;
    BowlerSetAnimation(&b, ANIM_APPROACH);
    EXPECT_TRUE(Same(FrameOf(&b), idle)) << "a spinner's approach keeps the pose";
    // Only the pose is left alone; the animation itself still changes.
    EXPECT_EQ(BowlerGetAnimation(&b), ANIM_APPROACH);
}

TEST_F(BowlerModels, IdleCycleUnderASeededGeneratorAndOnTheFrontEnd)
{
    BowlerLoadModelFiles();
    for (int mode : {GM_OPENPLAY, GM_CHARACTERSELECT}) {
        GameMode = mode;
        _MYBOWLER b;
        Attach(&b, BOWLER_BOB);
        // Frames we can recognise: the pose rewrites it only in a match.
        RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(b.clump));
        m->pos = RwV3d{5, 6, 7};
        const RwMatrix marked = *m;
        const unsigned seed = 4242;
        InitRandom(seed);
        std::vector<int> draws;
        {
            // The generator is run ahead to record its next 40 results and then seeded again, so
            // the cycle meets the same numbers. This works only while the cycle takes one
            // RandNum(2) at the end of each IDLE2 and nothing else draws; an extra draw would
            // shift every later prediction.
            InitRandom(seed);
            for (int k = 0; k < 40; k++)
                draws.push_back(RandNum(2));
            InitRandom(seed);
        }
        int draw = 0, last = -1;
        // A call uses at most one recorded draw, so 40 calls cannot run past the 40 values.
        for (int call = 0; call < 40 && draw < 40; call++) {
            const BowlerAnimationType playing = b.animation;
            ASSERT_EQ(UpdateBowlerAnimation(&b, 10.0f), 1) << "every step ends the animation";
            if (playing == ANIM_IDLE2) {
                // A draw of 0 leaves IDLE2 for a variant and a draw of 1 plays IDLE2 again.
                if (draws[draw++] == 0) {
                    ASSERT_NE(b.animation, ANIM_IDLE2) << "call " << call;
                    // After IDLE comes HEADROLL, then BALLTOSS, then IDLE again.
                    const int after = last == ANIM_IDLE       ? ANIM_HEADROLL
                                      : last == ANIM_HEADROLL ? ANIM_BALLTOSS
                                      : last == ANIM_BALLTOSS ? ANIM_IDLE
                                                              : b.animation;
                    EXPECT_EQ(b.animation, after) << "call " << call;
                    // Remembers the last variant across the IDLE2 runs in between, since the
                    // rotation goes on from there. It starts at -1, which accepts whichever
                    // variant comes first.
                    last = b.animation;
                    EXPECT_EQ(GetHAnimProgress(b.clump), 0.0f) << "started at 0";
                } else {
                    EXPECT_EQ(b.animation, ANIM_IDLE2) << "call " << call;
                }
            } else {
                EXPECT_EQ(b.animation, ANIM_IDLE2) << "a variant returns to IDLE2";
            }
            if (mode == GM_CHARACTERSELECT) {
                EXPECT_TRUE(Same(FrameOf(&b), marked)) << "the front end leaves the pose alone";
            }
        }
        // Guards against a seed whose draws never pick a variant, in which case the rotation
        // checks above would not have run at all.
        EXPECT_NE(last, -1) << "some variant was chosen";
        if (mode == GM_OPENPLAY) {
            EXPECT_FALSE(Same(FrameOf(&b), marked));
            EXPECT_NEAR(FrameOf(&b).pos.y, 36.6f, 1e-4f) << "the idle pose in a match";
        }
    }
}

TEST_F(BowlerModels, TheBallFollowsTheHandUntilTheReleaseThenSettles)
{
    BowlerLoadModelFiles();
    BowlingBall = ball;
    RwMatrix* held = RwFrameGetMatrix(RpClumpGetFrame(ball));
    // Pairs of times close in on the release: Bob still holds the ball at 2.6 and has let go by
    // 2.7, Bones holds it at 3.1 and has let go by 3.3. Bones carries it in bone 30 during the
    // approach but in bone 50 while idle, so the hand depends on the animation as well as the
    // character.
    struct Case {
        BowlerModelType model;  // its approach type
        BowlerAnimationType anim;
        float time;
        int hand;  // bone the ball follows, -1 released
    } cases[] = {
        {BOWLER_BOB, ANIM_APPROACH, 2.6f, 50},      {BOWLER_BOB, ANIM_APPROACH, 2.7f, -1},
        {BOWLER_BONES, ANIM_APPROACH, 3.1f, 30},    {BOWLER_BONES, ANIM_APPROACH, 3.3f, -1},
        {BOWLER_MARYANNE, ANIM_APPROACH, 3.1f, 50}, {BOWLER_SUNGMI, ANIM_APPROACH, 2.5f, 30},
        {BOWLER_BONES, ANIM_IDLE2, 1.9f, 50},       {BOWLER_BOB, ANIM_HEADROLL, 2.3f, 50},
    };
    for (const Case& c : cases) {
        _MYBOWLER b;
        Attach(&b, c.model);
        BowlerSetAnimation(&b, c.anim);
        *held = RwMatrix{};
        // The matrix has just been zeroed, so it can equal the hand bone only if the whole matrix
        // was taken over, not just the position. For a released ball the same start gives 50 - 1 =
        // 49 in y and 2 + 3 = 5 in z.
        held->pos = RwV3d{1, 50, 2};
        UpdateBowlerAnimation(&b, c.time);
        const std::string what = std::string(aBowlerFiles[c.model].folder) + " at " + std::to_string(c.time);
        if (c.hand >= 0) {
            EXPECT_TRUE(Same(*held, Bones(&b)[c.hand])) << what;
        } else {
            EXPECT_NEAR(held->pos.y, 49.0f, 1e-4f) << what << ": falling";
            EXPECT_NEAR(held->pos.z, 5.0f, 1e-4f) << what;
        }
    }
    // Released, the ball comes down by 1 a frame to 4.0 and rolls on by 3 a frame.
    _MYBOWLER b;
    Attach(&b, BOWLER_MARYANNE);
    BowlerSetAnimation(&b, ANIM_APPROACH);
    held->pos = RwV3d{0, 5.5f, 10};
    // From 5.5 the first frame gives 4.5; the second would give 3.5 but is held at 4.0, and the
    // third stays there. The roll in z goes on regardless: 13, 16, 19.
    const float ys[] = {4.5f, 4.0f, 4.0f};
    for (int frame = 0; frame < 3; frame++) {
        // The time is passed straight in and the animation is not advanced, so the release here
        // depends on this argument alone.
        HandleAnimatedBall(&b, 3.5f);
        EXPECT_NEAR(held->pos.y, ys[frame], 1e-5f) << frame;
        EXPECT_NEAR(held->pos.z, 13.0f + 3.0f * frame, 1e-5f) << frame;
    }
    // At the release the ball is at the stance line (the aim's physics x) and low, ahead of the feet.
    Attach(&b, BOWLER_MARYANNE);
    ResetBowler(&b);
    // The bowler is moved sideways to the stance after the reset, which would otherwise undo the
    // shift.
    ClumpTranslate(b.clump, 14.0f - 274.438f / CoordScale, 0, 0, rwCOMBINEPOSTCONCAT);
    BowlerSetAnimation(&b, ANIM_APPROACH);
    UpdateBowlerAnimation(&b, 3.18f);
    // The expected x is 14.0563 - 21, about -6.94.
    EXPECT_NEAR(held->pos.x, 140.563f / 10.0f - 21.0f, 1.0f);
    EXPECT_NEAR(held->pos.z, -8.0f, 1.0f);
    EXPECT_LT(held->pos.y, 20.0f);
}

TEST_F(BowlerModels, BigHeadAndLeftHandedCorrectionsOnTheBones)
{
    BowlerLoadModelFiles();
    for (int anim = ANIM_APPROACH; anim <= ANIM_FISTPUMP; anim++) {
        _MYBOWLER b;
        Attach(&b, BOWLER_BONES);
        b.leftHanded = 0;
        BowlerSetAnimation(&b, static_cast<BowlerAnimationType>(anim));
        BigHeadMode = 0;
        UpdateBowlerAnimation(&b, 0.3f);
        // Bones 0 to 10 are copied out because the second update overwrites the hierarchy's own
        // array. They are the reference without big head or left-hand corrections at the same
        // time, 0.3.
        std::vector<RwMatrix> plain(Bones(&b), Bones(&b) + 11);
        SetHAnimation(b.clump, &b.animations[anim], nullptr);  // the same animation from 0 again

        BigHeadMode = 1;
        b.leftHanded = 1;
        UpdateBowlerAnimation(&b, 0.3f);
        const RwMatrix* bones = Bones(&b);
        const std::string what = "animation " + std::to_string(anim);
        // Bone 5 grows to 1.2 but keeps its height, and bone 4 below it is untouched, so the
        // scaling does not spread down the body.
        EXPECT_NEAR(RwV3dLength(&bones[5].up), 1.2f, 1e-4f) << what;
        EXPECT_TRUE(Same(bones[4], plain[4])) << what;
        EXPECT_NEAR(bones[5].pos.y, plain[5].pos.y, 1e-4f) << what;
        EXPECT_NEAR(RwV3dLength(&bones[6].right), 2.0f, 1e-4f) << what;
        const bool corrected = anim >= ANIM_IDLE2 && anim <= ANIM_STEPL;
        // Doubling the head alone would make its at vector exactly twice the plain one and leave
        // nothing here. What remains is therefore rotation, which separates the left-hander's turn
        // from the big head.
        const RwV3d turn = {bones[6].at.x - 2 * plain[6].at.x, bones[6].at.y - 2 * plain[6].at.y,
                            bones[6].at.z - 2 * plain[6].at.z};
        EXPECT_EQ(RwV3dLength(&turn) > 0.1f, corrected) << what << ": the head's turn";
        // The correction moves these four bones by a distance of 2 without fixing the direction;
        // outside the corrected animations they must not move, even with the big head on.
        for (int k = 7; k <= 10; k++) {
            RwV3d shift = {bones[k].pos.x - plain[k].pos.x, bones[k].pos.y - plain[k].pos.y,
                           bones[k].pos.z - plain[k].pos.z};
            EXPECT_NEAR(RwV3dLength(&shift), corrected ? 2.0f : 0.0f, 1e-3f) << what << " bone " << k;
        }
    }
    // The mode is global and would otherwise carry over into whatever runs next.
    BigHeadMode = 0;
}

TEST_F(BowlerModels, ShortSkeletonsSkipTheBonesTheyLack)
{
    BowlingBall = ball;
    // Five bones end at index 4, so the big head's bones 5 and 6, the corrected bones 7 to 10 and
    // the hand at 50 are all absent while every one of those features is asked for.
    RpClump* small = MkFigure(MkHumanoidBones(5, 40), true);
    std::vector<std::vector<MkBoneKey>> none(5);
    RtAnimAnimation* anim = MkBoneAnimation(MkHumanoidBones(5, 40), none, 2.0f);
    _MYBOWLER b = {};
    b.clump = small;
    b.leftHanded = 1;
    b.animation = ANIM_IDLE2;
    b.animations[ANIM_IDLE2] = anim;
    InitHAnimation(small, &b.animations[ANIM_IDLE2]);
    BigHeadMode = 1;
    RwFrameGetMatrix(RpClumpGetFrame(ball))->pos = RwV3d{1, 2, 3};
    // Returns 0 because 0.5 of an animation 2.0 long has not reached its end.
    EXPECT_EQ(UpdateBowlerAnimation(&b, 0.5f), 0);
    EXPECT_FLOAT_EQ(RwFrameGetMatrix(RpClumpGetFrame(ball))->pos.x, 1.0f) << "no bone 50: the ball stays";
    // The figure goes first, since its hierarchy still refers to the animation.
    RpClumpDestroy(small);
    RtAnimAnimationDestroy(anim);

    // Without an animation nothing recomputes the bones each frame: the edits are not applied,
    // so they never pile up frame after frame.
    RpClump* still = MkFigure(MkHumanoidBones(17, 60), true);
    _MYBOWLER c = {};
    c.clump = still;
    c.animation = ANIM_IDLE2;
    for (int frame = 0; frame < 3; frame++)
        UpdateBowlerAnimation(&c, 1.0f);
    // Seventeen bones do include the head at 6. Doubling it on each of the three frames would have
    // left a length of 8 instead of 1.
    EXPECT_NEAR(RwV3dLength(&Bones(&c)[6].right), 1.0f, 1e-5f);
    BigHeadMode = 0;
    RpClumpDestroy(still);
}

// Draw-time lights as the bowler's atomic sees them.
RwRGBAReal sAmbientAtDraw;
// Copies and not pointers, because the lights are changed back before BowlerDraw returns and the
// values in force during drawing would be lost.
RwMatrix sLightAtDraw;
RpLight* sAmbient = nullptr;
RpLight* sDirectional = nullptr;
// Stands in for the atomic's render callback, records the lights and then hands on to the default
// rendering, so the atomic still shows up in the trace.
RpAtomic* SpyRender(RpAtomic* atomic)
{
    sAmbientAtDraw = *RpLightGetColor(sAmbient);
    sLightAtDraw = *RwFrameGetLTM(RpLightGetFrame(sDirectional));
    return AtomicDefaultRenderCallBack(atomic);
}

TEST_F(BowlerModels, DrawingLightsTheFigureFromBesideTheCamera)
{
    BowlerLoadModelFiles();
    _MYBOWLER b;
    Attach(&b, BOWLER_ALIEN);
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(b.clump, GetAtomic, &atomic);
    RpAtomicSetRenderCallBack(atomic, SpyRender);
    sAmbient = bundle.ambient;
    sDirectional = bundle.directional;
    RwFrame* camera = RwCameraGetFrame(bundle.camera);
    const RwV3d eye = {0, 80, -295};
    // Replacing the frame's matrix with a pure translation also clears any rotation, so the
    // expected light direction depends on the 25 degree turn alone.
    RwFrameTranslate(camera, &eye, rwCOMBINEREPLACE);
    const RwMatrix light = *RwFrameGetMatrix(RpLightGetFrame(bundle.directional));
    // The fixture's ball has no atomic and would draw nothing, so counting needs one with
    // geometry.
    RpClump* drawnBall = MkClump({MkSphere(4.275f, 6, 8)}, {MkMaterial{}}, false, true);
    BowlingBall = drawnBall;
    struct Case {
        int level;
        RwRGBAReal ambient;
    } cases[] = {{1, {0.1f, 0.1f, 0.3f, 1}}, {0, {0.2f, 0.2f, 0.2f, 1}}, {5, {0.1f, 0.1f, 0.1f, 1}}};
    for (const Case& c : cases) {
        CurrentLevel = c.level;
        for (int withBall : {0, 1}) {
            // Cleared before each draw, so the count below covers this one alone.
            RwTraceClear();
            ASSERT_TRUE(RwCameraBeginUpdate(bundle.camera));
            BowlerDraw(&b, withBall);
            RwCameraEndUpdate(bundle.camera);
            EXPECT_FLOAT_EQ(sAmbientAtDraw.red, c.ambient.red) << c.level;
            EXPECT_FLOAT_EQ(sAmbientAtDraw.blue, c.ambient.blue) << c.level;
            // The light looks along the camera turned 25 degrees about y.
            EXPECT_NEAR(sLightAtDraw.at.x, std::sin(25.0f * rwPI / 180.0f), 1e-4f);
            EXPECT_NEAR(sLightAtDraw.pos.y, 80.0f, 1e-4f);
            int atomics = 0;
            for (const RwTraceRecord& r : bowlertest::Records(rwTRACEATOMIC))
                atomics += r.object != nullptr;
            // One atomic for the figure, and a second only when the ball is asked for.
            EXPECT_EQ(atomics, 1 + withBall) << c.level;
            EXPECT_FLOAT_EQ(RpLightGetColor(bundle.ambient)->red, 0.0f) << "ambient black after";
            EXPECT_TRUE(Same(*RwFrameGetMatrix(RpLightGetFrame(bundle.directional)), light)) << "light restored";
        }
    }
    RpClumpDestroy(drawnBall);
}

}  // namespace
