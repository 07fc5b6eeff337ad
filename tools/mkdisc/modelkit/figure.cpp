// Model kit: skinned figures and their key-framed animations.
#include "modelkit.h"

#include "rpskin.h"
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Adds the offsets from bone b up to the root, whose parent is -1. Plain addition is enough
// because a bone at rest has an offset and no rotation.
static RwV3d RestPosition(const std::vector<MkBone>& bones, RwInt32 b)
{
    RwV3d p{0, 0, 0};
    for (RwInt32 k = b; k >= 0; k = bones[k].parent)
        p = RwV3d{p.x + bones[k].offset.x, p.y + bones[k].offset.y, p.z + bones[k].offset.z};
    return p;
}

// Node flags of a depth-first bone list: push when a later sibling follows, pop at a leaf.
static std::vector<RwUInt32> NodeFlags(const std::vector<MkBone>& bones)
{
    // The list must be depth first, so that a bone's whole subtree lies between it and its next
    // sibling. Push keeps the parent's matrix for that sibling and the pop at the end of the
    // subtree brings it back. In the humanoid list the left thigh (1) shares parent 0 with bones 4
    // and 7 and gets a push, while the left foot (3) has no child and gets a pop.
    const RwInt32 n = (RwInt32)bones.size();
    std::vector<RwUInt32> flags(n, 0);
    for (RwInt32 b = 0; b < n; b++) {
        bool hasChild = false, laterSibling = false;
        for (RwInt32 k = b + 1; k < n; k++) {
            if (bones[k].parent == b)
                hasChild = true;
            if (bones[k].parent == bones[b].parent && b != 0)
                laterSibling = true;
        }
        if (laterSibling)
            flags[b] |= rpHANIMPUSHPARENTMATRIX;
        if (!hasChild)
            flags[b] |= rpHANIMPOPPARENTMATRIX;
    }
    return flags;
}

