// Atomics and clumps: frames, geometry, flags, bounding spheres, cloning, streams.
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Builds, links, clones, renders and streams atomics and the clumps that group them. A clump holds
// lists of its atomics, lights and cameras plus a root frame, and atomics point back to their
// clump and world, so the add and remove functions must keep both sides in step. Geometries are
// shared by reference count, while an atomic's world sphere is cached and rebuilt on demand.
// Streaming first flattens the clump into ordered frame and geometry lists, and the atomics then
// refer to these by index. The two registries describe the plugin data that is constructed, copied
// and torn down with each object.
rwPluginRegistry _rpAtomicRegistry = {sizeof(RpAtomic), 0, {}};
rwPluginRegistry _rpClumpRegistry = {sizeof(RpClump), 0, {}};

// Upper bounds on counts taken from a stream, checked before any loop runs on them. kMaxAtomics
// also limits the number of geometries.
static const RwInt32 kMaxFrames = 4096;
static const RwInt32 kMaxAtomics = 4096;

static std::vector<rpClumpCloneHook>& CloneHooks()
{
    // A function-local static is constructed on first use, so a hook can be added during another
    // file's static initialisation.
    static std::vector<rpClumpCloneHook> hooks;
    return hooks;
}

void _rpAddClumpCloneHook(rpClumpCloneHook hook)
{
    // A hook that is added twice is still stored once, so it runs once per clone.
    if (std::find(CloneHooks().begin(), CloneHooks().end(), hook) == CloneHooks().end())
        CloneHooks().push_back(hook);
}

// Appends the hierarchy depth first, with each parent ahead of its children. Cloning relies on
// this order to pair two lists by index, and the stream relies on it to have parent indices point
// backwards.
void _rpFrameListOf(RwFrame* root, std::vector<RwFrame*>* out)
{
    if (!root)
        return;
    out->push_back(root);
    RwFrameForAllChildren(
        root,
        [](RwFrame* f, void* data) -> RwFrame* {
            // The lambda captures nothing so that it can convert to a plain callback pointer; the
            // output list travels through data instead. Returning f keeps the walk over the
            // siblings going.
            _rpFrameListOf(f, (std::vector<RwFrame*>*)data);
            return f;
        },
        out);
}

// ---------------------------------------------------------------------------------------------
// Atomics
// ---------------------------------------------------------------------------------------------
static void AtomicSync(RwObjectHasFrame* object) { ((RpAtomic*)object)->worldSphereStale = TRUE; }

RpAtomic* RpAtomicCreate()
{
    RpAtomic* a = (RpAtomic*)_rwPluginObjectAlloc(&_rpAtomicRegistry);
    if (!a)
        return NULL;
    a->frameLink.object.type = 1;  // atomic
    a->frameLink.sync = AtomicSync;
    a->flags = rpATOMICCOLLISIONTEST | rpATOMICRENDER;
    a->worldSphereStale = TRUE;
    a->renderCallBack = AtomicDefaultRenderCallBack;
    // The base fields are set before the plugin constructors run, so those see a usable atomic. On
    // failure only the raw memory is released, as no frame or geometry is attached yet.
    if (!_rwPluginObjectInit(&_rpAtomicRegistry, a)) {
        RwFree(a);
        return NULL;
    }
    return a;
}

RwBool RpAtomicDestroy(RpAtomic* atomic)
{
    if (!atomic)
        return FALSE;
    // Unlinks the atomic from its clump's list first, so the list never holds a freed pointer.
    // RpClumpDestroy also depends on this to empty its list.
    if (atomic->clump)
        RpClumpRemoveAtomic(atomic->clump, atomic);
    if (atomic->world)
        RpWorldRemoveAtomic(atomic->world, atomic);
    // Plugin data goes while the frame and geometry are still attached, so destructors can still
    // reach both.
    _rwPluginObjectDeInit(&_rpAtomicRegistry, atomic);
    _rwObjectHasFrameSetFrame(&atomic->frameLink, NULL);
    // Gives up this atomic's reference; a geometry shared with other atomics lives on through
    // theirs.
    if (atomic->geometry)
        RpGeometryDestroy(atomic->geometry);
    RwFree(atomic);
    return TRUE;
}

