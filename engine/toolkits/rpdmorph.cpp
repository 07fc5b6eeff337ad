// Delta morphs. A geometry carries delta targets (per-vertex offsets of positions and
// normals); an atomic blends them: v' = v + sum_i value_i * delta_i. A delta-morph animation
// drives one value per target: each track is a chain of frames (start value, end value,
// duration, next frame; next -1 ends the chain), played from frame 0. The animation's length is
// its longest track; past the end the time wraps (the loop callback runs) and every track starts
// over. A track that ended holds its last frame's end value.
#include "rpdmorph.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

// Stores delta targets on geometries and blend values on atomics, as plugin data found through
// offsets that RpDMorphPluginAttach obtains. Setting an animation or adding time runs Evaluate,
// which turns the atomic's time into one value per target; MorphVertices, installed as a hook,
// later applies those values to the vertices. The plugin must be attached first, and the targets
// created before they are filled and before the atomic is initialised, because its value array is
// sized from their count. Animations are separate objects that atomics point to but do not free.
struct RpDMorphTarget {
    RwChar name[32];
    RwUInt32 flags;
    RwV3d* vertices;  // numVertices deltas (or NULL)
    RwV3d* normals;   // numVertices deltas (or NULL)
};

namespace {
struct DMFrame {
    RwReal start, end, duration;
    RwInt32 next;
};
}  // namespace

// The struct comes from RwCalloc, which runs no constructors, so the tracks are held by pointer
// and made with new. tracks always has numTargets entries, some perhaps empty.
struct RpDMorphAnimation {
    RwUInt32 numTargets;
    std::vector<std::vector<DMFrame>>* tracks;
};

