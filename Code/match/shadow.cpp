/*
 * Gives moving models a projected shadow: a parallel camera looks along the directional light,
 * draws the caster into a small texture, and that texture is then laid over the world triangles
 * beneath it. A slot in ShadowObjects holds one caster with its camera and raster.
 * ActivateShadowObject fills a slot, UpdateShadow redraws its texture after the caster has moved,
 * RenderShadow blends it into the scene, and RemoveAllShadows releases everything. After a change
 * of light, ShadowLightUpdate turns the cameras and the next UpdateShadow moves them into place.
 * Drawing shares one vertex batch and the global strength and fade settings.
 */
#include "match/shadow.h"

#include "rpcollis.h"
#include "shell/rware.h"

#include <cmath>
#include <cstdint>
#include <cstring>

ShadowObject ShadowObjects[SHADOW_MAX_OBJECTS];
float ShadowStrength = 0.25f;
// Serves twice: how far the receiver box reaches along the light, and the fade distance when
// ShadowFade is set.
const float ShadowZoneRadius = 125.0f;
int ShadowFade = 0;
int ShadowNumTriangles = 0;
int BowlingBallShadowIndex = -1;

// One batch shared by every ShadowRender call; ShadowGatherAndDraw empties it on entry and flushes
// it before returning, so nothing carries over between shadows.
static RwIm3DVertex Im3DBuffer[SHADOW_BUFFER_VERTICES];
static int Im3DBufferCnt = 0;

// --- the light camera and its texture mapping -------------------------------------------------

static void CopyOrientation(RwFrame* to, RwFrame* from)
{
    RwMatrix* m = RwFrameGetMatrix(to);
    const RwMatrix* l = RwFrameGetLTM(from);
    if (!m || !l)
        return;
    // Only the axes are copied. The position stays as it was until PlaceBehind runs, since a
    // directional light has no useful position.
    m->right = l->right;
    m->up = l->up;
    m->at = l->at;
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(to);
}

static void PlaceBehind(RwCamera* camera, const RwV3d* centre)
{
    RwFrame* f = RwCameraGetFrame(camera);
    RwMatrix* m = RwFrameGetMatrix(f);
    if (!m)
        return;
    // Backs the camera away from the centre along its own view axis by half the far distance, so
    // the centre lies mid-depth: a far plane of 15 puts the camera 7.5 units behind it. The far
    // plane and the orientation must therefore be set before this runs.
    float back = 0.5f * RwCameraGetFarClipPlane(camera);
    m->pos.x = centre->x - back * m->at.x;
    m->pos.y = centre->y - back * m->at.y;
    m->pos.z = centre->z - back * m->at.z;
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(f);
}

// The caller owns the camera and its frame and frees both with ShadowCameraDestroy. On failure
// nothing is left allocated and NULL is returned.
RwCamera* ShadowCameraCreate(int)
{
    RwCamera* camera = RwCameraCreate();
    if (!camera)
        return nullptr;
    RwFrame* frame = RwFrameCreate();
    if (!frame) {
        RwCameraDestroy(camera);
        return nullptr;
    }
    RwCameraSetFrame(camera, frame);
    RwCameraSetProjection(camera, rwPARALLEL);
    return camera;
}

// The frame is detached before it is destroyed so that the camera never points at a freed one. The
// raster is only detached: its owner must destroy it separately.
void ShadowCameraDestroy(RwCamera* camera)
{
    if (!camera)
        return;
    RwFrame* frame = RwCameraGetFrame(camera);
    RwCameraSetFrame(camera, nullptr);
    if (frame)
        RwFrameDestroy(frame);
    RwCameraSetRaster(camera, nullptr);
    RwCameraDestroy(camera);
}

void ShadowCameraSetFrustum(RwCamera* camera, float r)
{
    if (!camera)
        return;
    RwCameraSetFarClipPlane(camera, 1.5f * r);
    RwCameraSetNearClipPlane(camera, 0.001f * r);
    RwV2d window = {r, r};
    RwCameraSetViewWindow(camera, &window);
}

void ShadowCameraSetCenter(RwCamera* camera, RwV3d* centre)
{
    if (camera && centre)
        PlaceBehind(camera, centre);
}

