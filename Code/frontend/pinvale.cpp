// The title screen.
#include "frontend/pinvale.h"

#include "rwcore.h"

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "frontend/splash.h"
#include "menu/fade.h"
#include "menu/menu.h"
#include "rules/demo.h"
#include "shell/input.h"
#include "shell/main.h"
#include "shell/ortho.h"
#include "frontend/mainmenu.h"  // IntroWorldPointer
#include "text/font.h"
#include "text/textstring.h"

static RwImage* PinvaleImage = nullptr;
static RwRaster* PinvaleRaster = nullptr;
// Frames the title has been shown for, up to 420; 0 at power-on and never reset, so only the
// first visit has the notice.
static float PinvaleTimeCount = 0.0f;

static const char16_t PinvaleNotice[] = u"Pinvale Bowling \u00A9 2026 the Pinvale team";

static const int kTitleFont = FONT_ARIALBD;
static const int kTitleTextSize = 19;
static const float kTitleTextY = 0.85f;  // the middle of the line
static const int kPressStartText = 170;

void PinvaleLoadTextures()
{
    RwImageSetPath("ART\\INTRO\\");
    SplashFreePicture(&PinvaleImage, &PinvaleRaster);
    SplashReadPicture("PinvaleLoadTextures", "TITLE.BMP", &PinvaleImage, &PinvaleRaster);
}

void PinvaleInit()
{
    RwImageSetPath("ART\\INTRO\\");
    SplashFreePicture(&PinvaleImage, &PinvaleRaster);
    SplashReadPicture("PinvaleInit", "TITLE.BMP", &PinvaleImage, &PinvaleRaster);
    DemoCountdownReset();
    FadeSetState(FADE_IN);
}

int PinvaleHandle()
{
    if (InputCheck(PADID_ALL, IM_ANYINPUT, 0)) {
        DemoCountdownReset();
    } else if (DemoCountdownComplete()) {
        FadeSetState(FADE_OUT);
        GameMode = GM_DEMO;
    }
    if (PinvaleTimeCount < static_cast<float>(TITLE_PROMPT_FRAMES)) {
        PinvaleTimeCount += deltaTime;
        DemoCountdownReset();
    } else if (InputCheck(CurrentPad, IM_STARTGAME, 1)) {
        PlaySFX(static_cast<SFXENUM>(1), 3, 0x1000, 1.0f, 1.0f);
        FadeSetState(FADE_OUT);
    }
    return FadeComplete();
}

// One line of the title font, centred across the screen with its middle at kTitleTextY.
static void DrawTitleLine(const char16_t* text, const RGBAStruct& colour)
{
    RwCamera* camera = IntroWorldPointer ? IntroWorldPointer->camera : nullptr;
    if (!text || !camera)
        return;
    Font_SetSize(kTitleFont, kTitleTextSize);
    Font_SetRGBA(kTitleFont, colour.r, colour.g, colour.b, colour.a);
    Font_SetDropShadow(kTitleFont, 0.0f, 0.0f, 1.0f);
    const float x = 0.5f - Font_GetWidthFloat(text, kTitleFont) / 2.0f;
    const float baseline = kTitleTextY + Font_GetOffsetFloat(kTitleFont) / 2.0f;
    Font_DrawStrFloat(text, kTitleFont, camera, x, baseline);
}

void PinvaleRender()
{
    // The shell skips the Handle while the message box is up; the idle countdown is held full
    // meanwhile, so it starts again from 1800 when the box closes.
    if (GameErrorDisplay)
        DemoCountdownReset();
    RenderStart(IntroWorldPointer, 1);
    RGBAStruct black = {0, 0, 0, 255};
    RenderQuad(nullptr, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, &black, nullptr, 0);
    SplashDrawRaster(PinvaleRaster, Scale2DX(0.88f), Scale2DY(0.9f));
    if (PinvaleTimeCount < static_cast<float>(TITLE_NOTICE_FRAMES)) {
        DrawTitleLine(PinvaleNotice, RGBAStruct{255, 255, 255, 255});
    } else if (PinvaleTimeCount >= static_cast<float>(TITLE_PROMPT_FRAMES)) {
        RGBAStruct pulse;
        MenuButtonPulseSelectRGBA(&pulse, nullptr, &MenuStyle[1]);
        DrawTitleLine(TextGetString(kPressStartText), pulse);
    }
    RenderEnd(IntroWorldPointer, 1);
}

void PinvaleDestroy() { SplashFreePicture(&PinvaleImage, &PinvaleRaster); }
