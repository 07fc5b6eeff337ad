// The publisher logo splash screen.
#include "frontend/talvo.h"

#include "rwcore.h"

#include "GCN/gcn.h"
#include "frontend/splash.h"
#include "menu/fade.h"
#include "shell/ortho.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer

// Both pointers are the only record of the loaded picture, so each load frees them before reading
// again.
static RwImage* TalvoImage = nullptr;
static RwRaster* TalvoRaster = nullptr;
static float TalvoTimeOutCount = 0.0f;
static int ExitTalvoScreen = 0;

void TalvoLoadTextures()
{
    RwImageSetPath("ART\\INTRO\\");
    SplashFreePicture(&TalvoImage, &TalvoRaster);
    SplashReadPicture("TalvoLoadTextures", "TALVOLOGO.BMP", &TalvoImage, &TalvoRaster);
}

void TalvoInit()
{
    RwImageSetPath("ART\\INTRO\\");
    SplashFreePicture(&TalvoImage, &TalvoRaster);
    SplashReadPicture("TalvoInit", "TALVOLOGO.BMP", &TalvoImage, &TalvoRaster);
    // Timeout and exit flag are cleared on entry, so a second showing of the screen starts its own
    // count and does not inherit the last exit.
    TalvoTimeOutCount = 0.0f;
    ExitTalvoScreen = 0;
    FadeSetState(FADE_IN);
}

int TalvoHandle() { return SplashHandle(&TalvoTimeOutCount, ExitTalvoScreen); }

void TalvoRender()
{
    RenderStart(IntroWorldPointer, 1);
    SplashDrawRaster(TalvoRaster, Scale2DX(1.0f), Scale2DY(1.0f));
    // The render side raises the flag and TalvoHandle hands it to SplashHandle, so it takes effect
    // at the next TalvoHandle call.
    if (FadeComplete())
        ExitTalvoScreen = 1;
    RenderEnd(IntroWorldPointer, 1);
}

void TalvoDestroy() { SplashFreePicture(&TalvoImage, &TalvoRaster); }
