// Menu toolkit: every menu and message box is a MenuStruct (a style, an optional headline, a
// word-wrapped message, up to ten items of seven kinds and an optional sub-text) laid out as a
// box whose size is recomputed whenever its content changes. MenuDraw draws it each frame,
// MenuProcess runs one frame of its input. The modal error box (GameErrorMenu) is one global menu
// that the frame hub draws over everything and processes with every controller while it is up.
//
// Coordinates are normalised to the screen (0..1, y down); texts are not copied: a menu keeps the
// pointers it is given, so the texts must live as long as the menu shows them.
#pragma once
#include "GCN/pad.h"
#include "shell/ortho.h"

struct RwTexture;
struct MenuStruct;

enum { MENU_MAX_ITEMS = 10 };

// A text style: font and size, colour 0-255, drop shadow as Font_SetDropShadow takes it.
struct MenuTextStyle {
    int font;
    int size;
    int red, green, blue, alpha;
    float shadowX, shadowY, shadowScale;
};

struct MenuColour {
    int red, green, blue, alpha;
};

struct MenuStyleInfoStruct {
    MenuTextStyle headline;
    MenuTextStyle message;  // also the sub-text
    MenuTextStyle items;
    MenuColour selected;            // the active item pulses to it
    MenuColour prohibited;          // a prohibited item
    MenuColour prohibitedSelected;  // a prohibited active item pulses to it
    MenuColour background1;
    MenuColour background2;
    float firstMargin;  // not read by the toolkit
    float verticalGap;
    float sideInset;
    float topBottomInset;
    void (*drawBackground)(MenuStruct*);  // called first by MenuDraw; NULL: no background
    RwTexture* backgroundTexture;         // used by the full-raster background
};

struct MenuItemStruct {
    void (*draw)(MenuStruct*, int index, float x, float y);  // y: top of the item's line
    int (*process)(MenuStruct*, int index);
    float (*getWidth)(MenuStruct*, int index);
    float (*getHeight)(MenuStruct*, int index);
    void (*callback)(int index);  // the owner's reaction (NULL: none)
    int prohibited;
    float* shown;  // meter: the bar's start as a fraction of the inner width
    int* value;    // integer, bool, toggle, meter; string entry: the editing flag
    int min, max;  // integer and meter; a toggle keeps its number of choices in max
    const char16_t* label;
    const char16_t* const* names;  // toggle: the names of its choices
    const char16_t* text;          // string entry: the text shown
};

struct MenuStruct {
    MenuStyleInfoStruct style;  // a copy
    MenuItemStruct items[MENU_MAX_ITEMS];
    int itemCount;
    int activeItem;  // -1: none highlighted (brought into range by MenuProcess)
    int unused;      // -1 after MenuInitialize
    float x, y;      // top-left corner
    float width, height;
    float minWidth, minHeight;
    const char16_t* headline;
    const char16_t* message;
    const char16_t* subText;
    float messageHeight;
    int disabled;         // input ignored
    int cancelAllowed;    // B cancels the menu
    int showHelp;         // the second argument of the last MenuDraw
    int cancelRequested;  // set by MenuCancel, consumed by MenuProcess
};

enum { MENU_STYLE_COUNT = 5 };
// The five preset styles: 0 plaque, 1 screw panel, 2 full raster, 3 none, 4 box.
extern MenuStyleInfoStruct MenuStyle[MENU_STYLE_COUNT];

