// The generated character archives: skeletons, casters, materials and animations as the game
// needs them, and every figure on the floor in every resident animation (recording backend).
#include "archive/fucuse.h"
#include "bowler_support.h"
#include "rpskin.h"
#include "rtanim.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using bowlertest::BowlerWorld;

// Static helpers that load a clump and reach its atomic and skin. A clump returned by Read belongs
// to the caller, who must destroy it.
struct CharacterArchives : BowlerWorld {
    static RpClump* Read(const std::string& path)
    {
        RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
        if (!s)
            return nullptr;
        // Finding the chunk leaves the stream just past the clump's header, where
        // RpClumpStreamRead has to start. A file with no clump gives null, the same result as a
        // file that does not open.
        RpClump* c = RwStreamFindChunk(s, rwID_CLUMP, nullptr, nullptr) ? RpClumpStreamRead(s) : nullptr;
        RwStreamClose(s, nullptr);
        return c;
    }
    static RpAtomic* First(RpClump* c)
    {
        RpAtomic* a = nullptr;
        RpClumpForAllAtomics(c, GetAtomic, &a);
        return a;
    }
    // Nothing is checked on the way, so the clump must be non-null and hold an atomic with
    // geometry. The test asserts the clumps before it calls this.
    static RpSkin* SkinOf(RpClump* c) { return RpSkinGeometryGetSkin(RpAtomicGetGeometry(First(c))); }
};

