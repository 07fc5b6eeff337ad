// The engine logo splash screen.
#include "frontend/renderware.h"

#include "rwcore.h"

#include "GCN/gcn.h"
#include "frontend/splash.h"
#include "menu/fade.h"
#include "shell/ortho.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer

// Shows one full-screen picture between a fade-in and a fade-out. Init loads it and clears the
// counters, and Handle counts the time-out. Render draws, then sets ExitRenderwareScreen once the
// fade completes, so the exit is reported by the Handle call after that.
static RwImage* RenderwareImage = nullptr;
static RwRaster* RenderwareRaster = nullptr;
static float RenderwareTimeOutCount = 0.0f;
static int ExitRenderwareScreen = 0;

void RenderwareLoadTextures()
{
    SplashFreePicture(&RenderwareImage, &RenderwareRaster);
    SplashReadPicture("RenderwareLoadTextures", "RLOGO.BMP", &RenderwareImage, &RenderwareRaster);
}

void RenderwareInit()
{
    SplashFreePicture(&RenderwareImage, &RenderwareRaster);
    SplashReadPicture("RenderwareInit", "RLOGO.BMP", &RenderwareImage, &RenderwareRaster);
    // Both statics outlive a visit; a count left at 360 would start the fade-out on the first
    // Handle.
    RenderwareTimeOutCount = 0.0f;
    ExitRenderwareScreen = 0;
    FadeSetState(FADE_IN);
}

int RenderwareHandle() { return SplashHandle(&RenderwareTimeOutCount, ExitRenderwareScreen); }

void RenderwareRender()
{
    RenderStart(IntroWorldPointer, 1);
    SplashDrawRaster(RenderwareRaster, Scale2DX(1.0f), Scale2DY(1.0f));
    if (FadeComplete())
        ExitRenderwareScreen = 1;
    RenderEnd(IntroWorldPointer, 1);
}

void RenderwareDestroy() { SplashFreePicture(&RenderwareImage, &RenderwareRaster); }
