// Stand-in for the main menu: after a short wait it starts an open-play game on the
// bowling alley, so the whole loop runs.
#include "standin/standin.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "standin/trace.h"

#include "text/font.h"
#include "shell/main.h"
#include "text/textstring.h"

static _BSPWorld IntroWorld;
_BSPWorld* IntroWorldPointer = nullptr;
int LastMainMenuButton = 1;
int AutoSaveStatus = 0;
static int sFrames;

void MenuWorldInit()
{
    StandinTrace("MenuWorldInit");
    StandinMakeWorld(&IntroWorld);
    IntroWorldPointer = &IntroWorld;
    WorldPointer = IntroWorldPointer;
}
void MainMenuLoadTextures() { StandinTrace("MainMenuLoadTextures"); }
void MainMenuLoadGeometry() { StandinTrace("MainMenuLoadGeometry"); }
void MainMenuInit()
{
    StandinTrace("MainMenuInit");
    sFrames = 0;
    FadeSetState(1);
}
int MainMenuRender()
{
    // The resident interface font, so a run shows that text reaches the screen.
    Font_SetSize(1, 32);
    Font_SetRGBA(1, 255, 255, 255, 255);
    Font_DrawStrFloat(u"Pinvale Bowling", 1, WorldPointer ? WorldPointer->camera : nullptr, 0.3f, 0.45f);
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

void RenderMainMenuBackgroundTiles(_BSPWorld*, RwTexture*, int) { StandinTrace("RenderMainMenuBackgroundTiles"); }
