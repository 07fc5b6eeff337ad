// Stand-in for scene loading.
#include "gcn_world_standin.h"
#include "standin/standin.h"
#include "standin/trace.h"

#include "GCN/gcn.h"

// Holds the current level, the pause card and the storage of the geometry world. The loading
// screen is an empty frame, started and ended at once.
int CurrentLevel = 0;
RwTexture* PauseCard = nullptr;
_BSPWorld GeometryWorldStandin;

void SceneRenderLoading(void*)
{
    StandinTrace("SceneRenderLoading");
    RenderStart(nullptr, 1);
    RenderEnd(nullptr, 1);
}
void* WorldCamera(_BSPWorld*) { return nullptr; }
void LoadSceneAssets() { StandinTrace("LoadSceneAssets"); }
void UnloadSceneAssets() { StandinTrace("UnloadSceneAssets"); }