TEST_F(CharacterArchives, SkeletonsCastersMaterialsAndAnimations)
{
    RwTexDictionarySetCurrent(RwTexDictionaryCreate());  // the models' texture names resolve to nothing here
    // One archive is open at a time. All reads of a character fall between FUCOpen and FUCClose,
    // and both clumps are destroyed before the next character starts.
    for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
        const BowlerFileEntry& f = aBowlerFiles[m];
        const std::string folder = f.folder;
        ASSERT_EQ(FUCOpen(const_cast<char*>(("GCNFUCS/" + folder + ".FUC").c_str()), 0, 0), 1) << folder;
        const std::string path = "ART\\BOWLERS\\" + folder + "\\";
        RpClump* model = Read(path + f.modelFile);
        RpClump* caster = Read(path + f.shadowFile);
        ASSERT_NE(model, nullptr) << folder;
        ASSERT_NE(caster, nullptr) << folder;

        // At least 51 bones, node ids equal to their indices (the hand bones 30 and 50 where the
        // game looks for them), one skin bone per node.
        RpHAnimHierarchy* h = GetHierarchy(model);
        ASSERT_NE(h, nullptr) << folder;
        EXPECT_GE(h->numNodes, 51) << folder;
        // The lookup turns a node id into its index in the hierarchy. Landing on 30 and 50 matters
        // because code that takes a hand's matrix indexes the bone array directly.
        EXPECT_EQ(RpHAnimIDGetIndex(h, f.leftHandBone), 30) << folder;
        EXPECT_EQ(RpHAnimIDGetIndex(h, f.rightHandBone), 50) << folder;
        RpSkin* skin = SkinOf(model);
        ASSERT_NE(skin, nullptr) << folder;
        EXPECT_EQ(static_cast<RwInt32>(RpSkinGetNumBones(skin)), h->numNodes) << folder;

        // The caster: the same skeleton and skin, fewer triangles.
        RpHAnimHierarchy* hc = GetHierarchy(caster);
        ASSERT_NE(hc, nullptr) << folder;
        ASSERT_EQ(hc->numNodes, h->numNodes) << folder;
        // The flags hold the push and pop steps that describe the tree, so equal ids and equal
        // flags in the same order mean the same parent for every bone. One animation can then
        // drive both figures.
        for (int k = 0; k < h->numNodes; k++) {
            EXPECT_EQ(hc->pNodeInfo[k].nodeID, h->pNodeInfo[k].nodeID) << folder << " bone " << k;
            EXPECT_EQ(hc->pNodeInfo[k].flags, h->pNodeInfo[k].flags) << folder << " bone " << k;
        }
        RpSkin* casterSkin = SkinOf(caster);
        ASSERT_NE(casterSkin, nullptr) << folder;
        ASSERT_EQ(RpSkinGetNumBones(casterSkin), RpSkinGetNumBones(skin)) << folder;
        // The comparison is byte for byte with no tolerance, so the caster's inverse bind matrices
        // have to be identical to the model's and not merely close.
        EXPECT_EQ(std::memcmp(RpSkinGetSkinToBoneMatrices(casterSkin), RpSkinGetSkinToBoneMatrices(skin),
                              sizeof(RwMatrix) * RpSkinGetNumBones(skin)),
                  0)
            << folder << ": the same bind pose";
        RpGeometry* g = RpAtomicGetGeometry(First(model));
        EXPECT_LT(RpGeometryGetNumTriangles(RpAtomicGetGeometry(First(caster))), RpGeometryGetNumTriangles(g));

        // Lit, no prelit colours; materials name only the character's own textures.
        for (RpClump* c : {model, caster}) {
            RpGeometry* cg = RpAtomicGetGeometry(First(c));
            EXPECT_TRUE(RpGeometryGetFlags(cg) & rpGEOMETRYLIGHT) << folder;
            EXPECT_EQ(RpGeometryGetPreLightColors(cg), nullptr) << folder;
        }
        for (int k = 0; k < RpGeometryGetNumMaterials(g); k++) {
            RwTexture* t = RpMaterialGetTexture(RpGeometryGetMaterial(g, k));
            if (!t)
                continue;
            bool listed = false;
            // The list has room for 15 names and ends early at the first null. The name comparison
            // is case-sensitive.
            for (int i = 0; i < 15 && f.textures[i]; i++)
                listed |= std::strcmp(f.textures[i], RwTextureGetName(t)) == 0;
            EXPECT_TRUE(listed) << folder << " names " << RwTextureGetName(t);
        }

        // The seven resident animations, on the skeleton; the approach at least 3.95 long.
        for (int k = 0; k < 7; k++) {
            // Slot 0 does not take its name from animationFiles: the approach type picks the file,
            // with 0, 1 and 2 each naming one and any other value falling to STROKERL.ANM. The
            // other six slots use the table.
            const char* name = k == 0 ? (f.approachType == 0   ? "APPR.ANM"
                                         : f.approachType == 1 ? "APPRL.ANM"
                                         : f.approachType == 2 ? "STROKER.ANM"
                                                               : "STROKERL.ANM")
                                      : f.animationFiles[k];
            RtAnimAnimation* a = RtAnimAnimationRead((path + name).c_str());
            ASSERT_NE(a, nullptr) << folder << " " << name;
            // A keyframe animation carries one track per node, so a different count could not be
            // played on this skeleton.
            EXPECT_EQ(static_cast<RwInt32>(RtAnimAnimationGetNumNodes(a)), h->numNodes) << folder << " " << name;
            if (k == 0) {
                EXPECT_GE(a->duration, 3.95f) << folder;
            }
            RtAnimAnimationDestroy(a);
        }
        FUCClose();
        RpClumpDestroy(model);
        RpClumpDestroy(caster);
    }
    // The dictionary is fetched before the current one is cleared, since no other pointer to it
    // was kept, and it is destroyed only once it is no longer current.
    RwTexDictionary* scratch = RwTexDictionaryGetCurrent();
    RwTexDictionarySetCurrent(nullptr);
    RwTexDictionaryDestroy(scratch);
}

