// Screen fade state machine and plane.
#include "menu/fade.h"

#include <cstdint>

#include "GCN/gcn.h"
#include "rwcore.h"
#include "menu/menu.h"
#include "shell/ortho.h"
#include "frontend/mainmenu.h"  // the menu backdrop tiles

// Moves one shared opacity a step at a time and draws it as a black quad or as backdrop tiles.
// FadeSetState picks the direction, FadeComplete changes the value and FadeRenderFadePlane just
// reads it, so without calls to FadeComplete the plane stays as it is.
FadeState FadeStatus = FADE_IDLE;
float FadeValue = 0.0f;
float FadeSpeed = 4.0f;
int FadeMode = 0;

void FadeSetState(int state)
{
    if (state == FadeStatus)
        return;
    if (state < FADE_IDLE || state > FADE_OUT)
        return;
    FadeStatus = static_cast<FadeState>(state);
    // A fade-out keeps the present value, so one that interrupts a fade-in goes on from the
    // opacity reached.
    if (state == FADE_IN)
        FadeValue = 255.0f;
    else if (state == FADE_IDLE)
        FadeValue = 0.0f;
}

FadeState FadeGetState() { return FadeStatus; }

void FadeSetSpeed(int frames)
{
    if (frames < 1)
        frames = 1;
    // Both directions cover 275 units (0 to 275, or 255 to -20): 25 frames give 11 per unit of
    // deltaTime.
    FadeSpeed = 275.0f / static_cast<float>(frames);
}

void FadeSetBGTileMode(int mode) { FadeMode = mode; }

int FadeComplete()
{
    switch (FadeStatus) {
    case FADE_IN:
        if (!GameErrorDisplay)
            FadeValue -= FadeSpeed * deltaTime;
        if (FadeValue < -20.0f) {
            FadeStatus = FADE_IDLE;
            FadeValue = 0.0f;
        }
        return 0;
    case FADE_OUT:
        if (FadeValue < 0.0f)
            FadeValue = 0.0f;
        if (!GameErrorDisplay)
            FadeValue += FadeSpeed * deltaTime;
        if (FadeValue > 275.0f) {
            // The state stays FADE_OUT, which leaves the plane opaque until the next FadeSetState.
            FadeValue = 255.0f;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void FadeRenderFadePlane(_BSPWorld* world)
{
    if (FadeValue < 1.0f)
        return;
    const int alpha = FadeValue > 255.0f ? 255 : static_cast<int>(FadeValue);
    if (FadeMode) {
        RenderMainMenuBackgroundTiles(world, BackgroundTile, alpha);
        return;
    }
    // Without depth testing the quad covers whatever is nearer.
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(FALSE)));
    RGBAStruct black = {0, 0, 0, alpha};
    RenderQuad(nullptr, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, &black, nullptr, 0);
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(static_cast<intptr_t>(TRUE)));
}
