// Engine start-up and the engine wrappers every screen and stage repeats: world bundles,
// cameras, lights, clumps, frames, texture callbacks, level of detail, environment maps,
// texture-dictionary clean-up, picking, and development tools.
#pragma once
#include "rpworld.h"
#include "rwcore.h"

struct _MYBOWLER;

// World bundle: a world with its camera and lights.
struct _BSPWorld {
    RpWorld* world;
    RpWorld* shadowWorld;
    RwCamera* camera;
    RwCamera* splitCamera;
    RwCamera* subCamera[3];
    RpLight* ambient;
    RpLight* directional;
};

// The screen record: the current video mode's size.
struct RsGlobalType {
    int width;
    int height;
};
extern RsGlobalType RsGlobal;

extern _BSPWorld* WorldPointer;
extern int TotalClumpNumber;
extern float EnvMapShininess;
extern RwTextureCallBackRead DefaultTextureRead;
extern float PinLODRanges[4];
extern int FogStatus;
extern int FogRed, FogGreen, FogBlue;
extern float FogDistance;

// Start-up.
int RsRwInitialize();
int AttachPlugins();
int RsRegisterImageLoader();
int psInstallFileSystem();
int RWSetDebug();
void RWDebugMessageHandler(int type, const char* text);

// Worlds and cameras.
void CreateBSP(char* imagePath, char* worldFile, _BSPWorld* bundle, int noSetup);
void InitializeWorld(_BSPWorld* bundle);
RwCamera* CameraCreate(int width, int height, int zBuffer);
void CameraDestroy(RwCamera* camera);
void CameraSize(RwCamera* camera, RwRect* rect, float viewWindow, float aspect);
void CameraSetViewWindow(RwCamera* camera, float width, float height, float viewWindow);
void SetupClipPlane(RwCamera* camera, float farClip);

// Lights.
RpLight* CreateAmbientLight(RpLight* light, RpWorld* world);
RpLight* CreateDirectionalLight(RpLight* light, RpWorld* world, int add);
void SetLightColor(RpLight* light, float r, float g, float b);
void RotLight(RpLight* light, RpWorld* world);

// Models and frames.
RpClump* CreateClump(char* imagePath, char* file, _BSPWorld* bundle, int addToWorld);
RpClump* StreamReadClump(RwStream* stream);
void DestroyClump(RpClump* clump);
RpClump* ClumpClone(RpClump* clump);
RpAtomic* AtomicClone(RpAtomic* atomic, RpWorld* world);
void ClumpRotate(RpClump* clump, float x, float y, float z, float angle, RwOpCombineType combine);
void AtomicRotate(RpAtomic* atomic, float x, float y, float z, float angle, RwOpCombineType combine);
void CameraRotate(RwCamera* camera, float x, float y, float z, float angle, RwOpCombineType combine);
void ClumpTranslate(RpClump* clump, float x, float y, float z, RwOpCombineType combine);
void AtomicTranslate(RpAtomic* atomic, float x, float y, float z, RwOpCombineType combine);
void CameraTranslate(RwCamera* camera, float x, float y, float z, RwOpCombineType combine);
void ClumpScale(RpClump* clump, float x, float y, float z, RwOpCombineType combine);
// Atomic walk: stores the atomic through out (an RpAtomic**) and stops.
RpAtomic* GetAtomic(RpAtomic* atomic, void* out);
RpClump* ClumpCallback(RpClump* clump, void* data);
float AtomicGetCameraDistance(RpAtomic* atomic);
RwTexDictionary* LoadTextureDictionary(char* path, char* file);
// The memory holds one complete chunk (its header gives the length).
RwTexDictionary* CreateTextureDictionaryFromMemory(void* memory);
RpClump* CreateClumpFromMemory(_BSPWorld* bundle, int addToWorld, void* memory);
void WriteTextureStream(char* imagePath, char* name, RwTexture* texture);
int SaveTexDictionary();
void SetAnisotropicAll(int level);

// Engine callbacks.
RwTexture* DolphinTextureRead(const char* name, const char* maskName);
RwTexture* SetTextureFilterMode(RwTexture* texture, void* data);
RwInt32 PinLODAtomicCallback(RpAtomic* atomic);
// The level the pin callback picks for a pin at position: 0 nearer than PinLODRanges[0] along
// the camera's viewing direction, else 2.
RwInt32 PinLODForPosition(RwCamera* camera, const RwV3d* position);
// Atomic callbacks; map is the environment-map RwTexture*.
RpAtomic* AtomicSetEnvMap(RpAtomic* atomic, void* map);
RpAtomic* AtomicSetEnvMapFirstMaterial(RpAtomic* atomic, void* map);
RpAtomic* AtomicSetEnvMapLastMaterial(RpAtomic* atomic, void* map);
RpAtomic* AtomicRemoveEnvMap(RpAtomic* atomic, void* data);
RpMaterial* MaterialSetEnvMap(RpMaterial* material, void* map);
RpMaterial* MaterialRemoveEnvMap(RpMaterial* material, void* data);
RwTexture* RemoveTexture(RwTexture* texture, void* data);
RwTexDictionary* TexDictDestroyCB(RwTexDictionary* dict, void* data);

// Picking.
RpAtomic* PickAtomicWorldRay(_BSPWorld* bundle, RwLine* line, int bySphere);
RpAtomic* PickAtomicWorldPixel(_BSPWorld* bundle, RwV2d* pixel);
RpAtomic* PickAtomicClumpRay(RpClump* clump, RwLine* line);
RpAtomic* PickAtomicClumpPixel(RpClump* clump, RwV2d* pixel);
RpAtomic* PickAtomicPixel(RwCamera* camera, RwV2d* pixel);
RpAtomic* AtomicIntersectLineSphere(RpIntersection* intersection, RpWorldSector* sector, RpAtomic* atomic,
                                    RwReal distance, void* data);
RpAtomic* AtomicIntersectLineTriangle(RpIntersection* intersection, RpWorldSector* sector, RpAtomic* atomic,
                                      RwReal distance, void* data);
RpCollisionTriangle* TriangleIntersectionCallback(RpIntersection* intersection, RpCollisionTriangle* triangle,
                                                  RwReal distance, void* data);

// Development tools.
RwImage* psGrabScreen(RwCamera* camera);
void ScreenShot(RwCamera* camera);
void SetupFog(RwCamera* camera);
int HandleBowlerApproach(_MYBOWLER* bowler, int flag);
