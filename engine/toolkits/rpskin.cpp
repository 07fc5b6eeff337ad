// Skinning: each vertex follows up to four bones. A skinned vertex is
//   v' = sum_k w_k * (v * skinToBone[b_k] * bone[b_k])
// with bone[] the hierarchy's world-space matrix array as it stands at draw time (so edits
// after RpHAnimHierarchyUpdateMatrices are drawn). Batching by bone count is not needed here.
#include "rpskin.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

// Deforms geometry on the CPU by blending bone matrices, and keeps the data for it in plugin
// slots: a skin per geometry and a hierarchy pointer per atomic. RpSkinPluginAttach must run
// first, since it obtains both slot offsets and registers the stream callbacks, the draw hook and
// the clone hook. A skin reaches a geometry through SkinRead or RpSkinGeometrySetSkin and belongs
// to it from then on, while the hierarchy is only borrowed. At draw time SkinVertices brings the
// two together and writes world-space vertices.
struct RpSkin {
    RwUInt32 numBones;
    RwUInt32 numVertices;
    RwMatrixWeights* weights;
    RwUInt32* indices;  // four bone indices per vertex, one per byte (bone 0 in the low byte)
    RwMatrix* skinToBone;
};

namespace {
// Both offsets stay negative until the plugin is attached. The public functions test for > 0, so
// an offset of 0 counts as not attached as well.
RwInt32 g_geomOffset = -1;
RwInt32 g_atomicOffset = -1;

// Returns a reference to the slot so that callers can assign through it. The offset is not checked
// here; callers reachable before attachment must test it first.
RpSkin*& GeomSkin(const RpGeometry* g) { return *(RpSkin**)((RwUInt8*)g + g_geomOffset); }
RpHAnimHierarchy*& AtomicHier(const RpAtomic* a) { return *(RpHAnimHierarchy**)((RwUInt8*)a + g_atomicOffset); }

void* GeomCtor(void* o, RwInt32 off, RwInt32)
{
    *(RpSkin**)((RwUInt8*)o + off) = NULL;
    return o;
}
void* GeomDtor(void* o, RwInt32 off, RwInt32)
{
    // A reference, so that the reset below clears the slot itself and not a local copy.
    RpSkin*& s = *(RpSkin**)((RwUInt8*)o + off);
    if (s)
        RpSkinDestroy(s);
    s = NULL;
    return o;
}
// Geometries are not copied; a copy would not own the skin.
void* GeomCopy(void* d, const void*, RwInt32 off, RwInt32)
{
    *(RpSkin**)((RwUInt8*)d + off) = NULL;
    return d;
}
// Registered without a matching destructor: the slot only borrows the hierarchy, so there is
// nothing to free with the atomic.
void* AtomicCtor(void* o, RwInt32 off, RwInt32)
{
    *(RpHAnimHierarchy**)((RwUInt8*)o + off) = NULL;
    return o;
}

// Extension on geometries: bones, vertices, indices, weights, skin-to-bone matrices.
RwInt32 SkinSize(const void* object)
{
    RpSkin* s = GeomSkin((const RpGeometry*)object);
    if (!s)
        return 0;
    // Two counts take 8 bytes, a vertex 4 for its packed indices plus 16 for four weights, a bone
    // 12 reals. 100 vertices and 30 bones give 8 + 2000 + 1440 = 3448. Must stay in step with
    // SkinWrite and SkinRead.
    return 8 + (RwInt32)s->numVertices * 20 + (RwInt32)s->numBones * 48;
}

RwStream* SkinWrite(RwStream* st, const void* object)
{
    RpSkin* s = GeomSkin((const RpGeometry*)object);
    RwInt32 head[2] = {(RwInt32)s->numBones, (RwInt32)s->numVertices};
    if (!RwStreamWrite(st, head, 8))
        return NULL;
    if (s->numVertices &&
        (!RwStreamWrite(st, s->indices, s->numVertices * 4) || !RwStreamWrite(st, s->weights, s->numVertices * 16)))
        return NULL;
    // Matrices go out member by member as 48 bytes, because the matrix in memory also holds flags
    // that are not part of the stream.
    for (RwUInt32 b = 0; b < s->numBones; b++) {
        const RwMatrix& m = s->skinToBone[b];
        RwReal v[12] = {m.right.x, m.right.y, m.right.z, m.up.x,  m.up.y,  m.up.z,
                        m.at.x,    m.at.y,    m.at.z,    m.pos.x, m.pos.y, m.pos.z};
        if (!RwStreamWrite(st, v, 48))
            return NULL;
    }
    return st;
}

RwStream* SkinRead(RwStream* st, RwInt32 length, void* object)
{
    RpGeometry* g = (RpGeometry*)object;
    RwInt32 head[2];
    if (length < 8 || RwStreamRead(st, head, 8) != 8)
        return NULL;
    // Bone indices are single bytes, hence at most 256 bones. The vertex count must equal the
    // geometry's, because weights and indices are looked up by vertex number.
    if (head[0] <= 0 || head[0] > 256 || head[1] != g->numVertices)
        return NULL;
    // Computed in 64 bits so that a large vertex count cannot overflow the product and slip past
    // the test. A longer length is accepted, and the surplus is left unread.
    if ((RwInt64)length < 8 + (RwInt64)head[1] * 20 + (RwInt64)head[0] * 48)
        return NULL;
    // Temporary buffers: RpSkinCreate copies them, so a read that fails halfway leaves nothing to
    // free and the geometry's present skin untouched.
    std::vector<RwUInt32> idx(head[1]);
    std::vector<RwMatrixWeights> w(head[1]);
    std::vector<RwMatrix> inv(head[0]);
    if (head[1] && (RwStreamRead(st, idx.data(), head[1] * 4) != (RwUInt32)head[1] * 4 ||
                    RwStreamRead(st, w.data(), head[1] * 16) != (RwUInt32)head[1] * 16))
        return NULL;
    for (RwInt32 b = 0; b < head[0]; b++) {
        RwReal v[12];
        if (RwStreamRead(st, v, 48) != 48)
            return NULL;
        // Clears the members the stream does not carry, flags among them, before the four vectors
        // are filled in.
        std::memset(&inv[b], 0, sizeof(RwMatrix));
        inv[b].right = {v[0], v[1], v[2]};
        inv[b].up = {v[3], v[4], v[5]};
        inv[b].at = {v[6], v[7], v[8]};
        inv[b].pos = {v[9], v[10], v[11]};
    }
    RpSkin* s = RpSkinCreate(head[1], head[0], w.data(), idx.data(), inv.data());
    if (!s)
        return NULL;
    RpSkinGeometrySetSkin(g, s);
    return st;
}

RwBool SkinVertices(RpAtomic* atomic, const RwV3d* inV, const RwV3d* inN, std::vector<RwV3d>* outV,
                    std::vector<RwV3d>* outN, RwBool* worldSpace)
{
    RpGeometry* g = atomic->geometry;
    RpSkin* s = g ? GeomSkin(g) : NULL;
    RpHAnimHierarchy* h = AtomicHier(atomic);
    // On FALSE neither the output vectors nor worldSpace have been touched. The count test keeps
    // the loop below inside the weight and index arrays if the geometry and skin disagree.
    if (!s || !h || !h->pMatrixArray || (RwInt32)s->numVertices != g->numVertices)
        return FALSE;
    const RwUInt32 nb = s->numBones;
    static thread_local std::vector<RwMatrix> bone;  // kept between draws
    bone.resize(nb);
    for (RwUInt32 b = 0; b < nb; b++) {
        // The skin may have more bones than the hierarchy has nodes. The surplus bones get the
        // identity, which also avoids reading past the matrix array.
        if ((RwInt32)b < h->numNodes)
            _rpMatrixMul(&bone[b], s->skinToBone[b], h->pMatrixArray[b]);
        else
            _rpMatrixIdentity(&bone[b]);
    }
    const RwInt32 nv = g->numVertices;
    outV->resize(nv);
    if (inN)
        outN->resize(nv);
    for (RwInt32 v = 0; v < nv; v++) {
        const RwReal* w = &s->weights[v].w0;
        RwUInt32 packed = s->indices[v];
        RwV3d p{0, 0, 0}, n{0, 0, 0};
        for (RwInt32 k = 0; k < 4; k++) {
            // Unused influences carry weight 0; skipping them saves a transform and makes their
            // index irrelevant.
            if (w[k] == 0.0f)
                continue;
            // Takes byte k of the packed word: 0x00000201 gives bone 1 for k = 0 and bone 2 for k
            // = 1.
            RwUInt32 b = (packed >> (8 * k)) & 0xff;
            // An index beyond the skin's bones is dropped together with its weight; the remaining
            // weights are not scaled up to make good the loss.
            if (b >= nb)
                continue;
            RwV3d q = _rpXformPoint(inV[v], bone[b]);
            // With weights 0.75 and 0.25 and transformed x values 4 and 8, the sum is 3 + 2 = 5.
            p = {p.x + w[k] * q.x, p.y + w[k] * q.y, p.z + w[k] * q.z};
            if (inN) {
                RwV3d m = _rpXformVector(inN[v], bone[b]);
                n = {n.x + w[k] * m.x, n.y + w[k] * m.y, n.z + w[k] * m.z};
            }
        }
        (*outV)[v] = p;
        // Blending unit normals that point different ways shortens them, so the sum is brought
        // back to unit length.
        if (inN)
            (*outN)[v] = _rpNormalize(n);
    }
    *worldSpace = TRUE;
    return TRUE;
}

// A cloned clump's skinned atomics follow the clone's hierarchy.
void CloneFixup(RpClump* src, RpClump* dst, const std::vector<RwFrame*>* srcFrames,
                const std::vector<RwFrame*>* dstFrames)
{
    // Atomics are paired by their position in the two lists, and frames likewise below, so the
    // clone has to keep the order of the source.
    for (size_t k = 0; k < src->atomics->size() && k < dst->atomics->size(); k++) {
        RpHAnimHierarchy* h = AtomicHier((*src->atomics)[k]);
        if (!h)
            continue;
        RpHAnimHierarchy* nh = NULL;
        for (size_t f = 0; f < srcFrames->size() && f < dstFrames->size(); f++)
            if ((*srcFrames)[f] == h->parentFrame)
                nh = RpHAnimFrameGetHierarchy((*dstFrames)[f]);
        // The matrices are computed right away, so the clone has a current matrix array before its
        // first draw.
        if (nh) {
            RpHAnimHierarchyAttach(nh);
            RpHAnimHierarchyUpdateMatrices(nh);
        }
        // Without a counterpart among the cloned frames, the clone shares the source's hierarchy.
        AtomicHier((*dst->atomics)[k]) = nh ? nh : h;
    }
}
}  // namespace

