// Frames: hierarchies of modelling matrices with lazily computed world matrices (LTM). Any
// change of a frame invalidates the LTMs of its subtree and tells the attached objects.
#include "core/rwinternal.h"

// Clears the flag before calling sync, so a callback that asks for this frame's LTM gets a fresh
// one. The next link is read after the callback returns, so sync must not free its object or move
// it to another frame.
static void Invalidate(RwFrame* f)
{
    f->ltmValid = FALSE;
    for (RwObjectHasFrame* o = f->objects; o; o = o->nextInFrame)
        if (o->sync)
            o->sync(o);
    for (RwFrame* c = f->child; c; c = c->next)
        Invalidate(c);
}

RwFrame* RwFrameCreate()
{
    RwFrame* f = static_cast<RwFrame*>(_rwPluginObjectAlloc(&_rwFrameRegistry));
    if (!f)
        return nullptr;
    RwMatrixSetIdentity(&f->modelling);
    RwMatrixSetIdentity(&f->ltm);
    // Both matrices are identity and a new frame has no parent, so the LTM is already correct.
    f->ltmValid = TRUE;
    if (!_rwPluginObjectInit(&_rwFrameRegistry, f)) {
        RwFree(f);
        return nullptr;
    }
    return f;
}

static void DetachObjects(RwFrame* f)
{
    // Each call unlinks the head of the list, which is what ends the loop. The objects themselves
    // live on without a frame.
    while (f->objects)
        _rwObjectHasFrameSetFrame(f->objects, nullptr);
}

RwBool RwFrameDestroy(RwFrame* f)
{
    if (!f)
        return FALSE;
    RwFrameRemoveChild(f);
    // Children become roots of their own.
    while (f->child) {
        RwFrame* c = f->child;
        f->child = c->next;
        c->parent = nullptr;
        c->next = nullptr;
        // The child's LTM still includes the frame being destroyed, so it has to be recomputed
        // from the child's own matrix.
        Invalidate(c);
    }
    DetachObjects(f);
    _rwPluginObjectDeInit(&_rwFrameRegistry, f);
    RwFree(f);
    return TRUE;
}

// Frees the children before the frame and saves each next link first, since it is lost with the
// child. It doesn't unlink f from a parent; the caller must have done that.
static void DestroyTree(RwFrame* f)
{
    RwFrame* c = f->child;
    while (c) {
        RwFrame* n = c->next;
        DestroyTree(c);
        c = n;
    }
    DetachObjects(f);
    _rwPluginObjectDeInit(&_rwFrameRegistry, f);
    RwFree(f);
}

RwBool RwFrameDestroyHierarchy(RwFrame* f)
{
    if (!f)
        return FALSE;
    RwFrameRemoveChild(f);
    DestroyTree(f);
    return TRUE;
}

static RwFrame* CloneTree(RwFrame* src)
{
    RwFrame* f = static_cast<RwFrame*>(_rwPluginObjectAlloc(&_rwFrameRegistry));
    if (!f)
        return nullptr;
    f->modelling = src->modelling;
    f->ltm = src->ltm;
    f->ltmValid = FALSE;
    _rwPluginObjectCopy(&_rwFrameRegistry, f, src);
    // Appending after last keeps the children in the order of the source, where RwFrameAddChild
    // would reverse them. Attached objects are not cloned.
    RwFrame* last = nullptr;
    for (RwFrame* c = src->child; c; c = c->next) {
        RwFrame* cc = CloneTree(c);
        if (!cc) {
            // The children cloned so far are already linked under f, so this frees the whole
            // partial copy.
            DestroyTree(f);
            return nullptr;
        }
        cc->parent = f;
        if (last)
            last->next = cc;
        else
            f->child = cc;
        last = cc;
    }
    return f;
}

RwFrame* RwFrameCloneHierarchy(RwFrame* root) { return root ? CloneTree(root) : nullptr; }

RwFrame* RwFrameAddChild(RwFrame* parent, RwFrame* child)
{
    if (!parent || !child || parent == child)
        return nullptr;
    // Walks from the new parent up to the root. If child turns up there, the parent lies inside
    // the child's own subtree.
    for (RwFrame* p = parent; p; p = p->parent)
        if (p == child)
            return nullptr;  // would make a cycle
    // A frame has one parent and one next link, so it must leave its old list first. New children
    // go to the front: adding A and then B gives B, A.
    RwFrameRemoveChild(child);
    child->parent = parent;
    child->next = parent->child;
    parent->child = child;
    Invalidate(child);
    return parent;
}

RwFrame* RwFrameRemoveChild(RwFrame* child)
{
    if (!child)
        return nullptr;
    RwFrame* p = child->parent;
    if (p) {
        // link points at the pointer that leads to the current frame, so removing the first child
        // needs no special case.
        RwFrame** link = &p->child;
        while (*link && *link != child)
            link = &(*link)->next;
        if (*link)
            *link = child->next;
        child->parent = nullptr;
        child->next = nullptr;
        Invalidate(child);
    }
    return child;
}

RwFrame* RwFrameGetParent(const RwFrame* f) { return f ? f->parent : nullptr; }
RwFrame* RwFrameGetRoot(const RwFrame* f)
{
    if (!f)
        return nullptr;
    while (f->parent)
        f = f->parent;
    return const_cast<RwFrame*>(f);
}

