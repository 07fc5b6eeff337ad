// Hierarchical animation, skinning and delta morphs.
#include "engine_fixture.h"
#include "world/rpworldint.h"

#include <cmath>

namespace {
// Two bones: bone 0 on the clump's child frame, bone 1 one unit up from it. Vertex 0 follows
// bone 1 only; vertex 1 is shared half and half.
struct TwoBoneFigure {
    RpClump* clump;
    RpAtomic* atomic;
    RpHAnimHierarchy* hierarchy;
    RtAnimAnimation* anim;

    TwoBoneFigure()
    {
        clump = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RwFrame* b0 = RwFrameCreate();
        RwFrame* b1 = RwFrameCreate();
        // The chain is clump frame, bone 0, bone 1, so whatever moves the clump's frame carries
        // both bones along.
        RwFrameAddChild(root, b0);
        RwFrameAddChild(b0, b1);
        RwV3d up = {0, 1, 0};
        RwFrameTranslate(b1, &up, rwCOMBINEREPLACE);
        RpClumpSetFrame(clump, root);
        // These ids are the link between frames and hierarchy nodes: they match the ids array
        // below, entry by entry.
        RpHAnimFrameSetID(b0, 10);
        RpHAnimFrameSetID(b1, 11);
        RwInt32 ids[2] = {10, 11};
        // Bone 1 is the last node and has no children, so it carries the pop flag; bone 0 has a
        // child and does not.
        RwUInt32 flags[2] = {0, rpHANIMPOPPARENTMATRIX};
        hierarchy = RpHAnimHierarchyCreate(2, flags, ids, rpHANIMHIERARCHYUPDATEMODELLINGMATRICES, 0);
        RpHAnimFrameSetHierarchy(b0, hierarchy);
        // Attaching looks up each node's frame by id below the frame that holds the hierarchy, so
        // the ids, the frame links and the hierarchy on bone 0 must all be in place first.
        RpHAnimHierarchyAttach(hierarchy);

        RpGeometry* g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
        RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
        v[0] = {0, 2, 0};
        v[1] = {1, 0.5f, 0};
        v[2] = {0, 0, 0};
        RpGeometryTriangleSetVertexIndices(g, RpGeometryGetTriangles(g), 0, 1, 2);
        RwMatrixWeights w[3] = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
        // One byte per bone index, lowest byte first, paired with the weights in the same order.
        // 0x0100 reads as bone 0 then bone 1, each weighted 0.5 above; vertex 0 has index 1 with
        // the full weight.
        RwUInt32 idx[3] = {1, 0x0100, 0};  // vertex 1: bones 0 and 1
        RwMatrix inv[2];
        RwMatrixSetIdentity(&inv[0]);
        RwMatrixSetIdentity(&inv[1]);
        // Takes a vertex from model space into bone 1's rest space. Bone 1 rests at y = 1, so
        // vertex 0 at (0, 2) becomes (0, 1) and vertex 1 at (1, 0.5) becomes (1, -0.5).
        inv[1].pos = {0, -1, 0};
        RpSkinGeometrySetSkin(g, RpSkinCreate(3, 2, w, idx, inv));
        atomic = RpAtomicCreate();
        RpAtomicSetGeometry(atomic, g, 0);
        RpAtomicSetFrame(atomic, root);
        // Drops the creator's reference only; the atomic holds its own and keeps the geometry
        // alive.
        RpGeometryDestroy(g);
        RpClumpAddAtomic(clump, atomic);
        RpSkinAtomicSetHAnimHierarchy(atomic, hierarchy);

        // Bone 1 turns from 0 to 90 degrees about z over one time unit; bone 0 rests.
        anim = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, 4, 0, 1.0f);
        RpHAnimKeyFrame* k = static_cast<RpHAnimKeyFrame*>(anim->pFrames);
        // A quaternion holds the half angle: for 90 degrees about z, both sin 45 and cos 45 are
        // the root of one half.
        const float s = std::sqrt(0.5f);
        // Keys are ordered by time, with one key per bone in node order at time 0. Each later key
        // points back to the previous key of the same bone, so k[2] follows k[0] and k[3] follows
        // k[1].
        k[0] = {nullptr, 0.0f, {{0, 0, 0}, 1}, {0, 0, 0}};
        k[1] = {nullptr, 0.0f, {{0, 0, 0}, 1}, {0, 1, 0}};
        k[2] = {&k[0], 1.0f, {{0, 0, 0}, 1}, {0, 0, 0}};
        // The keys supply the bone's translation as well as its rotation, so the one unit up is
        // repeated in both keys of bone 1; without it the bone would drop onto bone 0.
        k[3] = {&k[1], 1.0f, {{0, 0, s}, s}, {0, 1, 0}};
    }
    ~TwoBoneFigure()
    {
        // The clump goes first, since the hierarchy on its frame may still be playing the
        // animation.
        RpClumpDestroy(clump);
        RtAnimAnimationDestroy(anim);
    }
    // Runs the atomic's pose step without drawing and returns the vertices. It uses the bone
    // matrices as they stand, so callers update the hierarchy first.
    std::vector<RwV3d> Posed()
    {
        std::vector<RwV3d> v, n;
        // Starts as FALSE so that the check below proves the pose step set it: skinned vertices
        // come out in world space.
        RwBool world = FALSE;
        EXPECT_TRUE(_rpAtomicPose(atomic, &v, &n, &world));
        EXPECT_TRUE(world);
        return v;
    }
};