RwCamera* ShadowCameraSetLight(RwCamera* camera, RpLight* light)
{
    if (!camera || !light || !RwCameraGetFrame(camera) || !RpLightGetFrame(light))
        return camera;
    CopyOrientation(RwCameraGetFrame(camera), RpLightGetFrame(light));
    return camera;
}

RwRaster* ShadowRasterCreate(unsigned size)
{
    return RwRasterCreate(static_cast<RwInt32>(size), static_cast<RwInt32>(size), 0, rwRASTERTYPECAMERATEXTURE);
}

void ShadowRasterDestroy(RwRaster* raster)
{
    if (raster)
        RwRasterDestroy(raster);
}

int ShadowRasterRender(RwRaster*, RwV2d*) { return 0; }

// A white quad over the whole of the camera's frame buffer at the near screen depth, displaced
// by (dx, dy) pixels, texture coordinates (0, 0) to (1, 1).
static bool FullRasterQuad(RwCamera* camera, float dx, float dy, RwIm2DVertex v[4])
{
    RwRaster* target = RwCameraGetRaster(camera);
    if (!target)
        return false;
    float w = static_cast<float>(RwRasterGetWidth(target)), h = static_cast<float>(RwRasterGetHeight(target));
    float z = RwIm2DGetNearScreenZ();
    // Strip order: left top, left bottom, right top, right bottom. The same values serve as screen
    // factors and texture coordinates.
    const float corner[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int k = 0; k < 4; k++) {
        std::memset(&v[k], 0, sizeof v[k]);
        RwIm2DVertexSetScreenX(&v[k], corner[k][0] * w + dx);
        RwIm2DVertexSetScreenY(&v[k], corner[k][1] * h + dy);
        RwIm2DVertexSetScreenZ(&v[k], z);
        RwIm2DVertexSetRecipCameraZ(&v[k], 1.0f);
        RwIm2DVertexSetU(&v[k], corner[k][0], 1.0f);
        RwIm2DVertexSetV(&v[k], corner[k][1], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[k], 255, 255, 255, 255);
    }
    return true;
}

// One textured quad of `src` over the whole of the camera's frame buffer, displaced by (dx, dy) pixels.
static void DrawRasterQuad(RwRaster* src, RwCamera* camera, float dx, float dy)
{
    RwIm2DVertex v[4];
    if (!src || !FullRasterQuad(camera, dx, dy, v))
        return;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, src);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERLINEAR));
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    // Unbinds the source so that a following draw can use it as its target, as ShadowRasterBlur
    // does when it swaps its two rasters.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
}

static void DrawInto(RwRaster* dst, RwRaster* src, RwCamera* camera, float dx, float dy)
{
    if (!dst || !src || !camera)
        return;
    // The camera is only borrowed: its own raster is put back even when the update cannot begin,
    // in which case dst keeps its old contents.
    RwRaster* saved = RwCameraGetRaster(camera);
    RwCameraSetRaster(camera, dst);
    if (RwCameraBeginUpdate(camera)) {
        DrawRasterQuad(src, camera, dx, dy);
        RwCameraEndUpdate(camera);
    }
    RwCameraSetRaster(camera, saved);
}

void ShadowRasterResample(RwRaster* dst, RwRaster* src, RwCamera* camera) { DrawInto(dst, src, camera, 0, 0); }

// A pass goes out to temp half a pixel one way and comes back half a pixel the other, so the
// linear filter softens the image without shifting it. The result ends in raster, temp is
// overwritten, and zero passes change nothing.
void ShadowRasterBlur(RwRaster* raster, RwRaster* temp, RwCamera* camera, unsigned passes)
{
    for (unsigned k = 0; k < passes; k++) {
        DrawInto(temp, raster, camera, 0.5f, 0.5f);
        DrawInto(raster, temp, camera, -0.5f, -0.5f);
    }
}

