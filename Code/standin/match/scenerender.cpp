// Stand-in render dispatch: the stage views, until the scene module draws through the stages.
#include "standin/standin.h"
#include "standin/trace.h"

void RenderSceneWorld(_MYBOWLER*, int) { StandinTrace("RenderSceneWorld"); }
void RenderScenePinCloseup(_MYBOWLER*, int) { StandinTrace("RenderScenePinCloseup"); }