// The clone shares the geometry by reference and starts with no frame, clump or world;
// RpClumpClone supplies those itself.
RpAtomic* RpAtomicClone(RpAtomic* atomic)
{
    if (!atomic)
        return NULL;
    RpAtomic* a = RpAtomicCreate();
    if (!a)
        return NULL;
    a->flags = atomic->flags;
    a->renderCallBack = atomic->renderCallBack;
    RpAtomicSetGeometry(a, atomic->geometry, 0);
    // Plugin copying comes last, when the clone already has its flags, callback and geometry.
    _rwPluginObjectCopy(&_rpAtomicRegistry, a, atomic);
    return a;
}

RpAtomic* RpAtomicSetFrame(RpAtomic* atomic, RwFrame* frame)
{
    if (!atomic)
        return NULL;
    _rwObjectHasFrameSetFrame(&atomic->frameLink, frame);
    atomic->worldSphereStale = TRUE;
    return atomic;
}

RwFrame* RpAtomicGetFrame(const RpAtomic* atomic) { return atomic ? (RwFrame*)atomic->frameLink.object.parent : NULL; }

RpAtomic* RpAtomicSetGeometry(RpAtomic* atomic, RpGeometry* geometry, RwUInt32 flags)
{
    if (!atomic)
        return NULL;
    // Setting the same geometry again takes no extra reference and leaves the cached sphere alone.
    if (geometry == atomic->geometry)
        return atomic;
    // The atomic takes its own reference, so a caller that created the geometry still has to
    // release its own, as AtomicReadBody does.
    RpGeometryAddRef(geometry);
    if (atomic->geometry)
        RpGeometryDestroy(atomic->geometry);
    atomic->geometry = geometry;
    // With rpATOMICSAMEBOUNDINGSPHERE the caller vouches that the cached world sphere still fits
    // the new geometry.
    if (!(flags & rpATOMICSAMEBOUNDINGSPHERE))
        atomic->worldSphereStale = TRUE;
    return atomic;
}

RpGeometry* RpAtomicGetGeometry(const RpAtomic* atomic) { return atomic ? atomic->geometry : NULL; }
RpClump* RpAtomicGetClump(const RpAtomic* atomic) { return atomic ? atomic->clump : NULL; }
RpWorld* RpAtomicGetWorld(const RpAtomic* atomic) { return atomic ? atomic->world : NULL; }

RpAtomic* RpAtomicSetFlags(RpAtomic* atomic, RwUInt32 flags)
{
    if (!atomic)
        return NULL;
    atomic->flags = flags;
    return atomic;
}

RwUInt32 RpAtomicGetFlags(const RpAtomic* atomic) { return atomic ? atomic->flags : 0; }

// Returns a pointer into the geometry's first morph target, so a change made through it affects
// every atomic sharing that geometry. The result is NULL without a geometry or morph target.
RwSphere* RpAtomicGetBoundingSphere(RpAtomic* atomic)
{
    if (!atomic || !atomic->geometry || atomic->geometry->numMorphTargets < 1)
        return NULL;
    return &atomic->geometry->morphTarget[0].boundingSphere;
}

RwBool RpAtomicWorldBoundingSphereStale(const RpAtomic* atomic)
{
    if (!atomic)
        return FALSE;
    RwFrame* frame = RpAtomicGetFrame(atomic);
    // The flag covers changes already reported to the atomic, such as a new frame or geometry. The
    // dirty test catches a frame that has moved but not yet been synchronised.
    return atomic->worldSphereStale || (frame && RwFrameDirty(frame));
}

const RwSphere* RpAtomicGetWorldBoundingSphere(RpAtomic* atomic)
{
    if (!atomic)
        return NULL;
    if (RpAtomicWorldBoundingSphereStale(atomic)) {
        RwSphere* model = RpAtomicGetBoundingSphere(atomic);
        // Without a geometry the sphere is a point at the origin, which the transform below moves
        // to the frame's position.
        RwSphere s = model ? *model : RwSphere{{0, 0, 0}, 0};
        RwFrame* frame = RpAtomicGetFrame(atomic);
        RwMatrix* ltm = frame ? RwFrameGetLTM(frame) : NULL;
        if (ltm) {
            // Takes the longest axis so that the sphere still encloses the model under uneven
            // scaling. Axis lengths of 1, 2 and 3 give squares of 1, 4 and 9, and so a scale of 3.
            RwReal scale = std::sqrt(
                std::max({_rpDot(ltm->right, ltm->right), _rpDot(ltm->up, ltm->up), _rpDot(ltm->at, ltm->at)}));
            s.center = _rpXformPoint(s.center, *ltm);
            s.radius *= scale;
        }
        atomic->worldBoundingSphere = s;
        atomic->worldSphereStale = FALSE;
    }
    return &atomic->worldBoundingSphere;
}

