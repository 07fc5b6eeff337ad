// Materials, geometry and morph targets (reference counted), and their streams.
#include "world/rpworldint.h"

#include <cstring>

// Creates, shares and destroys reference-counted materials and geometries, and moves them to and
// from chunked streams. A geometry owns its vertex, triangle and morph arrays and holds a
// reference on each material in its list, which triangles address by index; a material in turn
// holds a reference on its texture. Creation allocates through a plugin registry, sets the fields
// and then initialises plugins, and the last release goes the opposite way. Writing works out
// chunk sizes from the same fields it then emits, while reading validates counts, rebuilds through
// the create functions and destroys the partial object on failure.
rwPluginRegistry _rpMaterialRegistry = {sizeof(RpMaterial), 0, {}};
rwPluginRegistry _rpGeometryRegistry = {sizeof(RpGeometry), 0, {}};

// Triangles keep vertex indices in 16 bits, so 65536 vertices, numbered 0 to 65535, are the most
// they can address.
static const RwInt32 kMaxVertices = 65536;
static const RwInt32 kMaxTriangles = 1 << 22;
static const RwInt32 kMaxMorphTargets = 64;
// Material numbers go into a signed 16-bit matIndex; the highest, 4095, fits, and -1 stays free to
// mean no material.
static const RwInt32 kMaxMaterials = 4096;

// ---------------------------------------------------------------------------------------------
// Materials
// ---------------------------------------------------------------------------------------------
RpMaterial* RpMaterialCreate()
{
    RpMaterial* m = (RpMaterial*)_rwPluginObjectAlloc(&_rpMaterialRegistry);
    if (!m)
        return NULL;
    m->color = RwRGBA{255, 255, 255, 255};
    m->surfaceProps = RwSurfaceProperties{1.0f, 1.0f, 1.0f};
    // This first reference belongs to the caller, who gives it back with RpMaterialDestroy.
    m->refCount = 1;
    // Plugins are initialised last so that their constructors see the defaults in place. No
    // texture is attached yet, so a failure has only the block itself to free.
    if (!_rwPluginObjectInit(&_rpMaterialRegistry, m)) {
        RwFree(m);
        return NULL;
    }
    return m;
}

RwBool RpMaterialDestroy(RpMaterial* material)
{
    if (!material)
        return FALSE;
    if (--material->refCount > 0)
        return TRUE;
    // Reached when the last reference goes. Plugin destructors run before the texture is released
    // and can therefore still read the whole material.
    _rwPluginObjectDeInit(&_rpMaterialRegistry, material);
    if (material->texture)
        RwTextureDestroy(material->texture);
    RwFree(material);
    return TRUE;
}

RpMaterial* RpMaterialAddRef(RpMaterial* material)
{
    if (material)
        material->refCount++;
    return material;
}

RpMaterial* RpMaterialClone(RpMaterial* material)
{
    if (!material)
        return NULL;
    RpMaterial* m = RpMaterialCreate();
    if (!m)
        return NULL;
    // The clone starts with its own reference count of 1. The texture is shared rather than
    // duplicated, with RpMaterialSetTexture taking another reference, and plugin data is copied
    // last, over what the constructors set up.
    m->color = material->color;
    m->surfaceProps = material->surfaceProps;
    RpMaterialSetTexture(m, material->texture);
    _rwPluginObjectCopy(&_rpMaterialRegistry, m, material);
    return m;
}

RpMaterial* RpMaterialSetTexture(RpMaterial* material, RwTexture* texture)
{
    if (!material)
        return NULL;
    // The new reference is taken before the old one is dropped. If both are the same texture and
    // the material holds its last reference, the opposite order would destroy it in between. A
    // NULL texture just detaches the current one.
    if (texture)
        RwTextureAddRef(texture);
    if (material->texture)
        RwTextureDestroy(material->texture);
    material->texture = texture;
    return material;
}

RwTexture* RpMaterialGetTexture(const RpMaterial* material) { return material ? material->texture : NULL; }

RpMaterial* RpMaterialSetColor(RpMaterial* material, const RwRGBA* color)
{
    if (!material || !color)
        return NULL;
    material->color = *color;
    return material;
}

const RwRGBA* RpMaterialGetColor(const RpMaterial* material) { return material ? &material->color : NULL; }

RpMaterial* RpMaterialSetSurfaceProperties(RpMaterial* material, const RwSurfaceProperties* props)
{
    if (!material || !props)
        return NULL;
    material->surfaceProps = *props;
    return material;
}

const RwSurfaceProperties* RpMaterialGetSurfaceProperties(const RpMaterial* material)
{
    return material ? &material->surfaceProps : NULL;
}

RwInt32 RpMaterialRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpMaterialRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpMaterialGetPluginOffset(RwUInt32 pluginID)
{
    return _rwPluginRegistryGetOffset(&_rpMaterialRegistry, pluginID);
}