namespace {
// The geometry owns the target array and the delta arrays inside it.
struct GeomExt {
    RwUInt32 numTargets;
    RpDMorphTarget* targets;
};
// values belongs to the atomic and has numValues entries. anim and loopData are borrowed.
struct AtomicExt {
    RpDMorphAnimation* anim;
    RwReal time;
    RwUInt32 numValues;
    RwReal* values;
    RpAtomic* (*loopCB)(RpAtomic*, void*);
    void* loopData;
};
// Negative until registration, which lets attach run more than once without registering the data
// again.
RwInt32 g_geomOffset = -1;
RwInt32 g_atomicOffset = -1;

// Gives NULL for a null object or before registration, and the public functions turn that into a
// failure result.
GeomExt* GExt(const RpGeometry* g) { return (g && g_geomOffset > 0) ? (GeomExt*)((RwUInt8*)g + g_geomOffset) : NULL; }
AtomicExt* AExt(const RpAtomic* a)
{
    return (a && g_atomicOffset > 0) ? (AtomicExt*)((RwUInt8*)a + g_atomicOffset) : NULL;
}

// Resets the fields as well, so it can run again on the same extension or on one with no targets.
void FreeTargets(GeomExt* e)
{
    for (RwUInt32 k = 0; k < e->numTargets; k++) {
        if (e->targets[k].vertices)
            RwFree(e->targets[k].vertices);
        if (e->targets[k].normals)
            RwFree(e->targets[k].normals);
    }
    if (e->targets)
        RwFree(e->targets);
    e->targets = NULL;
    e->numTargets = 0;
}

void* GeomCtor(void* o, RwInt32 off, RwInt32)
{
    std::memset((RwUInt8*)o + off, 0, sizeof(GeomExt));
    return o;
}
void* GeomDtor(void* o, RwInt32 off, RwInt32)
{
    FreeTargets((GeomExt*)((RwUInt8*)o + off));
    return o;
}
// A copied geometry starts with no targets. Sharing the source's pointers would have both
// geometries free the same arrays.
void* GeomCopy(void* d, const void*, RwInt32 off, RwInt32) { return GeomCtor(d, off, 0); }

void* AtomicCtor(void* o, RwInt32 off, RwInt32)
{
    std::memset((RwUInt8*)o + off, 0, sizeof(AtomicExt));
    return o;
}
// Frees just the values. The animation may be in use by other atomics, so its creator must destroy
// it.
void* AtomicDtor(void* o, RwInt32 off, RwInt32)
{
    AtomicExt* e = (AtomicExt*)((RwUInt8*)o + off);
    if (e->values)
        RwFree(e->values);
    e->values = NULL;
    return o;
}
// A clone shares the animation and starts from the source's time with its own values.
void* AtomicCopy(void* d, const void* s, RwInt32 off, RwInt32)
{
    AtomicExt* de = (AtomicExt*)((RwUInt8*)d + off);
    const AtomicExt* se = (const AtomicExt*)((const RwUInt8*)s + off);
    *de = *se;
    // The struct copy above brought over the source's pointer. It is dropped at once, or both
    // atomics would free one array. If the new allocation fails, the count falls to 0 to match.
    de->values = NULL;
    if (se->numValues) {
        de->values = (RwReal*)RwCalloc(se->numValues, sizeof(RwReal));
        if (de->values)
            std::memcpy(de->values, se->values, se->numValues * sizeof(RwReal));
        else
            de->numValues = 0;
    }
    return d;
}

// Sums durations along the next links from frame 0, not in storage order. Each frame counts once,
// so a chain that loops back ends there: frame 0 lasting 2 and leading to frame 1, which lasts 3
// and leads back to 0, gives 5.
RwReal TrackLength(const std::vector<DMFrame>& t)
{
    RwReal len = 0;
    std::vector<bool> seen(t.size(), false);
    for (RwInt32 f = t.empty() ? -1 : 0; f >= 0 && f < (RwInt32)t.size() && !seen[f]; f = t[f].next) {
        seen[f] = true;
        len += t[f].duration;
    }
    return len;
}

RwReal AnimLength(const RpDMorphAnimation* a)
{
    RwReal len = 0;
    for (const auto& t : *a->tracks)
        len = std::fmax(len, TrackLength(t));
    return len;
}

// Value of a track at a time (from the start of the chain).
RwReal TrackValue(const std::vector<DMFrame>& t, RwReal time)
{
    if (t.empty())
        return 0.0f;
    RwInt32 f = 0;
    RwReal acc = 0;
    // The guard bounds the walk, since a looping chain of zero-length frames would never use up
    // the time.
    for (size_t guard = 0; guard < t.size() * 64 + 1; guard++) {
        const DMFrame& fr = t[f];
        // With frame 0 running 0 to 1 over 2 and frame 1 running 1 to 0 over 3, time 3.5 passes
        // frame 0, is halfway through frame 1 and gives 0.5. A time exactly on a boundary belongs
        // to the next frame. Zero-length frames are skipped, which also avoids dividing by zero.
        if (fr.duration > 0.0f && time < acc + fr.duration)
            return fr.start + (fr.end - fr.start) * ((time - acc) / fr.duration);
        acc += fr.duration;
        // A link outside the track ends the chain just as -1 does, so frame links need no check
        // when they are set.
        if (fr.next < 0 || fr.next >= (RwInt32)t.size())
            return fr.end;
        f = fr.next;
    }
    return t[f].end;
}

// Recomputes the values from the current time. Values beyond the animation's targets become 0.
// Without an animation it leaves the array alone, so values written by the caller stay in force.
void Evaluate(AtomicExt* e)
{
    if (!e->anim || !e->values)
        return;
    for (RwUInt32 k = 0; k < e->numValues; k++)
        e->values[k] = k < e->anim->numTargets ? TrackValue((*e->anim->tracks)[k], e->time) : 0.0f;
}

// FALSE means there was nothing to blend and the output vectors were not touched. On TRUE, outV is
// filled, and outN too if normals were passed in.
RwBool MorphVertices(RpAtomic* atomic, const RwV3d* inV, const RwV3d* inN, std::vector<RwV3d>* outV,
                     std::vector<RwV3d>* outN, RwBool*)
{
    AtomicExt* ae = AExt(atomic);
    GeomExt* ge = GExt(atomic->geometry);
    if (!ae || !ge || !ae->values || !ge->numTargets)
        return FALSE;
    const RwInt32 nv = atomic->geometry->numVertices;
    outV->assign(inV, inV + nv);
    if (inN)
        outN->assign(inN, inN + nv);
    // Both limits are needed, because the geometry's targets may have been recreated with another
    // count since the atomic's values were allocated.
    for (RwUInt32 k = 0; k < ge->numTargets && k < ae->numValues; k++) {
        RwReal w = ae->values[k];
        // Each target adds its own offset scaled by its value: 0.5 with a delta of (0,2,0) raises
        // the vertex by 1. A zero value changes nothing and saves the pass over the vertices.
        if (w == 0.0f)
            continue;
        const RpDMorphTarget& t = ge->targets[k];
        for (RwInt32 v = 0; v < nv; v++) {
            if (t.vertices) {
                (*outV)[v].x += w * t.vertices[v].x;
                (*outV)[v].y += w * t.vertices[v].y;
                (*outV)[v].z += w * t.vertices[v].z;
            }
            if (inN && t.normals) {
                (*outN)[v].x += w * t.normals[v].x;
                (*outN)[v].y += w * t.normals[v].y;
                (*outN)[v].z += w * t.normals[v].z;
            }
        }
    }
    // Adding deltas changes the length of the normals, so they are brought back to unit length
    // once, after the last target.
    if (inN)
        for (RwV3d& n : *outN)
            n = _rpNormalize(n);
    return TRUE;
}

// Geometry extension: target count; per target a 32-byte name, flags, then the deltas the
// flags name (vertices, normals).
RwInt32 GeomExtSize(const void* o)
{
    // Must match the bytes GeomExtWrite produces. Ten vertices and one target with only positions
    // give 4 + 36 + 120 = 160. No targets gives 0.
    GeomExt* e = GExt((const RpGeometry*)o);
    if (!e || !e->numTargets)
        return 0;
    RwInt32 nv = ((const RpGeometry*)o)->numVertices, n = 4;
    for (RwUInt32 k = 0; k < e->numTargets; k++)
        n += 36 + (e->targets[k].vertices ? nv * 12 : 0) + (e->targets[k].normals ? nv * 12 : 0);
    return n;
}

RwStream* GeomExtWrite(RwStream* s, const void* o)
{
    GeomExt* e = GExt((const RpGeometry*)o);
    RwInt32 nv = ((const RpGeometry*)o)->numVertices;
    if (!RwStreamWrite(s, &e->numTargets, 4))
        return NULL;
    for (RwUInt32 k = 0; k < e->numTargets; k++) {
        const RpDMorphTarget& t = e->targets[k];
        // The flags are taken from the arrays present and not from the stored flags, so a reader
        // finds exactly the data they announce.
        RwUInt32 flags = (t.vertices ? rpDMORPHVERTICES : 0) | (t.normals ? rpDMORPHNORMALS : 0);
        if (!RwStreamWrite(s, t.name, 32) || !RwStreamWrite(s, &flags, 4))
            return NULL;
        if (t.vertices && nv && !RwStreamWrite(s, t.vertices, nv * 12))
            return NULL;
        if (t.normals && nv && !RwStreamWrite(s, t.normals, nv * 12))
            return NULL;
    }
    return s;
}

RwStream* GeomExtRead(RwStream* s, RwInt32 length, void* o)
{
    RpGeometry* g = (RpGeometry*)o;
    RwUInt32 n;
    // The count is checked before anything is allocated, against the same limit that target
    // creation uses.
    if (length < 4 || RwStreamRead(s, &n, 4) != 4 || n > 256)
        return NULL;
    // Discards any targets the geometry already had. If a later read fails, those read so far
    // remain on the geometry.
    if (!RpDMorphGeometryCreateDMorphTargets(g, n))
        return NULL;
    GeomExt* e = GExt(g);
    RwInt64 left = length - 4;
    // The stream holds no vertex count, so the geometry's own count must be set before this runs.
    const RwInt32 nv = g->numVertices;
    std::vector<RwV3d> v(nv ? nv : 1), nrm(nv ? nv : 1);
    for (RwUInt32 k = 0; k < n; k++) {
        // The extra zero byte ends a name that fills all 32 bytes.
        RwChar name[33] = {0};
        RwUInt32 flags;
        if (left < 36 || RwStreamRead(s, name, 32) != 32 || RwStreamRead(s, &flags, 4) != 4)
            return NULL;
        left -= 36;
        // The space the flags call for is checked against what is left of the extension before
        // reading, so a target cannot run into the data that follows. Ten vertices with both flags
        // need 240 bytes.
        RwInt64 need = ((flags & rpDMORPHVERTICES) ? nv * 12 : 0) + ((flags & rpDMORPHNORMALS) ? nv * 12 : 0);
        if (need > left)
            return NULL;
        left -= need;
        if ((flags & rpDMORPHVERTICES) && nv && RwStreamRead(s, v.data(), nv * 12) != (RwUInt32)nv * 12)
            return NULL;
        if ((flags & rpDMORPHNORMALS) && nv && RwStreamRead(s, nrm.data(), nv * 12) != (RwUInt32)nv * 12)
            return NULL;
        // The deltas are copied into the target, so the two scratch vectors can be reused for the
        // next one.
        if (!RpDMorphGeometryAddDMorphTarget(g, k, (flags & rpDMORPHVERTICES) ? v.data() : NULL,
                                             (flags & rpDMORPHNORMALS) ? nrm.data() : NULL, NULL, NULL, flags))
            return NULL;
        RpDMorphTargetSetName(&e->targets[k], name);
    }
    return s;
}
}  // namespace

