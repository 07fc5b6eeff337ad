// Stand-in for the main menu: after a short wait it starts an open-play game on the
// bowling alley, so the whole loop runs.
#include "standin/standin.h"
#include "match/scene.h"
#include "menu/fade.h"
#include "standin/trace.h"

#include "text/font.h"
#include "shell/main.h"
#include "text/textstring.h"

// Runs a menu that needs no input. MainMenuInit zeroes a counter, MainMenuHandle advances it, and
// MainMenuRender draws a title until the count lets it choose level 0 and open play and return 1.
// Rendering alone never ends the menu, because only the handler counts.
static _BSPWorld IntroWorld;
_BSPWorld* IntroWorldPointer = nullptr;
int LastMainMenuButton = 1;
int AutoSaveStatus = 0;
int MainMenuGameState = 0;
static int sFrames;

void MenuWorldInit()
{
    StandinTrace("MenuWorldInit");
    StandinMakeWorld(&IntroWorld);
    IntroWorldPointer = &IntroWorld;
    // MainMenuRender takes the title's camera from WorldPointer, so the menu's own world has to be
    // the current one.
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
    // Passes on the first render after the 60th MainMenuHandle call, and on later ones too until
    // MainMenuInit resets the count.
    if (sFrames >= 60) {
        CurrentLevel = 0;
        MainMenuGameState = GM_OPENPLAY;
        GameMode = GM_OPENPLAY;
        return 1;
    }
    return 0;
}
void MainMenuHandle() { sFrames++; }
void MainMenuDestroy() { StandinTrace("MainMenuDestroy"); }

// The tile ten times across each screen axis, unscrolled.
void RenderMainMenuBackgroundTiles(_BSPWorld*, RwTexture* tile, int alpha)
{
    StandinTrace("RenderMainMenuBackgroundTiles");
    if (!tile)
        return;
    RwIm2DVertex v[4];
    const float w = static_cast<float>(RsGlobal.width), h = static_cast<float>(RsGlobal.height);
    // Each row is x, y, u, v, going round from the top left by way of the bottom left. On a
    // 640-wide screen, u running from 0 to 10 makes each tile 64 pixels wide.
    const float corner[4][4] = {{0, 0, 0, 0}, {0, h, 0, 10}, {w, h, 10, 10}, {w, 0, 10, 0}};
    for (int i = 0; i < 4; i++) {
        RwIm2DVertexSetScreenX(&v[i], corner[i][0]);
        RwIm2DVertexSetScreenY(&v[i], corner[i][1]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, alpha & 255);
        RwIm2DVertexSetU(&v[i], corner[i][2], 1.0f);
        RwIm2DVertexSetV(&v[i], corner[i][3], 1.0f);
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    RwImVertexIndex index[6] = {0, 1, 2, 0, 2, 3};
    // The quad lies at the near screen depth; writing that depth would hide whatever is drawn
    // later with a depth test.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(FALSE));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, RwTextureGetRaster(tile));
    // Coordinates run up to 10, so the tile repeats only with wrap addressing.
    RwRenderStateSet(rwRENDERSTATETEXTUREADDRESS, reinterpret_cast<void*>(rwTEXTUREADDRESSWRAP));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(TRUE));
    RwIm2DRenderIndexedPrimitive(rwPRIMTYPETRILIST, v, 4, index, 6);
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(TRUE));
}