// Each axis is a separate non-fatal check, so one bad vertex reports every axis that is off.
void ExpectNear(const RwV3d& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}
}  // namespace

TEST_F(WorldTest, SkinnedTwoBoneFigureFollowsTheAnimation)
{
    TwoBoneFigure fig;
    RwV3d shift = {10, 0, 0};
    // Moved before the matrices are updated, because the update is what brings the clump's
    // position into the bone matrices.
    RwFrameTranslate(RpClumpGetFrame(fig.clump), &shift, rwCOMBINEREPLACE);
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnim(fig.hierarchy, fig.anim));
    // Half of the one-unit turn, which gives the 45 degrees used below. The animation has to be
    // set before its time can be.
    ASSERT_TRUE(RpHAnimHierarchySetCurrentAnimTime(fig.hierarchy, 0.5f));
    ASSERT_TRUE(RpHAnimHierarchyUpdateMatrices(fig.hierarchy));
    // Bone 1 at 45 degrees: (x, y) -> (x c - y s, x s + y c), then up 1 and across 10.
    const float c = std::sqrt(0.5f);
    std::vector<RwV3d> v = fig.Posed();
    // Vertex 0 is (0, 1) in bone 1's space and turns to (-c, c), so it lands at about (9.293,
    // 1.707).
    ExpectNear(v[0], 10 - c, 1 + c, 0, "vertex on bone 1");
    // Vertex 1 is (1, -0.5) in bone 1's space, which puts it at about (11.061, 1.354) if bone 1
    // had it alone. Bone 0 alone would leave it at (11, 0.5), and the equal weights give the
    // midpoint.
    float bx = 10 + (c + 0.5f * c), by = 1 + (c - 0.5f * c);
    ExpectNear(v[1], (11 + bx) / 2, (0.5f + by) / 2, 0, "vertex shared by both bones");
    ExpectNear(v[2], 10, 0, 0, "vertex on bone 0");
    // The bone frames follow too (modelling matrices updated).
    RwFrame* b1 = fig.hierarchy->pNodeInfo[1].pFrame;
    // The right vector is where the x axis ends up, so its y part is the sine of the turn.
    EXPECT_NEAR(RwFrameGetLTM(b1)->right.y, c, 1e-4f);

    // Bone matrices edited after the update are drawn as edited.
    RpHAnimHierarchyGetMatrixArray(fig.hierarchy)[1].pos.z += 5.0f;
    // No matrix update comes before this pose, as that would rebuild the matrices from the keys
    // and lose the edit. The shift of 5 reaches each vertex by its weight for bone 1: 5, 2.5 and
    // 0.
    v = fig.Posed();
    EXPECT_NEAR(v[0].z, 5.0f, 1e-4f);
    EXPECT_NEAR(v[1].z, 2.5f, 1e-4f);
    EXPECT_NEAR(v[2].z, 0.0f, 1e-4f);
}

