// The in-game pause: Start on the bowler's controller opens PauseMenu over the darkened scene;
// an entry may open a second menu (PauseSubMenu) or a full-screen pause page that takes over
// drawing and input until it calls one of the page callbacks. The shot sequence builds the menu
// for each shot and calls PauseMenuSelection every frame.
#pragma once
#include "GCN/pad.h"
#include "menu/menu.h"

struct _MYBOWLER;

// The style of both pause menus, the in-game help bar, the screen prompt and the score screens:
// preset 1 in the front end, preset 2 with the stage's fonts during a match.
extern MenuStyleInfoStruct PauseMenuStyle;
extern MenuStruct PauseMenu;
extern MenuStruct PauseSubMenu;
extern int PauseMenuActive;     // 1 while the game is paused
extern int PauseSubMenuActive;  // 1 while the second menu is shown instead of the first
extern PadID PausePad;          // the controller that opened the pause
// The pause page in force (NULL: the menus).
extern void (*ScreenFunctionCallback)(_MYBOWLER*);

void PauseMenuCreate(const char16_t* headline);
void PauseMenuInsertItem(const char16_t* label, void (*callback)(int));
void PauseMenuInsertItemInteger(const char16_t* label, int* value, int min, int max, void (*callback)(int));
// minWidth 0 keeps the minimum width the sub-menu had.
void PauseSubMenuCreate(const char16_t* headline, float minWidth);
void PauseSubMenuSetMessage(const char16_t* message);
void PauseSubMenuInsertItem(const char16_t* label, void (*callback)(int));
void PauseSubMenuInsertItemInteger(const char16_t* label, int* value, int min, int max, void (*callback)(int));
void PauseSubMenuInsertItemToggle(const char16_t* label, int* value, int count, const char16_t* const* names,
                                  void (*callback)(int));
void PauseSubMenuActivate(int activeItem);
void PauseSubMenuEnd(int);
void PauseMenuActivate(int activeItem, int pauseAudio);
void PauseMenuEnd(int);
void PauseMenuSetScreen(void (*screen)(_MYBOWLER*));
int PauseMenuIsPaused();
void PauseGame();
void ResumeGame();

// Pause-page callbacks; each blocks input for 30 frames and returns 1.
int PauseScreenCancel(int);    // back to the pause menu
int PauseScreenComplete(int);  // play resumes
int PauseScreenEndGame(int);   // play resumes with the fade-out that ends the match

// Flushes the text buffer, then darkens the whole frame.
void PauseTranslucentBackground();
// The per-frame pause logic: page, input, drawing.
void PauseMenuSelection(_MYBOWLER* bowler);

// The in-game interface style of a stage (start of every game): PauseMenuStyle from preset 2
// with the stage's fonts, and the score-screen fonts.
void PauseMenuSetInGameStyle(int level);
