// Projected shadows: a caster drawn by a light camera into a texture of its own, inverted, then
// projected onto the triangles of the shadow world around the caster, darkening them.
#pragma once
#include "rpworld.h"
#include "rwcore.h"

struct ShadowObject {
    int inUse;          // 1 = the slot is taken
    int sizeCode;       // 8: a 256 x 256 texture, else 128 x 128
    float radiusScale;  // multiplies the caster's radius for the light camera's frustum
    RpAtomic* caster;   // not owned; callers may point it at another atomic between frames
    RwCamera* camera;   // the light camera with its frame (NULL: it could not be made)
    RwRaster* raster;   // the camera-texture raster the light camera draws into
    RwSphere sphere;    // the caster's bounding sphere in its own coordinates
    RwV3d worldCentre;  // the sphere's centre in the world
    float scaledRadius;
    RpWorld* world;  // the world the light camera was added to
};

#define SHADOW_MAX_OBJECTS 30
#define SHADOW_BUFFER_VERTICES 1500

extern ShadowObject ShadowObjects[SHADOW_MAX_OBJECTS];
extern float ShadowStrength;
extern const float ShadowZoneRadius;
extern int ShadowFade;
extern int ShadowNumTriangles;
// The slot of the ball's shadow, -1 whenever it is not registered.
extern int BowlingBallShadowIndex;

void InitializeShadows();
int ActivateShadowObject(RpAtomic* caster, int sizeCode, float radiusScale);
void RemoveAllShadows();
void UpdateShadow(int i);
int RenderShadow(int i);
void ShadowSetStrength(float strength);
void ShadowLightUpdate();
RwCamera* ShadowCameraSetLight(RwCamera* camera, RpLight* light);
int ShadowRender(RwCamera* camera, RwRaster* texture, RpWorld* world, RpIntersection* box, float strength, float fade,
                 RpAtomic* caster);
// Every channel of the camera's frame buffer, alpha included, becomes 1 - c.
void InvertRaster(RwCamera* camera);

// Offered helpers.
RwCamera* ShadowCameraCreate(int size);
void ShadowCameraDestroy(RwCamera* camera);
void ShadowCameraSetFrustum(RwCamera* camera, float r);
void ShadowCameraSetCenter(RwCamera* camera, RwV3d* centre);
void ShadowCameraUpdate(RwCamera* camera, RpAtomic* caster, int i);
RwRaster* ShadowRasterCreate(unsigned size);
void ShadowRasterDestroy(RwRaster* raster);
int ShadowRasterRender(RwRaster* raster, RwV2d* position);
void ShadowRasterResample(RwRaster* dst, RwRaster* src, RwCamera* camera);
void ShadowRasterBlur(RwRaster* raster, RwRaster* temp, RwCamera* camera, unsigned passes);

// Shared by the shadow and projection passes: the light camera's texture mapping of a world point
// (u, v and a depth value), and the gathering of one triangle list into a fixed buffer.
struct ShadowTextureMap {
    RwMatrix toLight;  // world to the light camera's frame
    float halfOverWidth;
    float depthScale;
};
void ShadowTextureMapInit(ShadowTextureMap* map, RwCamera* camera, float fade);
void ShadowTextureMapPoint(const ShadowTextureMap* map, const RwV3d* p, float* u, float* v, float* depth);
// The box around a centre, stretched along the camera's view direction by `zone`.
void ShadowZoneBox(RpIntersection* box, const RwV3d* centre, float r, RwCamera* camera, float zone);

// One batch of gathered triangles (each module keeps its own, as a fixed buffer).
struct ShadowBatch {
    RwIm3DVertex* vertices;  // SHADOW_BUFFER_VERTICES of them
    int* count;
};
struct ShadowGather {
    ShadowBatch batch;
    const ShadowTextureMap* map;
    RwV3d lightAt;   // the light camera's view direction
    bool faceTest;   // skip triangles whose normal points along the light
    float raise;     // added to every corner's world y
    RwUInt8 colour;  // the vertex colour's four channels
    float fade;      // > 0: channels fall off with depth
    int triangles;   // drawn by this walk
};
// Walks every triangle of `world` that meets `box` into the batch (flushing as it fills), draws
// what remains and returns the number of triangles drawn.
int ShadowGatherAndDraw(RpWorld* world, RpIntersection* box, ShadowGather* gather);
