// Menu toolkit: records and styles. (Minimal for now: the style records and the presets that the
// font and help-bar modules read; the menu module extends this header.)
#pragma once

struct RwTexture;
struct MenuStruct;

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
    MenuColour selected;
    MenuColour prohibited;
    MenuColour prohibitedSelected;
    MenuColour background1;
    MenuColour background2;
    float firstMargin;
    float verticalGap;
    float sideInset;
    float topBottomInset;
    void (*drawBackground)(MenuStruct*);
    RwTexture* backgroundTexture;
};

// Non-zero while the modal error menu is shown.
extern int GameErrorDisplay;

enum { MENU_STYLE_COUNT = 5 };
// The five preset styles.
extern MenuStyleInfoStruct MenuStyle[MENU_STYLE_COUNT];
