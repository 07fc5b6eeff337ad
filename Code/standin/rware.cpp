// Stand-in for the engine start-up module.
#include "standin/standin.h"
#include "standin/trace.h"

// Holds the current world's pointer and reports engine start-up as successful; the other engine
// calls here just leave a trace.
_BSPWorld* WorldPointer = nullptr;
int RsRwInitialize()
{
    StandinTrace("RsRwInitialize");
    return 1;
}
void SetAnisotropicAll(int) { StandinTrace("SetAnisotropicAll"); }
void RwTextureSetAutoMipmappingStandin(int) { StandinTrace("RwTextureSetAutoMipmapping"); }
void RwEngineShutdownStandin() { StandinTrace("RenderWareShutdown"); }