TEST_F(WorldTest, InterpolatorWrapsPastTheEndAndStepsBack)
{
    TwoBoneFigure fig;
    RpHAnimHierarchySetCurrentAnim(fig.hierarchy, fig.anim);
    int loops = 0;
    RpHAnimHierarchySetAnimLoopCallBack(
        fig.hierarchy,
        [](RtAnimInterpolator* i, void* d) -> RtAnimInterpolator* {
            ++*static_cast<int*>(d);
            return i;
        },
        &loops);
    // The hierarchy owns this interpolator and it is changed in place, so the pointer shows the
    // current time after each step below.
    RtAnimInterpolator* I = fig.hierarchy->currentAnim;
    RpHAnimHierarchyAddAnimTime(fig.hierarchy, 0.75f);
    RpHAnimHierarchyAddAnimTime(fig.hierarchy, 0.5f);  // 1.25: wraps to 0.25
    EXPECT_NEAR(I->currentTime, 0.25f, 1e-5f);
    EXPECT_EQ(loops, 1);
    RpHAnimHierarchyUpdateMatrices(fig.hierarchy);
    const RwMatrix& m = RpHAnimHierarchyGetMatrixArray(fig.hierarchy)[1];
    // Time 0.25 of a 90 degree turn is 22.5 degrees.
    EXPECT_NEAR(m.right.y, std::sin(22.5f * rwPI / 180.0f), 1e-4f) << "a quarter of the turn";
    // 0.25 - 0.5 is -0.25, and adding the duration of 1 gives 0.75, or 67.5 degrees.
    RpHAnimHierarchySubAnimTime(fig.hierarchy, 0.5f);  // back past the start: 0.75
    EXPECT_NEAR(I->currentTime, 0.75f, 1e-5f);
    RpHAnimHierarchyUpdateMatrices(fig.hierarchy);
    EXPECT_NEAR(RpHAnimHierarchyGetMatrixArray(fig.hierarchy)[1].right.y, std::sin(67.5f * rwPI / 180.0f), 1e-4f);
}

TEST_F(WorldTest, AnimationAndSkinnedClumpSurviveStreams)
{
    TwoBoneFigure fig;
    // Both objects share one stream and are read back in the order written, since the chunk search
    // only moves forward.
    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) {
        ASSERT_TRUE(RtAnimAnimationStreamWrite(fig.anim, s));
        ASSERT_NE(RpClumpStreamWrite(fig.clump, s), nullptr);
    });
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_ANIMANIMATION, nullptr, nullptr));
    RtAnimAnimation* anim = RtAnimAnimationStreamRead(s);
    ASSERT_NE(anim, nullptr);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_CLUMP, nullptr, nullptr));
    RpClump* clump = RpClumpStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(RtAnimAnimationGetNumNodes(anim), 2u);
    EXPECT_FLOAT_EQ(anim->duration, 1.0f);

    // The hierarchy rides on bone 0's frame, the ids on both bone frames, the skin on the geometry.
    RwFrame* root = RpClumpGetFrame(clump);
    RwFrame* b0 = nullptr;
    // Returning null ends the walk at the first child, which is bone 0 because the root has no
    // other.
    RwFrameForAllChildren(
        root,
        [](RwFrame* f, void* d) -> RwFrame* {
            *static_cast<RwFrame**>(d) = f;
            return nullptr;
        },
        &b0);
    RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(b0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(RpHAnimFrameGetID(b0), 10);
    EXPECT_EQ(h->pNodeInfo[1].flags, (RwInt32)rpHANIMPOPPARENTMATRIX);
    RpAtomic* a = FirstAtomic(clump);
    RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(a));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(RpSkinGetNumBones(skin), 2u);
    EXPECT_EQ(RpSkinGetVertexBoneIndices(skin)[1], 0x0100u);

    // Posed from the stream, the figure matches the original.
    RpHAnimHierarchyAttach(h);
    // The same bindings the figure's constructor makes are made here for the loaded objects,
    // before the animation is set and the matrices are updated.
    RpSkinAtomicSetHAnimHierarchy(a, h);
    RpHAnimHierarchySetCurrentAnim(h, anim);
    RpHAnimHierarchySetCurrentAnimTime(h, 1.0f);
    RpHAnimHierarchyUpdateMatrices(h);
    std::vector<RwV3d> v, n;
    RwBool world;
    ASSERT_TRUE(_rpAtomicPose(a, &v, &n, &world));
    // At 90 degrees (0, 1) turns to (-1, 0), and the bone's one unit up makes it (-1, 1).
    ExpectNear(v[0], -1, 1, 0, "vertex on bone 1 at 90 degrees");

    // A clone follows its own hierarchy.
    RpClump* clone = RpClumpClone(clump);
    RpAtomic* ca = FirstAtomic(clone);
    RpHAnimHierarchy* ch = RpSkinAtomicGetHAnimHierarchy(ca);
    ASSERT_NE(ch, nullptr);
    EXPECT_NE(ch, h);
    RwV3d t = {0, 0, 4};
    // Only the clone's root moves and only its hierarchy is updated, so z = 4 can appear only if
    // the cloned atomic is bound to the cloned hierarchy.
    RwFrameTranslate(RpClumpGetFrame(clone), &t, rwCOMBINEREPLACE);
    RpHAnimHierarchyUpdateMatrices(ch);
    ASSERT_TRUE(_rpAtomicPose(ca, &v, &n, &world));
    ExpectNear(v[0], -1, 1, 4, "the clone moved, the animation came along");
    // Both clumps go before the animation that their hierarchies play.
    RpClumpDestroy(clone);
    RpClumpDestroy(clump);
    RtAnimAnimationDestroy(anim);
}

