// Projections: fixed textures projected additively onto a world from a light camera placed by a
// caster's bounding sphere (the shadow machinery without the render-to-texture pass).
#pragma once
#include "match/shadow.h"

struct ProjectionObject {
    int inUse;
    RpAtomic* caster;    // not owned: its bounding sphere places the projection
    RwTexture* texture;  // not owned: the image projected
    RwCamera* camera;    // owned, with its frame (NULL: it could not be made)
    RwSphere sphere;
    RwV3d worldCentre;
    float radius;
    RpWorld* world;  // the world the camera was added to
};

#define PROJECTION_MAX_OBJECTS 30

extern ProjectionObject ProjectionObjects[PROJECTION_MAX_OBJECTS];
extern const float ProjectionStrength;
extern const float ProjectionZoneRadius;
extern int ProjectionNumTriangles;

void InitializeProjections();
void RemoveAllProjections();
int ActivateProjectionObject(RpAtomic* caster, RwTexture* texture);
void UpdateProjection(int i);
int RenderProjection(int i);
void ProjectionLightUpdate();
int ProjectionRender(RwCamera* camera, RpWorld* world, RpIntersection* box, float strength, float fade,
                     RpAtomic* caster);

RwCamera* ProjectionCameraCreate();
void ProjectionCameraDestroy(RwCamera* camera);
void ProjectionCameraSetFrustum(RwCamera* camera, float r);
RwCamera* ProjectionCameraSetLight(RwCamera* camera, RpLight* light);
void ProjectionCameraSetCenter(RwCamera* camera, RwV3d* centre);