// The lowest skinned vertex of the bowler's model in the world.
float Lowest(_MYBOWLER* b)
{
    RpAtomic* a = nullptr;
    RpClumpForAllAtomics(b->clump, GetAtomic, &a);
    RpGeometry* g = RpAtomicGetGeometry(a);
    RpSkin* skin = RpSkinGeometryGetSkin(g);
    // Skinning is done by hand in two steps: the inverse bind matrix takes a vertex from model
    // space into its bone's space, then the bone's current matrix takes it into the world. The
    // hierarchy's matrices must have been updated for the wanted time first, or the result
    // describes an older pose.
    const RwMatrix* inverse = RpSkinGetSkinToBoneMatrices(skin);
    const RwUInt32* index = RpSkinGetVertexBoneIndices(skin);
    const RwMatrix* bones = RpHAnimHierarchyGetMatrixArray(GetHierarchy(b->clump));
    const RwV3d* v = RpMorphTargetGetVertices(RpGeometryGetMorphTarget(g, 0));
    // Starts above any real height, so the first vertex replaces it. A geometry without vertices
    // would return 1e9 and fail the floor check.
    float low = 1e9f;
    for (int i = 0; i < RpGeometryGetNumVertices(g); i++) {
        RwV3d local, world;
        // Four bone indices are packed into one word and the lowest byte is the first, so a low
        // byte of 0x32 selects bone 50. A vertex blended between bones would come out wrong here,
        // because the weights are not read.
        const RwUInt32 bone = index[i] & 0xff;  // the figures are weighted to one bone
        RwV3dTransformPoint(&local, &v[i], &inverse[bone]);
        RwV3dTransformPoint(&world, &local, &bones[bone]);
        low = std::min(low, world.y);
    }
    return low;
}

TEST_F(CharacterArchives, EveryFigureStandsOnTheFloorInEveryResidentAnimation)
{
    BowlerLoadModelFiles();
    for (int level : {0, 8}) {
        CurrentLevel = level;
        for (int m = 0; m < NUM_BOWLER_MODELS; m++) {
            _MYBOWLER b;
            Attach(&b, static_cast<BowlerModelType>(m));
            BowlerPose idle;
            ASSERT_TRUE(BowlerGetPose(ANIM_IDLE2, b.model, b.approachType, 0, &idle));
            BowlerPose castle;
            // Only the difference of the two idle heights counts: with 36.6 on the ordinary floor
            // and 34.6 in the castle, the feet are expected at -2.0.
            BowlerGetPose(ANIM_IDLE2, b.model, b.approachType, 1, &castle);
            // The castle floor lies lower by the table's difference.
            const float floor = level == 8 ? castle.position[1] - idle.position[1] : 0.0f;
            for (int anim = ANIM_APPROACH; anim <= ANIM_STEPL; anim++) {
                // The reset undoes any pose or movement left by the previous animation. The idle
                // must then be set before the animation under test, because an animation without a
                // pose of its own inherits whatever was there.
                ResetBowler(&b);
                BowlerSetAnimation(&b, ANIM_IDLE2);  // the steps keep the idle's pose
                BowlerSetAnimation(&b, static_cast<BowlerAnimationType>(anim));
                const float length = b.animations[anim]->duration;
                // Takes 21 evenly spaced samples including both ends, so an animation 4 long is
                // looked at every 0.2.
                for (int step = 0; step <= 20; step++) {
                    // Each sample starts the animation again and then jumps to its time, so it
                    // does not depend on the sample before it. The matrices are updated last, as
                    // Lowest reads them.
                    SetHAnimation(b.clump, &b.animations[anim], nullptr);
                    RpHAnimHierarchySetCurrentAnimTime(GetHierarchy(b.clump), length * static_cast<float>(step) / 20);
                    RpHAnimHierarchyUpdateMatrices(GetHierarchy(b.clump));
                    // The tolerance works both ways: a figure sinking into the floor fails just
                    // like one floating above it.
                    EXPECT_NEAR(Lowest(&b), floor, 1.5f) << aBowlerFiles[m].folder << " animation " << anim << " at "
                                                         << length * step / 20 << " level " << level;
                }
            }
        }
    }
}

}  // namespace
