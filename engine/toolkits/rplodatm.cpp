// Level-of-detail atomics: up to ten geometries per atomic. With the render hook installed,
// each draw asks the LOD callback (or the default: the camera distance over the range, in
// tenths) for a level, swaps that level's geometry in and draws it; an empty level draws nothing.
#include "rplodatm.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

namespace {
// Per-atomic data. Each filled slot of lod holds its own geometry reference, current stays a valid
// slot index, and range stays above zero because the default callback divides by it.
struct LODExt {
    RpGeometry* lod[RPLODATOMICMAXLOD];
    RwInt32 current;
    RwReal range;
    RpLODAtomicLODCallBack callback;
    RpAtomicCallBackRender saved;  // the render callback the hook wraps (NULL: not hooked)
};
RwInt32 g_offset = -1;

LODExt* Ext(RpAtomic* a) { return (a && g_offset > 0) ? (LODExt*)((RwUInt8*)a + g_offset) : NULL; }

void* Ctor(void* o, RwInt32 off, RwInt32)
{
    LODExt* e = (LODExt*)((RwUInt8*)o + off);
    std::memset(e, 0, sizeof(*e));
    e->range = 1.0f;
    return o;
}
// Releases the reference each slot took in RpLODAtomicSetGeometry or Copy.
void* Dtor(void* o, RwInt32 off, RwInt32)
{
    LODExt* e = (LODExt*)((RwUInt8*)o + off);
    for (RpGeometry*& g : e->lod) {
        if (g)
            RpGeometryDestroy(g);
        g = NULL;
    }
    return o;
}
void* Copy(void* d, const void* s, RwInt32 off, RwInt32)
{
    LODExt* de = (LODExt*)((RwUInt8*)d + off);
    const LODExt* se = (const LODExt*)((const RwUInt8*)s + off);
    *de = *se;
    // Both atomics release their slots when destroyed, so the copy needs references of its own.
    for (RpGeometry* g : de->lod)
        RpGeometryAddRef(g);
    return d;
}

RpAtomic* LODRender(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    if (!e)
        return atomic;
    // Selection comes first because it changes current and may swap the geometry. With an empty
    // level the atomic still holds its previous geometry, so the draw has to be skipped
    // explicitly.
    RpLODAtomicSelectLOD(atomic);
    if (!e->lod[e->current])
        return atomic;
    return e->saved ? e->saved(atomic) : AtomicDefaultRenderCallBack(atomic);
}
}  // namespace

RwBool RpLODAtomicPluginAttach()
{
    if (g_offset < 0)
        g_offset = RpAtomicRegisterPlugin(sizeof(LODExt), rwID_LODATMPLUGIN, Ctor, Dtor, Copy);
    return g_offset > 0;
}

RpAtomic* RpLODAtomicSetGeometry(RpAtomic* atomic, RwInt32 lodIdx, RpGeometry* geometry)
{
    LODExt* e = Ext(atomic);
    if (!e || lodIdx < 0 || lodIdx >= RPLODATOMICMAXLOD)
        return NULL;
    // The new reference is taken before the old one is released; otherwise setting the same
    // geometry again could free it in between.
    RpGeometryAddRef(geometry);
    if (e->lod[lodIdx])
        RpGeometryDestroy(e->lod[lodIdx]);
    e->lod[lodIdx] = geometry;
    return atomic;
}

RpGeometry* RpLODAtomicGetGeometry(RpAtomic* atomic, RwInt32 lodIdx)
{
    LODExt* e = Ext(atomic);
    if (!e || lodIdx < 0 || lodIdx >= RPLODATOMICMAXLOD)
        return NULL;
    return e->lod[lodIdx];
}

RpAtomic* RpLODAtomicSetCurrentLOD(RpAtomic* atomic, RwInt32 lodIdx)
{
    LODExt* e = Ext(atomic);
    if (!e || lodIdx < 0 || lodIdx >= RPLODATOMICMAXLOD)
        return NULL;
    e->current = lodIdx;
    // The bounding sphere is kept across the swap, so the distance measured by the default
    // callback does not jump with the level. An empty level is recorded in current but leaves the
    // atomic's geometry as it is.
    if (e->lod[lodIdx])
        RpAtomicSetGeometry(atomic, e->lod[lodIdx], rpATOMICSAMEBOUNDINGSPHERE);
    return atomic;
}

RwInt32 RpLODAtomicGetCurrentLOD(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    return e ? e->current : -1;
}

RpAtomic* RpLODAtomicSetRange(RpAtomic* atomic, RwReal farRange)
{
    LODExt* e = Ext(atomic);
    // Written as a negated comparison so that NaN is refused along with zero and negative ranges.
    if (!e || !(farRange > 0.0f))
        return NULL;
    e->range = farRange;
    return atomic;
}

RwReal RpLODAtomicGetRange(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    return e ? e->range : 0.0f;
}

RpAtomic* RpLODAtomicSetLODCallBack(RpAtomic* atomic, RpLODAtomicLODCallBack callback)
{
    LODExt* e = Ext(atomic);
    if (!e)
        return NULL;
    e->callback = callback;
    return atomic;
}

RpAtomic* RpLODAtomicHookRender(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    if (!e)
        return NULL;
    // Hooking twice must not save LODRender as the wrapped callback, or it would call itself
    // without end.
    if (RpAtomicGetRenderCallBack(atomic) != LODRender) {
        e->saved = RpAtomicGetRenderCallBack(atomic);
        RpAtomicSetRenderCallBack(atomic, LODRender);
    }
    return atomic;
}

RpAtomic* RpLODAtomicUnHookRender(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    if (!e)
        return NULL;
    // The saved callback is restored only if the hook is still in place, so one installed later is
    // kept.
    if (RpAtomicGetRenderCallBack(atomic) == LODRender)
        RpAtomicSetRenderCallBack(atomic, e->saved);
    e->saved = NULL;
    return atomic;
}

RpAtomic* RpLODAtomicSelectLOD(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    if (!e)
        return NULL;
    RwInt32 idx = e->callback ? e->callback(atomic) : RpLODAtomicLODCallBackDefault(atomic);
    // Callback results are clamped to a valid slot, since LODRender indexes the array with
    // current.
    if (idx < 0)
        idx = 0;
    if (idx >= RPLODATOMICMAXLOD)
        idx = RPLODATOMICMAXLOD - 1;
    return RpLODAtomicSetCurrentLOD(atomic, idx);
}

// Measures from the camera to the centre of the world bounding sphere and returns 0 without a
// current camera or camera frame. With a range of 100, a distance of 35 gives 3.5, cut to level 3;
// a distance of 250 gives 25, which RpLODAtomicSelectLOD limits to the last level.
RwInt32 RpLODAtomicLODCallBackDefault(RpAtomic* atomic)
{
    LODExt* e = Ext(atomic);
    RwCamera* cam = RwCameraGetCurrentCamera();
    RwFrame* cf = cam ? RwCameraGetFrame(cam) : NULL;
    if (!e || !cf)
        return 0;
    const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic);
    RwV3d c = RwFrameGetLTM(cf)->pos;
    RwV3d d{s->center.x - c.x, s->center.y - c.y, s->center.z - c.z};
    RwReal dist = std::sqrt(_rpDot(d, d));
    return (RwInt32)(dist / e->range * RPLODATOMICMAXLOD);
}