// Registers the per-object data once, then the stream functions and the blending hook. The latter
// two are set only if both offsets are valid, because they depend on them.
RwBool RpDMorphPluginAttach()
{
    if (g_geomOffset < 0)
        g_geomOffset = RpGeometryRegisterPlugin(sizeof(GeomExt), rwID_DMORPHPLUGIN, GeomCtor, GeomDtor, GeomCopy);
    if (g_atomicOffset < 0)
        g_atomicOffset =
            RpAtomicRegisterPlugin(sizeof(AtomicExt), rwID_DMORPHPLUGIN, AtomicCtor, AtomicDtor, AtomicCopy);
    if (g_geomOffset <= 0 || g_atomicOffset <= 0)
        return FALSE;
    _rpExtRegister(rpEXTGEOMETRY, rwID_DMORPHPLUGIN, GeomExtRead, GeomExtWrite, GeomExtSize);
    _rpSetDMorphHook(MorphVertices);
    return TRUE;
}

// Replaces any existing targets, so pointers to the old ones become invalid. Zero just clears
// them. Atomics using this geometry should be initialised again to match the new count.
RpGeometry* RpDMorphGeometryCreateDMorphTargets(RpGeometry* g, RwUInt32 number)
{
    GeomExt* e = GExt(g);
    if (!e || number > 256)
        return NULL;
    FreeTargets(e);
    if (!number)
        return g;
    // Zeroed memory leaves the delta pointers NULL, which FreeTargets and the blending rely on for
    // targets not yet filled.
    e->targets = (RpDMorphTarget*)RwCalloc(number, sizeof(RpDMorphTarget));
    if (!e->targets)
        return NULL;
    e->numTargets = number;
    return g;
}