// Material stream: struct (colour, surface properties, has-texture), texture, extension.
static RwUInt32 TextureChunkSize(const RwTexture* t)
{
    // In writing order: the texture header, a struct header with three 4-byte modes, two string
    // chunks and the header of an empty extension.
    return rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 12 + _rpStringSize(RwTextureGetName(t)) +
           _rpStringSize(RwTextureGetMaskName(t)) + rwCHUNKHEADERSIZE;
}

static RwUInt32 MaterialChunkSize(const RpMaterial* m)
{
    // The 4 + 12 + 4 are the colour, three reals and the has-texture flag, which make up the 20
    // bytes of the struct that MaterialWrite announces.
    RwUInt32 n = rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 4 + 12 + 4;
    if (m->texture)
        n += TextureChunkSize(m->texture);
    return n + _rpExtSize(rpEXTMATERIAL, m);
}

static RwBool MaterialWrite(const RpMaterial* m, RwStream* s)
{
    // A chunk's length does not include its own header, hence the subtraction.
    if (!RwStreamWriteChunkHeader(s, rwID_MATERIAL, MaterialChunkSize(m) - rwCHUNKHEADERSIZE))
        return FALSE;
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 20))
        return FALSE;
    if (!RwStreamWrite(s, &m->color, 4))
        return FALSE;
    // The stream order is ambient, specular, diffuse. MaterialRead fills the structure by
    // position, so a change here has to be made there too.
    RwReal sp[3] = {m->surfaceProps.ambient, m->surfaceProps.specular, m->surfaceProps.diffuse};
    RwInt32 hasTex = m->texture ? 1 : 0;
    if (!_rpWriteReals(s, sp, 3) || !_rpWriteInts(s, &hasTex, 1))
        return FALSE;
    if (m->texture) {
        const RwTexture* t = m->texture;
        if (!RwStreamWriteChunkHeader(s, rwID_TEXTURE, TextureChunkSize(t) - rwCHUNKHEADERSIZE))
            return FALSE;
        RwInt32 modes[3] = {RwTextureGetFilterMode(t), RwTextureGetAddressingU(t), RwTextureGetAddressingV(t)};
        if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 12) || !_rpWriteInts(s, modes, 3))
            return FALSE;
        if (!_rpWriteString(s, RwTextureGetName(t)) || !_rpWriteString(s, RwTextureGetMaskName(t)))
            return FALSE;
        if (!RwStreamWriteChunkHeader(s, rwID_EXTENSION, 0))
            return FALSE;
    }
    return _rpExtWrite(rpEXTMATERIAL, s, m) != NULL;
}

static RpMaterial* MaterialRead(RwStream* s)
{
    RwUInt32 len;
    // len is used twice: the material's length is overwritten at once by the struct's, and that is
    // the one compared with 20.
    if (!_rpReadChunk(s, rwID_MATERIAL, &len) || !_rpReadChunk(s, rwID_STRUCT, &len) || len < 20)
        return NULL;
    RwRGBA color;
    RwReal sp[3];
    RwInt32 hasTex;
    if (RwStreamRead(s, &color, 4) != 4 || !_rpReadReals(s, sp, 3) || !_rpReadInts(s, &hasTex, 1))
        return NULL;
    // A longer struct is accepted, and its extra bytes are skipped so that the next read starts on
    // a chunk header.
    if (len > 20 && !RwStreamSkip(s, len - 20))
        return NULL;
    RpMaterial* m = RpMaterialCreate();
    if (!m)
        return NULL;
    m->color = color;
    m->surfaceProps = RwSurfaceProperties{sp[0], sp[1], sp[2]};
    if (hasTex) {
        RwInt32 modes[3];
        RwChar name[rwTEXTUREBASENAMELENGTH], mask[rwTEXTUREBASENAMELENGTH];
        // The whole texture chunk is consumed before the texture is looked up, so the stream stays
        // in step even when the lookup finds nothing. The contents of the texture's extension are
        // skipped unread.
        if (!_rpReadChunk(s, rwID_TEXTURE, &len) || !_rpReadChunk(s, rwID_STRUCT, &len) || len < 12 ||
            !_rpReadInts(s, modes, 3) || (len > 12 && !RwStreamSkip(s, len - 12)) ||
            !_rpReadString(s, name, sizeof(name)) || !_rpReadString(s, mask, sizeof(mask)) ||
            !_rpReadChunk(s, rwID_EXTENSION, &len) || (len && !RwStreamSkip(s, len))) {
            RpMaterialDestroy(m);
            return NULL;
        }
        // A missing texture leaves the material untextured.
        RwTexture* t = RwTextureRead(name, mask[0] ? mask : NULL);
        if (t) {
            // A stored mode outside the accepted range is ignored, and the texture keeps the
            // setting it came with.
            if (modes[0] > rwFILTERNAFILTERMODE && modes[0] <= rwFILTERLINEARMIPLINEAR)
                RwTextureSetFilterMode(t, (RwTextureFilterMode)modes[0]);
            if (modes[1] > 0 && modes[1] <= rwTEXTUREADDRESSBORDER)
                RwTextureSetAddressingU(t, (RwTextureAddressMode)modes[1]);
            if (modes[2] > 0 && modes[2] <= rwTEXTUREADDRESSBORDER)
                RwTextureSetAddressingV(t, (RwTextureAddressMode)modes[2]);
            m->texture = t;  // the read's reference becomes the material's
        }
    }
    // Extension handlers run after the colour, surface properties and texture are set, so they can
    // rely on them.
    if (!_rpExtRead(rpEXTMATERIAL, s, m)) {
        RpMaterialDestroy(m);
        return NULL;
    }
    return m;
}

