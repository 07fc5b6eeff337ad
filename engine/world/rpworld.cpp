// Worlds (static sectors, materials, the clumps, atomics, lights and cameras in them), lights,
// the world plug-in and the world stream.
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps worlds and lights: their creation and destruction, the membership of objects in a world,
// and the reading and writing of a world as a chunk stream. A world owns its sectors and holds
// references to its materials, but clumps, atomics, lights and cameras are just listed and outlive
// it. Membership is stored twice, in the world's list and in the object's world pointer, and the
// add and remove functions change both together. World flags decide which arrays a sector has, so
// they must be set before sectors are added and stay in step with them afterwards. The two
// registries carry the plug-in data of worlds and lights.
rwPluginRegistry _rpWorldRegistry = {sizeof(RpWorld), 0, {}};
rwPluginRegistry _rpLightRegistry = {sizeof(RpLight), 0, {}};

// Upper bound on the sector count that RpWorldStreamRead accepts from a stream header.
static const RwInt32 kMaxSectors = 4096;

// A camera destroyed while in a world leaves it first.
static void* CameraLeaveWorld(void* object, RwInt32, RwInt32)
{
    RwCamera* camera = (RwCamera*)object;
    if (camera->world)
        RpWorldRemoveCamera((RpWorld*)camera->world, camera);
    return object;
}

// May be called repeatedly: the static offset makes later calls skip registration once it has
// succeeded. If registration fails, the offset of an existing registration under the same ID is
// used instead. The plug-in asks for zero bytes, as it needs just the destructor.
RwBool RpWorldPluginAttach()
{
    static RwInt32 cameraOffset = -1;
    if (cameraOffset < 0)
        cameraOffset = RwCameraRegisterPlugin(0, rwID_WORLDMODULE, NULL, CameraLeaveWorld, NULL);
    if (cameraOffset < 0)
        cameraOffset = RwCameraGetPluginOffset(rwID_WORLDMODULE);
    return cameraOffset >= 0;
}

// Removes each occurrence of the pointer and keeps the order of the rest; an item that is not in
// the list changes nothing.
template <typename T> static void EraseFrom(std::vector<T*>* v, T* item)
{
    v->erase(std::remove(v->begin(), v->end(), item), v->end());
}

// ---------------------------------------------------------------------------------------------
// Worlds
// ---------------------------------------------------------------------------------------------
RpWorld* RpWorldCreate(RwBBox* boundingBox)
{
    RpWorld* w = (RpWorld*)_rwPluginObjectAlloc(&_rpWorldRegistry);
    if (!w)
        return NULL;
    if (boundingBox)
        w->bbox = *boundingBox;
    // The lists must exist before the plug-in constructors run, because RpWorldDestroy, also used
    // when those fail, reads them without null checks.
    w->sectors = new std::vector<RpWorldSector*>();
    w->materials = new std::vector<RpMaterial*>();
    w->clumps = new std::vector<RpClump*>();
    w->atomics = new std::vector<RpAtomic*>();
    w->lights = new std::vector<RpLight*>();
    w->cameras = new std::vector<RwCamera*>();
    if (!_rwPluginObjectInit(&_rpWorldRegistry, w)) {
        w->flags = 0;
        RpWorldDestroy(w);
        return NULL;
    }
    return w;
}

// Also used for a sector whose allocation stopped halfway. That works because RwCalloc zeroed the
// struct, so arrays not yet made are null and skipped.
static void FreeSector(RpWorldSector* s)
{
    if (s->vertices)
        RwFree(s->vertices);
    if (s->normals)
        RwFree(s->normals);
    if (s->preLitLum)
        RwFree(s->preLitLum);
    for (RwTexCoords* t : s->texCoords)
        if (t)
            RwFree(t);
    if (s->triangles)
        RwFree(s->triangles);
    RwFree(s);
}

