// Drawing the world layer: lighting on the CPU, one backend 3-D draw per material batch, the
// default atomic render callback and world render.
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns worlds and atomics into backend triangle draws, with vertex lighting done on the CPU.
// RpWorldRender and AtomicDefaultRenderCallBack each fill an rpMeshSource and hand it to
// _rpDrawMesh, which gathers the world's lights, colours the vertices, groups the triangles by
// material and draws batch by batch. Atomics first go through _rpAtomicPose, where the optional
// hooks below may replace vertices and normals; a null hook switches its feature off. Scratch
// vectors are thread-local and survive between calls, so _rpDrawMesh must not be re-entered from
// its own effects pass.
static rpAtomicVertexHook g_skinHook;
static rpAtomicVertexHook g_dmorphHook;
static rpAtomicQuery g_matfxQuery;
static rpMatFXPass g_matfxPass;

void _rpSetSkinHook(rpAtomicVertexHook hook) { g_skinHook = hook; }
void _rpSetDMorphHook(rpAtomicVertexHook hook) { g_dmorphHook = hook; }
void _rpSetMatFXQuery(rpAtomicQuery query) { g_matfxQuery = query; }
void _rpSetMatFXPass(rpMatFXPass pass) { g_matfxPass = pass; }

// Sums the ambient lights and lists up to eight directional ones whose flags match the target,
// sectors or atomics. Other light types add nothing here. A null world leaves the zeroed result,
// so a lit mesh without prelight comes out black.
void _rpLightingGather(RpWorld* world, RwBool isWorld, rpLighting* out)
{
    std::memset(out, 0, sizeof(*out));
    if (!world)
        return;
    RwUInt32 need = isWorld ? rpLIGHTLIGHTWORLD : rpLIGHTLIGHTATOMICS;
    for (RpLight* l : *world->lights) {
        if (!(l->flags & need))
            continue;
        if (l->type == rpLIGHTAMBIENT) {
            // The sum may pass 1.0; clamping waits for ToByte, after the material colour is
            // multiplied in.
            out->ambient.red += l->color.red;
            out->ambient.green += l->color.green;
            out->ambient.blue += l->color.blue;
            out->any = TRUE;
        } else if (l->type == rpLIGHTDIRECTIONAL && out->numDirectional < 8) {
            // A directional light shines along its frame's at axis.
            RwFrame* f = RpLightGetFrame(l);
            RwV3d at{0, 0, 1};
            if (f)
                at = RwFrameGetLTM(f)->at;
            // Negated so that the vector points towards the light, which lets BaseColour use a
            // plain dot product. A light without a frame gets (0, 0, -1).
            RwV3d dir = _rpNormalize(RwV3d{-at.x, -at.y, -at.z});
            out->direction[out->numDirectional] = dir;
            out->color[out->numDirectional] = l->color;
            out->numDirectional++;
            out->any = TRUE;
        }
    }
}

// Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5 + 0.5 = 128. The negated test also sends NaN
// to 0, as casting it to an integer would be undefined.
static inline RwUInt8 ToByte(RwReal v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (RwUInt8)(v * 255.0f + 0.5f);
}

// Gives the vertex colour before the material. Prelight is the starting value; without it a lit
// vertex starts black and gathers light, while an unlit one is white so that the material colour
// shows unchanged. Lights add to red, green and blue but not to alpha, and the result may exceed
// 1.
static RwRGBAReal BaseColour(const rpMeshSource* mesh, const rpLighting& light, RwBool lit, RwBool prelit,
                             const RwV3d* worldNormal, RwInt32 k)
{
    RwRGBAReal c;
    if (prelit) {
        const RwRGBA& p = mesh->preLit[k];
        c = {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, p.alpha / 255.0f};
    } else {
        c = lit ? RwRGBAReal{0, 0, 0, 1} : RwRGBAReal{1, 1, 1, 1};
    }
    if (lit && worldNormal) {
        c.red += light.ambient.red;
        c.green += light.ambient.green;
        c.blue += light.ambient.blue;
        for (RwInt32 d = 0; d < light.numDirectional; d++) {
            RwReal ndl = _rpDot(*worldNormal, light.direction[d]);
            // A surface facing away gets nothing; a negative term would take light from the other
            // sources.
            if (ndl <= 0.0f)
                continue;
            c.red += ndl * light.color[d].red;
            c.green += ndl * light.color[d].green;
            c.blue += ndl * light.color[d].blue;
        }
    }
    return c;
}

