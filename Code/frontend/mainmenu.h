// The front end's shared stage and its home screen (GameMode 4): the menu world IntroWorld used by
// every front-end screen, the scrolling tiled backdrop, and the main menu with its state machine
// MainMenuMode (1 game-mode menu, 4 options over the main-menu picture; 2, 3 and 5-13 the bowler
// roster and profile dialogs of the roster module), the game-mode menu, the options and the card
// boxes the options raise, with the format, erase and retry boxes all main-menu card dialogs share.
#pragma once
#include "GCN/memcard.h"
#include "GCN/pad.h"
#include "menu/menu.h"
#include "shell/rware.h"

struct RwTexture;
struct RwImage;
struct RwRaster;
struct RpClump;

enum {
    MAINMENU_GAMEMODES = 1,  // MainMenuMode: the game-mode menu
    MAINMENU_SETUP = 2,      // the bowler setup (roster module)
    MAINMENU_OPTIONS = 4,
    MAINMENU_SAVEMENU = 6,     // save: choose the card
    MAINMENU_BUSY = 8,         // a save or format under way
    MAINMENU_LOADCONFIRM = 10  // load: the confirmation question
};

// OptionsMenu rows.
enum {
    OPTIONS_MUSIC = 0,
    OPTIONS_MUSICVOLUME = 1,
    OPTIONS_SFXVOLUME = 2,
    OPTIONS_AUTOSAVE = 3,
    OPTIONS_BIGHEAD = 4,
    OPTIONS_OIL = 5,
    OPTIONS_CREDITS = 6,
    OPTIONS_DONE = 7
};

// AddBowlerMenu rows.
enum { SETUP_ADD = 0, SETUP_LOAD = 1, SETUP_ADDCPU = 2, SETUP_EDIT = 3, SETUP_REMOVE = 4, SETUP_PLAY = 5 };

// --- the menu world and the graphics ----------------------------------------------------------
extern _BSPWorld IntroWorld;
extern _BSPWorld* const IntroWorldPointer;

// The backdrop tile (also drawn by the fade plane in tile mode) and the menu box frame pieces
// (read by the menu toolkit); NULL while the front end is not loaded.
extern RwTexture* BackgroundTile;
extern RwTexture* BoxCornerTexture;
extern RwTexture* BoxLineTexture;
extern RwImage* MainMenuImage;
extern RwRaster* MainMenuRaster;  // the main-menu picture; NULL when it could not be made
extern RpClump* AddBowlerObject;  // the picture frame behind the roster menus
extern RpClump* SignHighPart;     // the turning sign of the main-menu picture
extern RpClump* SignPole1;

// --- screen state -----------------------------------------------------------------------------
extern int MainMenuMode;
extern int FadeToMode;         // state entered when the fade-out completes; 0 none
extern int NonFadeExit;        // MainMenuRender's result on frames without a completed fade
extern int MainMenuGameState;  // GameModeID of the next match, 10..15
extern int ExitingOptionsMenu;
extern int BigHeadButtonIndex;
extern int MusicSchemeTemp, MusicVolumeTemp, EffectVolumeTemp, AutoSaveStatusTemp, BigHeadModeTemp, OilDispersionTemp;
extern PadID LastMainMenuButton;  // the controller that chose "Play Game"
extern float LastBGTileRenderTime;
extern float UVAdd;

// The "Autosave" option, AutoSaveStatus, is defined here and declared with the card service that
// switches it off (GCN/memcard.h). Music, volumes, big-head mode and oil dispersion belong to the
// audio, bowler and oil modules.

// The nine menus, rebuilt by MainMenuInit.
extern MenuStruct MainMenu;
extern MenuStruct OptionsMenu;
extern MenuStruct AddBowlerMenu;
extern MenuStruct MyLoadMenu;
extern MenuStruct SaveMenu;
extern MenuStruct EditBowlerMenu;
extern MenuStruct EditPlayerDisplay;
extern MenuStruct BowlerDisplay;
extern MenuStruct MemoryCardDisplay;