RpAtomic* RpAtomicRender(RpAtomic* atomic)
{
    if (!atomic)
        return NULL;
    // The rpATOMICRENDER flag is not looked at here; RpClumpRender tests it before calling.
    if (atomic->renderCallBack)
        atomic->renderCallBack(atomic);
    return atomic;
}

RpAtomic* RpAtomicSetRenderCallBack(RpAtomic* atomic, RpAtomicCallBackRender callback)
{
    if (!atomic)
        return NULL;
    // Passing NULL restores the default callback rather than turning rendering off.
    atomic->renderCallBack = callback ? callback : AtomicDefaultRenderCallBack;
    return atomic;
}

RpAtomicCallBackRender RpAtomicGetRenderCallBack(const RpAtomic* atomic)
{
    return atomic ? atomic->renderCallBack : NULL;
}

RpAtomic* RpAtomicForAllWorldSectors(RpAtomic* atomic, RpWorldSectorCallBack callback, void* data)
{
    if (!atomic || !callback)
        return NULL;
    // Visits every sector of the atomic's world without testing its sphere against them, until the
    // callback returns null. An atomic outside a world gets no calls.
    if (atomic->world)
        for (RpWorldSector* s : *atomic->world->sectors)
            if (!callback(s, data))
                break;
    return atomic;
}

RwInt32 RpAtomicRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                               RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpAtomicRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpAtomicGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rpAtomicRegistry, pluginID); }

// Atomic chunk contents: struct (frame index, geometry index or -1 for an embedded geometry,
// flags, 0), [geometry], extension.
static RwUInt32 AtomicChunkSize(const RpAtomic* a, RwBool embedded)
{
    // Counts the atomic's own header, the struct's header and its 16 bytes. Callers writing the
    // header subtract rwCHUNKHEADERSIZE, since a chunk length excludes its own header.
    RwUInt32 n = rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 16;
    if (embedded && a->geometry)
        n += _rpGeometryStreamGetSize(a->geometry);
    return n + _rpExtSize(rpEXTATOMIC, a);
}

static RwBool AtomicWrite(const RpAtomic* a, RwStream* s, RwInt32 frameIndex, RwInt32 geomIndex)
{
    // A negative index means the geometry is not in a clump's list, so it is written inside the
    // atomic if there is one.
    RwBool embedded = geomIndex < 0;
    if (!RwStreamWriteChunkHeader(s, rwID_ATOMIC, AtomicChunkSize(a, embedded) - rwCHUNKHEADERSIZE))
        return FALSE;
    // -1 tells the reader that a geometry chunk follows, and -2 that the atomic has none.
    RwInt32 head[4] = {frameIndex, embedded ? (a->geometry ? -1 : -2) : geomIndex, (RwInt32)a->flags, 0};
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 16) || !_rpWriteInts(s, head, 4))
        return FALSE;
    if (embedded && a->geometry && !RpGeometryStreamWrite(a->geometry, s))
        return FALSE;
    return _rpExtWrite(rpEXTATOMIC, s, a) != NULL;
}

// Reads an atomic chunk's contents; frames and geometries index the clump's lists.
static RpAtomic* AtomicReadBody(RwStream* s, const std::vector<RwFrame*>* frames, const std::vector<RpGeometry*>* geoms)
{
    RwUInt32 len;
    RwInt32 head[4];
    // The struct may be longer than the 16 bytes used here; the surplus is skipped so that the
    // next read starts on a chunk header.
    if (!_rpReadChunk(s, rwID_STRUCT, &len) || len < 16 || !_rpReadInts(s, head, 4) ||
        (len > 16 && !RwStreamSkip(s, len - 16)))
        return NULL;
    RpAtomic* a = RpAtomicCreate();
    if (!a)
        return NULL;
    a->flags = (RwUInt32)head[2];
    RwBool ok = TRUE;
    // Three cases: -1 reads an embedded geometry, zero or more selects from the clump's list, and
    // any other negative value leaves the atomic without one.
    if (head[1] == -1) {
        ok = _rpReadChunk(s, rwID_GEOMETRY, &len);
        RpGeometry* g = ok ? _rpGeometryReadBody(s) : NULL;
        ok = g != NULL;
        if (g) {
            RpAtomicSetGeometry(a, g, 0);
            // RpAtomicSetGeometry took its own reference, so the one from reading is dropped and
            // the atomic becomes the sole holder.
            RpGeometryDestroy(g);
        }
    } else if (head[1] >= 0) {
        // An index needs a list to refer to, so a standalone atomic that carries one is rejected.
        ok = geoms && head[1] < (RwInt32)geoms->size();
        if (ok)
            RpAtomicSetGeometry(a, (*geoms)[head[1]], 0);
    }
    // A negative index leaves the atomic without a frame, and with no frame list the index is
    // ignored.
    if (ok && frames && head[0] >= 0) {
        ok = head[0] < (RwInt32)frames->size();
        if (ok)
            RpAtomicSetFrame(a, (*frames)[head[0]]);
    }
    if (ok)
        ok = _rpExtRead(rpEXTATOMIC, s, a) != NULL;
    if (!ok) {
        // Destroying the atomic also releases a geometry or frame link that was already set.
        RpAtomicDestroy(a);
        return NULL;
    }
    return a;
}

