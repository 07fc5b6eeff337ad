// Hierarchical animation: node hierarchies over frame trees, the standard rotation and
// translation key frames, and world-space bone matrices.
//
// Bone matrices are computed in node order with a matrix stack: a node flagged
// rpHANIMPUSHPARENTMATRIX saves its parent's matrix (it has a further sibling); a node flagged
// rpHANIMPOPPARENTMATRIX (a leaf) hands the saved matrix to the next node; otherwise a node is
// the parent of the next. Node 0's parent is the world matrix of the frame above the hierarchy's
// frame (identity with rpHANIMHIERARCHYLOCALSPACEMATRICES).
#include "rphanim.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

namespace {
// Per-frame extension data. id is negative when the frame has no animation ID. The frame owns
// hierarchy only when hierarchy->parentFrame points back to it; the destroy, copy, size and write
// callbacks test that before treating it as theirs.
struct FrameExt {
    RwInt32 id;
    RpHAnimHierarchy* hierarchy;
};
RwInt32 g_frameOffset = -1;

// Yields NULL for a null frame and also until RpHAnimPluginAttach has obtained an offset, so the
// public functions test the result before touching the data.
FrameExt* Ext(RwFrame* f) { return (f && g_frameOffset > 0) ? (FrameExt*)((RwUInt8*)f + g_frameOffset) : NULL; }

void* FrameCtor(void* object, RwInt32 offset, RwInt32)
{
    FrameExt* e = (FrameExt*)((RwUInt8*)object + offset);
    e->id = -1;
    e->hierarchy = NULL;
    return object;
}

// Destroys the hierarchy rooted at this frame along with the frame. Both links are cut first, so
// RpHAnimHierarchyDestroy finds no parent frame and does not reach back into the extension being
// torn down.
void* FrameDtor(void* object, RwInt32 offset, RwInt32)
{
    FrameExt* e = (FrameExt*)((RwUInt8*)object + offset);
    if (e->hierarchy && e->hierarchy->parentFrame == (RwFrame*)object) {
        RpHAnimHierarchy* h = e->hierarchy;
        e->hierarchy = NULL;
        h->parentFrame = NULL;
        RpHAnimHierarchyDestroy(h);
    }
    return object;
}

// A cloned frame keeps its id; a hierarchy rooted at the source frame is copied (bound to the
// clone's frames by the next RpHAnimHierarchyAttach).
void* FrameCopy(void* dst, const void* src, RwInt32 offset, RwInt32)
{
    FrameExt* d = (FrameExt*)((RwUInt8*)dst + offset);
    const FrameExt* s = (const FrameExt*)((const RwUInt8*)src + offset);
    d->id = s->id;
    // The source pointer must not be shared: two frames would then refer to one hierarchy that
    // belongs to the source. The field stays NULL if the copy below cannot be created, and the
    // clone then has just its ID.
    d->hierarchy = NULL;
    if (s->hierarchy && s->hierarchy->parentFrame == (const RwFrame*)src) {
        RpHAnimHierarchy* h = RpHAnimHierarchyCreateFromHierarchy(
            s->hierarchy, (RpHAnimHierarchyFlag)s->hierarchy->flags, s->hierarchy->currentAnim->maxInterpKeyFrameSize);
        if (h) {
            h->parentFrame = (RwFrame*)dst;
            d->hierarchy = h;
            // The new hierarchy is given the same animation object, not a duplicate of it. The
            // animation is set before the time, because the time is a position within that
            // animation.
            if (s->hierarchy->currentAnim->pCurrentAnim) {
                RtAnimInterpolatorSetCurrentAnim(h->currentAnim, s->hierarchy->currentAnim->pCurrentAnim);
                RtAnimInterpolatorSetCurrentTime(h->currentAnim, s->hierarchy->currentAnim->currentTime);
            }
        }
    }
    return dst;
}

// Frame extension: version 0x100, id, node count; with nodes: flags, key-frame size, then
// per node id, index, flags.
RwInt32 FrameExtSize(const void* object)
{
    FrameExt* e = Ext((RwFrame*)object);
    if (!e || (e->id < 0 && !e->hierarchy))
        return 0;
    RpHAnimHierarchy* h = e->hierarchy && e->hierarchy->parentFrame == (RwFrame*)object ? e->hierarchy : NULL;
    return 12 + (h ? 8 + 12 * h->numNodes : 0);
}

// Writes the node block only for the frame that is the hierarchy's root; other frames store a node
// count of 0, which FrameExtRead takes as the end of the data.
RwStream* FrameExtWrite(RwStream* s, const void* object)
{
    FrameExt* e = Ext((RwFrame*)object);
    RpHAnimHierarchy* h = e->hierarchy && e->hierarchy->parentFrame == (RwFrame*)object ? e->hierarchy : NULL;
    RwInt32 head[3] = {0x100, e->id, h ? h->numNodes : 0};
    if (!RwStreamWrite(s, head, 12))
        return NULL;
    if (!h)
        return s;
    // Only the low 12 bits of the flags are stored, and FrameExtRead applies the same mask.
    RwInt32 more[2] = {h->flags & 0xfff, (RwInt32)sizeof(RpHAnimKeyFrame)};
    if (!RwStreamWrite(s, more, 8))
        return NULL;
    for (RwInt32 k = 0; k < h->numNodes; k++) {
        RwInt32 n[3] = {h->pNodeInfo[k].nodeID, h->pNodeInfo[k].nodeIndex, h->pNodeInfo[k].flags};
        if (!RwStreamWrite(s, n, 12))
            return NULL;
    }
    return s;
}

// Rebuilds what FrameExtWrite stored and returns NULL for a short read, a wrong version or an
// impossible node count. The new hierarchy is linked to the frame, but its nodes have no frames
// until RpHAnimHierarchyAttach is called.
RwStream* FrameExtRead(RwStream* s, RwInt32 length, void* object)
{
    FrameExt* e = Ext((RwFrame*)object);
    RwInt32 head[3];
    if (!e || length < 12 || RwStreamRead(s, head, 12) != 12 || head[0] != 0x100)
        return NULL;
    e->id = head[1];
    RwInt32 n = head[2];
    if (n == 0)
        return s;
    // The count is bounded before it sizes the vectors or enters the length calculation, so 12 * n
    // cannot overflow. 1024 is also the limit in RpHAnimHierarchyCreate. Three nodes need a length
    // of at least 56.
    if (n < 0 || n > 1024 || length < 20 + 12 * n)
        return NULL;
    RwInt32 more[2];
    if (RwStreamRead(s, more, 8) != 8)
        return NULL;
    std::vector<RwInt32> ids(n), flags(n);
    for (RwInt32 k = 0; k < n; k++) {
        RwInt32 v[3];
        if (RwStreamRead(s, v, 12) != 12)
            return NULL;
        // The stored index v[1] is skipped, since RpHAnimHierarchyCreate numbers the nodes by
        // their position.
        ids[k] = v[0];
        flags[k] = v[2];
    }
    // The key-frame size read into more[1] is not used; the interpolator is sized from the
    // in-memory RpHAnimInterpFrame instead.
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(n, (RwUInt32*)flags.data(), ids.data(),
                                                 (RpHAnimHierarchyFlag)(more[0] & 0xfff), sizeof(RpHAnimInterpFrame));
    if (!h)
        return NULL;
    RpHAnimFrameSetHierarchy((RwFrame*)object, h);
    return s;
}

// Standard key frames in streams: time, rotation (x, y, z, w), translation, previous key index.
RtAnimAnimation* KeyStreamRead(RwStream* s, RtAnimAnimation* a)
{
    RpHAnimKeyFrame* keys = (RpHAnimKeyFrame*)a->pFrames;
    for (RwInt32 k = 0; k < a->numFrames; k++) {
        RwReal v[8];
        RwInt32 prev;
        if (RwStreamRead(s, v, 32) != 32 || RwStreamRead(s, &prev, 4) != 4)
            return NULL;
        for (RwReal& x : v)
            if (!std::isfinite(x))
                return NULL;
        // A key may only refer to an earlier key, or to -1 for none. Key 0 must therefore store
        // -1, and the prevFrame links can never form a loop.
        if (prev >= k || prev < -1)
            return NULL;
        keys[k].time = v[0];
        keys[k].q = RtQuat{{v[1], v[2], v[3]}, v[4]};
        keys[k].t = RwV3d{v[5], v[6], v[7]};
        keys[k].prevFrame = prev >= 0 ? &keys[prev] : NULL;
    }
    return a;
}

// Mirror of KeyStreamRead: the field order must stay the same in both. The prevFrame pointer
// becomes an index by subtracting the start of the array, so it has to point into this same
// animation.
RwBool KeyStreamWrite(const RtAnimAnimation* a, RwStream* s)
{
    const RpHAnimKeyFrame* keys = (const RpHAnimKeyFrame*)a->pFrames;
    for (RwInt32 k = 0; k < a->numFrames; k++) {
        const RpHAnimKeyFrame& f = keys[k];
        RwReal v[8] = {f.time, f.q.imag.x, f.q.imag.y, f.q.imag.z, f.q.real, f.t.x, f.t.y, f.t.z};
        RwInt32 prev = f.prevFrame ? (RwInt32)(f.prevFrame - keys) : -1;
        if (!RwStreamWrite(s, v, 32) || !RwStreamWrite(s, &prev, 4))
            return FALSE;
    }
    return TRUE;
}

// Each key takes 36 bytes: eight 4-byte reals and a 4-byte index. Ten keys give 360. Change this
// together with the reader and the writer.
RwInt32 KeyStreamSize(const RtAnimAnimation* a) { return a->numFrames * 36; }

// Combines two interpolated frames by multiplying the rotations, in1 first, and summing the
// translations. The product goes through a local, so out may be the same frame as either input.
void KeyAdd(void* out, void* in1, void* in2)
{
    RpHAnimInterpFrame* o = (RpHAnimInterpFrame*)out;
    const RpHAnimInterpFrame* a = (const RpHAnimInterpFrame*)in1;
    const RpHAnimInterpFrame* b = (const RpHAnimInterpFrame*)in2;
    RtQuat q;
    RtQuatMultiply(&q, &a->q, &b->q);
    o->q = q;
    o->t = RwV3d{a->t.x + b->t.x, a->t.y + b->t.y, a->t.z + b->t.z};
}

// Makes a key relative to a start key, in place: the rotation is multiplied by the inverse of the
// start rotation and the start translation is subtracted.
void KeyMulRecip(void* frame, void* start)
{
    RpHAnimKeyFrame* f = (RpHAnimKeyFrame*)frame;
    const RpHAnimKeyFrame* s = (const RpHAnimKeyFrame*)start;
    RwReal m2 =
        s->q.imag.x * s->q.imag.x + s->q.imag.y * s->q.imag.y + s->q.imag.z * s->q.imag.z + s->q.real * s->q.real;
    // An all-zero start rotation has no inverse, so the whole key, translation included, is left
    // as it was.
    if (m2 <= 0)
        return;
    // The inverse is the conjugate divided by the squared length, so the start rotation need not
    // be of unit length. For imag 0 and real 2, m2 is 4 and the inverse has real 0.5, which
    // multiplies back to 1.
    RtQuat inv{{-s->q.imag.x / m2, -s->q.imag.y / m2, -s->q.imag.z / m2}, s->q.real / m2};
    RtQuat q;
    RtQuatMultiply(&q, &f->q, &inv);
    f->q = q;
    f->t = RwV3d{f->t.x - s->t.x, f->t.y - s->t.y, f->t.z - s->t.z};
}

// The initialiser is positional: type ID, interpolated-frame size, key-frame size, then the
// callbacks. The two sizes differ in meaning, as interpolation reads RpHAnimKeyFrame records and
// writes RpHAnimInterpFrame records.
RtAnimInterpolatorInfo g_stdScheme = {rpHANIMSTDKEYFRAMETYPEID,
                                      (RwInt32)sizeof(RpHAnimInterpFrame),
                                      (RwInt32)sizeof(RpHAnimKeyFrame),
                                      RpHAnimKeyFrameApply,
                                      RpHAnimKeyFrameBlend,
                                      RpHAnimKeyFrameInterpolate,
                                      KeyAdd,
                                      KeyMulRecip,
                                      KeyStreamRead,
                                      KeyStreamWrite,
                                      KeyStreamSize,
                                      0};
}  // namespace