// --- the world and the loads ------------------------------------------------------------------
// Builds IntroWorld (world, camera, two lights), a new current texture dictionary; applies the
// music settings. Called when the front end is entered, before its archives are read.
void MenuWorldInit();
// The lights, camera and world of IntroWorld alone.
void MainMenuWorldDestroy();
// With "GCNFUCS/MAINMENU.FUC" open: font 3 at 16 and the textures and picture of "ART\INTRO\".
void MainMenuLoadTextures();
// The overlay, sign and pole models; MainMenuMode 1, FadeToMode 0.
void MainMenuLoadGeometry();
// Frees the graphics and IntroWorld and every texture dictionary (leaving the front end).
void MainMenuDestroy();

// --- the screen -------------------------------------------------------------------------------
void MainMenuInit();
// One frame: draws and runs the machine; 1 on the frame a fade-out completes, else NonFadeExit.
int MainMenuRender();
// Runs even while the modal error box is up: the Autosave row, the idle countdown, the card service.
void MainMenuHandle();
// The scrolling tiled backdrop, once per frame however often it is called (world unused).
void RenderMainMenuBackgroundTiles(_BSPWorld* world, RwTexture* texture, int alpha);
// 1 in the states drawn over the main-menu picture (1 and 4).
int MainMenuIsMainMenu();
// Draws one more main-menu frame (the card flows show their box before the card is touched).
void MainMenuDrawFrame();

// Menu actions (the argument is the item index).
void MainMenuSetGameMode(int item);
void MainMenuSetOptions(int item);
void MainMenuSetMusicVolume(int item);
void MainMenuCredits(int item);
void MainMenuCompleted(int item);
void MainMenuReturnToMainMenu(int item);

// --- the card boxes ---------------------------------------------------------------------------
void MainMenuSetMainMenu(int item);  // the options' "Done"
void MainMenuSaveSettingsCallback(DEVICERESULT result);
void MainMenuSaveSettingsCallbackKillBox(DEVICERESULT result);
void AutoSaveToggleCallback(int item);
void AutoSaveToggleConfirm(int item);
void AutoSaveToggleCancel(int item);
void AutoSaveDisableSave(int item);
void MainMenuFormatCancel(int item);
void MainMenuFormatPrompt(int item);
void MainMenuFormatPromptSettings(int item);
void MainMenuFormatCard(int item);
void MainMenuFormatCardSettings(int item);
void MainMenuFormatCallbackSettings(DEVICERESULT result);
void MainMenuEraseFile(int item);
void MainMenuEraseFileSetting(int item);

// The shared boxes (raised in place of whatever the box showed). `withoutSaving` is the action of
// "Continue without saving" (or "... loading" when `loading` is set); `format` the action of
// "Format Memory Card".
void MainMenuFormatNotice(void (*format)(int), void (*withoutSaving)(int), int loading);
void MainMenuDamagedNotice(void (*withoutSaving)(int), int loading);
void MainMenuWrongDeviceNotice(void (*withoutSaving)(int), int loading);
void MainMenuFormatQuestion(void (*yes)(int));
void MainMenuBowlersEraseNotice(void (*withoutSaving)(int), int loading);
void MainMenuSettingsEraseNotice(void (*withoutSaving)(int));
void MainMenuErasedNotice();
// The save-failure notice for a DEVICERESULT: "Continue without saving" and "Retry".
void MainMenuSaveFailureNotice(int result);
// Its message for a DEVICERESULT.
const char16_t* MainMenuSaveFailureMessage(int result);
// The free-space notice, widened to 0.75 of the screen.
void MainMenuFreeSpaceNotice(const char16_t* message);
// The format-failure notice: one button (text 15) doing MainMenuFormatCancel.
void MainMenuFormatFailureNotice();