// The atomic's own chunk header must already have been consumed, as reading starts at the struct
// inside it.
RpAtomic* RpAtomicStreamRead(RwStream* stream) { return stream ? AtomicReadBody(stream, NULL, NULL) : NULL; }

RpAtomic* RpAtomicStreamWrite(RpAtomic* atomic, RwStream* stream)
{
    if (!atomic || !stream || !AtomicWrite(atomic, stream, -1, -1))
        return NULL;
    return atomic;
}

// ---------------------------------------------------------------------------------------------
// Clumps
// ---------------------------------------------------------------------------------------------
RpClump* RpClumpCreate()
{
    RpClump* c = (RpClump*)_rwPluginObjectAlloc(&_rpClumpRegistry);
    if (!c)
        return NULL;
    c->object.type = 2;  // clump
    // The lists exist before the plugin constructors run, so a constructor may inspect or fill
    // them.
    c->atomics = new std::vector<RpAtomic*>();
    c->lights = new std::vector<RpLight*>();
    c->cameras = new std::vector<RwCamera*>();
    if (!_rwPluginObjectInit(&_rpClumpRegistry, c)) {
        delete c->atomics;
        delete c->lights;
        delete c->cameras;
        RwFree(c);
        return NULL;
    }
    return c;
}

RwBool RpClumpDestroy(RpClump* clump)
{
    if (!clump)
        return FALSE;
    // Leaves the world while the lists are still full, so the world can find what belongs to this
    // clump.
    if (clump->world)
        RpWorldRemoveClump(clump->world, clump);
    _rwPluginObjectDeInit(&_rpClumpRegistry, clump);
    // RpAtomicDestroy removes the atomic from this list through RpClumpRemoveAtomic, which is what
    // makes the loop end.
    while (!clump->atomics->empty())
        RpAtomicDestroy(clump->atomics->back());
    while (!clump->lights->empty()) {
        RpLight* l = clump->lights->back();
        // Unlinked before it is destroyed, so the list shrinks and never holds a freed light.
        RpClumpRemoveLight(clump, l);
        RpLightDestroy(l);
    }
    // Cameras are released, not destroyed. Their frame link is cut because the frame may belong to
    // the hierarchy destroyed below.
    while (!clump->cameras->empty()) {
        RwCamera* cam = clump->cameras->back();
        RpClumpRemoveCamera(clump, cam);
        RwCameraSetFrame(cam, NULL);
    }
    // The clump owns its frame hierarchy. It goes after the atomics, lights and cameras so that
    // none of them is left attached to a freed frame.
    RwFrame* root = RpClumpGetFrame(clump);
    if (root)
        RwFrameDestroyHierarchy(root);
    delete clump->atomics;
    delete clump->lights;
    delete clump->cameras;
    RwFree(clump);
    return TRUE;
}