// Detaches the members, runs the plug-in destructors while sectors and materials still exist, then
// releases the world's own data.
RwBool RpWorldDestroy(RpWorld* world)
{
    if (!world)
        return FALSE;
    // Whatever is still in the world leaves it (it is not destroyed).
    while (!world->clumps->empty())
        RpWorldRemoveClump(world, world->clumps->back());
    // Clumps went first and took their atomics with them, so what is left here was added on its
    // own. These loops end only because each remove call shrinks its list; a listed object whose
    // world pointer names another world would keep them running forever.
    while (!world->atomics->empty())
        RpWorldRemoveAtomic(world, world->atomics->back());
    while (!world->lights->empty())
        RpWorldRemoveLight(world, world->lights->back());
    while (!world->cameras->empty())
        RpWorldRemoveCamera(world, world->cameras->back());
    _rwPluginObjectDeInit(&_rpWorldRegistry, world);
    for (RpWorldSector* s : *world->sectors)
        FreeSector(s);
    // Gives up the reference that _rpWorldMaterialIndex or the stream reader stored in the list.
    for (RpMaterial* m : *world->materials)
        RpMaterialDestroy(m);
    delete world->sectors;
    delete world->materials;
    delete world->clumps;
    delete world->atomics;
    delete world->lights;
    delete world->cameras;
    RwFree(world);
    return TRUE;
}

// Allocates a zeroed sector with the arrays that the world flags ask for and appends it only once
// everything has succeeded. The limit of 65,536 vertices matches 16-bit triangle indices, which
// reach 0 to 65,535. The bounding box stays zero until _rpWorldUpdateBounds or the stream reader
// computes it.
RpWorldSector* _rpWorldAddSector(RpWorld* world, RwInt32 numVertices, RwInt32 numTriangles)
{
    if (!world || numVertices < 0 || numVertices > 65536 || numTriangles < 0 || numTriangles > (1 << 22))
        return NULL;
    RpWorldSector* s = (RpWorldSector*)RwCalloc(1, sizeof(RpWorldSector));
    if (!s)
        return NULL;
    s->world = world;
    s->numVertices = numVertices;
    s->numTriangles = numTriangles;
    // The two-set flag wins when both texture flags are set.
    s->numTexCoordSets = (world->flags & rpGEOMETRYTEXTURED2) ? 2 : (world->flags & rpGEOMETRYTEXTURED) ? 1 : 0;
    // An empty sector still asks for one element, so a null result means that memory ran out and
    // not that the size was zero.
    RwInt32 nv = numVertices ? numVertices : 1;
    RwBool ok = (s->vertices = (RwV3d*)RwCalloc(nv, sizeof(RwV3d))) != NULL;
    ok = ok && (s->triangles = (RpTriangle*)RwCalloc(numTriangles ? numTriangles : 1, sizeof(RpTriangle)));
    if (ok && (world->flags & rpGEOMETRYNORMALS))
        ok = (s->normals = (RwV3d*)RwCalloc(nv, sizeof(RwV3d))) != NULL;
    if (ok && (world->flags & rpGEOMETRYPRELIT))
        ok = (s->preLitLum = (RwRGBA*)RwCalloc(nv, sizeof(RwRGBA))) != NULL;
    for (RwInt32 k = 0; ok && k < s->numTexCoordSets; k++)
        ok = (s->texCoords[k] = (RwTexCoords*)RwCalloc(nv, sizeof(RwTexCoords))) != NULL;
    if (!ok) {
        FreeSector(s);
        return NULL;
    }
    world->sectors->push_back(s);
    return s;
}

// Finds the material by pointer or appends it, so adding the same one twice gives the same index
// and takes a single reference. Returns -1 for a null world or material.
RwInt32 _rpWorldMaterialIndex(RpWorld* world, RpMaterial* material)
{
    if (!world || !material)
        return -1;
    for (size_t k = 0; k < world->materials->size(); k++)
        if ((*world->materials)[k] == material)
            return (RwInt32)k;
    world->materials->push_back(RpMaterialAddRef(material));
    return (RwInt32)world->materials->size() - 1;
}

static RwBBox BoxOf(const RwV3d* p, RwInt32 n)
{
    RwBBox b{{0, 0, 0}, {0, 0, 0}};
    for (RwInt32 k = 0; k < n; k++) {
        if (k == 0) {
            // Starts from the first point and not from the zero box; otherwise points at x = 2 and
            // x = 5 would give 0..5 in place of 2..5. With no points the zero box is returned.
            b.sup = b.inf = p[0];
            continue;
        }
        b.inf = {std::fmin(b.inf.x, p[k].x), std::fmin(b.inf.y, p[k].y), std::fmin(b.inf.z, p[k].z)};
        b.sup = {std::fmax(b.sup.x, p[k].x), std::fmax(b.sup.y, p[k].y), std::fmax(b.sup.z, p[k].z)};
    }
    return b;
}