RwBool RpSkinPluginAttach()
{
    // An offset already obtained is kept on a second call, since existing objects hold their slots
    // there.
    if (g_geomOffset < 0)
        g_geomOffset = RpGeometryRegisterPlugin(sizeof(RpSkin*), rwID_SKINPLUGIN, GeomCtor, GeomDtor, GeomCopy);
    if (g_atomicOffset < 0)
        g_atomicOffset = RpAtomicRegisterPlugin(sizeof(RpHAnimHierarchy*), rwID_SKINPLUGIN, AtomicCtor, NULL, NULL);
    if (g_geomOffset <= 0 || g_atomicOffset <= 0)
        return FALSE;
    _rpExtRegister(rpEXTGEOMETRY, rwID_SKINPLUGIN, SkinRead, SkinWrite, SkinSize);
    _rpSetSkinHook(SkinVertices);
    _rpAddClumpCloneHook(CloneFixup);
    return TRUE;
}

RpSkin* RpSkinCreate(RwUInt32 numVertices, RwUInt32 numBones, RwMatrixWeights* vertexWeights, RwUInt32* vertexIndices,
                     RwMatrix* inverseMatrices)
{
    // Weights and indices may be NULL only when there are no vertices; the matrices are required
    // in any case.
    if (numBones == 0 || numBones > 256 || numVertices > 65536 || (numVertices && (!vertexWeights || !vertexIndices)) ||
        !inverseMatrices)
        return NULL;
    RpSkin* s = (RpSkin*)RwCalloc(1, sizeof(RpSkin));
    if (!s)
        return NULL;
    s->numBones = numBones;
    s->numVertices = numVertices;
    // At least one element is requested, so that a NULL result means failed allocation and not
    // merely an empty skin.
    s->weights = (RwMatrixWeights*)RwCalloc(numVertices ? numVertices : 1, sizeof(RwMatrixWeights));
    s->indices = (RwUInt32*)RwCalloc(numVertices ? numVertices : 1, sizeof(RwUInt32));
    s->skinToBone = (RwMatrix*)RwCalloc(numBones, sizeof(RwMatrix));
    if (!s->weights || !s->indices || !s->skinToBone) {
        // The struct was zeroed, so the arrays that were not obtained are NULL and RpSkinDestroy
        // passes over them.
        RpSkinDestroy(s);
        return NULL;
    }
    if (numVertices) {
        std::memcpy(s->weights, vertexWeights, numVertices * sizeof(RwMatrixWeights));
        std::memcpy(s->indices, vertexIndices, numVertices * sizeof(RwUInt32));
    }
    std::memcpy(s->skinToBone, inverseMatrices, numBones * sizeof(RwMatrix));
    return s;
}