RpClump* RpClumpClone(RpClump* clump)
{
    if (!clump)
        return NULL;
    RpClump* c = RpClumpCreate();
    if (!c)
        return NULL;
    std::vector<RwFrame*> srcFrames, dstFrames;
    RwFrame* root = RpClumpGetFrame(clump);
    if (root) {
        RwFrame* copy = RwFrameCloneHierarchy(root);
        if (!copy) {
            RpClumpDestroy(c);
            return NULL;
        }
        RpClumpSetFrame(c, copy);
        // Both hierarchies are listed by the same walk, so entry k of one list corresponds to
        // entry k of the other.
        _rpFrameListOf(root, &srcFrames);
        _rpFrameListOf(copy, &dstFrames);
    }
    // Translates a source frame into its copy. A frame outside the clump's hierarchy gives NULL,
    // which leaves the cloned object without a frame.
    auto mapFrame = [&](RwFrame* f) -> RwFrame* {
        for (size_t k = 0; k < srcFrames.size() && k < dstFrames.size(); k++)
            if (srcFrames[k] == f)
                return dstFrames[k];
        return NULL;
    };
    for (RpAtomic* a : *clump->atomics) {
        RpAtomic* na = RpAtomicClone(a);
        if (!na) {
            RpClumpDestroy(c);
            return NULL;
        }
        RpAtomicSetFrame(na, mapFrame(RpAtomicGetFrame(a)));
        RpClumpAddAtomic(c, na);
    }
    // Lights are rebuilt field by field, and one that cannot be created is skipped, whereas a
    // failed atomic abandons the whole clone. Cameras are not cloned.
    for (RpLight* l : *clump->lights) {
        RpLight* nl = RpLightCreate(l->type);
        if (!nl)
            continue;
        RpLightSetColor(nl, &l->color);
        nl->radius = l->radius;
        nl->coneAngle = l->coneAngle;
        nl->flags = l->flags;
        RpLightSetFrame(nl, mapFrame(RpLightGetFrame(l)));
        RpClumpAddLight(c, nl);
    }
    // Plugin data and hooks run after the atomics and lights are in place. Hooks also get both
    // frame lists, so they can remap frame pointers in the same way.
    _rwPluginObjectCopy(&_rpClumpRegistry, c, clump);
    for (rpClumpCloneHook hook : CloneHooks())
        hook(clump, c, &srcFrames, &dstFrames);
    // The world is joined last, so the clone is complete when the world first sees it.
    if (clump->world)
        RpWorldAddClump(clump->world, c);
    return c;
}

RpClump* RpClumpRender(RpClump* clump)
{
    if (!clump)
        return NULL;
    // Walks the live list, so a render callback must not add or remove atomics of this clump.
    for (RpAtomic* a : *clump->atomics)
        if (a->flags & rpATOMICRENDER)
            RpAtomicRender(a);
    return clump;
}

RpClump* RpClumpAddAtomic(RpClump* clump, RpAtomic* atomic)
{
    if (!clump || !atomic)
        return NULL;
    if (atomic->clump == clump)
        return clump;
    // An atomic belongs to at most one clump, so adding it here moves it out of its former one.
    if (atomic->clump)
        RpClumpRemoveAtomic(atomic->clump, atomic);
    clump->atomics->push_back(atomic);
    atomic->clump = clump;
    // An atomic added to a clump that is already in a world follows it there.
    if (clump->world && atomic->world != clump->world)
        RpWorldAddAtomic(clump->world, atomic);
    return clump;
}

RpClump* RpClumpRemoveAtomic(RpClump* clump, RpAtomic* atomic)
{
    if (!clump || !atomic || atomic->clump != clump)
        return NULL;
    auto& v = *clump->atomics;
    v.erase(std::remove(v.begin(), v.end(), atomic), v.end());
    atomic->clump = NULL;
    // Only membership of the clump's own world is undone; an atomic placed in a different world
    // stays there.
    if (clump->world && atomic->world == clump->world)
        RpWorldRemoveAtomic(clump->world, atomic);
    return clump;
}

RpClump* RpClumpAddLight(RpClump* clump, RpLight* light)
{
    if (!clump || !light)
        return NULL;
    // The list itself is searched, so adding a light twice leaves one entry.
    if (std::find(clump->lights->begin(), clump->lights->end(), light) == clump->lights->end())
        clump->lights->push_back(light);
    light->clump = clump;
    return clump;
}

RpClump* RpClumpRemoveLight(RpClump* clump, RpLight* light)
{
    if (!clump || !light)
        return NULL;
    auto& v = *clump->lights;
    v.erase(std::remove(v.begin(), v.end(), light), v.end());
    if (light->clump == clump)
        light->clump = NULL;
    return clump;
}

RpClump* RpClumpAddCamera(RpClump* clump, RwCamera* camera)
{
    if (!clump || !camera)
        return NULL;
    if (std::find(clump->cameras->begin(), clump->cameras->end(), camera) == clump->cameras->end())
        clump->cameras->push_back(camera);
    return clump;
}

