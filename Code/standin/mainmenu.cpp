// Stand-in for the main menu: after a short wait it starts an open-play game on the
// bowling alley, so the whole loop runs.
#include "standin/standin.h"
#include "standin/trace.h"

#include "shell/main.h"

_BSPWorld* IntroWorldPointer = nullptr;
int LastMainMenuButton = 1;
RwTexture* BoxLineTexture = nullptr;
RwTexture* BoxCornerTexture = nullptr;
static int sFrames;

void MenuWorldInit() { StandinTrace("MenuWorldInit"); }
void MainMenuLoadTextures() { StandinTrace("MainMenuLoadTextures"); }
void MainMenuLoadGeometry() { StandinTrace("MainMenuLoadGeometry"); }
void MainMenuInit()
{
    StandinTrace("MainMenuInit");
    sFrames = 0;
}
int MainMenuRender()
{
    StandinShowFrame();
    if (sFrames >= 60) {
        CurrentLevel = 0;
        GameMode = GM_OPENPLAY;
        return 1;
    }
    return 0;
}
void MainMenuHandle() { sFrames++; }
void MainMenuDestroy() { StandinTrace("MainMenuDestroy"); }