RpGeometry* RpDMorphGeometryDestroyDMorphTargets(RpGeometry* g)
{
    GeomExt* e = GExt(g);
    if (!e)
        return NULL;
    FreeTargets(e);
    return g;
}

RwUInt32 RpDMorphGeometryGetNumDMorphTargets(const RpGeometry* g)
{
    GeomExt* e = GExt(g);
    return e ? e->numTargets : 0;
}

RpDMorphTarget* RpDMorphGeometryGetDMorphTarget(const RpGeometry* g, RwUInt32 index)
{
    GeomExt* e = GExt(g);
    return (e && index < e->numTargets) ? &e->targets[index] : NULL;
}

// Fills a slot made beforehand by RpDMorphGeometryCreateDMorphTargets, copying one delta per
// vertex. An array is taken only if its flag is set and its pointer is given. The old arrays are
// freed first, so the input must not be the target's own data. Colours and texture coordinates are
// ignored.
RpGeometry* RpDMorphGeometryAddDMorphTarget(RpGeometry* g, RwUInt32 index, RwV3d* vertices, RwV3d* normals, RwRGBA*,
                                            RwTexCoords*, RwUInt32 flags)
{
    GeomExt* e = GExt(g);
    if (!e || index >= e->numTargets)
        return NULL;
    RpDMorphTarget& t = e->targets[index];
    // Asks for at least one element, because an allocation of zero may return NULL and look like a
    // failure.
    const RwInt32 nv = g->numVertices ? g->numVertices : 1;
    if (t.vertices)
        RwFree(t.vertices);
    if (t.normals)
        RwFree(t.normals);
    // Cleared before allocating, so a failure leaves no pointer to freed memory.
    t.vertices = t.normals = NULL;
    t.flags = flags;
    if ((flags & rpDMORPHVERTICES) && vertices) {
        t.vertices = (RwV3d*)RwCalloc(nv, sizeof(RwV3d));
        if (!t.vertices)
            return NULL;
        std::memcpy(t.vertices, vertices, g->numVertices * sizeof(RwV3d));
    }
    if ((flags & rpDMORPHNORMALS) && normals) {
        t.normals = (RwV3d*)RwCalloc(nv, sizeof(RwV3d));
        if (!t.normals)
            return NULL;
        std::memcpy(t.normals, normals, g->numVertices * sizeof(RwV3d));
    }
    return g;
}