// Registers the standard scheme, which RpHAnimHierarchyCreate selects by type ID, and then the
// frame extension and its stream callbacks. The extension is registered only while no offset is
// known; if that fails, the offset of an existing registration is looked up.
RwBool RpHAnimPluginAttach()
{
    RtAnimRegisterInterpolationScheme(&g_stdScheme);
    if (g_frameOffset < 0) {
        g_frameOffset = RwFrameRegisterPlugin(sizeof(FrameExt), rwID_HANIMPLUGIN, FrameCtor, FrameDtor, FrameCopy);
        if (g_frameOffset < 0)
            g_frameOffset = RwFrameGetPluginOffset(rwID_HANIMPLUGIN);
    }
    // Offset 0 counts as failure as well, in line with Ext, which accepts only positive offsets.
    if (g_frameOffset <= 0)
        return FALSE;
    _rpExtRegister(rpEXTFRAME, rwID_HANIMPLUGIN, FrameExtRead, FrameExtWrite, FrameExtSize);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Standard key frames
// ---------------------------------------------------------------------------------------------
void RpHAnimKeyFrameApply(void* matrix, void* voidIFrame)
{
    RwMatrix* m = (RwMatrix*)matrix;
    const RpHAnimInterpFrame* f = (const RpHAnimInterpFrame*)voidIFrame;
    RtQuatConvertToMatrix(&f->q, m);
    // The translation goes in after the conversion, so it replaces whatever the conversion leaves
    // in pos. Clearing the flags then keeps a stale hint, such as identity, from staying on the
    // matrix.
    m->pos = f->t;
    m->flags = 0;
}

// Finds the pose between two keys: slerp for the rotation, linear for the translation. With keys
// at 1.0 and 3.0 and a time of 1.5, t is 0.25.
void RpHAnimKeyFrameInterpolate(void* voidOut, void* voidIn1, void* voidIn2, RwReal time, void*)
{
    RpHAnimInterpFrame* o = (RpHAnimInterpFrame*)voidOut;
    const RpHAnimKeyFrame* a = (const RpHAnimKeyFrame*)voidIn1;
    const RpHAnimKeyFrame* b = (const RpHAnimKeyFrame*)voidIn2;
    RwReal span = b->time - a->time;
    // Keys with equal or reversed times would give a zero or negative divisor, so t becomes 0 and
    // the first key is used. The clamp below holds the nearer key when the time falls outside the
    // pair.
    RwReal t = span > 0.0f ? (time - a->time) / span : 0.0f;
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    RtQuatSlerp(&o->q, &a->q, &b->q, t);
    o->t = RwV3d{a->t.x + (b->t.x - a->t.x) * t, a->t.y + (b->t.y - a->t.y) * t, a->t.z + (b->t.z - a->t.z) * t};
}

// Mixes two interpolated frames: alpha 0 gives in1 and 1 gives in2. Unlike the key interpolation,
// alpha is not clamped here. The local quaternion allows the output to be one of the inputs.
void RpHAnimKeyFrameBlend(void* voidOut, void* voidIn1, void* voidIn2, RwReal alpha)
{
    RpHAnimInterpFrame* o = (RpHAnimInterpFrame*)voidOut;
    const RpHAnimInterpFrame* a = (const RpHAnimInterpFrame*)voidIn1;
    const RpHAnimInterpFrame* b = (const RpHAnimInterpFrame*)voidIn2;
    RtQuat q;
    RtQuatSlerp(&q, &a->q, &b->q, alpha);
    o->q = q;
    o->t = RwV3d{a->t.x + (b->t.x - a->t.x) * alpha, a->t.y + (b->t.y - a->t.y) * alpha,
                 a->t.z + (b->t.z - a->t.z) * alpha};
}

// ---------------------------------------------------------------------------------------------
// Hierarchies
// ---------------------------------------------------------------------------------------------
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, RwUInt32* nodeFlags, RwInt32* nodeIDs,
                                         RpHAnimHierarchyFlag flags, RwInt32 maxInterpKeyFrameSize)
{
    if (numNodes <= 0 || numNodes > 1024)
        return NULL;
    RpHAnimHierarchy* h = (RpHAnimHierarchy*)RwCalloc(1, sizeof(RpHAnimHierarchy));
    if (!h)
        return NULL;
    h->flags = flags;
    h->numNodes = numNodes;
    h->pNodeInfo = (RpHAnimNodeInfo*)RwCalloc(numNodes, sizeof(RpHAnimNodeInfo));
    if (!(flags & rpHANIMHIERARCHYNOMATRICES)) {
        h->pMatrixArrayUnaligned = RwCalloc(numNodes, sizeof(RwMatrix));
        h->pMatrixArray = (RwMatrix*)h->pMatrixArrayUnaligned;
    }
    // Each slot must hold at least an RpHAnimInterpFrame, because the rest pose below and
    // RpHAnimHierarchyUpdateMatrices access it as one. A larger request is kept.
    RwInt32 size = maxInterpKeyFrameSize > (RwInt32)sizeof(RpHAnimInterpFrame) ? maxInterpKeyFrameSize
                                                                               : (RwInt32)sizeof(RpHAnimInterpFrame);
    h->currentAnim = RtAnimInterpolatorCreate(numNodes, size);
    // The structure was zeroed, so after a partial failure RpHAnimHierarchyDestroy sees NULL for
    // what was not allocated and frees just the rest.
    if (!h->pNodeInfo || (!(flags & rpHANIMHIERARCHYNOMATRICES) && !h->pMatrixArray) || !h->currentAnim) {
        RpHAnimHierarchyDestroy(h);
        return NULL;
    }
    RtAnimInterpolatorSetKeyFrameCallBacks(h->currentAnim, rpHANIMSTDKEYFRAMETYPEID);
    for (RwInt32 k = 0; k < numNodes; k++) {
        h->pNodeInfo[k].nodeID = nodeIDs ? nodeIDs[k] : k;
        h->pNodeInfo[k].nodeIndex = k;
        h->pNodeInfo[k].flags = nodeFlags ? (RwInt32)nodeFlags[k] : 0;
        if (h->pMatrixArray)
            _rpMatrixIdentity(&h->pMatrixArray[k]);
        // Rest pose until an animation is set: identity rotation, no translation.
        RpHAnimInterpFrame* f = (RpHAnimInterpFrame*)rtANIMGETINTERPFRAME(h->currentAnim, k);
        f->q = RtQuat{{0, 0, 0}, 1};
    }
    return h;
}