// Recomputes each sector's box, and builds the world's box from them only if it had no extent on
// entry. A box that already has extent is left alone.
void _rpWorldUpdateBounds(RpWorld* world)
{
    if (!world)
        return;
    // Empty means no extent on all three axes, so a flat world, with zero height but some width,
    // keeps its box. The test is made once, before the loop starts to fill the box.
    RwBool empty = world->bbox.sup.x <= world->bbox.inf.x && world->bbox.sup.y <= world->bbox.inf.y &&
                   world->bbox.sup.z <= world->bbox.inf.z;
    RwBool first = TRUE;
    for (RpWorldSector* s : *world->sectors) {
        s->bbox = BoxOf(s->vertices, s->numVertices);
        // A sector without vertices has a zero box, which would wrongly pull the world's box
        // towards the origin.
        if (!empty || !s->numVertices)
            continue;
        if (first) {
            world->bbox = s->bbox;
            first = FALSE;
        } else {
            world->bbox.inf = {std::fmin(world->bbox.inf.x, s->bbox.inf.x), std::fmin(world->bbox.inf.y, s->bbox.inf.y),
                               std::fmin(world->bbox.inf.z, s->bbox.inf.z)};
            world->bbox.sup = {std::fmax(world->bbox.sup.x, s->bbox.sup.x), std::fmax(world->bbox.sup.y, s->bbox.sup.y),
                               std::fmax(world->bbox.sup.z, s->bbox.sup.z)};
        }
    }
}

// Moves the clump and its atomics into the world, taking the clump out of its former world first.
// Adding it to the world it is already in changes nothing.
RpWorld* RpWorldAddClump(RpWorld* world, RpClump* clump)
{
    if (!world || !clump)
        return NULL;
    if (clump->world == world)
        return world;
    if (clump->world)
        RpWorldRemoveClump(clump->world, clump);
    world->clumps->push_back(clump);
    clump->world = world;
    for (RpAtomic* a : *clump->atomics)
        RpWorldAddAtomic(world, a);
    return world;
}

// Fails with NULL when the clump is not in this world.
RpWorld* RpWorldRemoveClump(RpWorld* world, RpClump* clump)
{
    if (!world || !clump || clump->world != world)
        return NULL;
    EraseFrom(world->clumps, clump);
    clump->world = NULL;
    // An atomic may have been moved to another world on its own; that membership is left as it is.
    for (RpAtomic* a : *clump->atomics)
        if (a->world == world)
            RpWorldRemoveAtomic(world, a);
    return world;
}

// An atomic belongs to at most one world, so it leaves the old one before it joins this one. The
// early return keeps it from being listed twice, which would draw it twice.
RpWorld* RpWorldAddAtomic(RpWorld* world, RpAtomic* atomic)
{
    if (!world || !atomic)
        return NULL;
    if (atomic->world == world)
        return world;
    if (atomic->world)
        RpWorldRemoveAtomic(atomic->world, atomic);
    world->atomics->push_back(atomic);
    atomic->world = world;
    return world;
}

RpWorld* RpWorldRemoveAtomic(RpWorld* world, RpAtomic* atomic)
{
    if (!world || !atomic || atomic->world != world)
        return NULL;
    EraseFrom(world->atomics, atomic);
    atomic->world = NULL;
    return world;
}

RpWorld* RpWorldAddLight(RpWorld* world, RpLight* light)
{
    if (!world || !light)
        return NULL;
    if (light->world == world)
        return world;
    // Leaving the old world first keeps the light from being listed, and so gathered, by two
    // worlds.
    if (light->world)
        RpWorldRemoveLight(light->world, light);
    world->lights->push_back(light);
    light->world = world;
    return world;
}

RpWorld* RpWorldRemoveLight(RpWorld* world, RpLight* light)
{
    if (!world || !light || light->world != world)
        return NULL;
    EraseFrom(world->lights, light);
    light->world = NULL;
    return world;
}

RpWorld* RpWorldAddCamera(RpWorld* world, RwCamera* camera)
{
    if (!world || !camera)
        return NULL;
    if (camera->world == world)
        return world;
    // The same single-world rule holds for cameras. AtomicDefaultRenderCallBack relies on this
    // pointer to find lights for an atomic that is in no world.
    if (camera->world)
        RpWorldRemoveCamera((RpWorld*)camera->world, camera);
    world->cameras->push_back(camera);
    camera->world = world;
    return world;
}

