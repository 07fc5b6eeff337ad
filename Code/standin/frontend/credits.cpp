// Stand-in for the credits screen.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

void CreditsInit() { StandinTrace("CreditsInit"); }
int CreditsRender()
{
    StandinShowFrame();
    GameMode = GM_MAINMENU;
    return 1;
}
void CreditsHandle() {}
