// The company logo splash screen.
#include "frontend/companylogo.h"

#include "rwcore.h"

#include "GCN/gcn.h"
#include "frontend/splash.h"
#include "menu/fade.h"
#include "shell/debug.h"
#include "shell/ortho.h"
#include "shell/rware.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer

// Shows one logo texture on a black screen between fades. CompanyLogoInit reads the texture,
// resets the timer and exit flag and starts the fade-in. CompanyLogoHandle then hands both values
// to SplashHandle, and CompanyLogoRender draws and raises the exit flag once FadeComplete reports
// true. CompanyLogoDestroy releases the texture.
static RwTexture* CompanyLogoTexture = nullptr;
static float CompanyLogoTimeOutCount = 0.0f;
static int ExitCompanyLogoScreen = 0;

// Destroys the previous texture first, so repeated loads do not pile up. A failed read leaves
// null, which the drawing and the destroy both test for.
static void ReadLogo(const char* caller)
{
    RwImageSetPath("ART\\INTRO\\");
    if (CompanyLogoTexture)
        RwTextureDestroy(CompanyLogoTexture);
    CompanyLogoTexture = RwTextureRead("LOGO", nullptr);
    if (!CompanyLogoTexture)
        DPRINTF("%s():  cannot read the texture %sLOGO\n", caller, RwImageGetPath());
}

void CompanyLogoLoadTextures() { ReadLogo("CompanyLogoLoadTextures"); }

void CompanyLogoInit()
{
    ReadLogo("CompanyLogoInit");
    CompanyLogoTimeOutCount = 0.0f;
    ExitCompanyLogoScreen = 0;
    if (RwTexDictionary* dict = RwTexDictionaryGetCurrent())
        RwTexDictionaryForAllTextures(dict, SetTextureFilterMode, nullptr);
    FadeSetState(FADE_IN);
}

int CompanyLogoHandle() { return SplashHandle(&CompanyLogoTimeOutCount, ExitCompanyLogoScreen); }

void CompanyLogoRenderLogo()
{
    // The corners run top left, top right, bottom left, bottom right. The logo covers 0.675 by 0.9
    // of the screen, which is square at 4:3 (0.675 x 4 = 0.9 x 3).
    RGBAStruct black = {0, 0, 0, 255}, white = {255, 255, 255, 255};
    RenderQuad(nullptr, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, &black, nullptr, 0);
    if (CompanyLogoTexture)
        RenderQuad(CompanyLogoTexture, 0.1625f, 0.03f, 0.8375f, 0.03f, 0.1625f, 0.93f, 0.8375f, 0.93f, &white, nullptr,
                   0);
}

void CompanyLogoRender()
{
    RenderStart(IntroWorldPointer, 1);
    CompanyLogoRenderLogo();
    if (FadeComplete())
        ExitCompanyLogoScreen = 1;
    RenderEnd(IntroWorldPointer, 1);
}

void CompanyLogoDestroy()
{
    if (CompanyLogoTexture)
        RwTextureDestroy(CompanyLogoTexture);
    CompanyLogoTexture = nullptr;
}