RpWorld* RpWorldRemoveCamera(RpWorld* world, RwCamera* camera)
{
    if (!world || !camera || camera->world != world)
        return NULL;
    EraseFrom(world->cameras, camera);
    camera->world = NULL;
    return world;
}

RpWorld* RwCameraGetWorld(const RwCamera* camera) { return camera ? (RpWorld*)camera->world : NULL; }

// Walks copy the list first so a callback may remove or destroy the current object.
RpWorld* RpWorldForAllClumps(RpWorld* world, RpClumpCallBack cb, void* data)
{
    if (!world || !cb)
        return NULL;
    // A callback returning null ends the walk early, but the function still returns the world.
    std::vector<RpClump*> list = *world->clumps;
    for (RpClump* c : list)
        if (!cb(c, data))
            break;
    return world;
}

RpWorld* RpWorldForAllAtomics(RpWorld* world, RpAtomicCallBack cb, void* data)
{
    if (!world || !cb)
        return NULL;
    std::vector<RpAtomic*> list = *world->atomics;
    for (RpAtomic* a : list)
        if (!cb(a, data))
            break;
    return world;
}

RpWorld* RpWorldForAllLights(RpWorld* world, RpLightCallBack cb, void* data)
{
    if (!world || !cb)
        return NULL;
    std::vector<RpLight*> list = *world->lights;
    for (RpLight* l : list)
        if (!cb(l, data))
            break;
    return world;
}

// Runs over the live list, unlike the clump, atomic and light walks, so the callback must not add
// materials: growing the vector would invalidate the iteration.
RpWorld* RpWorldForAllMaterials(RpWorld* world, RpMaterialCallBack cb, void* data)
{
    if (!world || !cb)
        return NULL;
    for (RpMaterial* m : *world->materials)
        if (!cb(m, data))
            break;
    return world;
}

RpWorld* RpWorldForAllWorldSectors(RpWorld* world, RpWorldSectorCallBack cb, void* data)
{
    if (!world || !cb)
        return NULL;
    // Also the live list: the callback must not add sectors to this world.
    for (RpWorldSector* s : *world->sectors)
        if (!cb(s, data))
            break;
    return world;
}

const RwBBox* RpWorldGetBBox(const RpWorld* world) { return world ? &world->bbox : NULL; }
// A null world gives -1, which sets it apart from an empty one with 0.
RwInt32 RpWorldGetNumClumps(RpWorld* world) { return world ? (RwInt32)world->clumps->size() : -1; }
RwInt32 RpWorldGetNumMaterials(const RpWorld* world) { return world ? (RwInt32)world->materials->size() : -1; }

RpMaterial* RpWorldGetMaterial(const RpWorld* world, RwInt32 matNum)
{
    if (!world || matNum < 0 || matNum >= (RwInt32)world->materials->size())
        return NULL;
    return (*world->materials)[matNum];
}

RpWorld* RpWorldSectorGetWorld(const RpWorldSector* sector) { return sector ? sector->world : NULL; }

// Every atomic of the world whose world-space sphere meets the sector's box.
RpWorldSector* RpWorldSectorForAllAtomics(RpWorldSector* sector, RpAtomicCallBack cb, void* data)
{
    if (!sector || !cb || !sector->world)
        return NULL;
    std::vector<RpAtomic*> list = *sector->world->atomics;
    for (RpAtomic* a : list) {
        const RwSphere* s = RpAtomicGetWorldBoundingSphere(a);
        const RwBBox& b = sector->bbox;
        // Compares each axis on its own, so near a corner it accepts slightly more than the true
        // sphere. With a box corner at (1, 1, 1), a sphere of radius 1 at (1.8, 1.8, 1.8) passes,
        // as 0.8 is below 1 on each axis, though the corner is about 1.39 away. Mere contact
        // counts as meeting.
        if (s->center.x + s->radius < b.inf.x || s->center.x - s->radius > b.sup.x ||
            s->center.y + s->radius < b.inf.y || s->center.y - s->radius > b.sup.y ||
            s->center.z + s->radius < b.inf.z || s->center.z - s->radius > b.sup.z)
            continue;
        if (!cb(a, data))
            break;
    }
    return sector;
}

RwInt32 RpWorldRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpWorldRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpWorldGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rpWorldRegistry, pluginID); }