RpClump* RpClumpRemoveCamera(RpClump* clump, RwCamera* camera)
{
    if (!clump || !camera)
        return NULL;
    auto& v = *clump->cameras;
    // Removing a camera that is not in the list changes nothing and still returns the clump.
    v.erase(std::remove(v.begin(), v.end(), camera), v.end());
    return clump;
}

// Walks copy the list first so a callback may remove or destroy the current object.
RpClump* RpClumpForAllAtomics(RpClump* clump, RpAtomicCallBack callback, void* data)
{
    if (!clump || !callback)
        return NULL;
    // The copy holds plain pointers, so a callback may destroy the atomic it is given, but not one
    // still to be visited.
    std::vector<RpAtomic*> list = *clump->atomics;
    for (RpAtomic* a : list)
        if (!callback(a, data))
            break;
    return clump;
}

RpClump* RpClumpForAllLights(RpClump* clump, RpLightCallBack callback, void* data)
{
    if (!clump || !callback)
        return NULL;
    std::vector<RpLight*> list = *clump->lights;
    for (RpLight* l : list)
        if (!callback(l, data))
            break;
    return clump;
}

RpClump* RpClumpForAllCameras(RpClump* clump, RwCameraCallBack callback, void* data)
{
    if (!clump || !callback)
        return NULL;
    std::vector<RwCamera*> list = *clump->cameras;
    for (RwCamera* c : list)
        if (!callback(c, data))
            break;
    return clump;
}

RwFrame* RpClumpGetFrame(const RpClump* clump) { return clump ? (RwFrame*)clump->object.parent : NULL; }

RpClump* RpClumpSetFrame(RpClump* clump, RwFrame* frame)
{
    if (!clump)
        return NULL;
    // Only the pointer is replaced: a former root is not destroyed, and from here on
    // RpClumpDestroy will destroy the new one.
    clump->object.parent = frame;
    return clump;
}

RpWorld* RpClumpGetWorld(const RpClump* clump) { return clump ? clump->world : NULL; }
// -1 marks a null clump, which keeps it distinct from an empty one, whose count is 0.
RwInt32 RpClumpGetNumAtomics(RpClump* clump) { return clump ? (RwInt32)clump->atomics->size() : -1; }
RwInt32 RpClumpGetNumLights(RpClump* clump) { return clump ? (RwInt32)clump->lights->size() : -1; }
RwInt32 RpClumpGetNumCameras(RpClump* clump) { return clump ? (RwInt32)clump->cameras->size() : -1; }

RwInt32 RpClumpRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                              RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpClumpRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpClumpGetPluginOffset(RwUInt32 pluginID) { return _rwPluginRegistryGetOffset(&_rpClumpRegistry, pluginID); }

// ---------------------------------------------------------------------------------------------
// Clump stream (the contents of chunk 0x10): struct, frame list, geometry list, atomics,
// extension. See docs/formats/worlds.md.
// ---------------------------------------------------------------------------------------------
namespace {
// The index tables shared by writer and reader: a position in either list is the number stored in
// the stream. While reading, geoms also holds one reference per entry, released at the end of
// RpClumpStreamRead.
struct ClumpLayout {
    std::vector<RwFrame*> frames;
    std::vector<RpGeometry*> geoms;
};

ClumpLayout LayoutOf(RpClump* clump)
{
    ClumpLayout l;
    _rpFrameListOf(RpClumpGetFrame(clump), &l.frames);
    // Each geometry is listed once, in order of first use. Three atomics with geometries A, B, A
    // give the list A, B and the indices 0, 1, 0.
    for (RpAtomic* a : *clump->atomics)
        if (a->geometry && std::find(l.geoms.begin(), l.geoms.end(), a->geometry) == l.geoms.end())
            l.geoms.push_back(a->geometry);
    return l;
}

RwInt32 IndexOf(const std::vector<RwFrame*>& v, RwFrame* f)
{
    for (size_t k = 0; k < v.size(); k++)
        if (v[k] == f)
            return (RwInt32)k;
    return -1;
}

RwUInt32 FrameListSize(const ClumpLayout& l)
{
    // Each frame takes 52 bytes: twelve 4-byte reals and a 4-byte parent index. With two frames
    // the struct holds 4 + 104 = 108 bytes, and the extensions follow it.
    RwUInt32 n = rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 4 + (RwUInt32)l.frames.size() * 52;
    for (RwFrame* f : l.frames)
        n += _rpExtSize(rpEXTFRAME, f);
    return n;
}

RwUInt32 GeometryListSize(const ClumpLayout& l)
{
    RwUInt32 n = rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 4;
    for (RpGeometry* g : l.geoms)
        n += _rpGeometryStreamGetSize(g);
    return n;
}

RwUInt32 ClumpSize(RpClump* clump, const ClumpLayout& l)
{
    // Gives the clump's content length without its own header, which RpClumpStreamGetSize adds.
    // These sums must match RpClumpStreamWrite step for step, or the stored lengths will mislead a
    // reader.
    RwUInt32 n = rwCHUNKHEADERSIZE + 12 + FrameListSize(l) + GeometryListSize(l);
    // FALSE is right because the geometries were already counted in the geometry list.
    for (RpAtomic* a : *clump->atomics)
        n += AtomicChunkSize(a, FALSE);
    // The last header is that of the empty extension closing the clump.
    return n + rwCHUNKHEADERSIZE;
}
}  // namespace

