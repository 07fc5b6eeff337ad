// The in-game pause menu, its sub-menu and pause pages, and the in-game interface style.
#include "menu/pausemenu.h"

#include <cstdint>
#include <initializer_list>

#include "GCN/audio.h"
#include "frontend/autosave.h"
#include "bowler/bowler.h"
#include "rwcore.h"
#include "menu/fade.h"
#include "text/font.h"
#include "shell/input.h"
#include "shell/main.h"
#include "match/scene.h"
#include "standin/standin.h"

// Runs the pause screen as a state machine stepped by PauseMenuSelection: a page callback takes
// the whole frame if one is set, otherwise input goes to the sub-menu, then the pause menu, then
// the check for the pause button. The rest of the code fills the two global menus and moves the
// shared flags and page pointer that this step reads. A menu is built in a fixed order: create,
// insert items, activate. Creating copies PauseMenuStyle, so a later style change does not reach a
// menu already built, and activating centres the box by its size at that moment.
enum { SFX_MENU_ACCEPT = 1, SFX_MENU_CANCEL = 2 };

// Preset 1 as stored: the front end's style until a match sets the stage's.
MenuStyleInfoStruct PauseMenuStyle = {{3, 30, 96, 160, 160, 255, 0.003f, 0.005f, 1.0f},
                                      {1, 18, 248, 248, 248, 255, 0.003f, 0.005f, 1.0f},
                                      {1, 19, 232, 232, 232, 255, 0.003f, 0.005f, 1.0f},
                                      {255, 255, 0, 255},
                                      {120, 120, 120, 255},
                                      {136, 136, 0, 255},
                                      {192, 0, 160, 128},
                                      {64, 0, 48, 128},
                                      0.03f,
                                      0.014f,
                                      0.04f,
                                      0.035f,
                                      MenuDrawBGScrewPanel,
                                      nullptr};

MenuStruct PauseMenu;
MenuStruct PauseSubMenu;
int PauseMenuActive = 0;
int PauseSubMenuActive = 0;
// The controller mask passed to MenuProcess for both menus; replaced by the last input device when
// the pause button opens the menu.
PadID PausePad = PADID_ALL;
// While non-null, this page replaces both menus, in input and in drawing.
void (*ScreenFunctionCallback)(_MYBOWLER*) = nullptr;

static void Sound(int sfx) { PlaySFX(sfx, AUDIO_NO_ID, 0, 0.0f, 0.0f); }

// Halves the free space on each axis: a box 0.4 wide starts at x = 0.5 - 0.2 = 0.3. The result
// goes stale if the menu's content changes afterwards.
static void Centre(MenuStruct* menu)
{
    MenuSetPosition(menu, 0.5f - MenuGetWidth(menu) / 2.0f, 0.5f - MenuGetHeight(menu) / 2.0f);
}

void PauseMenuCreate(const char16_t* headline)
{
    MenuInitialize(&PauseMenu);
    MenuSetStyle(&PauseMenu, &PauseMenuStyle);
    MenuSetHeadline(&PauseMenu, headline);
    // Must follow MenuSetStyle, which overwrites the menu's whole style, texture pointer included.
    PauseMenu.style.backgroundTexture = PauseCard;
    // A page left set would keep PauseMenuSelection from ever reaching the new menu.
    ScreenFunctionCallback = nullptr;
}

void PauseMenuInsertItem(const char16_t* label, void (*callback)(int)) { MenuAddButton(&PauseMenu, label, callback); }

void PauseMenuInsertItemInteger(const char16_t* label, int* value, int min, int max, void (*callback)(int))
{
    MenuAddInteger(&PauseMenu, label, value, min, max, callback);
}

void PauseSubMenuCreate(const char16_t* headline, float minWidth)
{
    MenuInitialize(&PauseSubMenu);
    MenuSetStyle(&PauseSubMenu, &PauseMenuStyle);
    MenuSetHeadline(&PauseSubMenu, headline);
    // Zero means no request, leaving the minimum width as MenuInitialize set it.
    if (minWidth != 0.0f)
        MenuSetMinWidth(&PauseSubMenu, minWidth);
    PauseSubMenu.style.backgroundTexture = PauseCard;
    ScreenFunctionCallback = nullptr;  // as PauseMenuCreate: a page that opens a sub-menu gives way to it
}

void PauseSubMenuSetMessage(const char16_t* message) { MenuSetMessage(&PauseSubMenu, message); }

void PauseSubMenuInsertItem(const char16_t* label, void (*callback)(int))
{
    MenuAddButton(&PauseSubMenu, label, callback);
}

void PauseSubMenuInsertItemInteger(const char16_t* label, int* value, int min, int max, void (*callback)(int))
{
    MenuAddInteger(&PauseSubMenu, label, value, min, max, callback);
}

void PauseSubMenuInsertItemToggle(const char16_t* label, int* value, int count, const char16_t* const* names,
                                  void (*callback)(int))
{
    MenuAddToggle(&PauseSubMenu, label, value, count, names, callback);
}