// ---------------------------------------------------------------------------------------------
// World stream (the contents of chunk 0x0B): struct (box, flags, sector count), one atomic-
// sector chunk per sector, material list, extension. See docs/formats/worlds.md.
// ---------------------------------------------------------------------------------------------
static RwUInt32 SectorStructSize(const RpWorld* w, const RpWorldSector* s)
{
    RwUInt32 nv = (RwUInt32)s->numVertices;
    RwUInt32 n = 8 + nv * 12 + (RwUInt32)s->numTriangles * 8;
    if (w->flags & rpGEOMETRYNORMALS)
        n += nv * 12;
    if (w->flags & rpGEOMETRYPRELIT)
        n += nv * 4;
    n += (RwUInt32)s->numTexCoordSets * nv * 8;
    return n;
}

static RwUInt32 WorldSize(const RpWorld* w)
{
    // The 36 bytes are six reals for the box and three integers.
    RwUInt32 n = rwCHUNKHEADERSIZE + 36;
    // Two headers per sector, one for the sector chunk and one for the struct inside it.
    for (const RpWorldSector* s : *w->sectors)
        n += rwCHUNKHEADERSIZE * 2 + SectorStructSize(w, s);
    n += _rpMaterialListSize(w->materials->data(), (RwInt32)w->materials->size());
    // The last header is the empty extension chunk.
    return n + rwCHUNKHEADERSIZE;
}

RwUInt32 RpWorldStreamGetSize(const RpWorld* world) { return world ? rwCHUNKHEADERSIZE + WorldSize(world) : 0; }

// Writes the sizes before the data, so each part must match WorldSize and SectorStructSize. A
// failure returns NULL and leaves what was already written in the stream.
const RpWorld* RpWorldStreamWrite(const RpWorld* w, RwStream* s)
{
    if (!w || !s)
        return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_WORLD, WorldSize(w)))
        return NULL;
    // sup goes before inf; RpWorldStreamRead depends on this order.
    RwReal box[6] = {w->bbox.sup.x, w->bbox.sup.y, w->bbox.sup.z, w->bbox.inf.x, w->bbox.inf.y, w->bbox.inf.z};
    RwInt32 head[3] = {(RwInt32)w->flags, (RwInt32)w->sectors->size(), 0};
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 36) || !_rpWriteReals(s, box, 6) || !_rpWriteInts(s, head, 3))
        return NULL;
    for (const RpWorldSector* sec : *w->sectors) {
        RwUInt32 size = SectorStructSize(w, sec);
        if (!RwStreamWriteChunkHeader(s, rwID_ATOMICSECT, size + rwCHUNKHEADERSIZE) ||
            !RwStreamWriteChunkHeader(s, rwID_STRUCT, size))
            return NULL;
        RwInt32 counts[2] = {sec->numVertices, sec->numTriangles};
        RwInt32 nv = sec->numVertices;
        if (!_rpWriteInts(s, counts, 2) || !_rpWriteReals(s, (const RwReal*)sec->vertices, nv * 3))
            return NULL;
        // Tests the world flag and not the pointer, so a world whose flags gained normals after
        // its sectors were made would have no array to write here.
        if ((w->flags & rpGEOMETRYNORMALS) && !_rpWriteReals(s, (const RwReal*)sec->normals, nv * 3))
            return NULL;
        if ((w->flags & rpGEOMETRYPRELIT) && nv && !RwStreamWrite(s, sec->preLitLum, nv * 4))
            return NULL;
        for (RwInt32 k = 0; k < sec->numTexCoordSets; k++)
            if (!_rpWriteReals(s, (const RwReal*)sec->texCoords[k], nv * 2))
                return NULL;
        for (RwInt32 k = 0; k < sec->numTriangles; k++) {
            const RpTriangle& t = sec->triangles[k];
            // A material index of -1 is stored as 65,535 and turns back into -1 through the 16-bit
            // signed cast in SectorRead.
            RwUInt16 v[4] = {t.vertIndex[0], t.vertIndex[1], t.vertIndex[2], (RwUInt16)t.matIndex};
            if (!RwStreamWrite(s, v, 8))
                return NULL;
        }
    }
    if (!_rpMaterialListWrite(w->materials->data(), (RwInt32)w->materials->size(), s))
        return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_EXTENSION, 0))
        return NULL;
    return w;
}

