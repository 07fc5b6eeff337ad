/*
 * Lays a fixed texture over world triangles with additive blending, from a camera aimed by the
 * directional light. A projection lives in a slot of ProjectionObjects: activation fills the slot
 * and makes its camera, updating moves that camera after the caster, and rendering hands the
 * triangles around it to the shadow code's gather-and-draw routine. The index that activation
 * returns is the handle for the later update and render calls. WorldPointer supplies the light and
 * the world.
 */
#include "match/projection.h"

#include "shell/rware.h"

#include <cstring>

ProjectionObject ProjectionObjects[PROJECTION_MAX_OBJECTS];
const float ProjectionStrength = 1.0f;
const float ProjectionZoneRadius = 100.0f;
int ProjectionNumTriangles = 0;

// One vertex batch and its counter serve all projections, so two draws cannot overlap.
static RwIm3DVertex Im3DBuffer[SHADOW_BUFFER_VERTICES];
static int Im3DBufferCnt = 0;

RwCamera* ProjectionCameraCreate() { return ShadowCameraCreate(0); }
void ProjectionCameraDestroy(RwCamera* camera) { ShadowCameraDestroy(camera); }

// The whole frustum scales with the caster's radius: r = 50 gives a far plane at 55, a near plane
// at 0.05 and a view window of 50 by 50.
void ProjectionCameraSetFrustum(RwCamera* camera, float r)
{
    if (!camera)
        return;
    RwCameraSetFarClipPlane(camera, 1.1f * r);
    RwCameraSetNearClipPlane(camera, 0.001f * r);
    RwV2d window = {r, r};
    RwCameraSetViewWindow(camera, &window);
}

RwCamera* ProjectionCameraSetLight(RwCamera* camera, RpLight* light) { return ShadowCameraSetLight(camera, light); }
void ProjectionCameraSetCenter(RwCamera* camera, RwV3d* centre) { ShadowCameraSetCenter(camera, centre); }

// Clears the flags and releases nothing; slots that hold cameras must go through
// RemoveAllProjections first.
void InitializeProjections()
{
    for (ProjectionObject& p : ProjectionObjects)
        p.inUse = 0;
}

static void Sphere(ProjectionObject* p, bool ownMatrix)
{
    // Reset first, so that a missing caster or frame leaves the centre at the origin.
    p->sphere = RwSphere{{0, 0, 0}, 0};
    p->worldCentre = {0, 0, 0};
    if (p->caster) {
        if (RwSphere* s = RpAtomicGetBoundingSphere(p->caster))
            p->sphere = *s;
        // The frame's own matrix is relative to its parent, while the LTM includes the whole
        // hierarchy. Only the centre is transformed; the radius stays unscaled.
        if (RwFrame* f = RpAtomicGetFrame(p->caster))
            RwV3dTransformPoints(&p->worldCentre, &p->sphere.center, 1,
                                 ownMatrix ? RwFrameGetMatrix(f) : RwFrameGetLTM(f));
    }
    p->radius = p->sphere.radius;
}

// Takes the lowest free slot and returns its index, or -1 when all 30 are taken.
int ActivateProjectionObject(RpAtomic* caster, RwTexture* texture)
{
    for (int i = 0; i < PROJECTION_MAX_OBJECTS; i++) {
        ProjectionObject* p = &ProjectionObjects[i];
        if (p->inUse)
            continue;
        std::memset(p, 0, sizeof *p);
        p->inUse = 1;
        p->caster = caster;
        p->texture = texture;
        Sphere(p, true);
        // A slot whose camera cannot be made stays taken, with no camera: the rest skips it.
        p->camera = ProjectionCameraCreate();
        if (p->camera) {
            _BSPWorld* bundle = WorldPointer;
            if (bundle && bundle->directional)
                ProjectionCameraSetLight(p->camera, bundle->directional);
            ProjectionCameraSetFrustum(p->camera, p->radius);
            ProjectionCameraSetCenter(p->camera, &p->worldCentre);
            // Remembered because WorldPointer may name another bundle by the time the camera is
            // removed.
            p->world = bundle ? bundle->world : nullptr;
            if (p->world)
                RpWorldAddCamera(p->world, p->camera);
        }
        return i;
    }
    return -1;
}