// Call after the last insert, since centring uses the size the items and message have given the
// box.
void PauseSubMenuActivate(int activeItem)
{
    PauseSubMenuActive = 1;
    MenuSetActiveItem(&PauseSubMenu, activeItem);
    Centre(&PauseSubMenu);
}

// The ignored int gives this the item callback signature, so a button can close the sub-menu
// directly; the pause menu underneath stays active.
void PauseSubMenuEnd(int) { PauseSubMenuActive = 0; }

void PauseMenuActivate(int activeItem, int pauseAudio)
{
    PauseMenuActive = 1;
    MenuSetActiveItem(&PauseMenu, activeItem);
    Centre(&PauseMenu);
    if (pauseAudio)
        PauseAudio();
    Sound(SFX_MENU_ACCEPT);
}

void PauseMenuEnd(int)
{
    // Without this check, a call with no menu up would still resume the audio.
    if (!PauseMenuActive)
        return;
    PauseMenuActive = 0;
    PauseSubMenuActive = 0;
    ResumeAudio();
}

// Set the page after creating a menu, because both create functions clear it.
void PauseMenuSetScreen(void (*screen)(_MYBOWLER*)) { ScreenFunctionCallback = screen; }
int PauseMenuIsPaused() { return PauseMenuActive; }
// Changes the flag alone; audio, position and highlighted item stay as they are.
void PauseGame() { PauseMenuActive = 1; }
void ResumeGame() { PauseMenuActive = 0; }

int PauseScreenCancel(int)
{
    InputBlock(30);
    Sound(SFX_MENU_CANCEL);
    // PauseMenuActive is untouched, so the next PauseMenuSelection goes back to the menu the page
    // was covering.
    ScreenFunctionCallback = nullptr;
    return 1;
}

int PauseScreenComplete(int)
{
    InputBlock(30);
    Sound(SFX_MENU_ACCEPT);
    ScreenFunctionCallback = nullptr;
    PauseMenuEnd(0);
    return 1;
}

int PauseScreenEndGame(int)
{
    InputBlock(30);
    Sound(SFX_MENU_ACCEPT);
    ScreenFunctionCallback = nullptr;
    PauseMenuEnd(0);
    // While the fade state is FADE_OUT, PauseMenuSelection also refuses to open the pause menu
    // again.
    FadeSetState(FADE_OUT);
    return 1;
}

// RwRenderStateSet takes every value as a void pointer; going through intptr_t matches the
// pointer's width.
static void* StateValue(intptr_t v) { return reinterpret_cast<void*>(v); }

void PauseTranslucentBackground()
{
    Font_RenderBuffer(1);
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, StateValue(FALSE));
    // No texture: the quad takes its colour from the vertices alone, so the zero U and V below
    // have no effect.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwRenderStateSet(rwRENDERSTATESHADEMODE, StateValue(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, StateValue(TRUE));
    RwCamera* camera = RwCameraGetCurrentCamera();
    const float z = RwIm2DGetNearScreenZ();
    const float nearPlane = camera ? RwCameraGetNearClipPlane(camera) : 1.0f;
    // Falls back to 1 when there is no camera or its near plane is not positive, avoiding a
    // division by zero.
    const float rhw = nearPlane > 0.0f ? 1.0f / nearPlane : 1.0f;
    const float w = Scale2DX(1.0f), h = Scale2DY(1.0f);
    const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, h}, {w, h}, {w, 0.0f}};
    RwIm2DVertex v[4];
    for (int i = 0; i < 4; i++) {
        RwIm2DVertexSetScreenX(&v[i], corners[i][0]);
        RwIm2DVertexSetScreenY(&v[i], corners[i][1]);
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], rhw);
        RwIm2DVertexSetU(&v[i], 0.0f, rhw);
        RwIm2DVertexSetV(&v[i], 0.0f, rhw);
        // Black at alpha 200 of 255, so with ordinary alpha blending about 22% of the scene shows
        // through.
        RwIm2DVertexSetIntRGBA(&v[i], 0, 0, 0, 200);
    }
    // Splits the rectangle along the diagonal from corner 0 to corner 2, giving two triangles with
    // the same winding.
    RwIm2DVertex tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, tri, 6);
}

// Relies on the front-end modes being contiguous in the enum from GM_MAINMENU to GM_QUIT.
static bool FrontEndScreen(int mode) { return mode >= GM_MAINMENU && mode <= GM_QUIT; }