RwFrame* RwFrameForAllChildren(RwFrame* f, RwFrameCallBack cb, void* data)
{
    if (!f || !cb)
        return f;
    for (RwFrame* c = f->child; c;) {
        // The next link is saved first, so the callback may remove or destroy the child it is
        // given. A null or zero result stops the walk early, and f is returned either way.
        RwFrame* n = c->next;
        if (!cb(c, data))
            break;
        c = n;
    }
    return f;
}

RwFrame* RwFrameForAllObjects(RwFrame* f, RwObjectCallBack cb, void* data)
{
    if (!f || !cb)
        return f;
    for (RwObjectHasFrame* o = f->objects; o;) {
        RwObjectHasFrame* n = o->nextInFrame;
        if (!cb(&o->object, data))
            break;
        o = n;
    }
    return f;
}

RwInt32 RwFrameCount(RwFrame* f)
{
    if (!f)
        return 0;
    RwInt32 n = 1;
    for (RwFrame* c = f->child; c; c = c->next)
        n += RwFrameCount(c);
    return n;
}

// Writing through this pointer does not mark the LTM as stale; call RwFrameUpdateObjects
// afterwards.
RwMatrix* RwFrameGetMatrix(RwFrame* f) { return f ? &f->modelling : nullptr; }

RwMatrix* RwFrameGetLTM(RwFrame* f)
{
    if (!f)
        return nullptr;
    // Recurses upwards only as far as the nearest ancestor with a valid LTM. With pure
    // translations, a child at (1,0,0) under a root at (10,0,0) gets (11,0,0).
    if (!f->ltmValid) {
        if (f->parent)
            RwMatrixMultiply(&f->ltm, &f->modelling, RwFrameGetLTM(f->parent));
        else
            f->ltm = f->modelling;
        f->ltmValid = TRUE;
    }
    return &f->ltm;
}

RwFrame* RwFrameRotate(RwFrame* f, const RwV3d* axis, RwReal angle, RwOpCombineType op)
{
    // The matrix call is part of the test, so a failed rotation returns null without invalidating
    // the subtree. The translate, scale and transform versions work the same way.
    if (!f || !axis || !RwMatrixRotate(&f->modelling, axis, angle, op))
        return nullptr;
    Invalidate(f);
    return f;
}
RwFrame* RwFrameTranslate(RwFrame* f, const RwV3d* v, RwOpCombineType op)
{
    if (!f || !v || !RwMatrixTranslate(&f->modelling, v, op))
        return nullptr;
    Invalidate(f);
    return f;
}
RwFrame* RwFrameScale(RwFrame* f, const RwV3d* v, RwOpCombineType op)
{
    if (!f || !v || !RwMatrixScale(&f->modelling, v, op))
        return nullptr;
    Invalidate(f);
    return f;
}
RwFrame* RwFrameTransform(RwFrame* f, const RwMatrix* m, RwOpCombineType op)
{
    if (!f || !m || !RwMatrixTransform(&f->modelling, m, op))
        return nullptr;
    Invalidate(f);
    return f;
}
RwFrame* RwFrameSetIdentity(RwFrame* f)
{
    if (!f)
        return nullptr;
    RwMatrixSetIdentity(&f->modelling);
    Invalidate(f);
    return f;
}
RwFrame* RwFrameOrthoNormalize(RwFrame* f)
{
    if (!f)
        return nullptr;
    RwMatrixOrthoNormalize(&f->modelling, &f->modelling);
    Invalidate(f);
    return f;
}
RwFrame* RwFrameUpdateObjects(RwFrame* f)
{
    if (!f)
        return nullptr;
    Invalidate(f);
    return f;
}
RwBool RwFrameDirty(const RwFrame* f) { return f && !f->ltmValid; }
// Nothing to do here, because RwFrameGetLTM computes stale matrices on demand.
void RwFrameSyncDirty() {}

// Unlinks the object from its old frame, if it has one, and pushes it at the front of the new
// frame's list. A null frame only detaches.
void _rwObjectHasFrameSetFrame(RwObjectHasFrame* o, RwFrame* frame)
{
    RwFrame* old = static_cast<RwFrame*>(o->object.parent);
    if (old) {
        RwObjectHasFrame** link = &old->objects;
        while (*link && *link != o)
            link = &(*link)->nextInFrame;
        if (*link)
            *link = o->nextInFrame;
    }
    o->nextInFrame = nullptr;
    o->object.parent = frame;
    if (frame) {
        o->nextInFrame = frame->objects;
        frame->objects = o;
    }
    // Runs after the links are updated and also on detaching, so a sync callback must cope with a
    // null frame.
    if (o->sync)
        o->sync(o);
}
RwFrame* _rwObjectHasFrameGetFrame(const RwObjectHasFrame* o) { return static_cast<RwFrame*>(o->object.parent); }
// Reads the pointer as an RwObject, so the type passed in must begin with one and keep its frame
// in parent.
void* RwObjectGetFrame(const void* object) { return object ? static_cast<const RwObject*>(object)->parent : nullptr; }