RwUInt32 _rpMaterialListSize(RpMaterial* const* mats, RwInt32 n)
{
    RwUInt32 size = rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + 4;
    for (RwInt32 k = 0; k < n; k++)
        size += MaterialChunkSize(mats[k]);
    return size;
}

RwBool _rpMaterialListWrite(RpMaterial* const* mats, RwInt32 n, RwStream* s)
{
    if (!RwStreamWriteChunkHeader(s, rwID_MATLIST, _rpMaterialListSize(mats, n) - rwCHUNKHEADERSIZE))
        return FALSE;
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, 4) || !_rpWriteInts(s, &n, 1))
        return FALSE;
    // A material's position in this list is the number that triangles store, so the order must not
    // change.
    for (RwInt32 k = 0; k < n; k++)
        if (!MaterialWrite(mats[k], s))
            return FALSE;
    return TRUE;
}

// Reads a material list; the materials (one reference each) go to out.
RwBool _rpMaterialListRead(RwStream* s, std::vector<RpMaterial*>* out)
{
    RwUInt32 len;
    RwInt32 n;
    if (!_rpReadChunk(s, rwID_MATLIST, &len) || !_rpReadChunk(s, rwID_STRUCT, &len) || len < 4 ||
        !_rpReadInts(s, &n, 1) || n < 0 || n > kMaxMaterials || (len > 4 && !RwStreamSkip(s, len - 4)))
        return FALSE;
    for (RwInt32 k = 0; k < n; k++) {
        RpMaterial* m = MaterialRead(s);
        if (!m) {
            // A failure here releases everything in out, including entries from before the call,
            // so out should be passed in empty. The caller then has nothing to clean up.
            for (RpMaterial* o : *out)
                RpMaterialDestroy(o);
            out->clear();
            return FALSE;
        }
        out->push_back(m);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------
static RwInt32 TexSetsOf(RwUInt32 format)
{
    // When both texture flags are set, the two-set flag wins.
    if (format & rpGEOMETRYTEXTURED2)
        return 2;
    return (format & rpGEOMETRYTEXTURED) ? 1 : 0;
}

static RwBool AllocMorphTarget(RpGeometry* g, RpMorphTarget* mt)
{
    // Reads numVertices and flags from g, so both must be set before the call. On failure, an
    // array that was obtained stays in mt for FreeGeometryData to release.
    mt->parentGeom = g;
    mt->boundingSphere = RwSphere{{0, 0, 0}, 0};
    // At least one element is requested, so a NULL result means a failed allocation and not an
    // empty geometry.
    RwInt32 n = g->numVertices > 0 ? g->numVertices : 1;
    mt->verts = (RwV3d*)RwCalloc(n, sizeof(RwV3d));
    mt->normals = (g->flags & rpGEOMETRYNORMALS) ? (RwV3d*)RwCalloc(n, sizeof(RwV3d)) : NULL;
    return mt->verts && (mt->normals || !(g->flags & rpGEOMETRYNORMALS));
}

static void FreeGeometryData(RpGeometry* g)
{
    // Accepts a half-built geometry, since arrays that are still NULL are passed over;
    // RpGeometryCreate depends on this. The geometry block and its plugin data are left to the
    // caller.
    for (RwInt32 k = 0; k < g->numMorphTargets; k++) {
        if (g->morphTarget[k].verts)
            RwFree(g->morphTarget[k].verts);
        if (g->morphTarget[k].normals)
            RwFree(g->morphTarget[k].normals);
    }
    if (g->morphTarget)
        RwFree(g->morphTarget);
    if (g->triangles)
        RwFree(g->triangles);
    if (g->preLitLum)
        RwFree(g->preLitLum);
    for (RwTexCoords* t : g->texCoords)
        if (t)
            RwFree(t);
    for (RwInt32 k = 0; k < g->numMaterials; k++)
        RpMaterialDestroy(g->materials[k]);
    if (g->materials)
        RwFree(g->materials);
}

RpGeometry* RpGeometryCreate(RwInt32 numVerts, RwInt32 numTriangles, RwUInt32 format)
{
    if (numVerts < 0 || numVerts > kMaxVertices || numTriangles < 0 || numTriangles > kMaxTriangles)
        return NULL;
    RpGeometry* g = (RpGeometry*)_rwPluginObjectAlloc(&_rpGeometryRegistry);
    if (!g)
        return NULL;
    // Only the low eight bits of format are kept as flags, while the number of texture coordinate
    // sets is taken from the full value.
    g->flags = format & 0xff;
    g->numVertices = numVerts;
    g->numTriangles = numTriangles;
    g->numTexCoordSets = TexSetsOf(format);
    g->refCount = 1;
    RwInt32 nv = numVerts > 0 ? numVerts : 1;
    RwBool ok = TRUE;
    g->triangles = (RpTriangle*)RwCalloc(numTriangles > 0 ? numTriangles : 1, sizeof(RpTriangle));
    ok = ok && g->triangles;
    if (format & rpGEOMETRYPRELIT) {
        g->preLitLum = (RwRGBA*)RwCalloc(nv, sizeof(RwRGBA));
        ok = ok && g->preLitLum;
    }
    for (RwInt32 k = 0; k < g->numTexCoordSets; k++) {
        g->texCoords[k] = (RwTexCoords*)RwCalloc(nv, sizeof(RwTexCoords));
        ok = ok && g->texCoords[k];
    }
    g->morphTarget = (RpMorphTarget*)RwCalloc(1, sizeof(RpMorphTarget));
    if (g->morphTarget) {
        // The count is raised before the target's arrays are allocated, so that FreeGeometryData
        // visits the target if one of them fails.
        g->numMorphTargets = 1;
        ok = ok && AllocMorphTarget(g, &g->morphTarget[0]);
    } else {
        ok = FALSE;
    }
    // One exit handles a failed array and a failed plugin constructor alike, and plugins are not
    // started on a geometry with missing arrays.
    if (!ok || !_rwPluginObjectInit(&_rpGeometryRegistry, g)) {
        FreeGeometryData(g);
        RwFree(g);
        return NULL;
    }
    return g;
}

RwBool RpGeometryDestroy(RpGeometry* geometry)
{
    if (!geometry)
        return FALSE;
    if (--geometry->refCount > 0)
        return TRUE;
    // Plugin destructors come first, while the arrays and materials they may look at still exist.
    _rwPluginObjectDeInit(&_rpGeometryRegistry, geometry);
    FreeGeometryData(geometry);
    RwFree(geometry);
    return TRUE;
}

RpGeometry* RpGeometryAddRef(RpGeometry* geometry)
{
    if (geometry)
        geometry->refCount++;
    return geometry;
}

RpGeometry* RpGeometryLock(RpGeometry* geometry, RwInt32 lockMode)
{
    if (!geometry)
        return NULL;
    // Modes accumulate over several calls, but locks do not nest: a single RpGeometryUnlock clears
    // them together.
    geometry->lockMode |= lockMode;
    return geometry;
}

RpGeometry* RpGeometryUnlock(RpGeometry* geometry)
{
    if (!geometry)
        return NULL;
    // Spheres are recomputed only if vertices were locked. This replaces a sphere set by
    // RpMorphTargetSetBoundingSphere during the lock, so a custom one has to be set after
    // unlocking.
    if (geometry->lockMode & rpGEOMETRYLOCKVERTICES)
        for (RwInt32 k = 0; k < geometry->numMorphTargets; k++) {
            RpMorphTarget* mt = &geometry->morphTarget[k];
            mt->boundingSphere = _rpSphereOfPoints(mt->verts, geometry->numVertices);
        }
    // Every draw builds its vertices from the geometry's arrays, so what was written while
    // locked reaches the GPU with the next draw; the generation tells caches to refresh.
    geometry->lockMode = 0;
    geometry->generation++;
    return geometry;
}

RpGeometry* RpGeometryTransform(RpGeometry* geometry, const RwMatrix* matrix)
{
    if (!geometry || !matrix)
        return NULL;
    for (RwInt32 k = 0; k < geometry->numMorphTargets; k++) {
        RpMorphTarget* mt = &geometry->morphTarget[k];
        for (RwInt32 v = 0; v < geometry->numVertices; v++) {
            // Positions take the full matrix, normals only its axes. Normals are then brought back
            // to unit length, so a scale in the matrix does not stretch them.
            mt->verts[v] = _rpXformPoint(mt->verts[v], *matrix);
            if (mt->normals)
                mt->normals[v] = _rpNormalize(_rpXformVector(mt->normals[v], *matrix));
        }
        mt->boundingSphere = _rpSphereOfPoints(mt->verts, geometry->numVertices);
    }
    // The spheres and the generation are updated here directly, without a lock and unlock around
    // the call.
    geometry->generation++;
    return geometry;
}

// A null geometry gives -1, which keeps it distinct from an empty one, which gives 0.
RwInt32 RpGeometryGetNumVertices(const RpGeometry* g) { return g ? g->numVertices : -1; }
RwInt32 RpGeometryGetNumTriangles(const RpGeometry* g) { return g ? g->numTriangles : -1; }
RwInt32 RpGeometryGetNumMorphTargets(const RpGeometry* g) { return g ? g->numMorphTargets : -1; }
RwInt32 RpGeometryGetNumMaterials(const RpGeometry* g) { return g ? g->numMaterials : -1; }

RpMaterial* RpGeometryGetMaterial(const RpGeometry* g, RwInt32 matNum)
{
    if (!g || matNum < 0 || matNum >= g->numMaterials)
        return NULL;
    return g->materials[matNum];
}

RpTriangle* RpGeometryGetTriangles(const RpGeometry* g) { return g ? g->triangles : NULL; }
RwRGBA* RpGeometryGetPreLightColors(const RpGeometry* g) { return g ? g->preLitLum : NULL; }

RwTexCoords* RpGeometryGetVertexTexCoords(const RpGeometry* g, RwInt32 uvIndex)
{
    // Sets are numbered from 1 (rwTEXTURECOORDINATEINDEX0 = 1); 0 is taken as the first set.
    if (!g)
        return NULL;
    // With one set present, index 0 or 1 gives texCoords[0], while index 2 gives NULL.
    RwInt32 set = uvIndex > 0 ? uvIndex - 1 : 0;
    if (set >= g->numTexCoordSets)
        return NULL;
    return g->texCoords[set];
}

RpMorphTarget* RpGeometryGetMorphTarget(const RpGeometry* g, RwInt32 index)
{
    if (!g || index < 0 || index >= g->numMorphTargets)
        return NULL;
    return &g->morphTarget[index];
}

RwInt32 RpGeometryAddMorphTargets(RpGeometry* g, RwInt32 mtcount)
{
    // The limit applies to the total: with 60 targets, adding 4 succeeds and adding 5 returns -1.
    if (!g || mtcount <= 0 || g->numMorphTargets + mtcount > kMaxMorphTargets)
        return -1;
    // The array may move, so pointers obtained earlier from RpGeometryGetMorphTarget have to be
    // fetched again after this call. If the reallocation fails, the old array stays in use.
    RpMorphTarget* mts =
        (RpMorphTarget*)RwRealloc(g->morphTarget, sizeof(RpMorphTarget) * (g->numMorphTargets + mtcount));
    if (!mts)
        return -1;
    g->morphTarget = mts;
    RwInt32 first = g->numMorphTargets;
    for (RwInt32 k = 0; k < mtcount; k++) {
        // Reallocated memory is not cleared, so this zeroes whatever AllocMorphTarget does not set
        // itself.
        std::memset(&mts[first + k], 0, sizeof(RpMorphTarget));
        if (!AllocMorphTarget(g, &mts[first + k])) {
            g->numMorphTargets = first + k + 1;  // freed with the geometry
            return -1;
        }
    }
    g->numMorphTargets = first + mtcount;
    // Returns the index of the first added target; with one target present, adding two returns 1.
    return first;
}

RpGeometry* RpGeometrySetFlags(RpGeometry* g, RwUInt32 flags)
{
    if (!g)
        return NULL;
    // Only the bits change; no array is allocated or freed to match them. A later
    // RpGeometryAddMorphTargets reads rpGEOMETRYNORMALS from here to decide whether new targets
    // get normals.
    g->flags = flags;
    return g;
}

RwUInt32 RpGeometryGetFlags(const RpGeometry* g) { return g ? g->flags : 0; }

RpGeometry* RpGeometryForAllMaterials(RpGeometry* g, RpMaterialCallBack cb, void* data)
{
    if (!g || !cb)
        return NULL;
    // A NULL from the callback stops the walk early, and the geometry is returned in either case.
    for (RwInt32 k = 0; k < g->numMaterials; k++)
        if (!cb(g->materials[k], data))
            break;
    return g;
}

RpGeometry* RpGeometryTriangleSetVertexIndices(const RpGeometry* g, RpTriangle* t, RwUInt16 v1, RwUInt16 v2,
                                               RwUInt16 v3)
{
    if (!g || !t)
        return NULL;
    // The indices are stored without a range check, so the caller must keep them below
    // numVertices; _rpGeometryReadBody rejects a stream that breaks this.
    t->vertIndex[0] = v1;
    t->vertIndex[1] = v2;
    t->vertIndex[2] = v3;
    return (RpGeometry*)g;
}

// Index of material in the geometry's list, adding it (one more reference) when new.
static RwInt32 GeometryMaterialIndex(RpGeometry* g, RpMaterial* m)
{
    // Materials are matched by pointer, so two with equal contents stay separate entries.
    for (RwInt32 k = 0; k < g->numMaterials; k++)
        if (g->materials[k] == m)
            return k;
    if (g->numMaterials >= kMaxMaterials)
        return -1;
    // Capacity grows 4, 8, 16 and so on. maxMaterials changes only after the reallocation
    // succeeds, so a failure leaves the list usable as it was.
    if (g->numMaterials == g->maxMaterials) {
        RwInt32 cap = g->maxMaterials ? g->maxMaterials * 2 : 4;
        RpMaterial** list = (RpMaterial**)RwRealloc(g->materials, sizeof(RpMaterial*) * cap);
        if (!list)
            return -1;
        g->materials = list;
        g->maxMaterials = cap;
    }
    g->materials[g->numMaterials] = RpMaterialAddRef(m);
    return g->numMaterials++;
}

RpGeometry* RpGeometryTriangleSetMaterial(RpGeometry* g, RpTriangle* t, RpMaterial* material)
{
    if (!g || !t)
        return NULL;
    // Clearing a triangle's material does not touch the list or its references.
    if (!material) {
        t->matIndex = -1;
        return g;
    }
    // The material the triangle used before keeps its entry and reference, since other triangles
    // may still point at it.
    RwInt32 idx = GeometryMaterialIndex(g, material);
    if (idx < 0)
        return NULL;
    t->matIndex = (RwInt16)idx;
    return g;
}

RwInt32 RpGeometryRegisterPlugin(RwInt32 size, RwUInt32 pluginID, RwPluginObjectConstructor constructCB,
                                 RwPluginObjectDestructor destructCB, RwPluginObjectCopy copyCB)
{
    return _rwPluginRegistryAdd(&_rpGeometryRegistry, size, pluginID, constructCB, destructCB, copyCB);
}

RwInt32 RpGeometryGetPluginOffset(RwUInt32 pluginID)
{
    return _rwPluginRegistryGetOffset(&_rpGeometryRegistry, pluginID);
}

RwV3d* RpMorphTargetGetVertices(const RpMorphTarget* mt) { return mt ? mt->verts : NULL; }
RwV3d* RpMorphTargetGetVertexNormals(const RpMorphTarget* mt) { return mt ? mt->normals : NULL; }
RwSphere* RpMorphTargetGetBoundingSphere(RpMorphTarget* mt) { return mt ? &mt->boundingSphere : NULL; }

RpMorphTarget* RpMorphTargetSetBoundingSphere(RpMorphTarget* mt, const RwSphere* sphere)
{
    if (!mt || !sphere)
        return NULL;
    mt->boundingSphere = *sphere;
    return mt;
}

const RpMorphTarget* RpMorphTargetCalcBoundingSphere(const RpMorphTarget* mt, RwSphere* sphere)
{
    // The vertex count comes from the parent geometry. The result goes to the caller's sphere, and
    // the target's stored one is not updated.
    if (!mt || !sphere || !mt->parentGeom)
        return NULL;
    *sphere = _rpSphereOfPoints(mt->verts, mt->parentGeom->numVertices);
    return mt;
}

// ---------------------------------------------------------------------------------------------
// Geometry stream: struct, material list, extension (see docs/formats/worlds.md).
// ---------------------------------------------------------------------------------------------
static RwUInt32 GeometryStructSize(const RpGeometry* g)
{
    RwUInt32 nv = (RwUInt32)g->numVertices;
    // The 20 bytes are the five header integers. With 3 vertices, 1 triangle, one texture set and
    // one target without normals, the size is 20 + 24 + 8 + 24 + 36 = 112; normals add another 36.
    RwUInt32 n = 20;
    if (g->preLitLum)
        n += nv * 4;
    n += (RwUInt32)g->numTexCoordSets * nv * 8;
    n += (RwUInt32)g->numTriangles * 8;
    // Each target has 24 fixed bytes: four reals for the sphere and two integers saying which
    // arrays follow.
    for (RwInt32 k = 0; k < g->numMorphTargets; k++)
        n += 24 + nv * 12 + (g->morphTarget[k].normals ? nv * 12 : 0);
    return n;
}

static RwUInt32 GeometryChunkSize(const RpGeometry* g)
{
    return rwCHUNKHEADERSIZE + rwCHUNKHEADERSIZE + GeometryStructSize(g) +
           _rpMaterialListSize(g->materials, g->numMaterials) + _rpExtSize(rpEXTGEOMETRY, g);
}

const RpGeometry* RpGeometryStreamWrite(const RpGeometry* g, RwStream* s)
{
    if (!g || !s)
        return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_GEOMETRY, GeometryChunkSize(g) - rwCHUNKHEADERSIZE))
        return NULL;
    if (!RwStreamWriteChunkHeader(s, rwID_STRUCT, GeometryStructSize(g)))
        return NULL;
    // Triangles come before vertices in this header, and _rpGeometryReadBody picks the values out
    // by position.
    RwInt32 head[5] = {(RwInt32)g->flags, g->numTriangles, g->numVertices, g->numMorphTargets, g->numTexCoordSets};
    if (!_rpWriteInts(s, head, 5))
        return NULL;
    // The writer goes by the array but the reader by rpGEOMETRYPRELIT, so flag and array must
    // agree or the data after this point is read at the wrong offset.
    if (g->preLitLum && !RwStreamWrite(s, g->preLitLum, g->numVertices * 4))
        return NULL;
    for (RwInt32 k = 0; k < g->numTexCoordSets; k++)
        if (!_rpWriteReals(s, (const RwReal*)g->texCoords[k], g->numVertices * 2))
            return NULL;
    for (RwInt32 k = 0; k < g->numTriangles; k++) {
        const RpTriangle& t = g->triangles[k];
        // A matIndex of -1 is written as 65535 and turns back into -1 when the reader casts it to
        // RwInt16.
        RwUInt16 w[4] = {t.vertIndex[0], t.vertIndex[1], t.vertIndex[2], (RwUInt16)t.matIndex};
        if (!RwStreamWrite(s, w, 8))
            return NULL;
    }
    for (RwInt32 k = 0; k < g->numMorphTargets; k++) {
        const RpMorphTarget& mt = g->morphTarget[k];
        RwReal sph[4] = {mt.boundingSphere.center.x, mt.boundingSphere.center.y, mt.boundingSphere.center.z,
                         mt.boundingSphere.radius};
        RwInt32 has[2] = {1, mt.normals ? 1 : 0};
        if (!_rpWriteReals(s, sph, 4) || !_rpWriteInts(s, has, 2))
            return NULL;
        if (!_rpWriteReals(s, (const RwReal*)mt.verts, g->numVertices * 3))
            return NULL;
        if (mt.normals && !_rpWriteReals(s, (const RwReal*)mt.normals, g->numVertices * 3))
            return NULL;
    }
    // The list is a separate chunk after the struct, so its size is not part of
    // GeometryStructSize.
    if (!_rpMaterialListWrite(g->materials, g->numMaterials, s))
        return NULL;
    if (!_rpExtWrite(rpEXTGEOMETRY, s, g))
        return NULL;
    return g;
}

