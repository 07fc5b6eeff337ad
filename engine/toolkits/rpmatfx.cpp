// Material effects: environment maps. For an atomic with effects enabled (or a world sector),
// each environment-mapped material is drawn a second time with the map: texture coordinates from
// the world-space normal seen from the reflection frame (u = 0.5 + 0.5 n.right,
// v = 0.5 - 0.5 n.up; the current camera's frame when none is set), added on top with
// alpha = coefficient (source alpha, one; no depth writes).
#include "rpmatfx.h"

#include "world/rpworldint.h"

#include <cmath>
#include <cstring>

namespace {
// Per-material data. envTexture holds a reference that the destructor releases; envFrame is a
// plain pointer without one, so the frame must stay alive as long as it is set here.
struct MatExt {
    RpMatFXMaterialFlags effect;
    RwTexture* envTexture;
    RwFrame* envFrame;
    RwBool fbAlpha;
    RwReal coef;
};
RwInt32 g_matOffset = -1;
RwInt32 g_atomicOffset = -1;

MatExt* MExt(const RpMaterial* m) { return (m && g_matOffset > 0) ? (MatExt*)((RwUInt8*)m + g_matOffset) : NULL; }
RwBool* AExt(const RpAtomic* a) { return (a && g_atomicOffset > 0) ? (RwBool*)((RwUInt8*)a + g_atomicOffset) : NULL; }

void* MatCtor(void* o, RwInt32 off, RwInt32)
{
    std::memset((RwUInt8*)o + off, 0, sizeof(MatExt));
    return o;
}
void* MatDtor(void* o, RwInt32 off, RwInt32)
{
    MatExt* e = (MatExt*)((RwUInt8*)o + off);
    if (e->envTexture)
        RwTextureDestroy(e->envTexture);
    e->envTexture = NULL;
    return o;
}
void* MatCopy(void* d, const void* s, RwInt32 off, RwInt32)
{
    MatExt* de = (MatExt*)((RwUInt8*)d + off);
    *de = *(const MatExt*)((const RwUInt8*)s + off);
    // The struct copy duplicated the pointer, so the clone takes a texture reference of its own.
    // The reflection frame is simply shared.
    if (de->envTexture)
        RwTextureAddRef(de->envTexture);
    return d;
}
void* AtomicCtor(void* o, RwInt32 off, RwInt32)
{
    *(RwBool*)((RwUInt8*)o + off) = FALSE;
    return o;
}

// Tells the renderer whether an atomic has effects enabled; registered through _rpSetMatFXQuery.
// Gives FALSE when there is no extension data.
RwBool Query(const RpAtomic* a)
{
    RwBool* e = AExt(a);
    return e && *e;
}

// Draws the extra pass for one material of a mesh. worldNormals must have an entry for each vertex
// in verts, in the same order. It returns without drawing when there are no normals, no map or
// another effect; the bump-environment effect gets the same plain map pass.
void EnvPass(const rpMeshSource* mesh, RwInt32 matIndex, const std::vector<RwIm3DVertex>& verts,
             const std::vector<RwImVertexIndex>& indices, const RwV3d* worldNormals)
{
    RpMaterial* mat = mesh->materials[matIndex];
    MatExt* e = MExt(mat);
    if (!e || !worldNormals || !e->envTexture ||
        (e->effect != rpMATFXEFFECTENVMAP && e->effect != rpMATFXEFFECTBUMPENVMAP))
        return;
    RwFrame* frame = e->envFrame;
    if (!frame && RwCameraGetCurrentCamera())
        frame = RwCameraGetFrame(RwCameraGetCurrentCamera());
    RwMatrix f;
    _rpMatrixIdentity(&f);
    if (frame)
        f = *RwFrameGetLTM(frame);
    // The axes are normalised so that a scaled reflection frame does not push the texture
    // coordinates out of 0 to 1.
    RwV3d right = _rpNormalize(f.right), up = _rpNormalize(f.up);
    RwReal c = e->coef < 0 ? 0 : (e->coef > 1 ? 1 : e->coef);
    // The coefficient becomes the vertex alpha, rounded to the nearest step: 0.5 gives 128 and 1
    // gives 255.
    RwUInt32 colour = RWRGBALONG(255, 255, 255, (RwUInt32)(c * 255.0f + 0.5f));
    static thread_local std::vector<RwIm3DVertex> env;  // kept between draws
    // Works on a copy because the caller's vertices keep their own coordinates and colours; only
    // the positions matter here.
    env.assign(verts.begin(), verts.end());
    for (size_t k = 0; k < env.size(); k++) {
        // A unit normal along right gives u = 1, the opposite one 0 and a perpendicular one 0.5.
        // The sign is reversed for v, so a normal along up gives 0.
        env[k].u = 0.5f + 0.5f * _rpDot(worldNormals[k], right);
        env[k].v = 0.5f - 0.5f * _rpDot(worldNormals[k], up);
        env[k].color = colour;
    }
    void *raster, *alpha, *src, *dst, *zw;
    // The five states changed below are read first and put back after the draw, so this pass does
    // not affect whatever is drawn next.
    RwRenderStateGet(rwRENDERSTATETEXTURERASTER, &raster);
    RwRenderStateGet(rwRENDERSTATEVERTEXALPHAENABLE, &alpha);
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    RwRenderStateGet(rwRENDERSTATEZWRITEENABLE, &zw);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(e->envTexture));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, (void*)(intptr_t)TRUE);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, (void*)(intptr_t)rwBLENDSRCALPHA);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, (void*)(intptr_t)rwBLENDONE);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, (void*)(intptr_t)FALSE);
    // The positions are still in model space and need the mesh's matrix, although the normals used
    // above were already in world space.
    _rwBackend()->draw3D(rwPRIMTYPETRILIST, env.data(), (RwInt32)env.size(), indices.data(), (RwInt32)indices.size(),
                         mesh->ltm, rwIM3D_VERTEXUV | rwIM3D_VERTEXRGBA | rwIM3D_VERTEXXYZ);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, zw);
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, dst);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, src);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, alpha);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
}

