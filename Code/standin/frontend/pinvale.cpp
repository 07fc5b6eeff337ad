// Stand-in for the pinvale splash screen: done after a few frames.
#include "standin/standin.h"
#include "menu/fade.h"
#include "standin/trace.h"

static int sFrames;
void PinvaleInit()
{
    StandinTrace("PinvaleInit");
    sFrames = 0;
    FadeSetState(1);
}
int PinvaleHandle() { return ++sFrames >= 5; }
void PinvaleRender() { StandinShowFrame(); }
void PinvaleDestroy() { StandinTrace("PinvaleDestroy"); }