RwUInt32 RpClumpStreamGetSize(RpClump* clump)
{
    if (!clump)
        return 0;
    return rwCHUNKHEADERSIZE + ClumpSize(clump, LayoutOf(clump));
}

RpClump* RpClumpStreamWrite(RpClump* clump, RwStream* s)
{
    if (!clump || !s)
        return NULL;
    ClumpLayout l = LayoutOf(clump);
    if (!RwStreamWriteChunkHeader(s, rwID_CLUMP, ClumpSize(clump, l)))
        return NULL;
    // Only the atomic count carries information; the reader ignores the two zeros. Lights and
    // cameras are not written.
    RwInt32 head[3] = {(RwInt32)clump->atomics->size(), 0, 0};
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 12) || !_rpWriteInts(s, head, 3))
        return NULL;
    // Frames: modelling matrix and parent index, parents before children.
    if (!RwStreamWriteChunkHeader(s, rwID_FRAMELIST, FrameListSize(l) - rwCHUNKHEADERSIZE))
        return NULL;
    RwInt32 nf = (RwInt32)l.frames.size();
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 4 + nf * 52) || !_rpWriteInts(s, &nf, 1))
        return NULL;
    for (RwFrame* f : l.frames) {
        const RwMatrix* m = RwFrameGetMatrix(f);
        RwReal v[12] = {m->right.x, m->right.y, m->right.z, m->up.x,  m->up.y,  m->up.z,
                        m->at.x,    m->at.y,    m->at.z,    m->pos.x, m->pos.y, m->pos.z};
        // Parents precede children in the list, so this index is always below the frame's own, as
        // the reader requires.
        RwInt32 parent = IndexOf(l.frames, RwFrameGetParent(f));
        if (f == l.frames[0])
            parent = -1;
        if (!_rpWriteReals(s, v, 12) || !_rpWriteInts(s, &parent, 1))
            return NULL;
    }
    // Extensions come after the whole struct, in frame order, because the reader creates all the
    // frames before it reads them.
    for (RwFrame* f : l.frames)
        if (!_rpExtWrite(rpEXTFRAME, s, f))
            return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_GEOMETRYLIST, GeometryListSize(l) - rwCHUNKHEADERSIZE))
        return NULL;
    RwInt32 ng = (RwInt32)l.geoms.size();
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 4) || !_rpWriteInts(s, &ng, 1))
        return NULL;
    for (RpGeometry* g : l.geoms)
        if (!RpGeometryStreamWrite(g, s))
            return NULL;
    for (RpAtomic* a : *clump->atomics) {
        // Stays -2 for an atomic without a geometry, which AtomicWrite then records as having
        // none.
        RwInt32 gi = -2;
        for (size_t k = 0; k < l.geoms.size(); k++)
            if (l.geoms[k] == a->geometry)
                gi = (RwInt32)k;
        if (!AtomicWrite(a, s, IndexOf(l.frames, RpAtomicGetFrame(a)), gi))
            return NULL;
    }
    if (!RwStreamWriteChunkHeader(s, rwID_EXTENSION, 0))
        return NULL;
    return clump;
}