void ShadowTextureMapInit(ShadowTextureMap* map, RwCamera* camera, float fade)
{
    RwMatrixSetIdentity(&map->toLight);
    RwFrame* f = RwCameraGetFrame(camera);
    if (f)
        RwMatrixInvert(&map->toLight, RwFrameGetLTM(f));
    const RwV2d* window = RwCameraGetViewWindow(camera);
    float w = window ? window->x : 1.0f;
    // Maps light-space -w..w onto 1..0. With w = 10 the factor is 0.05, so x = 10 gives u = 0, x =
    // 0 gives 0.5 and x = -10 gives 1. The window width must not be zero.
    map->halfOverWidth = 0.5f / w;
    // Depth reaches 1 at fade + w units from the camera: 135 for a fade of 125 and w = 10.
    // GatherTriangle fades the shadow out completely there.
    map->depthScale = 1.0f / (fade + w);
}

void ShadowTextureMapPoint(const ShadowTextureMap* map, const RwV3d* p, float* u, float* v, float* depth)
{
    RwV3d q;
    RwV3dTransformPoints(&q, p, 1, &map->toLight);
    *u = 0.5f - q.x * map->halfOverWidth;
    *v = 0.5f - q.y * map->halfOverWidth;
    *depth = q.z * map->depthScale;
}

void ShadowZoneBox(RpIntersection* box, const RwV3d* c, float r, RwCamera* camera, float zone)
{
    box->type = rpINTERSECTBOX;
    box->t.box.inf = {c->x - r, c->y - r, c->z - r};
    box->t.box.sup = {c->x + r, c->y + r, c->z + r};
    RwFrame* f = RwCameraGetFrame(camera);
    if (!f)
        return;
    const RwV3d& at = RwFrameGetLTM(f)->at;
    const float d[3] = {at.x * zone, at.y * zone, at.z * zone};
    float* inf[3] = {&box->t.box.inf.x, &box->t.box.inf.y, &box->t.box.inf.z};
    float* sup[3] = {&box->t.box.sup.x, &box->t.box.sup.y, &box->t.box.sup.z};
    // Stretches the box only towards where the light travels, because receivers lie beyond the
    // caster. With c.y = 10, r = 5, at.y = -0.5 and zone = 100, y starts as 5..15 and becomes
    // -45..15. Without a camera frame the box stays around the sphere.
    for (int k = 0; k < 3; k++) {
        if (d[k] > 0)
            *sup[k] += d[k];
        else
            *inf[k] += d[k];
    }
}

// --- triangle gathering -------------------------------------------------------------------------

static void Flush(ShadowGather* g)
{
    int n = *g->batch.count;
    // The vertices are already in world space, hence no matrix. The count is reset below even if
    // the transform fails, so a failed batch is dropped and not drawn again with the next one.
    if (n >= 3 &&
        RwIm3DTransform(g->batch.vertices, static_cast<RwUInt32>(n), nullptr, rwIM3D_VERTEXUV | rwIM3D_VERTEXRGBA)) {
        RwIm3DRenderPrimitive(rwPRIMTYPETRILIST);
        RwIm3DEnd();
    }
    *g->batch.count = 0;
}