RpDMorphTarget* RpDMorphTargetSetName(RpDMorphTarget* t, const RwChar* name)
{
    if (!t)
        return NULL;
    _rwStrCopy(t->name, name ? name : "", sizeof(t->name));
    return t;
}

const RwChar* RpDMorphTargetGetName(RpDMorphTarget* t) { return t ? t->name : NULL; }

// Sizes the value array to the geometry's present target count and starts it at zero, then applies
// the animation if one is set. Calling it again frees the earlier array, so pointers from
// RpDMorphAtomicGetDMorphValues become invalid.
RpAtomic* RpDMorphAtomicInitialize(RpAtomic* atomic)
{
    AtomicExt* e = AExt(atomic);
    if (!e || !atomic->geometry)
        return NULL;
    RwUInt32 n = RpDMorphGeometryGetNumDMorphTargets(atomic->geometry);
    if (e->values)
        RwFree(e->values);
    e->values = n ? (RwReal*)RwCalloc(n, sizeof(RwReal)) : NULL;
    e->numValues = e->values ? n : 0;
    Evaluate(e);
    return atomic;
}

// The same function under a second spelling.
RpAtomic* RpDMorphAtomicInitalize(RpAtomic* atomic) { return RpDMorphAtomicInitialize(atomic); }

// Gives the live array, not a copy. Writing to it sets the blend directly, but with an animation
// set the next evaluation overwrites it.
RwReal* RpDMorphAtomicGetDMorphValues(RpAtomic* atomic)
{
    AtomicExt* e = AExt(atomic);
    return e ? e->values : NULL;
}

// Starts from time 0 and allocates the values if there are none yet. A null animation stops
// playback and leaves the values as they last were.
RpAtomic* RpDMorphAtomicSetAnimation(RpAtomic* atomic, RpDMorphAnimation* animation)
{
    AtomicExt* e = AExt(atomic);
    if (!e)
        return NULL;
    if (!e->values)
        RpDMorphAtomicInitialize(atomic);
    e->anim = animation;
    e->time = 0.0f;
    Evaluate(e);
    return atomic;
}

RpDMorphAnimation* RpDMorphAtomicGetAnimation(const RpAtomic* atomic)
{
    AtomicExt* e = AExt(atomic);
    return e ? e->anim : NULL;
}

RpAtomic* RpDMorphAtomicAddTime(RpAtomic* atomic, RwReal time)
{
    AtomicExt* e = AExt(atomic);
    if (!e || !e->anim)
        return NULL;
    RwReal len = AnimLength(e->anim);
    e->time += time;
    // With length 5, time 4 and 7 added, the time is 11: two passes are complete, the time becomes
    // 1 and the callback runs twice.
    if (len > 0.0f && e->time >= len) {
        // One loop callback per pass completed.
        RwReal passes = std::floor(e->time / len);
        e->time -= passes * len;
        // Rounding in the product can leave the time just outside the range, so it is put back at
        // the start.
        if (e->time < 0.0f || e->time >= len)
            e->time = 0.0f;
        // The cap keeps a huge step from running callbacks almost without end. They see the
        // wrapped time but the old values, since Evaluate runs afterwards, and their return value
        // is ignored.
        for (RwReal p = 0; p < passes && p < 1000; p += 1)
            if (e->loopCB)
                e->loopCB(atomic, e->loopData);
    }
    // Stepping backwards wraps without a callback. fmod keeps the sign, so -1 with length 5
    // becomes -1 + 5 = 4.
    if (e->time < 0.0f)
        e->time = len > 0.0f ? std::fmod(e->time, len) + len : 0.0f;
    Evaluate(e);
    return atomic;
}