RwUInt32 _rpGeometryStreamGetSize(const RpGeometry* g) { return g ? GeometryChunkSize(g) : 0; }

// Reads the contents of a geometry chunk (the stream just past its header).
RpGeometry* _rpGeometryReadBody(RwStream* s)
{
    RwUInt32 len;
    RwInt32 head[5];
    if (!_rpReadChunk(s, rwID_STRUCT, &len) || len < 20 || !_rpReadInts(s, head, 5))
        return NULL;
    RwUInt32 flags = (RwUInt32)head[0];
    RwInt32 numTris = head[1], numVerts = head[2], numMT = head[3], numSets = head[4];
    // At least one morph target is required, because RpGeometryCreate makes one and the first
    // target read goes into it.
    if (numTris < 0 || numTris > kMaxTriangles || numVerts < 0 || numVerts > kMaxVertices || numMT < 1 ||
        numMT > kMaxMorphTargets || numSets < 0 || numSets > 2)
        return NULL;
    // Everything the header promises must fit inside the chunk before anything is allocated.
    // Every morph target carries its positions (the writer always stores them).
    RwUInt64 need = 20 + (RwUInt64)numSets * numVerts * 8 + (RwUInt64)numTris * 8 +
                    (RwUInt64)numMT * (24 + (RwUInt64)numVerts * 12) +
                    ((flags & rpGEOMETRYPRELIT) ? (RwUInt64)numVerts * 4 : 0);
    // For 3 vertices, 1 triangle, one texture set and one target without prelight colours, need is
    // 112. Normals are not counted, because each target announces its own; they are checked when
    // that target is reached.
    if (need > len)
        return NULL;
    // The texture flags are rebuilt from numSets rather than taken from the header, so that
    // TexSetsOf makes RpGeometryCreate allocate exactly the number of sets that will be read.
    flags &= ~(RwUInt32)(rpGEOMETRYTEXTURED | rpGEOMETRYTEXTURED2);
    if (numSets == 1)
        flags |= rpGEOMETRYTEXTURED;
    if (numSets == 2)
        flags |= rpGEOMETRYTEXTURED2;
    RwUInt32 createFlags = flags & ~(RwUInt32)rpGEOMETRYNORMALS;
    RpGeometry* g = RpGeometryCreate(numVerts, numTris, createFlags);
    if (!g)
        return NULL;
    // The normals flag stays off until the morph targets exist: each target's normals are read
    // into an allocation of their own below.
    g->flags = createFlags;
    // Counts the struct bytes consumed so far, starting with the header, for the per-target check
    // and the final skip.
    RwUInt32 used = 20;
    RwBool ok = TRUE;
    if (g->preLitLum) {
        ok = RwStreamRead(s, g->preLitLum, numVerts * 4) == (RwUInt32)numVerts * 4;
        used += numVerts * 4;
    }
    for (RwInt32 k = 0; ok && k < numSets; k++) {
        ok = _rpReadReals(s, (RwReal*)g->texCoords[k], numVerts * 2);
        used += numVerts * 8;
    }
    for (RwInt32 k = 0; ok && k < numTris; k++) {
        RwUInt16 w[4];
        ok = RwStreamRead(s, w, 8) == 8;
        RpTriangle& t = g->triangles[k];
        t.vertIndex[0] = w[0];
        t.vertIndex[1] = w[1];
        t.vertIndex[2] = w[2];
        t.matIndex = (RwInt16)w[3];
        // An index at or beyond numVerts fails the whole read. With 3 vertices, 2 is the highest
        // accepted index, and a geometry without vertices can have no triangles.
        if (w[0] >= numVerts || w[1] >= numVerts || w[2] >= numVerts)
            ok = FALSE;
    }
    used += numTris * 8;
    // One target exists already, so numMT - 1 are added. This must come before the loop below
    // takes references into morphTarget, since adding may move the array.
    if (ok && numMT > 1)
        ok = RpGeometryAddMorphTargets(g, numMT - 1) >= 0;
    for (RwInt32 k = 0; ok && k < numMT; k++) {
        RpMorphTarget& mt = g->morphTarget[k];
        RwReal sph[4];
        RwInt32 has[2];
        ok = _rpReadReals(s, sph, 4) && _rpReadInts(s, has, 2);
        used += 24;
        if (!ok)
            break;
        mt.boundingSphere = RwSphere{{sph[0], sph[1], sph[2]}, sph[3]};
        RwUInt64 more = (has[0] ? (RwUInt64)numVerts * 12 : 0) + (has[1] ? (RwUInt64)numVerts * 12 : 0);
        // Tests this target's arrays against the struct length before reading them, which covers
        // the normals that the earlier total left out.
        if (used + more > len) {
            ok = FALSE;
            break;
        }
        // A target marked as having no positions keeps the zeros it was allocated with.
        if (has[0])
            ok = _rpReadReals(s, (RwReal*)mt.verts, numVerts * 3);
        if (ok && has[1]) {
            mt.normals = (RwV3d*)RwCalloc(numVerts > 0 ? numVerts : 1, sizeof(RwV3d));
            ok = mt.normals && _rpReadReals(s, (RwReal*)mt.normals, numVerts * 3);
            g->flags |= rpGEOMETRYNORMALS;
        }
        used += (RwUInt32)more;
    }
    // Puts the header's flags back and keeps the normals flag if a target brought normals.
    g->flags = flags | (g->flags & rpGEOMETRYNORMALS);
    // Unread bytes at the end of the struct are skipped, so that the material list header comes
    // next.
    if (ok && used < len)
        ok = RwStreamSkip(s, len - used) != NULL;
    std::vector<RpMaterial*> mats;
    if (ok)
        ok = _rpMaterialListRead(s, &mats);
    // Goes on after a failed insertion so that every material's read reference is still released.
    // For an inserted one the count runs 1, 2, 1. MaterialRead creates a new object each time, so
    // no entries merge and the stored numbering holds.
    for (RpMaterial* m : mats) {
        if (GeometryMaterialIndex(g, m) < 0)
            ok = FALSE;
        RpMaterialDestroy(m);  // the list holds its own reference
    }
    // A number past the list falls back to the first material, or to -1 if there is none. With 2
    // materials, 5 becomes 0, while -1 is left alone.
    for (RwInt32 k = 0; ok && k < numTris; k++)
        if (g->triangles[k].matIndex >= g->numMaterials)
            g->triangles[k].matIndex = g->numMaterials ? 0 : -1;
    // Extensions are read last, so that handlers find the arrays, flags and materials in their
    // final state.
    if (ok)
        ok = _rpExtRead(rpEXTGEOMETRY, s, g) != NULL;
    // The geometry still has its single reference, so this runs the plugin destructors and frees
    // whatever had been read.
    if (!ok) {
        RpGeometryDestroy(g);
        return NULL;
    }
    return g;
}

// The stream is at the contents of a geometry chunk (after RwStreamFindChunk).
RpGeometry* RpGeometryStreamRead(RwStream* stream) { return stream ? _rpGeometryReadBody(stream) : NULL; }