void RemoveAllProjections()
{
    for (ProjectionObject& p : ProjectionObjects) {
        if (!p.inUse)
            continue;
        p.inUse = 0;
        if (p.camera) {
            // Removed from the world it was added to, whatever bundle is current now.
            if (p.world)
                RpWorldRemoveCamera(p.world, p.camera);
            ProjectionCameraDestroy(p.camera);
        }
        p.camera = nullptr;
        p.world = nullptr;
    }
}

// The gate for calls by index. The range is tested before the table is read, so the -1 of a failed
// activation is simply ignored.
static ProjectionObject* Usable(int i)
{
    if (i < 0 || i >= PROJECTION_MAX_OBJECTS || !ProjectionObjects[i].inUse || !ProjectionObjects[i].camera)
        return nullptr;
    return &ProjectionObjects[i];
}

void UpdateProjection(int i)
{
    ProjectionObject* p = Usable(i);
    if (!p)
        return;
    Sphere(p, false);
    if (p->caster && RpAtomicGetFrame(p->caster))
        RwFrameUpdateObjects(RpAtomicGetFrame(p->caster));
    ProjectionCameraSetCenter(p->camera, &p->worldCentre);
}

void ProjectionLightUpdate()
{
    _BSPWorld* bundle = WorldPointer;
    if (!bundle || !bundle->directional)
        return;
    // Slots fill from the lowest and are released all together, so the used ones are contiguous
    // and the first free one ends the search. Releasing single slots would break this.
    for (ProjectionObject& p : ProjectionObjects) {
        if (!p.inUse)
            break;
        if (p.camera)
            ProjectionCameraSetLight(p.camera, bundle->directional);
    }
}

int RenderProjection(int i)
{
    ProjectionObject* p = Usable(i);
    if (!p)
        return 1;
    RpIntersection box;
    ShadowZoneBox(&box, &p->worldCentre, p->radius, p->camera, ProjectionZoneRadius);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, p->texture ? RwTextureGetRaster(p->texture) : nullptr);
    _BSPWorld* bundle = WorldPointer;
    return ProjectionRender(p->camera, bundle ? bundle->world : nullptr, &box, ProjectionStrength, 0.0f, p->caster);
}

int ProjectionRender(RwCamera* camera, RpWorld* world, RpIntersection* box, float strength, float, RpAtomic*)
{
    // The frame is required because its at vector gives the projection's direction below.
    if (!camera || !RwCameraGetFrame(camera))
        return 1;
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void*>(rwTEXTUREADDRESSCLAMP));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, reinterpret_cast<void*>(rwFILTERLINEAR));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    // One plus one adds the texture to the picture, so its black parts change nothing.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDONE));
    ShadowTextureMap map;
    ShadowTextureMapInit(&map, camera, 0.0f);
    ShadowGather gather;
    gather.batch = {Im3DBuffer, &Im3DBufferCnt};
    gather.map = &map;
    gather.lightAt = RwFrameGetLTM(RwCameraGetFrame(camera))->at;
    gather.faceTest = false;
    gather.raise = 0.0f;
    float scaled = strength * 255.0f;
    // Clamped before the cast, as a float outside the byte range has no defined conversion: 1.0
    // gives 255, 0.5 gives 127.
    gather.colour = static_cast<RwUInt8>(scaled < 0 ? 0.0f : scaled > 255.0f ? 255.0f : scaled);
    gather.fade = 0.0f;
    ProjectionNumTriangles = ShadowGatherAndDraw(world, box, &gather);
    // Back to ordinary alpha blending; the address, filter and raster states stay as set here.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(rwBLENDINVSRCALPHA));
    return 1;
}