RwReal RpDMorphAtomicGetAnimTime(const RpAtomic* atomic)
{
    AtomicExt* e = AExt(atomic);
    return e ? e->time : 0.0f;
}

// A null callback turns the notification off. The data pointer is handed back as given and must
// stay valid while it is set.
RpAtomic* RpDMorphAtomicSetAnimLoopCallBack(RpAtomic* atomic, RpAtomic* (*callBack)(RpAtomic*, void*), void* data)
{
    AtomicExt* e = AExt(atomic);
    if (!e)
        return NULL;
    e->loopCB = callBack;
    e->loopData = data;
    return atomic;
}

// ---------------------------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------------------------
RpDMorphAnimation* RpDMorphAnimationCreate(RwUInt32 numDMorphTargets)
{
    if (numDMorphTargets > 256)
        return NULL;
    RpDMorphAnimation* a = (RpDMorphAnimation*)RwCalloc(1, sizeof(RpDMorphAnimation));
    if (!a)
        return NULL;
    a->numTargets = numDMorphTargets;
    a->tracks = new std::vector<std::vector<DMFrame>>(numDMorphTargets);
    return a;
}

// The vectors are deleted before the struct that points to them is freed. Atomics still holding
// this animation must be given another first, as they are not told. NULL is returned on every
// path, handy for clearing the caller's pointer.
RpDMorphAnimation* RpDMorphAnimationDestroy(RpDMorphAnimation* anim)
{
    if (!anim)
        return NULL;
    delete anim->tracks;
    RwFree(anim);
    return NULL;
}

RwUInt32 RpDMorphAnimationGetNumDMorphTargets(RpDMorphAnimation* a) { return a ? a->numTargets : 0; }

// Drops the track's earlier frames. New frames have no length and end the chain, so a track not
// filled in yet still plays, with value 0. Zero frames leave the track empty, which also gives 0.
RpDMorphAnimation* RpDMorphAnimationCreateFrames(RpDMorphAnimation* a, RwUInt32 index, RwUInt32 numFrames)
{
    if (!a || index >= a->numTargets || numFrames > 4096)
        return NULL;
    (*a->tracks)[index].assign(numFrames, DMFrame{0, 0, 0, -1});
    return a;
}

RpDMorphAnimation* RpDMorphAnimationFrameSet(RpDMorphAnimation* a, RwUInt32 index, RwUInt32 frameIndex,
                                             RwReal startValue, RwReal endValue, RwReal duration, RwInt32 nextFrame)
{
    if (!a || index >= a->numTargets || frameIndex >= (*a->tracks)[index].size())
        return NULL;
    // A negative or non-finite duration would spoil the track length and the wrapping of time that
    // depends on it.
    if (!std::isfinite(duration) || duration < 0.0f)
        return NULL;
    (*a->tracks)[index][frameIndex] = DMFrame{startValue, endValue, duration, nextFrame};
    return a;
}

RwUInt32 RpDMorphAnimationGetNumFrames(RpDMorphAnimation* a, RwUInt32 index)
{
    if (!a || index >= a->numTargets)
        return 0;
    return (RwUInt32)(*a->tracks)[index].size();
}

// Any of the output pointers may be null if that field is not wanted.
RpDMorphAnimation* RpDMorphAnimationFrameGet(RpDMorphAnimation* a, RwUInt32 index, RwUInt32 frameIndex,
                                             RwReal* startValue, RwReal* endValue, RwReal* duration, RwInt32* nextFrame)
{
    if (!a || index >= a->numTargets || frameIndex >= (*a->tracks)[index].size())
        return NULL;
    const DMFrame& f = (*a->tracks)[index][frameIndex];
    if (startValue)
        *startValue = f.start;
    if (endValue)
        *endValue = f.end;
    if (duration)
        *duration = f.duration;
    if (nextFrame)
        *nextFrame = f.next;
    return a;
}

