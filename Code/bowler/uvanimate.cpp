/*
 * Edits the geometry behind an atomic in place, so other atomics sharing that geometry change too.
 * Each edit sits between a lock and an unlock, which lets the engine rebuild what it derived from
 * the old data. Material swaps by pointer are first resolved to a list index and then done by
 * index.
 */
#include "bowler/uvanimate.h"

int AnimateAtomicUV(RpAtomic* atomic, float du, float dv, int set)
{
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry || (set != 0 && set != 1))
        return 0;
    // The engine numbers coordinate sets from 1, so set 0 asks for index 1 and set 1 for index 2.
    // A missing set returns before the lock.
    if (!RpGeometryGetVertexTexCoords(geometry, set + 1))
        return 0;
    if (!RpGeometryLock(geometry, rpGEOMETRYLOCKTEXCOORDS))
        return 0;
    const RwInt32 count = RpGeometryGetNumVertices(geometry);
    RwTexCoords* uv = RpGeometryGetVertexTexCoords(geometry, set + 1);
    if (count < 0 || !uv) {
        RpGeometryUnlock(geometry);
        return 0;
    }
    for (RwInt32 i = 0; i < count; i++) {
        uv[i].u += du;
        uv[i].v += dv;
    }
    RpGeometryUnlock(geometry);
    return 1;
}

void AtomicAddMaterial(RpAtomic* atomic, RpMaterial* material)
{
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry || !material || RpGeometryGetNumTriangles(geometry) < 1)
        return;
    if (!RpGeometryLock(geometry, rpGEOMETRYLOCKALL))
        return;
    RpTriangle* first = RpGeometryGetTriangles(geometry);
    RpMaterial* old = RpGeometryGetMaterial(geometry, first->matIndex);
    // Giving a triangle a material enters that material in the list if absent, so the first
    // triangle takes it briefly and gets its old one back below.
    RpGeometryTriangleSetMaterial(geometry, first, material);
    RpGeometryUnlock(geometry);
    if (!old || !RpGeometryLock(geometry, rpGEOMETRYLOCKALL))
        return;
    RpGeometryTriangleSetMaterial(geometry, RpGeometryGetTriangles(geometry), old);
    RpGeometryUnlock(geometry);
}

void AtomicChangeMaterialIndex(RpAtomic* atomic, int index, RpMaterial* material)
{
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry || !material || index < 0 || index >= RpGeometryGetNumMaterials(geometry))
        return;
    if (!RpGeometryLock(geometry, rpGEOMETRYLOCKALL))
        return;
    RpTriangle* triangles = RpGeometryGetTriangles(geometry);
    const RwInt32 count = RpGeometryGetNumTriangles(geometry);
    // The list entry itself stays; with index 2, triangles holding 2 move to the new material's
    // index.
    for (RwInt32 i = 0; i < count; i++)
        if (triangles[i].matIndex == index)
            RpGeometryTriangleSetMaterial(geometry, &triangles[i], material);
    RpGeometryUnlock(geometry);
}

void AtomicChangeMaterial(RpAtomic* atomic, RpMaterial* from, RpMaterial* to)
{
    RpGeometry* geometry = atomic ? RpAtomicGetGeometry(atomic) : nullptr;
    if (!geometry || !from)
        return;
    const RwInt32 count = RpGeometryGetNumMaterials(geometry);
    for (RwInt32 i = 0; i < count; i++)
        if (RpGeometryGetMaterial(geometry, i) == from) {
            // A null `to` is rejected in this call, before the geometry is locked.
            AtomicChangeMaterialIndex(atomic, i, to);
            return;
        }
}