// Copies the node IDs and flags only. The animation, time, bound frames and parent frame are not
// carried over; FrameCopy sets the ones it needs afterwards.
RpHAnimHierarchy* RpHAnimHierarchyCreateFromHierarchy(RpHAnimHierarchy* src, RpHAnimHierarchyFlag flags,
                                                      RwInt32 maxInterpKeyFrameSize)
{
    if (!src)
        return NULL;
    std::vector<RwInt32> ids(src->numNodes);
    std::vector<RwUInt32> nf(src->numNodes);
    for (RwInt32 k = 0; k < src->numNodes; k++) {
        ids[k] = src->pNodeInfo[k].nodeID;
        nf[k] = (RwUInt32)src->pNodeInfo[k].flags;
    }
    return RpHAnimHierarchyCreate(src->numNodes, nf.data(), ids.data(), flags, maxInterpKeyFrameSize);
}

// Frees the hierarchy and returns NULL, so callers can clear their pointer by assignment. The
// parent frame's link is reset only if it still names this hierarchy, as another may have replaced
// it.
RpHAnimHierarchy* RpHAnimHierarchyDestroy(RpHAnimHierarchy* h)
{
    if (!h)
        return NULL;
    FrameExt* e = Ext(h->parentFrame);
    if (e && e->hierarchy == h)
        e->hierarchy = NULL;
    if (h->currentAnim)
        RtAnimInterpolatorDestroy(h->currentAnim);
    if (h->pNodeInfo)
        RwFree(h->pNodeInfo);
    if (h->pMatrixArrayUnaligned)
        RwFree(h->pMatrixArrayUnaligned);
    RwFree(h);
    return NULL;
}