// --- records and layout ----------------------------------------------------------------------
void MenuInitialize(MenuStruct* menu);
void MenuSetStyle(MenuStruct* menu, const MenuStyleInfoStruct* style);
void MenuSetHeadline(MenuStruct* menu, const char16_t* headline);
void MenuSetMessage(MenuStruct* menu, const char16_t* message);
void MenuSetSubText(MenuStruct* menu, const char16_t* subText);
void MenuSetMinWidth(MenuStruct* menu, float width);
void MenuSetMinHeight(MenuStruct* menu, float height);
void MenuSetPosition(MenuStruct* menu, float x, float y);
void MenuSetActiveItem(MenuStruct* menu, int index);
int MenuGetActiveItem(MenuStruct* menu);
int MenuGetItemCount(MenuStruct* menu);
float MenuGetWidth(MenuStruct* menu);
float MenuGetHeight(MenuStruct* menu);
// The controller mask given to the last MenuProcess.
PadID MenuGetPad();
// An index outside 0..count-1 is ignored.
void MenuProhibitItem(MenuStruct* menu, int index, int flag);
// The item's index, or -1 when the menu is full.
int MenuAddItem(MenuStruct* menu, const MenuItemStruct* item);
int MenuAddButton(MenuStruct* menu, const char16_t* label, void (*callback)(int));
int MenuAddActiveItem(MenuStruct* menu, const char16_t* label, void (*callback)(int));
int MenuAddInteger(MenuStruct* menu, const char16_t* label, int* value, int min, int max, void (*callback)(int));
int MenuAddBool(MenuStruct* menu, const char16_t* label, int* value, void (*callback)(int));
int MenuAddToggle(MenuStruct* menu, const char16_t* label, int* value, int count, const char16_t* const* names,
                  void (*callback)(int));
int MenuAddStringEntry(MenuStruct* menu, const char16_t* label, const void* text, int* value, void (*callback)(int));
int MenuAddMeter(MenuStruct* menu, const char16_t* label, float* shown, int* value, int min, int max,
                 void (*callback)(int));
// Removes one item (an index at or past the last removes the last; a negative index nothing).
void MenuRemoveItem(MenuStruct* menu, int index);
void MenuRemoveAllItems(MenuStruct* menu);
void MenuComputeSize(MenuStruct* menu);

// --- drawing ---------------------------------------------------------------------------------
// With showHelp non-zero the menu also adds its help-bar hints and becomes MenuCancel's target.
void MenuDraw(MenuStruct* menu, int showHelp);
void MenuButtonDraw(MenuStruct* menu, int index, float x, float y);
void MenuIntegerDraw(MenuStruct* menu, int index, float x, float y);
void MenuBoolDraw(MenuStruct* menu, int index, float x, float y);
void MenuToggleDraw(MenuStruct* menu, int index, float x, float y);
void MenuStringEntryDraw(MenuStruct* menu, int index, float x, float y);
void MenuMeterDraw(MenuStruct* menu, int index, float x, float y);
// The colour of the active item this frame (pulsing with totalTime).
void MenuButtonPulseSelectRGBA(RGBAStruct* out, const MenuItemStruct* item, const MenuStyleInfoStruct* style);
void MenuDrawBGPlaque(MenuStruct* menu);
void MenuDrawBGScrewPanel(MenuStruct* menu);
void MenuDrawScrewPanel(float left, float top, float right, float bottom);
void MenuDrawBGBox(MenuStruct* menu);
void MenuDrawBGRasterFull(MenuStruct* menu);
// The press-to-continue line at the bottom of the match views; at most once per frame.
void MenuDrawScreenPrompt();

// --- input -----------------------------------------------------------------------------------
// 0 when the menu was cancelled this frame, else 1.
int MenuProcess(MenuStruct* menu, PadID pad);
int MenuButtonProcess(MenuStruct* menu, int index);
int MenuActiveItemProcess(MenuStruct* menu, int index);
int MenuIntegerProcess(MenuStruct* menu, int index);
int MenuBoolProcess(MenuStruct* menu, int index);
int MenuToggleProcess(MenuStruct* menu, int index);
int MenuStringEntryProcess(MenuStruct* menu, int index);
// Hint callbacks: cancel the menu last drawn with hints; act on the next button as if A.
int MenuCancel(int);
int MenuButtonHelpSelect(int);

// Set once the first accepted button press has reseeded the random generator.
extern int RandomSeeded;
extern int MenuButtonHelpSelected;

// --- the modal error box ---------------------------------------------------------------------
extern MenuStruct GameErrorMenu;
extern int GameErrorDisplay;    // 1 while the box is shown
extern float GameErrorTimeOut;  // frames left before it closes itself; 0: no time-out
extern char16_t SelectString[12];
extern char16_t GameErrorButtonString[32];  // for the flows that raise the box to format a label

void GameErrorMenuCreate(const char16_t* headline, const char16_t* message);
void GameErrorMenuActivate(float timeOut);
void GameErrorMenuDeactivate(int);