// Chunk 0x1E contents: version 0x100, track count; per track a frame count, then per frame
// start, end, duration (reals) and next (integer).
RwInt32 RpDMorphAnimationStreamGetSize(RpDMorphAnimation* a)
{
    if (!a)
        return 0;
    // Two tracks of 3 and 1 frames take 8 + 52 + 20 = 80 bytes after the chunk header. The total
    // must agree with what RpDMorphAnimationStreamWrite puts out, since it becomes the chunk's
    // length.
    RwInt32 n = rwCHUNKHEADERSIZE + 8;
    for (const auto& t : *a->tracks)
        n += 4 + (RwInt32)t.size() * 16;
    return n;
}

RpDMorphAnimation* RpDMorphAnimationStreamWrite(RpDMorphAnimation* a, RwStream* s)
{
    if (!a || !s)
        return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_DMORPHANIMATION, RpDMorphAnimationStreamGetSize(a) - rwCHUNKHEADERSIZE))
        return NULL;
    RwUInt32 head[2] = {0x100, a->numTargets};
    if (!RwStreamWrite(s, head, 8))
        return NULL;
    for (const auto& t : *a->tracks) {
        RwUInt32 n = (RwUInt32)t.size();
        if (!RwStreamWrite(s, &n, 4))
            return NULL;
        // Frames go out directly from memory, so DMFrame must stay four 4-byte fields in this
        // order or both the files and the sizes change.
        for (const DMFrame& f : t)
            if (!RwStreamWrite(s, &f, 16))
                return NULL;
    }
    return a;
}

// Expects the stream just past the chunk header, where RwStreamFindChunk leaves it in
// RpDMorphAnimationRead. The caller owns the result.
RpDMorphAnimation* RpDMorphAnimationStreamRead(RwStream* s)
{
    if (!s)
        return NULL;
    RwUInt32 head[2];
    if (RwStreamRead(s, head, 8) != 8 || head[0] != 0x100 || head[1] > 256)
        return NULL;
    RpDMorphAnimation* a = RpDMorphAnimationCreate(head[1]);
    if (!a)
        return NULL;
    for (RwUInt32 k = 0; k < head[1]; k++) {
        RwUInt32 n;
        // A failure here or in a frame destroys the partly built animation, so the caller gets a
        // complete one or NULL.
        if (RwStreamRead(s, &n, 4) != 4 || n > 4096 || !RpDMorphAnimationCreateFrames(a, k, n)) {
            RpDMorphAnimationDestroy(a);
            return NULL;
        }
        for (RwUInt32 f = 0; f < n; f++) {
            DMFrame fr;
            // Going through RpDMorphAnimationFrameSet applies its duration check to file data, so
            // one bad frame rejects the whole animation.
            if (RwStreamRead(s, &fr, 16) != 16 ||
                !RpDMorphAnimationFrameSet(a, k, f, fr.start, fr.end, fr.duration, fr.next)) {
                RpDMorphAnimationDestroy(a);
                return NULL;
            }
        }
    }
    return a;
}

RpDMorphAnimation* RpDMorphAnimationRead(const RwChar* filename)
{
    RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, filename);
    if (!s)
        return NULL;
    RpDMorphAnimation* a = NULL;
    if (RwStreamFindChunk(s, rwID_DMORPHANIMATION, NULL, NULL))
        a = RpDMorphAnimationStreamRead(s);
    // Reached whether or not the chunk was found or read, so the stream is closed in each case.
    RwStreamClose(s, NULL);
    return a;
}

RpDMorphAnimation* RpDMorphAnimationWrite(RpDMorphAnimation* a, const RwChar* filename)
{
    if (!a)
        return NULL;
    RwStream* s = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, filename);
    if (!s)
        return NULL;
    // The result is kept so the stream can be closed before returning. On failure it is NULL,
    // though the file has already been opened for writing.
    RpDMorphAnimation* r = RpDMorphAnimationStreamWrite(a, s);
    RwStreamClose(s, NULL);
    return r;
}