RpHAnimHierarchy* RpHAnimHierarchySetFlags(RpHAnimHierarchy* h, RpHAnimHierarchyFlag flags)
{
    if (!h)
        return NULL;
    // Replaces the whole flag word. The matrix array stays as it was at creation, and
    // RpHAnimHierarchyUpdateMatrices goes by the array pointer, not by the no-matrices flag.
    h->flags = flags;
    return h;
}

RpHAnimHierarchyFlag RpHAnimHierarchyGetFlags(RpHAnimHierarchy* h)
{
    return h ? (RpHAnimHierarchyFlag)h->flags : (RpHAnimHierarchyFlag)0;
}

// Binds nodes to the frames listed from parentFrame by matching IDs. Old bindings are dropped
// first, and a node without a matching frame stays NULL. Call it again after IDs or the frame tree
// change, since nothing rebinds by itself.
RwBool RpHAnimHierarchyAttach(RpHAnimHierarchy* h)
{
    if (!h || !h->parentFrame)
        return FALSE;
    std::vector<RwFrame*> frames;
    _rpFrameListOf(h->parentFrame, &frames);
    for (RwInt32 k = 0; k < h->numNodes; k++)
        h->pNodeInfo[k].pFrame = NULL;
    for (RwFrame* f : frames) {
        FrameExt* e = Ext(f);
        if (!e || e->id < 0)
            continue;
        RwInt32 idx = RpHAnimIDGetIndex(h, e->id);
        // When several frames share an ID, the first one in the list keeps the node.
        if (idx >= 0 && !h->pNodeInfo[idx].pFrame)
            h->pNodeInfo[idx].pFrame = f;
    }
    return TRUE;
}