// Clamps after the material is applied, so strong light can still brighten a dark material: 1.5 *
// 128 / 255 = 0.753 becomes 192, where clamping the light first would give 128.
static RwUInt32 FinalColour(const RwRGBAReal& b, const RwRGBA& mc)
{
    return RWRGBALONG(ToByte(b.red * mc.red / 255.0f), ToByte(b.green * mc.green / 255.0f),
                      ToByte(b.blue * mc.blue / 255.0f), ToByte(b.alpha * mc.alpha / 255.0f));
}

// Works out the colour _rpDrawMesh gives the first corner of the first triangle, for the trace
// record. It has to keep the same fallbacks: a bad vertex or material index becomes 0, and a mesh
// without materials is white.
RwRGBA _rpMeshFirstColour(const rpMeshSource* mesh)
{
    RwRGBA out{0, 0, 0, 0};
    if (!mesh || mesh->numTriangles <= 0 || mesh->numVertices <= 0)
        return out;
    rpLighting light;
    _rpLightingGather(mesh->world, mesh->isWorld, &light);
    const RwBool lit = (mesh->flags & rpGEOMETRYLIGHT) && mesh->normals;
    const RwBool prelit = (mesh->flags & rpGEOMETRYPRELIT) && mesh->preLit;
    const RpTriangle& tri = mesh->triangles[0];
    RwInt32 k = tri.vertIndex[0] < mesh->numVertices ? tri.vertIndex[0] : 0;
    RwV3d n{0, 0, 0};
    if (mesh->normals)
        n = mesh->ltm ? _rpNormalize(_rpXformVector(mesh->normals[k], *mesh->ltm)) : mesh->normals[k];
    // A zero n does no harm: lit is false without normals, and BaseColour then ignores it.
    RwRGBAReal b = BaseColour(mesh, light, lit, prelit, &n, k);
    RwInt32 m = tri.matIndex < 0 || tri.matIndex >= mesh->numMaterials ? 0 : tri.matIndex;
    RwRGBA mc = mesh->numMaterials > 0 ? mesh->materials[m]->color : RwRGBA{255, 255, 255, 255};
    RwUInt32 c = FinalColour(b, mc);
    // FinalColour packs alpha in the top byte, then red, green and blue.
    out = RwRGBA{(RwUInt8)(c >> 16), (RwUInt8)(c >> 8), (RwUInt8)c, (RwUInt8)(c >> 24)};
    return out;
}