// Called for the world triangles that meet the box. Each path returns tri, because a NULL return
// would end the engine's walk early.
static RpCollisionTriangle* GatherTriangle(RpIntersection*, RpWorldSector*, RpCollisionTriangle* tri, RwReal,
                                           void* data)
{
    ShadowGather* g = static_cast<ShadowGather*>(data);
    if (g->faceTest) {
        const RwV3d& n = tri->normal;
        // With the light pointing straight down (0, -1, 0), a floor normal (0, 1, 0) gives -1 and
        // is kept, while a ceiling normal (0, -1, 0) gives 1 and is skipped. Edge-on triangles
        // give 0 and stay.
        if (n.x * g->lightAt.x + n.y * g->lightAt.y + n.z * g->lightAt.z > 0)
            return tri;  // facing away from the light
        RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLBACK));
    }
    float u[3], v[3], depth[3];
    for (int k = 0; k < 3; k++)
        ShadowTextureMapPoint(g->map, tri->vertices[k], &u[k], &v[k], &depth[k]);
    auto all = [](const float* x, bool (*test)(float)) { return test(x[0]) && test(x[1]) && test(x[2]); };
    // Drops a triangle only when its three corners lie beyond the same edge of the texture or
    // behind the camera. One that straddles an edge is kept, even if it merely passes near a
    // corner, and texture clamping deals with the part outside.
    if (all(depth, [](float x) { return x < 0; }) || all(u, [](float x) { return x < 0; }) ||
        all(u, [](float x) { return x > 1; }) || all(v, [](float x) { return x < 0; }) ||
        all(v, [](float x) { return x > 1; }))
        return tri;
    // Makes room for three whole vertices first: a count of exactly SHADOW_BUFFER_VERTICES - 3
    // still fits, anything above would overrun the buffer.
    if (*g->batch.count > SHADOW_BUFFER_VERTICES - 3)
        Flush(g);
    for (int k = 0; k < 3; k++) {
        RwIm3DVertex* out = &g->batch.vertices[(*g->batch.count)++];
        std::memset(out, 0, sizeof *out);
        const RwV3d* p = tri->vertices[k];
        // The lift keeps the shadow from fighting with the surface in the depth buffer. Texture
        // coordinates come from the unlifted point, so the shadow does not slide.
        RwIm3DVertexSetPos(out, p->x, p->y + g->raise, p->z);
        RwIm3DVertexSetU(out, u[k]);
        RwIm3DVertexSetV(out, v[k]);
        RwUInt8 c = g->colour;
        if (g->fade > 0) {
            // Quadratic falloff: with colour 63, depth 0.5 gives 0.75 * 63, cut to 47. From depth
            // 1 on the result is 0; the clamp prevents a negative value from being converted to an
            // unsigned byte.
            float f = 1.0f - depth[k] * depth[k];
            c = f < 0 ? 0 : static_cast<RwUInt8>(f * g->colour);
        }
        RwIm3DVertexSetRGBA(out, c, c, c, c);
    }
    g->triangles++;
    return tri;
}

int ShadowGatherAndDraw(RpWorld* world, RpIntersection* box, ShadowGather* gather)
{
    *gather->batch.count = 0;
    gather->triangles = 0;
    // The blend alone decides what a texel does (the shadow texture is clear where it darkens):
    // no fragment is dropped by the alpha test while the triangles are drawn.
    RwInt32 alphaTest = rwALPHATESTFUNCTIONGREATER;
    RwRenderStateGet(rwRENDERSTATEALPHATESTFUNCTION, &alphaTest);
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION, reinterpret_cast<void*>(rwALPHATESTFUNCTIONALWAYS));
    if (world)
        RpCollisionWorldForAllIntersections(world, box, GatherTriangle, gather);
    // Draws the last, partly filled batch; without it, triangles gathered since the previous flush
    // would be lost.
    Flush(gather);
    RwRenderStateSet(rwRENDERSTATEALPHATESTFUNCTION, reinterpret_cast<void*>(static_cast<intptr_t>(alphaTest)));
    return gather->triangles;
}

// --- slots --------------------------------------------------------------------------------------

static _BSPWorld* Bundle() { return WorldPointer; }

// Only marks the slots free and releases no camera or raster, so slots in use must go through
// RemoveAllShadows first.
void InitializeShadows()
{
    for (ShadowObject& s : ShadowObjects)
        s.inUse = 0;
}

// The light camera of a slot (parallel, oriented like the bundle's directional light), added to
// the bundle's world and drawing into the slot's raster; NULL when it cannot be made.
static RwCamera* SetupShadow(ShadowObject* s, float farScale, RwRaster* raster)
{
    RwCamera* camera = ShadowCameraCreate(0);
    if (!camera)
        return nullptr;
    _BSPWorld* bundle = Bundle();
    if (bundle && bundle->directional)
        ShadowCameraSetLight(camera, bundle->directional);
    float r = s->scaledRadius;
    RwCameraSetFarClipPlane(camera, farScale * r);
    RwCameraSetNearClipPlane(camera, 0.001f * r);
    RwV2d window = {r, r};
    RwCameraSetViewWindow(camera, &window);
    // Comes after the light's orientation and the far plane, both of which PlaceBehind reads.
    PlaceBehind(camera, &s->worldCentre);
    // The world is remembered in the slot so that RemoveAllShadows takes the camera out of the
    // same world, even if WorldPointer has changed since.
    s->world = bundle ? bundle->world : nullptr;
    if (s->world)
        RpWorldAddCamera(s->world, camera);
    if (raster)
        RwCameraSetRaster(camera, raster);
    return camera;
}