RwBool RpHAnimHierarchyDetach(RpHAnimHierarchy* h)
{
    if (!h)
        return FALSE;
    for (RwInt32 k = 0; k < h->numNodes; k++)
        h->pNodeInfo[k].pFrame = NULL;
    return TRUE;
}

// Binds a single node to the first frame that carries its ID. If none does, it returns FALSE and
// leaves the earlier binding alone.
RwBool RpHAnimHierarchyAttachFrameIndex(RpHAnimHierarchy* h, RwInt32 nodeIndex)
{
    if (!h || !h->parentFrame || nodeIndex < 0 || nodeIndex >= h->numNodes)
        return FALSE;
    std::vector<RwFrame*> frames;
    _rpFrameListOf(h->parentFrame, &frames);
    for (RwFrame* f : frames) {
        FrameExt* e = Ext(f);
        if (e && e->id == h->pNodeInfo[nodeIndex].nodeID) {
            h->pNodeInfo[nodeIndex].pFrame = f;
            return TRUE;
        }
    }
    return FALSE;
}

RwBool RpHAnimHierarchyDetachFrameIndex(RpHAnimHierarchy* h, RwInt32 nodeIndex)
{
    if (!h || nodeIndex < 0 || nodeIndex >= h->numNodes)
        return FALSE;
    h->pNodeInfo[nodeIndex].pFrame = NULL;
    return TRUE;
}