// Lights each vertex once, sorts the triangles by material, then builds and flushes batches of
// unique vertices. Positions reach the backend untransformed together with ltm; a null ltm means
// that they are already in world space.
void _rpDrawMesh(const rpMeshSource* mesh)
{
    if (!mesh || mesh->numVertices <= 0 || mesh->numTriangles <= 0 || !_rwCurrentCamera())
        return;
    const RwInt32 nv = mesh->numVertices;
    rpLighting light;
    _rpLightingGather(mesh->world, mesh->isWorld, &light);
    // Lighting needs both the flag and real normals; a flagged mesh without normals is drawn
    // unlit.
    const RwBool lit = (mesh->flags & rpGEOMETRYLIGHT) && mesh->normals;
    const RwBool prelit = (mesh->flags & rpGEOMETRYPRELIT) && mesh->preLit;

    // Scratch buffers kept between draws (drawing is single-threaded).
    static thread_local std::vector<RwV3d> worldNormals;
    static thread_local std::vector<RwRGBAReal> base;
    static thread_local std::vector<RwInt32> remap, order, start;
    static thread_local std::vector<RwIm3DVertex> verts;
    static thread_local std::vector<RwImVertexIndex> indices;
    static thread_local std::vector<RwV3d> batchNormals;
    static thread_local std::vector<RwInt32> used;

    // World-space normals (lighting and environment maps work in world space).
    worldNormals.clear();
    if (mesh->normals) {
        worldNormals.resize(nv);
        // Normalised again after the transform, as a scaling matrix would otherwise change the
        // brightness.
        for (RwInt32 k = 0; k < nv; k++)
            worldNormals[k] = mesh->ltm ? _rpNormalize(_rpXformVector(mesh->normals[k], *mesh->ltm)) : mesh->normals[k];
    }
    // Vertex colour before the material: prelit + ambient + directional, or prelit alone.
    base.resize(nv);
    for (RwInt32 k = 0; k < nv; k++)
        base[k] = BaseColour(mesh, light, lit, prelit, worldNormals.empty() ? NULL : &worldNormals[k], k);

    // Read before a batch changes any state: the raster is put back at the end, and the alpha flag
    // tells flush whether blending was already on.
    void* savedRaster = NULL;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &savedRaster);
    RwInt32 savedAlpha = 0;
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &savedAlpha);

    // Triangles grouped by material (counting sort), one batch per material; vertices remapped
    // per batch (16-bit indices, a batch flushed before it passes 65,535 vertices).
    const RwInt32 numMats = mesh->numMaterials > 0 ? mesh->numMaterials : 1;
    // Counts go one slot late so that the running sum yields group starts. With two materials and
    // triangle materials 1, 0, 1, the counts 0, 1, 2 become starts 0, 1, 3, and order becomes 1,
    // 0, 2.
    start.assign(numMats + 1, 0);
    for (RwInt32 t = 0; t < mesh->numTriangles; t++) {
        RwInt32 tm = mesh->triangles[t].matIndex;
        start[(tm < 0 || tm >= numMats ? 0 : tm) + 1]++;
    }
    for (RwInt32 m = 0; m < numMats; m++)
        start[m + 1] += start[m];
    order.resize(mesh->numTriangles);
    {
        static thread_local std::vector<RwInt32> fill;
        // fill holds the next free slot of each group, so start stays intact as the bounds for the
        // batch loop. Triangles keep their mesh order within a group.
        fill.assign(start.begin(), start.end() - 1);
        for (RwInt32 t = 0; t < mesh->numTriangles; t++) {
            RwInt32 tm = mesh->triangles[t].matIndex;
            order[fill[tm < 0 || tm >= numMats ? 0 : tm]++] = t;
        }
    }
    // remap holds each mesh vertex's place in the current batch, or -1 when it is not there yet;
    // used lists the entries that were set.
    remap.assign(nv, -1);
    used.clear();
    verts.clear();
    indices.clear();
    batchNormals.clear();
    for (RwInt32 m = 0; m < numMats; m++) {
        if (start[m] == start[m + 1])
            continue;
        RpMaterial* mat = mesh->numMaterials > 0 ? mesh->materials[m] : NULL;
        RwRGBA mc = mat ? mat->color : RwRGBA{255, 255, 255, 255};
        // Draws the pending batch and empties it. It also runs after the last triangle of each
        // material, so no vertex is carried over to another texture or colour.
        auto flush = [&]() {
            if (indices.empty())
                return;
            RwTexture* tex = mat ? mat->texture : NULL;
            RwRaster* raster = tex ? RwTextureGetRaster(tex) : NULL;
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
            if (tex) {
                RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void*)(intptr_t)RwTextureGetFilterMode(tex));
                RwRenderStateSet(rwRENDERSTATETEXTUREADDRESSU, (void*)(intptr_t)RwTextureGetAddressingU(tex));
                RwRenderStateSet(rwRENDERSTATETEXTUREADDRESSV, (void*)(intptr_t)RwTextureGetAddressingV(tex));
            }
            // Blending is needed when the material or one of the batch's vertices is not opaque;
            // the scan stops at the first such vertex.
            RwBool alpha = mc.alpha < 255;
            for (size_t k = 0; !alpha && k < verts.size(); k++)
                alpha = (verts[k].color >> 24) < 255;
            if (alpha && !savedAlpha)
                RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void*)(intptr_t)TRUE);
            _rwBackend()->draw3D(rwPRIMTYPETRILIST, verts.data(), (RwInt32)verts.size(), indices.data(),
                                 (RwInt32)indices.size(), mesh->ltm,
                                 rwIM3D_VERTEXUV | rwIM3D_VERTEXRGBA | rwIM3D_VERTEXXYZ);
            // The pass receives the batch's own buffers, so it must run before they are cleared.
            // batchNormals runs parallel to verts.
            if (mesh->matFX && g_matfxPass && mat)
                g_matfxPass(mesh, m, verts, indices, batchNormals.empty() ? NULL : batchNormals.data());
            if (alpha && !savedAlpha)
                RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void*)(intptr_t)FALSE);
            // Resets just the touched entries; clearing all nv of them on each flush would be
            // costly for a large mesh with many small materials.
            for (RwInt32 u : used)
                remap[u] = -1;
            used.clear();
            verts.clear();
            indices.clear();
            batchNormals.clear();
        };
        for (RwInt32 o = start[m]; o < start[m + 1]; o++) {
            const RpTriangle& tri = mesh->triangles[order[o]];
            // Makes room for three new vertices at once so that a triangle is not split across
            // batches. A batch of 65,532 may still grow to 65,535, which makes 65,534 the highest
            // index.
            if (verts.size() + 3 > 65535)
                flush();
            for (RwInt32 c = 0; c < 3; c++) {
                RwInt32 vi = tri.vertIndex[c];
                // A bad index falls back to vertex 0, which exists because nv is above zero.
                if (vi >= nv)
                    vi = 0;
                if (remap[vi] < 0) {
                    remap[vi] = (RwInt32)verts.size();
                    used.push_back(vi);
                    RwIm3DVertex v;
                    v.objVertex = mesh->vertices[vi];
                    v.objNormal = mesh->normals ? mesh->normals[vi] : RwV3d{0, 0, 0};
                    v.color = FinalColour(base[vi], mc);
                    v.u = mesh->texCoords ? mesh->texCoords[vi].u : 0.0f;
                    v.v = mesh->texCoords ? mesh->texCoords[vi].v : 0.0f;
                    verts.push_back(v);
                    if (!worldNormals.empty())
                        batchNormals.push_back(worldNormals[vi]);
                }
                indices.push_back((RwImVertexIndex)remap[vi]);
            }
        }
        flush();
    }
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, savedRaster);
}