// Moves the centre of the bounding sphere into world space but leaves the radius unscaled.
// ownMatrix picks the frame's own matrix, which ignores parent frames, over the full world matrix.
// Without a caster the sphere is empty and sits at the origin.
static void CasterSphere(RpAtomic* caster, RwSphere* sphere, RwV3d* worldCentre, bool ownMatrix)
{
    *sphere = RwSphere{{0, 0, 0}, 0};
    *worldCentre = {0, 0, 0};
    if (!caster)
        return;
    if (RwSphere* s = RpAtomicGetBoundingSphere(caster))
        *sphere = *s;
    RwFrame* f = RpAtomicGetFrame(caster);
    if (f)
        RwV3dTransformPoints(worldCentre, &sphere->center, 1, ownMatrix ? RwFrameGetMatrix(f) : RwFrameGetLTM(f));
}

// Takes the lowest free slot and returns its index for UpdateShadow and RenderShadow, or -1 when
// none is free. The caster is stored as a plain pointer and is not released with the slot.
int ActivateShadowObject(RpAtomic* caster, int sizeCode, float radiusScale)
{
    for (int i = 0; i < SHADOW_MAX_OBJECTS; i++) {
        ShadowObject* s = &ShadowObjects[i];
        if (s->inUse)
            continue;
        std::memset(s, 0, sizeof *s);
        s->inUse = 1;
        s->caster = caster;
        s->sizeCode = sizeCode;
        s->radiusScale = radiusScale;
        CasterSphere(caster, &s->sphere, &s->worldCentre, true);
        s->scaledRadius = s->sphere.radius * radiusScale;
        s->raster = ShadowRasterCreate(sizeCode == 8 ? 256u : 128u);
        // A slot whose raster or camera cannot be made stays taken, with no camera: every later
        // operation skips it.
        s->camera = s->raster ? SetupShadow(s, 1.5f, s->raster) : nullptr;
        if (!s->camera && s->raster) {
            ShadowRasterDestroy(s->raster);
            s->raster = nullptr;
        }
        return i;
    }
    return -1;
}

void RemoveAllShadows()
{
    for (ShadowObject& s : ShadowObjects) {
        if (!s.inUse)
            continue;
        s.inUse = 0;
        if (s.camera) {
            // Order matters: the camera leaves its world before it is destroyed, and destroying it
            // detaches the raster, which can then be freed.
            if (s.world)
                RpWorldRemoveCamera(s.world, s.camera);
            ShadowCameraDestroy(s.camera);
        }
        ShadowRasterDestroy(s.raster);
        s.camera = nullptr;
        s.raster = nullptr;
        s.world = nullptr;
    }
}

// The common gate for per-slot calls: an index out of range (such as the -1 of a failed
// activation), a free slot, or one without a camera all give NULL.
static ShadowObject* UsableSlot(int i)
{
    if (i < 0 || i >= SHADOW_MAX_OBJECTS || !ShadowObjects[i].inUse || !ShadowObjects[i].camera)
        return nullptr;
    return &ShadowObjects[i];
}

void InvertRaster(RwCamera* camera)
{
    RwIm2DVertex v[4];
    if (!FullRasterQuad(camera, 0, 0, v))
        return;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(FALSE));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    // Source white times (1 - destination), with nothing kept of the old colour: 255 becomes 0 and
    // 0 becomes 255. Must run inside an open update of the camera.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDINVDESTCOLOR));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDZERO));
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDINVSRCALPHA));
}