// Returns NULL in either case, so a caller can clear its pointer in the same statement. It does
// not reach into a geometry's slot; a skin that is attached is released with
// RpSkinGeometrySetSkin(g, NULL).
RpSkin* RpSkinDestroy(RpSkin* skin)
{
    if (!skin)
        return NULL;
    if (skin->weights)
        RwFree(skin->weights);
    if (skin->indices)
        RwFree(skin->indices);
    if (skin->skinToBone)
        RwFree(skin->skinToBone);
    RwFree(skin);
    return NULL;
}

RpSkin* RpSkinGeometryGetSkin(RpGeometry* g) { return (g && g_geomOffset > 0) ? GeomSkin(g) : NULL; }

// Hands ownership to the geometry and destroys the skin it replaces; setting the same skin again
// frees nothing. One skin must not be set on two geometries, as both would destroy it.
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* g, RpSkin* skin)
{
    if (!g || g_geomOffset <= 0)
        return NULL;
    RpSkin*& s = GeomSkin(g);
    if (s && s != skin)
        RpSkinDestroy(s);
    s = skin;
    return g;
}

// The getters below return the skin's own arrays, valid only until the skin is destroyed.
RwUInt32 RpSkinGetNumBones(RpSkin* skin) { return skin ? skin->numBones : 0; }
const RwMatrixWeights* RpSkinGetVertexBoneWeights(RpSkin* skin) { return skin ? skin->weights : NULL; }
const RwUInt32* RpSkinGetVertexBoneIndices(RpSkin* skin) { return skin ? skin->indices : NULL; }
const RwMatrix* RpSkinGetSkinToBoneMatrices(RpSkin* skin) { return skin ? skin->skinToBone : NULL; }

// The hierarchy must outlive its use by the atomic, for only the pointer is stored. NULL turns
// skinning off, since SkinVertices then returns FALSE.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy)
{
    if (!atomic || g_atomicOffset <= 0)
        return NULL;
    AtomicHier(atomic) = hierarchy;
    return atomic;
}

RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic)
{
    return (atomic && g_atomicOffset > 0) ? AtomicHier(atomic) : NULL;
}

// Bone batches (the console's limit of ten bones per draw) are not needed: every draw is one batch.
RwBool RpSkinAtomicSetType(RpAtomic* atomic, RwInt32) { return atomic != NULL; }

// Nothing is split: a skinned atomic comes back unchanged, and NULL means that its geometry has no
// skin.
RpAtomic* RtSkinSplitAtomicSplitGeometry(RpAtomic* atomic, RwUInt32)
{
    return RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) ? atomic : NULL;
}