RpClump* MkFigure(const std::vector<MkBone>& bones, bool lit, bool blend)
{
    MkEngineReady();
    const RwInt32 n = (RwInt32)bones.size();
    // A bone index has to fit the 8 bits it gets in the packed skin indices below, hence the limit
    // of 256.
    if (n < 1 || n > 256 || bones[0].parent != -1)
        return NULL;
    // Parents must come before their children: the frame loop looks up frames[parent] while it is
    // still filling the array, and RestPosition relies on it to reach the root.
    for (RwInt32 b = 1; b < n; b++)
        if (bones[b].parent < 0 || bones[b].parent >= b)
            return NULL;

    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    std::vector<RwFrame*> frames(n);
    for (RwInt32 b = 0; b < n; b++) {
        frames[b] = RwFrameCreate();
        RwFrameTranslate(frames[b], &bones[b].offset, rwCOMBINEREPLACE);
        RwFrameAddChild(b == 0 ? root : frames[bones[b].parent], frames[b]);
        // The ID is the bone's index and matches the ids handed to the hierarchy, which is how the
        // attach step finds the frame of a node.
        RpHAnimFrameSetID(frames[b], b);
    }
    std::vector<RwUInt32> flags = NodeFlags(bones);
    std::vector<RwInt32> ids(n);
    for (RwInt32 b = 0; b < n; b++)
        ids[b] = b;
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(n, flags.data(), ids.data(), (RpHAnimHierarchyFlag)0, 0);
    RpHAnimFrameSetHierarchy(frames[0], h);
    RpHAnimHierarchyAttach(h);

    // One box per bone, rigidly weighted (the joint ring shared with the parent when blending).
    // Lit figures take their colours from materials (one per bone colour); unlit ones from
    // prelit vertex colours.
    MkMesh mesh;
    std::vector<MkMaterial> mats;
    // Gives the material slot for a colour and adds a material when the colour is new. Unlit
    // figures stay in slot 0, which the fallback after the loop fills.
    auto slotOf = [&](RwRGBA c) -> RwInt16 {
        if (!lit)
            return 0;
        for (size_t k = 0; k < mats.size(); k++)
            if (std::memcmp(&mats[k].colour, &c, sizeof c) == 0)
                return (RwInt16)k;
        MkMaterial m;
        m.colour = c;
        mats.push_back(m);
        return (RwInt16)(mats.size() - 1);
    };
    std::vector<RwMatrixWeights> weights;
    std::vector<RwUInt32> indices;
    for (RwInt32 b = 0; b < n; b++) {
        const MkBone& bone = bones[b];
        // A bone without a box still has its frame and node, so it can be animated and carry
        // children. A negative height is valid and makes the box hang from its joint.
        if (bone.size.x <= 0 || bone.size.y == 0 || bone.size.z <= 0)
            continue;
        MkMesh box = MkBox(bone.size.x, std::fabs(bone.size.y), bone.size.z, slotOf(bone.colour));
        box.Paint(bone.colour);
        RwV3d at = RestPosition(bones, b);
        // Half the signed height leaves the joint at one end of the box: a thigh at y = 5 with
        // height -2.3 is centred at 3.85 and reaches down to 2.7.
        box.Translate(at.x, at.y + bone.size.y / 2, at.z);
        size_t first = mesh.pos.size();
        mesh.Append(box);
        // Weights and indices run parallel to mesh.pos, so each appended vertex must push exactly
        // one entry to both.
        for (size_t v = first; v < mesh.pos.size(); v++) {
            bool joint = blend && bone.parent >= 0 && std::fabs(mesh.pos[v].y - at.y) < 1e-4f;
            if (joint) {
                weights.push_back(RwMatrixWeights{0.5f, 0.5f, 0, 0});
                // One byte per bone index, lowest byte first to match the order of the weights:
                // bone 5 with parent 4 packs to 0x0405.
                indices.push_back((RwUInt32)b | ((RwUInt32)bone.parent << 8));
            } else {
                weights.push_back(RwMatrixWeights{1, 0, 0, 0});
                indices.push_back((RwUInt32)b);
            }
        }
    }
    if (mats.empty())
        mats.push_back(MkMaterial{});
    RpGeometry* g = MkMeshToGeometry(mesh, mats, !lit, lit);
    if (!g) {
        RpClumpDestroy(clump);
        return NULL;
    }
    std::vector<RwMatrix> inv(n);
    for (RwInt32 b = 0; b < n; b++) {
        _rpMatrixIdentity(&inv[b]);
        RwV3d p = RestPosition(bones, b);
        // With no rotation at rest, the inverse of a bone's rest matrix is the identity with its
        // position negated.
        inv[b].pos = RwV3d{-p.x, -p.y, -p.z};
    }
    RpSkinGeometrySetSkin(
        g, RpSkinCreate((RwUInt32)mesh.pos.size(), (RwUInt32)n, weights.data(), indices.data(), inv.data()));
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetFrame(a, root);
    RpAtomicSetGeometry(a, g, 0);
    // The atomic holds its own reference to the geometry; this drops the one from its creation.
    RpGeometryDestroy(g);
    RpClumpAddAtomic(clump, a);
    RpSkinAtomicSetHAnimHierarchy(a, h);
    RpHAnimHierarchyUpdateMatrices(h);
    return clump;
}

