// Animation utilities on small models made with the model kit (recording backend).
#include "bowler/dmorph.h"
#include "bowler/hanim.h"
#include "bowler/uvanimate.h"
#include "bowler_support.h"
#include "modelkit.h"
#include "shell/debug.h"

#include <cmath>
#include <string>

namespace {

using bowlertest::BowlerWorld;

// A 17-bone figure playing a 30-unit animation in which only bone 10, the head, has keys. Any turn
// seen in the head's matrix therefore comes from its own track.
struct AnimationUtilities : BowlerWorld {
    std::vector<MkBone> bones = MkHumanoidBones(17, 70);
    RpClump* figure = nullptr;
    RtAnimAnimation* anim = nullptr;

    void SetUp() override
    {
        BowlerWorld::SetUp();
        figure = MkFigure(bones, true);
        ASSERT_NE(figure, nullptr);
        std::vector<std::vector<MkBoneKey>> tracks(bones.size());
        // The head turns about x from 0 degrees at time 0 to 30 at time 15, and back to 0 at time
        // 30. The other tracks stay empty.
        tracks[10] = {{0, {1, 0, 0}, 0, {0, 0, 0}}, {15, {1, 0, 0}, 30, {0, 0, 0}}, {30, {1, 0, 0}, 0, {0, 0, 0}}};
        anim = MkBoneAnimation(bones, tracks, 30.0f);
        ASSERT_NE(anim, nullptr);
        InitHAnimation(figure, &anim);
    }
    void TearDown() override
    {
        // The figure goes first because its hierarchy still refers to the animation. Both must go
        // before the base TearDown closes the engine.
        RpClumpDestroy(figure);
        RtAnimAnimationDestroy(anim);
        BowlerWorld::TearDown();
    }
};

// A restart callback returns a fraction of the animation's length, here 0.25 * 30 = 7.5. It
// answers 0 for any argument but 7, so a restart at 7.5 also proves that the argument was passed
// through.
float JumpToQuarter(int arg) { return arg == 7 ? 0.25f : 0.0f; }

TEST_F(AnimationUtilities, EndFlagsSectionsAndStepsBack)
{
    // A 30-unit animation at 1.0 a call: the end on the 30th call, then on from the wrapped time.
    for (int call = 1; call <= 29; call++)
        ASSERT_EQ(UpdateHAnimation(figure, 1.0f), 0) << "call " << call;
    // Landing exactly on the end raises the flag but leaves the time at 30; the wrap waits for the
    // next call.
    EXPECT_EQ(UpdateHAnimation(figure, 1.0f), 1);
    EXPECT_FLOAT_EQ(GetHAnimProgress(figure), 30.0f);
    EXPECT_EQ(UpdateHAnimation(figure, 1.0f), 0) << "the pass ended on the call before";
    EXPECT_FLOAT_EQ(GetHAnimProgress(figure), 1.0f);
    // 1 + 29.5 = 30.5 passes the end, so this call raises the flag and wraps at once, keeping the
    // 0.5 left over.
    EXPECT_EQ(UpdateHAnimation(figure, 29.5f), 1) << "a step past the end";
    EXPECT_FLOAT_EQ(GetHAnimProgress(figure), 0.5f);

    // An endFraction of 0 selects UpdateHAnimation, any other value UpdateHAnimationSection. With
    // 0.8 the section ends at 0.8 * 30 = 24. So 23 + 1 restarts at 0, and 23.5 + 1 restarts at 7.5
    // with the extra 0.5 dropped. Below zero the length is added: 1 - 2 + 30 = 29.
    struct Case {
        const char* what;
        float start, dt, endFraction;
        float (*jump)(int);
        int arg;
        int flag;
        float time;
    } cases[] = {
        {"dt < 0 steps back", 10, -2, 0, nullptr, 0, 0, 8},
        {"dt < 0 wraps below 0", 1, -2, 0, nullptr, 0, 0, 29},
        {"section: before 80 %", 20, 1, 0.8f, nullptr, 0, 0, 21},
        {"section: 80 % restarts at 0", 23, 1, 0.8f, nullptr, 0, 1, 0},
        {"section: the jump picks the restart", 23.5f, 1, 0.8f, JumpToQuarter, 7, 1, 7.5f},
        {"section: dt < 0 never raises the flag", 24, -1, 0.8f, nullptr, 0, 0, 23},
    };
    for (const Case& c : cases) {
        // Setting the animation again clears what the previous row left, such as an end already
        // reported. The start time can then be written straight into the hierarchy.
        SetHAnimation(figure, &anim, nullptr);
        RpHAnimHierarchySetCurrentAnimTime(GetHierarchy(figure), c.start);
        const int flag = c.endFraction > 0 ? UpdateHAnimationSection(figure, c.dt, c.endFraction, c.jump, c.arg)
                                           : UpdateHAnimation(figure, c.dt);
        EXPECT_EQ(flag, c.flag) << c.what;
        EXPECT_NEAR(GetHAnimProgress(figure), c.time, 1e-4f) << c.what;
    }

    // The bones follow: the head's key at 15 turns it 30 degrees about x.
    SetHAnimation(figure, &anim, nullptr);
    // One step from 0 to the middle key. The head's parents have no keys, so up.z is just sin(30
    // degrees) = 0.5.
    UpdateHAnimation(figure, 15.0f);
    const RwMatrix& head = RpHAnimHierarchyGetMatrixArray(GetHierarchy(figure))[10];
    EXPECT_NEAR(head.up.z, std::sin(30.0f * rwPI / 180.0f), 1e-3f);
}

TEST_F(AnimationUtilities, HierarchyOnAChildFrameAndClumpsWithout)
{
    // MkFigure puts the hierarchy on bone 0's frame below the root: the walk finds it.
    ASSERT_EQ(RpHAnimFrameGetHierarchy(RpClumpGetFrame(figure)), nullptr);
    EXPECT_NE(GetHierarchy(figure), nullptr);

    MkMaterial grey;
    // A clump without a hierarchy must pass through every utility unharmed: the setters do nothing
    // and the updates return 0.
    RpClump* plain = MkClump({MkBox(1, 1, 1)}, {grey}, false, true);
    EXPECT_EQ(GetHierarchy(plain), nullptr);
    EXPECT_EQ(GetHierarchy(nullptr), nullptr);
    InitHAnimation(plain, &anim);
    SetHAnimation(plain, &anim, nullptr);
    EXPECT_EQ(UpdateHAnimation(plain, 1.0f), 0);
    EXPECT_EQ(UpdateHAnimationSection(plain, 1.0f, 0.5f, nullptr, 0), 0);
    EXPECT_EQ(GetHAnimProgress(plain), 0.0f);
    RpClumpDestroy(plain);

    // A figure with a hierarchy but no animation: nothing to advance.
    RpClump* still = MkFigure(bones, true);
    EXPECT_EQ(UpdateHAnimation(still, 1.0f), 0);
    // The utilities take the address of an animation pointer, so "no animation" is a valid address
    // holding null.
    RtAnimAnimation* none = nullptr;
    InitHAnimation(still, &none);
    EXPECT_EQ(UpdateHAnimation(still, 1.0f), 0);
    RpClumpDestroy(still);
}

TEST_F(AnimationUtilities, MissingFilesLeaveThePointersNull)
{
    std::string log;
    // DebugSetSink takes a plain function, so the lambda cannot capture the log and reaches it
    // through this static pointer. It is assigned on a separate line so that a repeated run points
    // at its own log.
    static std::string* sink;
    sink = &log;
    DebugSetSink([](const char* line) { *sink += line; });
    // A copy that starts non-null: the null check below then proves that the failed load cleared
    // it, and the fixture keeps its own pointer for TearDown.
    RtAnimAnimation* read = anim;
    LoadHAnimation("ART\\NOWHERE\\GONE.ANM", figure, &read);
    EXPECT_EQ(read, nullptr);
    EXPECT_NE(log.find("GONE.ANM"), std::string::npos);

    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(figure, GetAtomic, &atomic);
    // Any non-null address will do, as it is never followed. It only shows that CreateMorph clears
    // the pointer when it fails.
    RpDMorphAnimation* morph = reinterpret_cast<RpDMorphAnimation*>(&log);
    EXPECT_EQ(CreateMorph(atomic, "ART\\NOWHERE\\GONE.DMA", &morph), 0);
    EXPECT_EQ(morph, nullptr);
    EXPECT_EQ(CreateMorph(nullptr, "X.DMA", &morph), 0);
    // The pointer is already null here, and the next call passes no pointer at all. Both must
    // return quietly.
    DestroyDMorph(&morph);
    DestroyDMorph(nullptr);
    AdvanceAnimation(atomic, 1.0f);  // no animation: nothing
    AdvanceAnimation(nullptr, 1.0f);
    // The sink writes to a local string, so it must be removed before the string goes out of
    // scope.
    DebugSetSink(nullptr);
}

TEST_F(AnimationUtilities, MorphDurationsAndAdvance)
{
    // Three tracks: two frames of length 10, one of 4 and one of 7. The lengths differ so that a
    // changed one can be told from one left alone.
    RpDMorphAnimation* morph = MkDMorphAnimation({{{0, 1, 10}, {1, 0, 10}}, {{0, 1, 4}}, {{0, 1, 7}}}, true);
    ASSERT_NE(morph, nullptr);
    duration[0] = 2.0f;
    duration[1] = 3.0f;
    ChangeAnimationDurations(&morph);
    // The durations are globals shared with other code, so they go back to 1 once they have been
    // applied.
    duration[0] = duration[1] = 1.0f;
    RwReal length = 0;
    // A duration replaces the length of each frame and is not shared out over the track: both
    // frames go from 10 to 2.
    for (RwUInt32 f = 0; f < 2; f++) {
        ASSERT_NE(RpDMorphAnimationFrameGet(morph, 0, f, nullptr, nullptr, &length, nullptr), nullptr);
        EXPECT_FLOAT_EQ(length, 2.0f);
    }
    RpDMorphAnimationFrameGet(morph, 1, 0, nullptr, nullptr, &length, nullptr);
    EXPECT_FLOAT_EQ(length, 3.0f);
    RpDMorphAnimationFrameGet(morph, 2, 0, nullptr, nullptr, &length, nullptr);
    EXPECT_FLOAT_EQ(length, 7.0f) << "only the first two tracks";

    MkMaterial grey;
    RpClump* box = MkClump({MkBox(1, 1, 1)}, {grey}, false, true);
    // The animation blends between morph targets 0 and 1, so the box needs a second target before
    // it can play.
    ASSERT_TRUE(MkAddMorphTarget(box, MkNormalDeltas(box, 0.5f)));
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(box, GetAtomic, &atomic);
    RpDMorphAtomicSetAnimation(atomic, morph);
    AdvanceAnimation(atomic, 1.5f);
    EXPECT_FLOAT_EQ(RpDMorphAtomicGetAnimTime(atomic), 1.5f);
    // Detached first, so the atomic does not keep a pointer to an animation that is about to be
    // destroyed.
    RpDMorphAtomicSetAnimation(atomic, nullptr);
    RpClumpDestroy(box);
    DestroyDMorph(&morph);
    EXPECT_EQ(morph, nullptr);
}

TEST_F(AnimationUtilities, TextureCoordinatesScrollOnlySetsThatExist)
{
    MkMaterial grey;
    RpClump* plane = MkClump({MkPlane(4, 4, 1, 1)}, {grey}, false, true);
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(plane, GetAtomic, &atomic);
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    // Taken as a copy, because the scroll writes to this same array. RenderWare numbers the sets
    // from 1 here while AnimateAtomicUV counts from 0, so set 1 here is set 0 there.
    const RwTexCoords before = RpGeometryGetVertexTexCoords(g, 1)[0];
    struct Case {
        int set;
        int result;
        float du;
    } cases[] = {{0, 1, 0.25f}, {1, 0, 0}, {2, 0, 0}, {-1, 0, 0}};  // no second set on this plane
    for (const Case& c : cases)
        EXPECT_EQ(AnimateAtomicUV(atomic, 0.25f, -0.5f, c.set), c.result) << "set " << c.set;
    // One step of 0.25 and -0.5 in total shows that the three refused sets did not move the first
    // one either.
    const RwTexCoords after = RpGeometryGetVertexTexCoords(g, 1)[0];
    EXPECT_FLOAT_EQ(after.u, before.u + 0.25f);
    EXPECT_FLOAT_EQ(after.v, before.v - 0.5f);
    EXPECT_EQ(AnimateAtomicUV(nullptr, 1, 1, 0), 0);
    RpClumpDestroy(plane);
}

TEST_F(AnimationUtilities, MaterialSwaps)
{
    MkMaterial red, blue;
    red.colour = {255, 0, 0, 255};
    blue.colour = {0, 0, 255, 255};
    MkMesh two = MkBox(1, 1, 1, 0);
    // The box has 12 triangles, two a side. The first six keep material 0 and the rest take
    // material 1.
    for (size_t k = 6; k < two.tris.size(); k++)
        two.tris[k].mat = 1;
    RpClump* box = MkClump({two}, {red, blue}, false, true);
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(box, GetAtomic, &atomic);
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    RpMaterial* first = RpGeometryGetMaterial(g, 0);
    RpMaterial* second = RpGeometryGetMaterial(g, 1);
    RpMaterial* green = RpMaterialCreate();

    // The new material joins the end of the list, so the indices 0 and 1 that the triangles hold
    // still mean the same materials.
    AtomicAddMaterial(atomic, green);
    EXPECT_EQ(RpGeometryGetNumMaterials(g), 3);
    EXPECT_EQ(RpGeometryGetTriangles(g)[0].matIndex, 0) << "no triangle changes";

    AtomicChangeMaterial(atomic, second, green);
    int onGreen = 0, onSecond = 0;
    for (int k = 0; k < RpGeometryGetNumTriangles(g); k++) {
        // Looks each triangle's material up through the list, so the count holds whether the swap
        // changed the list or the triangles' indices.
        RpMaterial* m = RpGeometryGetMaterial(g, RpGeometryGetTriangles(g)[k].matIndex);
        onGreen += m == green;
        onSecond += m == second;
    }
    EXPECT_EQ(onGreen, 6);
    EXPECT_EQ(onSecond, 0);
    AtomicChangeMaterial(atomic, nullptr, green);  // not in the list: nothing
    // The list has no entry 9, so this must change nothing.
    AtomicChangeMaterialIndex(atomic, 9, green);
    AtomicChangeMaterialIndex(atomic, 0, second);
    EXPECT_EQ(RpGeometryGetMaterial(g, RpGeometryGetTriangles(g)[0].matIndex), second);
    (void)first;
    // Drops the reference that RpMaterialCreate gave the test. The geometry holds its own until
    // the box is destroyed.
    RpMaterialDestroy(green);
    RpClumpDestroy(box);
}

}  // namespace