// Opens its own camera update, so it must be called while no other is open.
void ShadowCameraUpdate(RwCamera* camera, RpAtomic* caster, int)
{
    if (!camera)
        return;
    // White background becomes black after InvertRaster, and black texels leave the receiver
    // unchanged when blended. Dark caster pixels turn bright and darken it.
    RwRGBA clear = {255, 255, 255, 0};
    RwCameraClear(camera, &clear, rwCAMERACLEARIMAGE);
    if (!RwCameraBeginUpdate(camera))
        return;
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(FALSE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(FALSE));
    if (caster)
        RpAtomicRender(caster);
    InvertRaster(camera);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(TRUE));
    RwCameraEndUpdate(camera);
    // The console flushes the camera texture into texture memory here; the engine's
    // camera-texture rasters are textures already.
}

void UpdateShadow(int i)
{
    ShadowObject* s = UsableSlot(i);
    if (!s)
        return;
    // Reads the full world matrix, so a caster attached to a moving parent is followed too.
    CasterSphere(s->caster, &s->sphere, &s->worldCentre, false);
    s->scaledRadius = s->sphere.radius * s->radiusScale;
    RwMatrixUpdate(RwFrameGetMatrix(RwCameraGetFrame(s->camera)));
    if (s->caster && RpAtomicGetFrame(s->caster))
        RwFrameUpdateObjects(RpAtomicGetFrame(s->caster));
    PlaceBehind(s->camera, &s->worldCentre);
    ShadowCameraUpdate(s->camera, s->caster, i);
}

int RenderShadow(int i)
{
    ShadowObject* s = UsableSlot(i);
    if (!s)
        return 1;
    RpIntersection box;
    // The box uses the caster's plain radius, not the scaled one that sizes the camera window.
    ShadowZoneBox(&box, &s->worldCentre, s->sphere.radius, s->camera, ShadowZoneRadius);
    float fade = ShadowFade ? ShadowZoneRadius : 0.0f;
    _BSPWorld* bundle = Bundle();
    return ShadowRender(s->camera, s->raster, bundle ? bundle->shadowWorld : nullptr, &box, ShadowStrength, fade,
                        s->caster);
}

void ShadowSetStrength(float strength) { ShadowStrength = strength; }

void ShadowLightUpdate()
{
    _BSPWorld* bundle = Bundle();
    if (!bundle || !bundle->directional)
        return;
    for (ShadowObject& s : ShadowObjects) {
        // Stopping at the first free slot works because activation fills the lowest free one and
        // RemoveAllShadows frees them together, leaving no gaps. Freeing a single slot would break
        // this.
        if (!s.inUse)
            break;
        if (s.camera)
            ShadowCameraSetLight(s.camera, bundle->directional);
    }
}

int ShadowRender(RwCamera* camera, RwRaster* texture, RpWorld* world, RpIntersection* box, float strength, float fade,
                 RpAtomic*)
{
    if (!camera || !RwCameraGetFrame(camera))
        return 1;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texture);
    // Kept triangles can reach past the texture; without clamping the shadow would repeat across
    // them.
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void*>(rwTEXTUREADDRESSCLAMP));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERLINEAR));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDZERO));
    if (strength < 0) {
        strength = -strength;
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDSRCCOLOR));
    } else {
        // Result is destination * (1 - source). At strength 0.25 the vertex colour is 63, so a
        // full texel turns a floor value of 200 into about 151, and a black texel leaves it at
        // 200. A negative strength selects destination * source instead.
        RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDINVSRCCOLOR));
    }
    ShadowTextureMap map;
    ShadowTextureMapInit(&map, camera, fade);
    ShadowGather gather;
    gather.batch = {Im3DBuffer, &Im3DBufferCnt};
    gather.map = &map;
    gather.lightAt = RwFrameGetLTM(RwCameraGetFrame(camera))->at;
    gather.faceTest = true;
    gather.raise = 0.06f;
    float scaled = strength * 255.0f;
    // Caps strengths above 1 at 255, since a larger float would not fit the byte.
    gather.colour = static_cast<RwUInt8>(scaled > 255.0f ? 255.0f : scaled);
    gather.fade = fade;
    ShadowNumTriangles = ShadowGatherAndDraw(world, box, &gather);
    // Puts back the usual alpha blend for later drawing; the texture, addressing and filter states
    // stay as set here.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDINVSRCALPHA));
    return 1;
}