// Runs the morph hook first and feeds its output to the skin hook, so skinning starts from the
// morphed shape. FALSE means that neither hook produced a pose and the caller should draw the
// geometry's own vertices.
RwBool _rpAtomicPose(RpAtomic* atomic, std::vector<RwV3d>* verts, std::vector<RwV3d>* normals, RwBool* worldSpace)
{
    *worldSpace = FALSE;
    RpGeometry* g = atomic ? atomic->geometry : NULL;
    if (!g || g->numMorphTargets < 1)
        return FALSE;
    const RwV3d* v = g->morphTarget[0].verts;
    const RwV3d* n = g->morphTarget[0].normals;
    // Kept between draws (drawing is single-threaded); handed over by swapping buffers.
    static thread_local std::vector<RwV3d> mv, mn;
    RwBool posed = FALSE;
    if (g_dmorphHook && g_dmorphHook(atomic, v, n, &mv, &mn, worldSpace)) {
        v = mv.data();
        if (n)
            n = mn.data();
        posed = TRUE;
    }
    if (g_skinHook && g_skinHook(atomic, v, n, verts, normals, worldSpace))
        return TRUE;
    if (!posed)
        return FALSE;
    // Only the morph ran, so its result is still in the scratch vectors. The swap hands it over
    // without a copy, and the caller's old buffers serve as scratch next time.
    verts->swap(mv);
    normals->swap(mn);
    return TRUE;
}

RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic)
{
    if (!atomic)
        return NULL;
    RpGeometry* g = atomic->geometry;
    if (!g || g->numMorphTargets < 1 || !_rwCurrentCamera())
        return atomic;
    RwFrame* frame = RpAtomicGetFrame(atomic);
    RwMatrix identity;
    _rpMatrixIdentity(&identity);
    const RwMatrix* ltm = frame ? RwFrameGetLTM(frame) : &identity;
    static thread_local std::vector<RwV3d> pv, pn;  // kept between draws
    RwBool worldSpace = FALSE;
    const RwV3d* verts = g->morphTarget[0].verts;
    const RwV3d* normals = g->morphTarget[0].normals;
    if (_rpAtomicPose(atomic, &pv, &pn, &worldSpace)) {
        verts = pv.data();
        // A geometry without normals stays without them, which _rpDrawMesh treats as unlit.
        if (normals)
            normals = pn.data();
    }
    rpMeshSource mesh;
    mesh.numVertices = g->numVertices;
    mesh.vertices = verts;
    mesh.normals = normals;
    mesh.preLit = g->preLitLum;
    mesh.texCoords = g->numTexCoordSets > 0 ? g->texCoords[0] : NULL;
    mesh.numTriangles = g->numTriangles;
    mesh.triangles = g->triangles;
    mesh.materials = g->materials;
    mesh.numMaterials = g->numMaterials;
    mesh.flags = g->flags;
    // Vertices that a hook already placed in world space must not go through the atomic's matrix a
    // second time.
    mesh.ltm = worldSpace ? NULL : ltm;
    // An atomic in no world takes the lights of the world the current camera is in.
    mesh.world = atomic->world;
    if (!mesh.world)
        if (RwCamera* camera = RwCameraGetCurrentCamera())
            mesh.world = RwCameraGetWorld(camera);
    mesh.isWorld = FALSE;
    mesh.matFX = g_matfxQuery ? g_matfxQuery(atomic) : FALSE;
    RwTraceRecord rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.kind = rwTRACEATOMIC;
    rec.object = atomic;
    rec.matrix = *ltm;
    rec.numVertices = g->numVertices;
    rec.numIndices = g->numTriangles * 3;
    rec.primType = rwPRIMTYPETRILIST;
    for (RwInt32 k = 0; k < g->numMaterials; k++)
        if (g->materials[k]->texture) {
            _rwStrCopy(rec.name, RwTextureGetName(g->materials[k]->texture), sizeof(rec.name));
            rec.raster = RwTextureGetRaster(g->materials[k]->texture);
            break;
        }
    // Taken from the geometry and not from the posed vertices, so the record shows the undeformed
    // position.
    if (g->numVertices > 0)
        rec.firstVertex = g->morphTarget[0].verts[0];
    rec.colour = _rpMeshFirstColour(&mesh);
    _rwTraceAdd(&rec);
    _rpDrawMesh(&mesh);
    return atomic;
}

// Draws the sectors first, then the atomics flagged for rendering. The trace record is added even
// when there is no current camera and nothing is drawn.
RpWorld* RpWorldRender(RpWorld* world)
{
    if (!world)
        return NULL;
    RwTraceRecord rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.kind = rwTRACEWORLD;
    rec.object = world;
    _rwTraceAdd(&rec);
    if (!_rwCurrentCamera())
        return world;
    for (RpWorldSector* s : *world->sectors) {
        rpMeshSource mesh;
        mesh.numVertices = s->numVertices;
        mesh.vertices = s->vertices;
        mesh.normals = s->normals;
        mesh.preLit = s->preLitLum;
        mesh.texCoords = s->numTexCoordSets > 0 ? s->texCoords[0] : NULL;
        mesh.numTriangles = s->numTriangles;
        mesh.triangles = s->triangles;
        // Sector triangles index the material list shared by the whole world.
        mesh.materials = world->materials->data();
        mesh.numMaterials = (RwInt32)world->materials->size();
        mesh.flags = world->flags;
        // Sector vertices are stored in world space, so no matrix applies.
        mesh.ltm = NULL;
        mesh.world = world;
        mesh.isWorld = TRUE;
        mesh.matFX = s->matFXEnabled;
        _rpDrawMesh(&mesh);
    }
    // A copy, as a render callback may add or remove atomics; kept per nesting depth.
    static thread_local std::vector<std::vector<RpAtomic*>> lists;
    static thread_local size_t depth = 0;
    if (lists.size() <= depth)
        lists.resize(depth + 1);
    // The loop runs over a local vector because a nested render may resize lists and move its
    // elements. The nested call sees depth 1 and takes lists[1], so the two do not share a buffer.
    std::vector<RpAtomic*> list;
    list.swap(lists[depth]);
    list.assign(world->atomics->begin(), world->atomics->end());
    depth++;
    for (RpAtomic* a : list)
        if (a->flags & rpATOMICRENDER)
            RpAtomicRender(a);
    depth--;
    // Returns the buffer to its slot so that its capacity is reused by the next render.
    list.swap(lists[depth]);
    return world;
}