// Material extension: effect, coefficient, frame-buffer alpha, map texture name ("" for none).
RwInt32 MatExtSize(const void* o)
{
    MatExt* e = MExt((const RpMaterial*)o);
    if (!e || e->effect == rpMATFXEFFECTNULL)
        return 0;
    return 12 + (RwInt32)_rpStringSize(e->envTexture ? RwTextureGetName(e->envTexture) : "");
}
RwStream* MatExtWrite(RwStream* s, const void* o)
{
    MatExt* e = MExt((const RpMaterial*)o);
    RwInt32 head[3] = {e->effect, 0, e->fbAlpha};
    // The coefficient's bits are copied unchanged into an integer slot, so 1.0 is stored as
    // 0x3F800000. MatExtRead reverses this in the same way.
    std::memcpy(&head[1], &e->coef, 4);
    if (!RwStreamWrite(s, head, 12))
        return NULL;
    return _rpWriteString(s, e->envTexture ? RwTextureGetName(e->envTexture) : "") ? s : NULL;
}
// Restores effect, coefficient, frame-buffer alpha and map. The reflection frame is not part of
// the stream, so it is set to NULL and EnvPass uses the current camera's frame.
RwStream* MatExtRead(RwStream* s, RwInt32 length, void* o)
{
    RpMaterial* m = (RpMaterial*)o;
    RwInt32 head[3];
    RwChar name[rwTEXTUREBASENAMELENGTH];
    if (length < 12 || RwStreamRead(s, head, 12) != 12 || !_rpReadString(s, name, sizeof(name)))
        return NULL;
    RwReal coef;
    std::memcpy(&coef, &head[1], 4);
    // A NaN or infinite coefficient is replaced by 0, which keeps it out of the alpha calculation
    // in EnvPass.
    if (!std::isfinite(coef))
        coef = 0;
    // The stored number is checked against the known effects before it is cast to the enum.
    if (head[0] < rpMATFXEFFECTNULL || head[0] > rpMATFXEFFECTDUALUVTRANSFORM)
        return NULL;
    RpMatFXMaterialSetEffects(m, (RpMatFXMaterialFlags)head[0]);
    RwTexture* t = name[0] ? RwTextureRead(name, NULL) : NULL;
    RpMatFXMaterialSetupEnvMap(m, t, NULL, head[2], coef);
    if (t)
        RwTextureDestroy(t);  // the material holds its own reference
    return s;
}
}  // namespace

