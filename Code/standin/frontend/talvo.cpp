// Stand-in for the talvo splash screen: done after a few frames.
#include "standin/standin.h"
#include "menu/fade.h"
#include "standin/trace.h"

static int sFrames;
void TalvoInit()
{
    StandinTrace("TalvoInit");
    sFrames = 0;
    FadeSetState(1);
}
int TalvoHandle() { return ++sFrames >= 5; }
void TalvoRender() { StandinShowFrame(); }
void TalvoDestroy() { StandinTrace("TalvoDestroy"); }
