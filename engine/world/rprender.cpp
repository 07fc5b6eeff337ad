// Drawing the world layer: lighting on the CPU, one backend 3-D draw per material batch, the
// default atomic render callback and world render.
#include "world/rpworldint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static rpAtomicVertexHook g_skinHook;
static rpAtomicVertexHook g_dmorphHook;
static rpAtomicQuery g_matfxQuery;
static rpMatFXPass g_matfxPass;

void _rpSetSkinHook(rpAtomicVertexHook hook) { g_skinHook = hook; }
void _rpSetDMorphHook(rpAtomicVertexHook hook) { g_dmorphHook = hook; }
void _rpSetMatFXQuery(rpAtomicQuery query) { g_matfxQuery = query; }
void _rpSetMatFXPass(rpMatFXPass pass) { g_matfxPass = pass; }

void _rpLightingGather(RpWorld* world, RwBool isWorld, rpLighting* out) {
    std::memset(out, 0, sizeof(*out));
    if (!world) return;
    RwUInt32 need = isWorld ? rpLIGHTLIGHTWORLD : rpLIGHTLIGHTATOMICS;
    for (RpLight* l : *world->lights) {
        if (!(l->flags & need)) continue;
        if (l->type == rpLIGHTAMBIENT) {
            out->ambient.red += l->color.red;
            out->ambient.green += l->color.green;
            out->ambient.blue += l->color.blue;
            out->any = TRUE;
        } else if (l->type == rpLIGHTDIRECTIONAL && out->numDirectional < 8) {
            // A directional light shines along its frame's at axis.
            RwFrame* f = RpLightGetFrame(l);
            RwV3d at{0, 0, 1};
            if (f) at = RwFrameGetLTM(f)->at;
            RwV3d dir = _rpNormalize(RwV3d{-at.x, -at.y, -at.z});
            out->direction[out->numDirectional] = dir;
            out->color[out->numDirectional] = l->color;
            out->numDirectional++;
            out->any = TRUE;
        }
    }
}

static inline RwUInt8 ToByte(RwReal v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return (RwUInt8)(v * 255.0f + 0.5f);
}

void _rpDrawMesh(const rpMeshSource* mesh) {
    if (!mesh || mesh->numVertices <= 0 || mesh->numTriangles <= 0 || !_rwCurrentCamera()) return;
    const RwInt32 nv = mesh->numVertices;
    rpLighting light;
    _rpLightingGather(mesh->world, mesh->isWorld, &light);
    const RwBool lit = (mesh->flags & rpGEOMETRYLIGHT) && light.any && mesh->normals;
    const RwBool prelit = (mesh->flags & rpGEOMETRYPRELIT) && mesh->preLit;

    // World-space normals (lighting and environment maps work in world space).
    std::vector<RwV3d> worldNormals;
    if (mesh->normals) {
        worldNormals.resize(nv);
        for (RwInt32 k = 0; k < nv; k++)
            worldNormals[k] =
                mesh->ltm ? _rpNormalize(_rpXformVector(mesh->normals[k], *mesh->ltm)) : mesh->normals[k];
    }
    // Vertex colour before the material: prelit + ambient + directional, or prelit alone.
    std::vector<RwRGBAReal> base(nv);
    for (RwInt32 k = 0; k < nv; k++) {
        RwRGBAReal c;
        if (prelit) {
            const RwRGBA& p = mesh->preLit[k];
            c = {p.red / 255.0f, p.green / 255.0f, p.blue / 255.0f, p.alpha / 255.0f};
        } else {
            c = lit ? RwRGBAReal{0, 0, 0, 1} : RwRGBAReal{1, 1, 1, 1};
        }
        if (lit) {
            c.red += light.ambient.red;
            c.green += light.ambient.green;
            c.blue += light.ambient.blue;
            for (RwInt32 d = 0; d < light.numDirectional; d++) {
                RwReal ndl = _rpDot(worldNormals[k], light.direction[d]);
                if (ndl <= 0.0f) continue;
                c.red += ndl * light.color[d].red;
                c.green += ndl * light.color[d].green;
                c.blue += ndl * light.color[d].blue;
            }
        }
        base[k] = c;
    }

    void* savedRaster = NULL;
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &savedRaster);
    RwInt32 savedAlpha = 0;
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &savedAlpha);

    // One batch per material; vertices remapped per batch (16-bit indices).
    std::vector<RwInt32> remap(nv, -1);
    std::vector<RwIm3DVertex> verts;
    std::vector<RwImVertexIndex> indices;
    std::vector<RwV3d> batchNormals;
    std::vector<RwInt32> used;
    const RwInt32 numMats = mesh->numMaterials > 0 ? mesh->numMaterials : 1;
    for (RwInt32 m = 0; m < numMats; m++) {
        RpMaterial* mat = mesh->numMaterials > 0 ? mesh->materials[m] : NULL;
        RwRGBA mc = mat ? mat->color : RwRGBA{255, 255, 255, 255};
        auto flush = [&]() {
            if (indices.empty()) return;
            RwTexture* tex = mat ? mat->texture : NULL;
            RwRaster* raster = tex ? RwTextureGetRaster(tex) : NULL;
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
            if (tex) {
                RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, (void*)(intptr_t)RwTextureGetFilterMode(tex));
                RwRenderStateSet(rwRENDERSTATETEXTUREADDRESSU, (void*)(intptr_t)RwTextureGetAddressingU(tex));
                RwRenderStateSet(rwRENDERSTATETEXTUREADDRESSV, (void*)(intptr_t)RwTextureGetAddressingV(tex));
            }
            RwBool alpha = mc.alpha < 255;
            for (const RwIm3DVertex& v : verts) alpha = alpha || (v.color >> 24) < 255;
            if (alpha || savedAlpha) RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void*)(intptr_t)TRUE);
            _rwBackend()->draw3D(rwPRIMTYPETRILIST, verts.data(), (RwInt32)verts.size(), indices.data(),
                                 (RwInt32)indices.size(), mesh->ltm,
                                 rwIM3D_VERTEXUV | rwIM3D_VERTEXRGBA | rwIM3D_VERTEXXYZ);
            if (mesh->matFX && g_matfxPass && mat)
                g_matfxPass(mesh, m, verts, indices, batchNormals.empty() ? NULL : batchNormals.data());
            if (alpha && !savedAlpha) RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void*)(intptr_t)FALSE);
            for (RwInt32 u : used) remap[u] = -1;
            used.clear();
            verts.clear();
            indices.clear();
            batchNormals.clear();
        };
        for (RwInt32 t = 0; t < mesh->numTriangles; t++) {
            const RpTriangle& tri = mesh->triangles[t];
            RwInt32 tm = tri.matIndex < 0 || tri.matIndex >= numMats ? 0 : tri.matIndex;
            if (tm != m) continue;
            if (verts.size() + 3 > 65535) flush();
            for (RwInt32 c = 0; c < 3; c++) {
                RwInt32 vi = tri.vertIndex[c];
                if (vi >= nv) vi = 0;
                if (remap[vi] < 0) {
                    remap[vi] = (RwInt32)verts.size();
                    used.push_back(vi);
                    RwIm3DVertex v;
                    v.objVertex = mesh->vertices[vi];
                    v.objNormal = mesh->normals ? mesh->normals[vi] : RwV3d{0, 0, 0};
                    const RwRGBAReal& b = base[vi];
                    v.color = RWRGBALONG(ToByte(b.red * mc.red / 255.0f), ToByte(b.green * mc.green / 255.0f),
                                         ToByte(b.blue * mc.blue / 255.0f), ToByte(b.alpha * mc.alpha / 255.0f));
                    v.u = mesh->texCoords ? mesh->texCoords[vi].u : 0.0f;
                    v.v = mesh->texCoords ? mesh->texCoords[vi].v : 0.0f;
                    verts.push_back(v);
                    if (!worldNormals.empty()) batchNormals.push_back(worldNormals[vi]);
                }
                indices.push_back((RwImVertexIndex)remap[vi]);
            }
        }
        flush();
    }
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, savedRaster);
}