RpClump* RpClumpStreamRead(RwStream* s)
{
    if (!s)
        return NULL;
    RwUInt32 len;
    RwInt32 head[3];
    if (!_rpReadChunk(s, rwID_STRUCT, &len) || len < 12 || !_rpReadInts(s, head, 3) ||
        (len > 12 && !RwStreamSkip(s, len - 12)))
        return NULL;
    if (head[0] < 0 || head[0] > kMaxAtomics)
        return NULL;
    RpClump* clump = RpClumpCreate();
    if (!clump)
        return NULL;
    ClumpLayout l;
    RwBool ok = TRUE;
    RwInt32 nf = 0;
    // The second read replaces len with the struct's length, which the later skip depends on. The
    // limit on nf keeps nf * 52 from overflowing: 4096 frames need 212,996 bytes with the count.
    ok = _rpReadChunk(s, rwID_FRAMELIST, &len) && _rpReadChunk(s, rwID_STRUCT, &len) && len >= 4 &&
         _rpReadInts(s, &nf, 1) && nf >= 0 && nf <= kMaxFrames && (RwUInt32)nf * 52 + 4 <= len;
    for (RwInt32 k = 0; ok && k < nf; k++) {
        RwReal v[12];
        RwInt32 parent;
        // The first frame must have a negative parent and every later one a parent already read,
        // so frame 3 may name only 0, 1 or 2. This rules out cycles and keeps l.frames[parent] in
        // range.
        ok = _rpReadReals(s, v, 12) && _rpReadInts(s, &parent, 1) && parent < k && (k == 0 || parent >= 0);
        if (!ok)
            break;
        RwFrame* f = RwFrameCreate();
        ok = f != NULL;
        if (!ok)
            break;
        RwMatrix* m = RwFrameGetMatrix(f);
        m->right = {v[0], v[1], v[2]};
        m->up = {v[3], v[4], v[5]};
        m->at = {v[6], v[7], v[8]};
        m->pos = {v[9], v[10], v[11]};
        // The matrix was filled in directly, so its derived state and the frame must both be told
        // of the change.
        RwMatrixUpdate(m);
        RwFrameUpdateObjects(f);
        // Each frame is attached as soon as it exists, so if a later step fails, RpClumpDestroy
        // frees the whole partial hierarchy through the root.
        if (k == 0)
            RpClumpSetFrame(clump, f);
        else
            RwFrameAddChild(l.frames[parent], f);
        l.frames.push_back(f);
    }
    if (ok && len > 4 + (RwUInt32)nf * 52)
        ok = RwStreamSkip(s, len - 4 - nf * 52) != NULL;
    for (RwInt32 k = 0; ok && k < nf; k++)
        ok = _rpExtRead(rpEXTFRAME, s, l.frames[k]) != NULL;
    RwInt32 ng = 0;
    if (ok)
        ok = _rpReadChunk(s, rwID_GEOMETRYLIST, &len) && _rpReadChunk(s, rwID_STRUCT, &len) && len >= 4 &&
             _rpReadInts(s, &ng, 1) && ng >= 0 && ng <= kMaxAtomics && (len == 4 || RwStreamSkip(s, len - 4));
    for (RwInt32 k = 0; ok && k < ng; k++) {
        RpGeometry* g = _rpReadChunk(s, rwID_GEOMETRY, &len) ? _rpGeometryReadBody(s) : NULL;
        ok = g != NULL;
        if (g)
            l.geoms.push_back(g);
    }
    // Frames and geometries are complete by now, so the indices in each atomic can be resolved at
    // once.
    for (RwInt32 k = 0; ok && k < head[0]; k++) {
        RpAtomic* a = _rpReadChunk(s, rwID_ATOMIC, &len) ? AtomicReadBody(s, &l.frames, &l.geoms) : NULL;
        ok = a != NULL;
        if (a)
            RpClumpAddAtomic(clump, a);
    }
    // The closing extension must be present, but its contents are skipped.
    if (ok)
        ok = _rpReadChunk(s, rwID_EXTENSION, &len) && (len == 0 || RwStreamSkip(s, len));
    // Runs on success and failure alike. A geometry that no atomic picked up is freed here.
    for (RpGeometry* g : l.geoms)
        RpGeometryDestroy(g);  // the atomics hold their own references
    if (!ok) {
        if (!RpClumpGetFrame(clump) && !l.frames.empty())
            RpClumpSetFrame(clump, l.frames[0]);
        // Takes the atomics and frames attached so far with it, so a failed read leaves no partial
        // clump behind.
        RpClumpDestroy(clump);
        return NULL;
    }
    return clump;
}
