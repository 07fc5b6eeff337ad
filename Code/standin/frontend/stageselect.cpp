// Stand-in for the stageselect screen: goes back to the main menu.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

void StageSelectLoadTextures() { StandinTrace("StageSelectLoadTextures"); }
void StageSelectLoadGeometry() { StandinTrace("StageSelectLoadGeometry"); }
void StageSelectInit() { StandinTrace("StageSelectInit"); }
int StageSelectRender()
{
    StandinShowFrame();
    GameMode = GM_MAINMENU;
    return 1;
}
void StageSelectHandle() {}
void StageSelectDestroy() { StandinTrace("StageSelectDestroy"); }