// The leg lengths add up to the hip height (2.4 + 2.3 and the 0.3 foot box make 5 units), so the
// soles rest at y = 0. There are 17 named bones; with numBones 20, bone 17 hangs from 16, 18 from
// 17 and 19 from 18.
std::vector<MkBone> MkHumanoidBones(RwInt32 numBones, RwReal height)
{
    const RwReal u = height / 10.0f;  // ten units from the floor to the top of the head
    const RwRGBA skin = {224, 180, 150, 255}, shirt = {60, 90, 200, 255}, trousers = {50, 50, 60, 255};
    // Legs and arms hang from their joints (negative box heights), spine and head rise.
    std::vector<MkBone> b = {
        {-1, {0, 5.0f * u, 0}, {1.6f * u, 0.6f * u, 0.9f * u}, trousers},         // 0 pelvis
        {0, {0.5f * u, 0, 0}, {0.6f * u, -2.3f * u, 0.6f * u}, trousers},         // 1 left thigh
        {1, {0, -2.4f * u, 0}, {0.5f * u, -2.3f * u, 0.5f * u}, trousers},        // 2 left shin
        {2, {0, -2.3f * u, 0}, {0.5f * u, -0.3f * u, 1.0f * u}, trousers},        // 3 left foot
        {0, {-0.5f * u, 0, 0}, {0.6f * u, -2.3f * u, 0.6f * u}, trousers},        // 4 right thigh
        {4, {0, -2.4f * u, 0}, {0.5f * u, -2.3f * u, 0.5f * u}, trousers},        // 5 right shin
        {5, {0, -2.3f * u, 0}, {0.5f * u, -0.3f * u, 1.0f * u}, trousers},        // 6 right foot
        {0, {0, 0.3f * u, 0}, {1.5f * u, 1.3f * u, 0.8f * u}, shirt},             // 7 spine
        {7, {0, 1.3f * u, 0}, {1.8f * u, 1.3f * u, 0.9f * u}, shirt},             // 8 chest
        {8, {0, 1.3f * u, 0}, {0.4f * u, 0.3f * u, 0.4f * u}, skin},              // 9 neck
        {9, {0, 0.3f * u, 0}, {0.8f * u, 1.0f * u, 0.8f * u}, skin},              // 10 head
        {8, {1.1f * u, 1.1f * u, 0}, {0.45f * u, -1.6f * u, 0.45f * u}, shirt},   // 11 left upper arm
        {11, {0, -1.6f * u, 0}, {0.4f * u, -1.4f * u, 0.4f * u}, skin},           // 12 left forearm
        {12, {0, -1.4f * u, 0}, {0.35f * u, -0.6f * u, 0.2f * u}, skin},          // 13 left hand
        {8, {-1.1f * u, 1.1f * u, 0}, {0.45f * u, -1.6f * u, 0.45f * u}, shirt},  // 14 right upper arm
        {14, {0, -1.6f * u, 0}, {0.4f * u, -1.4f * u, 0.4f * u}, skin},           // 15 right forearm
        {15, {0, -1.4f * u, 0}, {0.35f * u, -0.6f * u, 0.2f * u}, skin},          // 16 right hand
    };
    // Further bones: a chain of small finger segments below the right hand.
    for (RwInt32 k = (RwInt32)b.size(); k < numBones; k++)
        b.push_back(MkBone{k == 17 ? 16 : k - 1, {0, -0.12f * u, 0}, {0.1f * u, -0.1f * u, 0.1f * u}, skin});
    // Cutting the tail is valid because parents precede children. At least the pelvis stays, as
    // MkFigure refuses an empty list.
    if (numBones < (RwInt32)b.size())
        b.resize(numBones > 0 ? numBones : 1);
    return b;
}

RtAnimAnimation* MkBoneAnimation(const std::vector<MkBone>& bones, const std::vector<std::vector<MkBoneKey>>& tracks,
                                 RwReal duration)
{
    MkEngineReady();
    const RwInt32 n = (RwInt32)bones.size();
    // The negated test refuses a NaN duration as well as zero and below.
    if (n < 1 || !(duration > 0))
        return NULL;
    std::vector<std::vector<MkQuatKey>> keys(n);
    for (RwInt32 b = 0; b < n; b++) {
        std::vector<MkBoneKey> k = b < (RwInt32)tracks.size() ? tracks[b] : std::vector<MkBoneKey>{};
        std::stable_sort(k.begin(), k.end(), [](const MkBoneKey& x, const MkBoneKey& y) { return x.time < y.time; });
        k.erase(std::remove_if(k.begin(), k.end(), [&](const MkBoneKey& x) { return x.time < 0 || x.time > duration; }),
                k.end());
        // A track that starts late therefore moves from rest to its first key, where
        // MkQuatAnimation by itself would hold that first key from 0.
        if (k.empty() || k.front().time > 0)
            k.insert(k.begin(), MkBoneKey{0, {0, 1, 0}, 0, {0, 0, 0}});  // the rest pose at 0
        for (const MkBoneKey& key : k) {
            RtQuat q{{0, 0, 0}, 1};
            RwV3d axis = key.axis;
            // A zero axis gives no direction to turn about, so the quaternion stays the identity.
            if (key.angle != 0 && _rpDot(axis, axis) > 0)
                RtQuatRotate(&q, &axis, key.angle, rwCOMBINEREPLACE);
            const RwV3d& rest0 = bones[b].offset;
            // The key's translation replaces the bone's whole offset from its parent, so the rest
            // offset goes in too: -2.4 with a move of 0.1 is stored as -2.3.
            keys[b].push_back(
                MkQuatKey{key.time, q, RwV3d{rest0.x + key.move.x, rest0.y + key.move.y, rest0.z + key.move.z}});
        }
    }
    return MkQuatAnimation(keys, duration);
}