// Registers the material and atomic extensions once each, then installs the stream callbacks and
// the two renderer hooks. The hooks go in only when both offsets are valid.
RwBool RpMatFXPluginAttach()
{
    if (g_matOffset < 0)
        g_matOffset = RpMaterialRegisterPlugin(sizeof(MatExt), rwID_MATERIALEFFECTSPLUGIN, MatCtor, MatDtor, MatCopy);
    if (g_atomicOffset < 0)
        g_atomicOffset = RpAtomicRegisterPlugin(sizeof(RwBool), rwID_MATERIALEFFECTSPLUGIN, AtomicCtor, NULL, NULL);
    if (g_matOffset <= 0 || g_atomicOffset <= 0)
        return FALSE;
    _rpExtRegister(rpEXTMATERIAL, rwID_MATERIALEFFECTSPLUGIN, MatExtRead, MatExtWrite, MatExtSize);
    _rpSetMatFXQuery(Query);
    _rpSetMatFXPass(EnvPass);
    return TRUE;
}

RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic)
{
    RwBool* e = AExt(atomic);
    if (!e)
        return NULL;
    *e = TRUE;
    return atomic;
}

RwBool RpMatFXAtomicQueryEffects(RpAtomic* atomic) { return Query(atomic); }

RpWorldSector* RpMatFXWorldSectorEnableEffects(RpWorldSector* sector)
{
    if (!sector)
        return NULL;
    // A sector has the flag as a field of its own, whereas an atomic keeps it in extension data.
    sector->matFXEnabled = TRUE;
    return sector;
}

// Selects the effect. Choosing the null effect also releases the map and forgets the frame, while
// the coefficient and frame-buffer alpha keep their values.
RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* m, RpMatFXMaterialFlags flags)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    e->effect = flags;
    if (flags == rpMATFXEFFECTNULL) {
        if (e->envTexture)
            RwTextureDestroy(e->envTexture);
        e->envTexture = NULL;
        e->envFrame = NULL;
    }
    return m;
}

RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* m)
{
    MatExt* e = MExt(m);
    return e ? e->effect : rpMATFXEFFECTNULL;
}

// Sets all the map parameters at once but not the effect itself; RpMatFXMaterialSetEffects must
// select an environment map before EnvPass draws anything. A null texture removes the map.
RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* m, RwTexture* texture, RwFrame* frame, RwBool fbAlpha, RwReal coef)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    RpMatFXMaterialSetEnvMapTexture(m, texture);
    e->envFrame = frame;
    e->fbAlpha = fbAlpha;
    e->coef = coef;
    return m;
}

RpMaterial* RpMatFXMaterialSetEnvMapTexture(RpMaterial* m, RwTexture* texture)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    // The reference is added before the old texture is released, so setting the texture that is
    // already there cannot free it.
    if (texture)
        RwTextureAddRef(texture);
    if (e->envTexture)
        RwTextureDestroy(e->envTexture);
    e->envTexture = texture;
    return m;
}

RpMaterial* RpMatFXMaterialSetEnvMapFrame(RpMaterial* m, RwFrame* frame)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    // No reference is taken. NULL makes EnvPass follow the current camera's frame.
    e->envFrame = frame;
    return m;
}

RpMaterial* RpMatFXMaterialSetEnvMapFrameBufferAlpha(RpMaterial* m, RwBool fbAlpha)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    e->fbAlpha = fbAlpha;
    return m;
}

RpMaterial* RpMatFXMaterialSetEnvMapCoefficient(RpMaterial* m, RwReal coef)
{
    MatExt* e = MExt(m);
    if (!e)
        return NULL;
    // Stored as given, so the getter returns the same value; EnvPass limits it to 0 to 1 when
    // drawing.
    e->coef = coef;
    return m;
}

// Returns the material's own pointer without adding a reference, so a caller that keeps it longer
// must add one.
RwTexture* RpMatFXMaterialGetEnvMapTexture(const RpMaterial* m)
{
    MatExt* e = MExt(m);
    return e ? e->envTexture : NULL;
}

RwFrame* RpMatFXMaterialGetEnvMapFrame(const RpMaterial* m)
{
    MatExt* e = MExt(m);
    return e ? e->envFrame : NULL;
}

RwBool RpMatFXMaterialGetEnvMapFrameBufferAlpha(const RpMaterial* m)
{
    MatExt* e = MExt(m);
    return e ? e->fbAlpha : FALSE;
}

RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial* m)
{
    MatExt* e = MExt(m);
    return e ? e->coef : 0.0f;
}