// Reads one sector and appends it to the world. On failure a half-filled sector may stay in the
// world; the caller then destroys the world, which frees it.
static RwBool SectorRead(RpWorld* w, RwStream* s)
{
    RwUInt32 len;
    RwInt32 counts[2];
    // Both headers write to len, so from here on it is the length of the inner struct.
    if (!_rpReadChunk(s, rwID_ATOMICSECT, &len) || !_rpReadChunk(s, rwID_STRUCT, &len) || len < 8 ||
        !_rpReadInts(s, counts, 2))
        return FALSE;
    RwInt32 nv = counts[0], nt = counts[1];
    // Checked before the size is computed, so negative counts or an overflowing sum cannot get
    // past the length test.
    if (nv < 0 || nv > 65536 || nt < 0 || nt > (1 << 22))
        return FALSE;
    // A temporary sector lets SectorStructSize work out the bytes needed before memory is
    // allocated, so large counts in a short chunk are rejected early.
    RpWorldSector probe{};
    probe.numVertices = nv;
    probe.numTriangles = nt;
    probe.numTexCoordSets = (w->flags & rpGEOMETRYTEXTURED2) ? 2 : (w->flags & rpGEOMETRYTEXTURED) ? 1 : 0;
    RwUInt32 need = SectorStructSize(w, &probe);
    if (need > len)
        return FALSE;
    RpWorldSector* sec = _rpWorldAddSector(w, nv, nt);
    if (!sec)
        return FALSE;
    RwBool ok = _rpReadReals(s, (RwReal*)sec->vertices, nv * 3);
    if (ok && sec->normals)
        ok = _rpReadReals(s, (RwReal*)sec->normals, nv * 3);
    if (ok && sec->preLitLum && nv)
        ok = RwStreamRead(s, sec->preLitLum, nv * 4) == (RwUInt32)nv * 4;
    for (RwInt32 k = 0; ok && k < sec->numTexCoordSets; k++)
        ok = _rpReadReals(s, (RwReal*)sec->texCoords[k], nv * 2);
    for (RwInt32 k = 0; ok && k < nt; k++) {
        RwUInt16 v[4];
        // Vertex indices must lie inside this sector. The material index cannot be checked yet, as
        // the material list comes after the sectors.
        ok = RwStreamRead(s, v, 8) == 8 && v[0] < nv && v[1] < nv && v[2] < nv;
        sec->triangles[k] = RpTriangle{{v[0], v[1], v[2]}, (RwInt16)v[3]};
    }
    // Skips data beyond the known layout so that the next read starts at the end of the struct.
    if (ok && len > need)
        ok = RwStreamSkip(s, len - need) != NULL;
    return ok;
}

// Starts at the struct chunk, so the caller must already have consumed the rwID_WORLD header that
// RpWorldStreamWrite puts first.
RpWorld* RpWorldStreamRead(RwStream* s)
{
    if (!s)
        return NULL;
    RwUInt32 len;
    RwReal box[6];
    RwInt32 head[3];
    if (!_rpReadChunk(s, rwID_STRUCT, &len) || len < 36 || !_rpReadReals(s, box, 6) || !_rpReadInts(s, head, 3) ||
        (len > 36 && !RwStreamSkip(s, len - 36)))
        return NULL;
    if (head[1] < 0 || head[1] > kMaxSectors)
        return NULL;
    RwBBox bbox{{box[0], box[1], box[2]}, {box[3], box[4], box[5]}};
    RpWorld* w = RpWorldCreate(&bbox);
    if (!w)
        return NULL;
    // Must come before the sectors are read: SectorRead and _rpWorldAddSector use these flags to
    // choose arrays and sizes.
    w->flags = (RwUInt32)head[0];
    RwBool ok = TRUE;
    for (RwInt32 k = 0; ok && k < head[1]; k++)
        ok = SectorRead(w, s);
    std::vector<RpMaterial*> mats;
    if (ok)
        ok = _rpMaterialListRead(s, &mats);
    *w->materials = mats;  // the list's references become the world's
    if (ok)
        ok = _rpReadChunk(s, rwID_EXTENSION, &len) && (len == 0 || RwStreamSkip(s, len));
    // Now that the material count is known, indices past the end are redirected: with three
    // materials 7 becomes 0 and 2 stays. With none they become -1, which the renderer draws as
    // plain white.
    RwInt32 nm = (RwInt32)w->materials->size();
    for (RpWorldSector* sec : *w->sectors)
        for (RwInt32 k = 0; k < sec->numTriangles; k++)
            if (sec->triangles[k].matIndex >= nm)
                sec->triangles[k].matIndex = nm ? 0 : -1;
    if (!ok) {
        RpWorldDestroy(w);
        return NULL;
    }
    // The stream carries the world's box but no sector boxes, so these are rebuilt from the
    // vertices.
    for (RpWorldSector* sec : *w->sectors)
        sec->bbox = BoxOf(sec->vertices, sec->numVertices);
    return w;
}