RpAtomic* AtomicDefaultRenderCallBack(RpAtomic* atomic) {
    if (!atomic) return NULL;
    RpGeometry* g = atomic->geometry;
    if (!g || g->numMorphTargets < 1 || !_rwCurrentCamera()) return atomic;
    RwFrame* frame = RpAtomicGetFrame(atomic);
    RwMatrix identity;
    _rpMatrixIdentity(&identity);
    const RwMatrix* ltm = frame ? RwFrameGetLTM(frame) : &identity;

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
    if (g->numVertices > 0) rec.firstVertex = g->morphTarget[0].verts[0];
    _rwTraceAdd(&rec);

    const RwV3d* verts = g->morphTarget[0].verts;
    const RwV3d* normals = g->morphTarget[0].normals;
    std::vector<RwV3d> mv, mn, sv, sn;
    RwBool worldSpace = FALSE;
    if (g_dmorphHook && g_dmorphHook(atomic, verts, normals, &mv, &mn, &worldSpace)) {
        verts = mv.data();
        if (normals) normals = mn.data();
    }
    if (g_skinHook && g_skinHook(atomic, verts, normals, &sv, &sn, &worldSpace)) {
        verts = sv.data();
        if (normals) normals = sn.data();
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
    mesh.ltm = worldSpace ? NULL : ltm;
    mesh.world = atomic->world;
    mesh.isWorld = FALSE;
    mesh.matFX = g_matfxQuery ? g_matfxQuery(atomic) : FALSE;
    _rpDrawMesh(&mesh);
    return atomic;
}

RpWorld* RpWorldRender(RpWorld* world) {
    if (!world) return NULL;
    RwTraceRecord rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.kind = rwTRACEWORLD;
    rec.object = world;
    _rwTraceAdd(&rec);
    if (!_rwCurrentCamera()) return world;
    for (RpWorldSector* s : *world->sectors) {
        rpMeshSource mesh;
        mesh.numVertices = s->numVertices;
        mesh.vertices = s->vertices;
        mesh.normals = s->normals;
        mesh.preLit = s->preLitLum;
        mesh.texCoords = s->numTexCoordSets > 0 ? s->texCoords[0] : NULL;
        mesh.numTriangles = s->numTriangles;
        mesh.triangles = s->triangles;
        mesh.materials = world->materials->data();
        mesh.numMaterials = (RwInt32)world->materials->size();
        mesh.flags = world->flags;
        mesh.ltm = NULL;
        mesh.world = world;
        mesh.isWorld = TRUE;
        mesh.matFX = s->matFXEnabled;
        _rpDrawMesh(&mesh);
    }
    std::vector<RpAtomic*> list = *world->atomics;
    for (RpAtomic* a : list)
        if (a->flags & rpATOMICRENDER) RpAtomicRender(a);
    return world;
}

