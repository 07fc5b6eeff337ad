// Stand-in for the companylogo splash screen: done after a few frames.
#include "standin/standin.h"
#include "menu/fade.h"
#include "standin/trace.h"

static int sFrames;
void CompanyLogoInit()
{
    StandinTrace("CompanyLogoInit");
    sFrames = 0;
    FadeSetState(1);
}
int CompanyLogoHandle() { return ++sFrames >= 5; }
void CompanyLogoRender() { StandinShowFrame(); }
void CompanyLogoDestroy() { StandinTrace("CompanyLogoDestroy"); }