// ---------------------------------------------------------------------------------------------
// Lights
// ---------------------------------------------------------------------------------------------
RpLight* RpLightCreate(RwInt32 type)
{
    if (type != rpLIGHTDIRECTIONAL && type != rpLIGHTAMBIENT && type != rpLIGHTPOINT && type != rpLIGHTSPOT &&
        type != rpLIGHTSPOTSOFT)
        return NULL;
    RpLight* l = (RpLight*)_rwPluginObjectAlloc(&_rpLightRegistry);
    if (!l)
        return NULL;
    l->frameLink.object.type = 3;  // light
    l->type = (RpLightType)type;
    l->color = RwRGBAReal{1.0f, 1.0f, 1.0f, 1.0f};
    l->flags = rpLIGHTLIGHTATOMICS | rpLIGHTLIGHTWORLD;
    if (!_rwPluginObjectInit(&_rpLightRegistry, l)) {
        RwFree(l);
        return NULL;
    }
    return l;
}

// Leaves the world and the clump first, so neither keeps a pointer to freed memory. Plug-in
// destructors run while the frame is still attached; the frame link is cut last, before the memory
// goes.
RwBool RpLightDestroy(RpLight* light)
{
    if (!light)
        return FALSE;
    if (light->world)
        RpWorldRemoveLight(light->world, light);
    if (light->clump)
        RpClumpRemoveLight(light->clump, light);
    _rwPluginObjectDeInit(&_rpLightRegistry, light);
    _rwObjectHasFrameSetFrame(&light->frameLink, NULL);
    RwFree(light);
    return TRUE;
}

RpLight* RpLightSetColor(RpLight* light, const RwRGBAReal* color)
{
    if (!light || !color)
        return NULL;
    light->color = *color;
    return light;
}

// Points into the light itself, so it follows later colour changes and is valid only as long as
// the light lives.
const RwRGBAReal* RpLightGetColor(const RpLight* light) { return light ? &light->color : NULL; }

// A null frame detaches the light; a directional one then falls back to the fixed direction in
// _rpLightingGather.
RpLight* RpLightSetFrame(RpLight* light, RwFrame* frame)
{
    if (!light)
        return NULL;
    _rwObjectHasFrameSetFrame(&light->frameLink, frame);
    return light;
}

RwFrame* RpLightGetFrame(const RpLight* light) { return light ? (RwFrame*)light->frameLink.object.parent : NULL; }
RpLightType RpLightGetType(const RpLight* light) { return light ? light->type : rpNALIGHTTYPE; }

// The radius is stored as given, without a range check; the lighting in _rpLightingGather does not
// read it, nor the cone angle.
RpLight* RpLightSetRadius(RpLight* light, RwReal radius)
{
    if (!light)
        return NULL;
    light->radius = radius;
    return light;
}

RwReal RpLightGetRadius(const RpLight* light) { return light ? light->radius : 0.0f; }

RpLight* RpLightSetConeAngle(RpLight* light, RwReal angle)
{
    if (!light)
        return NULL;
    light->coneAngle = angle;
    return light;
}

RwReal RpLightGetConeAngle(const RpLight* light) { return light ? light->coneAngle : 0.0f; }

// Replaces the whole flag word, so pass the bits to keep as well: setting rpLIGHTLIGHTWORLD alone
// stops the light from reaching atomics.
RpLight* RpLightSetFlags(RpLight* light, RwUInt32 flags)
{
    if (!light)
        return NULL;
    light->flags = flags;
    return light;
}

RwUInt32 RpLightGetFlags(const RpLight* light) { return light ? light->flags : 0; }
RpWorld* RpLightGetWorld(const RpLight* light) { return light ? light->world : NULL; }

RwInt32 RpLightRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpLightRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpLightGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rpLightRegistry, pluginID); }