void PauseMenuSelection(_MYBOWLER* bowler)
{
    if (ScreenFunctionCallback) {
        ScreenFunctionCallback(bowler);
        return;
    }
    // This gates input only; an active menu is still drawn below while an autosave is in progress.
    if (AutoSaveGetStatus() == 0 && GameMode != GM_DEMO) {
        if (PauseSubMenuActive) {
            if (!MenuProcess(&PauseSubMenu, PausePad))
                PauseSubMenuActive = 0;
        } else if (PauseMenuActive) {
            const int kept = MenuProcess(&PauseMenu, PausePad);
            const bool start = InputCheck(PausePad, IM_PAUSEGAME, 1) != nullptr;
            if (start)
                Sound(SFX_MENU_CANCEL);
            // PauseMenuActive is tested again because an item callback run by MenuProcess may
            // already have closed the menu through PauseMenuEnd, which resumes the audio itself.
            if ((!kept || start) && PauseMenuActive) {
                PauseMenuActive = 0;
                PauseSubMenuActive = 0;
                ResumeAudio();
            }
        } else if (bowler && FadeGetState() != FADE_OUT && !FrontEndScreen(GameMode) &&
                   InputCheck(bowler->pad, IM_PAUSEGAME, 1)) {
            // Read straight after the successful InputCheck, before other input can change the
            // last device. The steps that follow equal PauseMenuActivate(0, 1).
            PausePad = InputLastDevice();
            PauseMenuActive = 1;
            MenuSetActiveItem(&PauseMenu, 0);
            Centre(&PauseMenu);
            PauseAudio();
            Sound(SFX_MENU_ACCEPT);
        }
    }
    // Drawing follows input, so a menu opened, closed or swapped this frame shows its new state at
    // once. The dark layer goes first to lie behind the box.
    if (PauseMenuActive) {
        PauseTranslucentBackground();
        MenuDraw(PauseSubMenuActive ? &PauseSubMenu : &PauseMenu, 0);
    }
}

// --- the in-game interface style --------------------------------------------------------------

struct StageFonts {
    int headline, headlineSize, message, messageSize;
    int scoreHeadline, scoreHeadlineSize, scoreName, scoreNameSize, scoreNumber, scoreNumberSize;
};

// By stage pair (day and night share a row).
static const StageFonts kStageFonts[8] = {
    {6, 38, 6, 30, 1, 26, 6, 26, 6, 26},       // bowling alley, alien alley
    {8, 26, 8, 18, 8, 24, 8, 16, 8, 16},       // pirate ship
    {10, 24, 10, 20, 10, 22, 10, 16, 10, 14},  // tropical
    {9, 30, 9, 22, 9, 24, 9, 22, 9, 18},       // Egypt
    {4, 32, 4, 26, 4, 30, 4, 22, 4, 22},       // castle
    {5, 30, 5, 24, 5, 28, 5, 20, 5, 20},       // lunar base
    {11, 30, 11, 24, 11, 32, 11, 26, 11, 20},  // western town
    {7, 28, 7, 22, 7, 30, 7, 24, 7, 18},       // Japanese garden
};

void PauseMenuSetInGameStyle(int level)
{
    // Starting from the preset discards the previous stage's changes. On the early return below,
    // the preset's fonts stay and the score fonts keep their earlier values.
    PauseMenuStyle = MenuStyle[2];
    if (level < 0 || level > 15 || Font_GetLanguage() != LANGUAGE_ENGLISH)
        return;
    // Two levels share a row: 6 and 7 both give row 3, headline font 9 at size 30. The range check
    // above keeps the index within 0 to 7.
    const StageFonts& f = kStageFonts[level / 2];
    MenuTextStyle& headline = PauseMenuStyle.headline;
    MenuTextStyle& message = PauseMenuStyle.message;
    MenuTextStyle& items = PauseMenuStyle.items;
    headline.font = f.headline;
    headline.size = f.headlineSize;
    message.font = f.message;
    message.size = f.messageSize;
    headline.shadowX = headline.shadowY = 0.0f;
    message.shadowX = message.shadowY = 0.0f;
    // Row 2 of the table; this must come after the shadows are zeroed, or its offsets would be
    // lost.
    if (level == 4 || level == 5) {
        for (MenuTextStyle* s : {&headline, &message}) {
            s->red = s->green = s->blue = 232;
            s->alpha = 255;
            s->shadowX = -0.005f;
            s->shadowY = -0.003f;
        }
        PauseMenuStyle.selected = {232, 232, 0, 255};
    }
    // Copied after the stage override so that items inherit its colour and shadow too; shadowScale
    // is not copied and stays the preset's.
    items.font = message.font;
    items.size = message.size;
    items.red = message.red;
    items.green = message.green;
    items.blue = message.blue;
    items.alpha = message.alpha;
    items.shadowX = message.shadowX;
    items.shadowY = message.shadowY;
    ScoreHeadlineFont = static_cast<FONT>(f.scoreHeadline);
    ScoreHeadlineFS = f.scoreHeadlineSize;
    ScoreNameFont = static_cast<FONT>(f.scoreName);
    ScoreNameFS = f.scoreNameSize;
    ScoreNumberFont = static_cast<FONT>(f.scoreNumber);
    ScoreNumberFS = f.scoreNumberSize;
}