// Turns the current pose into bone matrices. Take flags 0, PUSH, POP, POP for nodes 0 to 3: node 1
// saves node 0's matrix, node 2 is placed under node 1 and then restores it, so node 3 is placed
// under node 0. Call it after changing the time or blending; the functions that do so leave the
// matrices alone.
RwBool RpHAnimHierarchyUpdateMatrices(RpHAnimHierarchy* h)
{
    if (!h)
        return FALSE;
    RwMatrix parent;
    _rpMatrixIdentity(&parent);
    RwFrame* above = h->parentFrame ? RwFrameGetParent(h->parentFrame) : NULL;
    if (above && !(h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES))
        parent = *RwFrameGetLTM(above);
    const RwBool animated = h->currentAnim && h->currentAnim->pCurrentAnim;
    static thread_local std::vector<RwMatrix> stack;  // kept between updates
    // Entries left by a hierarchy with more pushes than pops must not reach this one.
    stack.clear();
    for (RwInt32 k = 0; k < h->numNodes; k++) {
        const RpHAnimNodeInfo& node = h->pNodeInfo[k];
        RwMatrix local;
        // An animated node uses its interpolated frame, which has to be laid out as
        // RpHAnimInterpFrame since the standard apply function is called directly. Without an
        // animation the bound frame's own matrix is used, or identity if there is none.
        if (animated)
            RpHAnimKeyFrameApply(&local, rtANIMGETINTERPFRAME(h->currentAnim, k));
        else if (node.pFrame)
            local = *RwFrameGetMatrix(node.pFrame);
        else
            _rpMatrixIdentity(&local);
        // The push comes before parent is overwritten below. A node with both flags thus saves and
        // restores the same matrix, and its next sibling gets the parent it had.
        if (node.flags & rpHANIMPUSHPARENTMATRIX)
            stack.push_back(parent);
        RwMatrix world;
        _rpMatrixMul(&world, local, parent);
        if (h->pMatrixArray)
            h->pMatrixArray[k] = world;
        // Copies the animated pose back to the bound frames. Without an animation this is skipped,
        // as the local matrix came from the frame in the first place.
        if (animated && node.pFrame && (h->flags & rpHANIMHIERARCHYUPDATEMODELLINGMATRICES)) {
            RwMatrix* m = RwFrameGetMatrix(node.pFrame);
            *m = local;
            // The matrix was assigned directly, so its flags are refreshed and the frame is marked
            // as changed; otherwise its world matrix could stay out of date.
            RwMatrixUpdate(m);
            RwFrameUpdateObjects(node.pFrame);
        }
        if (node.flags & rpHANIMPOPPARENTMATRIX) {
            // The last leaf of a balanced hierarchy finds the stack empty, and parent is then left
            // unchanged.
            if (!stack.empty()) {
                parent = stack.back();
                stack.pop_back();
            }
        } else {
            parent = world;
        }
    }
    return TRUE;
}

RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* h) { return h ? h->pMatrixArray : NULL; }

// Linear search that returns the first match, so with duplicate node IDs the later nodes are never
// found. Gives -1 for a null hierarchy or an unknown ID.
RwInt32 RpHAnimIDGetIndex(RpHAnimHierarchy* h, RwInt32 id)
{
    if (!h)
        return -1;
    for (RwInt32 k = 0; k < h->numNodes; k++)
        if (h->pNodeInfo[k].nodeID == id)
            return k;
    return -1;
}

RwBool RpHAnimHierarchySetKeyFrameCallBacks(RpHAnimHierarchy* h, RwInt32 keyFrameTypeID)
{
    return h && RtAnimInterpolatorSetKeyFrameCallBacks(h->currentAnim, keyFrameTypeID);
}

RwBool RpHAnimHierarchySetCurrentAnim(RpHAnimHierarchy* h, RtAnimAnimation* anim)
{
    return h && RtAnimInterpolatorSetCurrentAnim(h->currentAnim, anim);
}

// Moves the interpolator only; pMatrixArray keeps the previous pose until
// RpHAnimHierarchyUpdateMatrices runs.
RwBool RpHAnimHierarchySetCurrentAnimTime(RpHAnimHierarchy* h, RwReal time)
{
    return h && RtAnimInterpolatorSetCurrentTime(h->currentAnim, time);
}

RwBool RpHAnimHierarchyAddAnimTime(RpHAnimHierarchy* h, RwReal time)
{
    return h && RtAnimInterpolatorAddAnimTime(h->currentAnim, time);
}

RwBool RpHAnimHierarchySubAnimTime(RpHAnimHierarchy* h, RwReal time)
{
    return h && RtAnimInterpolatorSubAnimTime(h->currentAnim, time);
}

// Writes the mix into out's interpolator. RpHAnimHierarchyUpdateMatrices reads those frames only
// while that interpolator has a current animation.
RwBool RpHAnimHierarchyBlend(RpHAnimHierarchy* out, RpHAnimHierarchy* in1, RpHAnimHierarchy* in2, RwReal alpha)
{
    return out && in1 && in2 && RtAnimInterpolatorBlend(out->currentAnim, in1->currentAnim, in2->currentAnim, alpha);
}

RpHAnimHierarchy* RpHAnimHierarchySetAnimLoopCallBack(RpHAnimHierarchy* h, RtAnimCallBack cb, void* data)
{
    if (!h)
        return NULL;
    RtAnimInterpolatorSetAnimLoopCallBack(h->currentAnim, cb, data);
    return h;
}

RpHAnimHierarchy* RpHAnimHierarchySetAnimCallBack(RpHAnimHierarchy* h, RtAnimCallBack cb, RwReal time, void* data)
{
    if (!h)
        return NULL;
    RtAnimInterpolatorSetAnimCallBack(h->currentAnim, cb, time, data);
    return h;
}

// Links frame and hierarchy in both directions, after which destroying the frame destroys the
// hierarchy too. Nodes are not bound here; RpHAnimHierarchyAttach does that and needs the
// parentFrame set here.
RwBool RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* h)
{
    FrameExt* e = Ext(frame);
    if (!e)
        return FALSE;
    e->hierarchy = h;
    if (h)
        h->parentFrame = frame;
    return TRUE;
}

RpHAnimHierarchy* RpHAnimFrameGetHierarchy(RwFrame* frame)
{
    FrameExt* e = Ext(frame);
    return e ? e->hierarchy : NULL;
}

// Changes the ID alone and does not rebind any node. A negative ID makes RpHAnimHierarchyAttach
// pass over the frame.
RwBool RpHAnimFrameSetID(RwFrame* frame, RwInt32 id)
{
    FrameExt* e = Ext(frame);
    if (!e)
        return FALSE;
    e->id = id;
    return TRUE;
}

RwInt32 RpHAnimFrameGetID(RwFrame* frame)
{
    FrameExt* e = Ext(frame);
    return e ? e->id : -1;
}
