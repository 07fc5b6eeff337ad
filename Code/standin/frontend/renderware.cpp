// Stand-in for the renderware splash screen: done after a few frames.
#include "standin/standin.h"
#include "menu/fade.h"
#include "standin/trace.h"

static int sFrames;
void RenderwareInit()
{
    StandinTrace("RenderwareInit");
    sFrames = 0;
    FadeSetState(1);
}
int RenderwareHandle() { return ++sFrames >= 5; }
void RenderwareRender() { StandinShowFrame(); }
void RenderwareDestroy() { StandinTrace("RenderwareDestroy"); }