TEST_F(WorldTest, DeltaMorphAdvancedPastItsEndLoops)
{
    RpGeometry* g = TriangleGeometry(0);
    ASSERT_NE(RpDMorphGeometryCreateDMorphTargets(g, 1), nullptr);
    RwV3d delta[3] = {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}};
    // Only positions morph, hence the single flag and the null arrays. A value of 1 lifts every
    // vertex by 2.
    ASSERT_NE(RpDMorphGeometryAddDMorphTarget(g, 0, delta, nullptr, nullptr, nullptr, rpDMORPHVERTICES), nullptr);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpGeometryDestroy(g);
    RpDMorphAtomicInitialize(a);
    // Up from 0 to 1 over 2 units, back down over 2: 4 units in all.
    RpDMorphAnimation* anim = RpDMorphAnimationCreate(1);
    RpDMorphAnimationCreateFrames(anim, 0, 2);
    // Runs from value 0 to 1 over 2 units, then continues with frame 1; the -1 on the next frame
    // ends the sequence.
    RpDMorphAnimationFrameSet(anim, 0, 0, 0.0f, 1.0f, 2.0f, 1);
    RpDMorphAnimationFrameSet(anim, 0, 1, 1.0f, 0.0f, 2.0f, -1);
    // Through a stream first.
    std::vector<RwUInt8> bytes = WriteToMemory([&](RwStream* s) { RpDMorphAnimationStreamWrite(anim, s); });
    // The original goes before the read, so the steps below can only be driven by the loaded copy.
    RpDMorphAnimationDestroy(anim);
    RwMemory mem;
    RwStream* s = ReadFromMemory(bytes, &mem);
    ASSERT_TRUE(RwStreamFindChunk(s, rwID_DMORPHANIMATION, nullptr, nullptr));
    anim = RpDMorphAnimationStreamRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(anim, nullptr);

    RpDMorphAtomicSetAnimation(a, anim);
    int loops = 0;
    RpDMorphAtomicSetAnimLoopCallBack(
        a,
        [](RpAtomic* at, void* d) -> RpAtomic* {
            ++*static_cast<int*>(d);
            return at;
        },
        &loops);
    // Each row adds dt to the state left by the row before. The third goes from 3 to 5 and wraps
    // to 1; the last goes from 1.5 to 8, which is two full periods, so it lands on 0 and the
    // callback runs twice.
    struct Step {
        float dt, time, value;
        int loops;
    } steps[] = {{1, 1, 0.5f, 0}, {2, 3, 0.5f, 0}, {2, 1, 0.5f, 1}, {0.5f, 1.5f, 0.75f, 1}, {6.5f, 0, 0, 3}};
    for (const Step& st : steps) {
        RpDMorphAtomicAddTime(a, st.dt);
        EXPECT_NEAR(RpDMorphAtomicGetAnimTime(a), st.time, 1e-5f) << "after +" << st.dt;
        EXPECT_NEAR(RpDMorphAtomicGetDMorphValues(a)[0], st.value, 1e-5f) << "at " << st.time;
        EXPECT_EQ(loops, st.loops) << "at " << st.time;
    }
    // Time 1 gives value 0.5 again, and half of the delta of 2 lifts vertex 1 from y = 0 to 1.
    RpDMorphAtomicAddTime(a, 1.0f);
    std::vector<RwV3d> v, n;
    RwBool world;
    ASSERT_TRUE(_rpAtomicPose(a, &v, &n, &world));
    // Without a skin the vertices stay in the atomic's own space.
    EXPECT_FALSE(world);
    EXPECT_NEAR(v[1].y, 1.0f, 1e-5f) << "delta x 0.5 on top of the base vertex";
    RpAtomicDestroy(a);
    RpDMorphAnimationDestroy(anim);
}
