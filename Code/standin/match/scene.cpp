// Stand-in for scene loading: the match world is a bundle with a camera only.
#include "standin/standin.h"
#include "match/scene.h"
#include "standin/trace.h"

#include "GCN/gcn.h"

// Builds and frees worlds that hold only a camera. A camera is created only if the bundle has
// none, so loading twice keeps the first one; freeing nulls the pointer, so a second free does
// nothing and a later load starts afresh.
void StandinMakeWorld(_BSPWorld* bundle)
{
    if (bundle && !bundle->camera)
        bundle->camera = CameraCreate(640, 480, 1);
}

void StandinFreeWorld(_BSPWorld* bundle)
{
    if (bundle && bundle->camera) {
        CameraDestroy(bundle->camera);
        bundle->camera = nullptr;
    }
}

void SceneRenderLoading(RwCamera* camera)
{
    StandinTrace("SceneRenderLoading");
    _BSPWorld bundle = {};
    // The bundle only borrows the caller's camera for one empty frame, so it must not go to
    // StandinFreeWorld.
    bundle.camera = camera;
    RenderStart(&bundle, 1);
    RenderEnd(&bundle, 1);
}

void LoadSceneAssets()
{
    StandinTrace("LoadSceneAssets");
    StandinMakeWorld(&GeometryWorld);
    WorldPointer = &GeometryWorld;
}

void UnloadSceneAssets()
{
    StandinTrace("UnloadSceneAssets");
    StandinFreeWorld(&GeometryWorld);
}