RtAnimAnimation* MkQuatAnimation(const std::vector<std::vector<MkQuatKey>>& tracks, RwReal duration)
{
    MkEngineReady();
    const RwInt32 n = (RwInt32)tracks.size();
    if (n < 1 || !(duration > 0))
        return NULL;
    // Per node: its keys, sorted, with a key at 0 and one at the duration.
    std::vector<std::vector<MkQuatKey>> keys(n);
    for (RwInt32 b = 0; b < n; b++) {
        std::vector<MkQuatKey> k = tracks[b];
        std::stable_sort(k.begin(), k.end(), [](const MkQuatKey& x, const MkQuatKey& y) { return x.time < y.time; });
        k.erase(std::remove_if(k.begin(), k.end(), [&](const MkQuatKey& x) { return x.time < 0 || x.time > duration; }),
                k.end());
        // No rest offsets are known here, so an empty track puts the node at its parent's origin,
        // unrotated.
        if (k.empty())
            k.push_back(MkQuatKey{0, {{0, 0, 0}, 1}, {0, 0, 0}});
        // The end keys are held outwards to the limits: keys at 1 and 2 with a duration of 3
        // become keys at 0, 1, 2 and 3.
        if (k.front().time > 0) {
            MkQuatKey first = k.front();
            first.time = 0;
            k.insert(k.begin(), first);
        }
        if (k.back().time < duration) {
            MkQuatKey last = k.back();
            last.time = duration;
            k.push_back(last);
        }
        if (k.size() < 2) {
            MkQuatKey last = k.back();
            last.time = duration;
            k.push_back(last);
        }
        keys[b] = k;
    }
    // need is the time at which playback passes the node's previous key and has to have key j at
    // hand.
    struct Slot {
        RwInt32 node, j;
        RwReal need;
    };
    // Playback reads the frames as a stream: first the opening key of every node, then every
    // second key, then the others by need. If node 0 has keys 0, 2, 3 and node 1 has 0, 1, 3, node
    // 1's third key comes first, as it is needed at 1.
    std::vector<Slot> order;
    for (RwInt32 b = 0; b < n; b++)
        order.push_back({b, 0, -2});
    for (RwInt32 b = 0; b < n; b++)
        order.push_back({b, 1, -1});
    std::vector<Slot> rest;
    for (RwInt32 b = 0; b < n; b++)
        for (RwInt32 j = 2; j < (RwInt32)keys[b].size(); j++)
            rest.push_back({b, j, keys[b][j - 1].time});
    // The sort must be stable: keys of one node at equal times have equal need, and they have to
    // stay in order for the back links below.
    std::stable_sort(rest.begin(), rest.end(), [](const Slot& x, const Slot& y) {
        return x.need < y.need || (x.need == y.need && x.node < y.node);
    });
    order.insert(order.end(), rest.begin(), rest.end());

    RtAnimAnimation* a = RtAnimAnimationCreate(rpHANIMSTDKEYFRAMETYPEID, (RwInt32)order.size(), 0, duration);
    if (!a)
        return NULL;
    RpHAnimKeyFrame* f = (RpHAnimKeyFrame*)a->pFrames;
    // Position of each key in the frame array. A node's earlier key is placed before its later
    // one, so the entry used for prevFrame is already filled in.
    std::vector<std::vector<RwInt32>> where(n);
    for (RwInt32 b = 0; b < n; b++)
        where[b].assign(keys[b].size(), -1);
    for (size_t i = 0; i < order.size(); i++) {
        const Slot& s = order[i];
        const MkQuatKey& k = keys[s.node][s.j];
        f[i].time = k.time;
        f[i].q = k.q;
        f[i].t = k.t;
        f[i].prevFrame = s.j > 0 ? &f[where[s.node][s.j - 1]] : NULL;
        where[s.node][s.j] = (RwInt32)i;
    }
    return a;
}
