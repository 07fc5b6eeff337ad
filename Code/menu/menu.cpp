// Menu toolkit: records, item kinds, layout, drawing, input and the modal error box.
#include "menu/menu.h"

#include "GCN/audio.h"
#include "GCN/gcn.h"
#include "rwcore.h"
#include "shell/debug.h"
#include "menu/fade.h"
#include "text/font.h"
#include "shell/input.h"
#include "shell/main.h"
#include "menu/pausemenu.h"
#include "shell/random.h"
#include "text/textstring.h"
#include "menu/helpbar.h"
#include "frontend/mainmenu.h"  // the box frame pieces
#include "match/scene.h"
#include "standin/standin.h"

// Builds, measures, draws and runs menus made of items that carry their own function pointers for
// size, drawing and input. The setters and adders recompute the menu's size at once; then, each
// frame, MenuDraw walks the items from top to bottom and MenuProcess passes input to the active
// one. Hints added while drawing can call back into MenuCancel or MenuButtonHelpSelect, which
// leave a flag for the next MenuProcess instead of acting at once. The pad, the menu last drawn
// with hints and the font settings are shared by all menus. The error box at the end is an
// ordinary menu with a display flag that also affects fading.
enum { SFX_MENU_MOVE = 0, SFX_MENU_ACCEPT = 1, SFX_MENU_CANCEL = 2 };
enum {
    TEXT_CANCEL = 74,
    TEXT_CHANGE = 75,
    TEXT_EDIT = 163,
    TEXT_OFF = 164,
    TEXT_ON = 165,
    TEXT_MENU_ENTRY = 167,
    TEXT_PROMPT = 168,
    TEXT_PROMPT_DEMO = 169
};

// Entry 0 is the style MenuInitialize gives a menu, and HelpDrawText takes its front-end colours
// from entry 1, so the order matters. Menus hold a copy of an entry: a later change to this table
// does not reach a menu that is already set up.
MenuStyleInfoStruct MenuStyle[MENU_STYLE_COUNT] = {
    {{1, 28, 64, 202, 242, 255, 0.003f, 0.005f, 1.0f},
     {1, 18, 248, 248, 248, 255, 0.003f, 0.005f, 1.0f},
     {1, 18, 224, 224, 224, 255, 0.003f, 0.005f, 1.0f},
     {255, 255, 0, 255},
     {120, 120, 120, 255},
     {136, 136, 0, 255},
     {0, 59, 76, 255},
     {0, 59, 76, 255},
     0.03f,
     0.035f,
     0.04f,
     0.04f,
     MenuDrawBGPlaque,
     nullptr},
    {{3, 30, 96, 160, 160, 255, 0.003f, 0.005f, 1.0f},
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
     nullptr},
    {{6, 38, 1, 1, 1, 255, 0.0f, 0.0f, 1.0f},
     {6, 24, 1, 1, 1, 255, 0.0f, 0.0f, 1.0f},
     {6, 30, 1, 1, 1, 255, 0.0f, 0.0f, 1.0f},
     {255, 0, 0, 255},
     {64, 64, 64, 255},
     {80, 80, 0, 255},
     {255, 255, 255, 255},
     {255, 255, 255, 255},
     0.03f,
     0.017f,
     0.04f,
     0.04f,
     MenuDrawBGRasterFull,
     nullptr},
    {{3, 36, 96, 160, 160, 255, 0.003f, 0.005f, 1.0f},
     {1, 20, 248, 248, 248, 255, 0.003f, 0.005f, 1.0f},
     {1, 22, 232, 232, 232, 255, 0.003f, 0.005f, 1.0f},
     {255, 255, 0, 255},
     {120, 120, 120, 255},
     {136, 136, 0, 255},
     {0, 0, 0, 0},
     {0, 0, 0, 0},
     0.03f,
     0.016f,
     0.04f,
     0.035f,
     nullptr,
     nullptr},
    {{1, 32, 255, 32, 64, 255, 0.003f, 0.005f, 1.0f},
     {1, 20, 248, 248, 248, 255, 0.003f, 0.005f, 1.0f},
     {1, 26, 224, 224, 224, 255, 0.003f, 0.005f, 1.0f},
     {255, 255, 0, 255},
     {120, 120, 120, 255},
     {136, 136, 0, 255},
     {48, 48, 48, 128},
     {32, 32, 32, 128},
     0.03f,
     0.02f,
     0.04f,
     0.06f,
     MenuDrawBGBox,
     nullptr},
};

int RandomSeeded = 0;
int MenuButtonHelpSelected = 0;
// The pad asked by Pressed. MenuProcess sets it on entry, so the item functions need no pad
// argument.
static PadID MenuPad = PADID_ALL;
// The menu last drawn with hints, where MenuCancel leaves its request. It is not owned and is
// still held after drawing, so that menu must outlive its hints.
static MenuStruct* pCurrentMenu = nullptr;
// Blink counter of the string-entry cursor (shared by all entries).
static float sCursorCounter = 0.0f;
static float sPromptLastTime = 0.0f;

MenuStruct GameErrorMenu;
// Non-zero while the error box is up. It halts FadeComplete and lets MenuProcess take input during
// a fade-out.
int GameErrorDisplay = 0;
float GameErrorTimeOut = 0.0f;
char16_t SelectString[12];
char16_t GameErrorButtonString[32];

static void Sound(int sfx) { PlaySFX(sfx, AUDIO_NO_ID, 0, 0.0f, 0.0f); }

static bool ValidItem(const MenuStruct* menu, int index) { return menu && index >= 0 && index < menu->itemCount; }

static RwCamera* Camera() { return RwCameraGetCurrentCamera(); }

static float Max(float a, float b) { return a > b ? a : b; }

// --- records ---------------------------------------------------------------------------------

void MenuInitialize(MenuStruct* menu)
{
    if (!menu)
        return;
    // A copy, so the owner can change this menu's colours or background without touching the table
    // or other menus.
    menu->style = MenuStyle[0];
    for (MenuItemStruct& item : menu->items)
        item = MenuItemStruct{};
    menu->itemCount = 0;
    menu->activeItem = 0;
    menu->unused = -1;
    menu->x = menu->y = 0.0f;
    menu->width = menu->height = 0.0f;
    menu->headline = menu->message = menu->subText = nullptr;
    menu->disabled = 0;
    menu->cancelAllowed = 1;
    menu->showHelp = 0;
    menu->cancelRequested = 0;
}

void MenuSetStyle(MenuStruct* menu, const MenuStyleInfoStruct* style)
{
    if (!menu || !style)
        return;
    menu->style = *style;
    MenuComputeSize(menu);
}

void MenuSetHeadline(MenuStruct* menu, const char16_t* headline)
{
    if (!menu)
        return;
    // Only the pointer is kept, here and for the message and the subtext, so the string must live
    // as long as the menu shows it. NULL removes the part and its height.
    menu->headline = headline;
    MenuComputeSize(menu);
}

void MenuSetMessage(MenuStruct* menu, const char16_t* message)
{
    if (!menu)
        return;
    menu->message = message;
    MenuComputeSize(menu);
}

void MenuSetSubText(MenuStruct* menu, const char16_t* subText)
{
    if (!menu)
        return;
    menu->subText = subText;
    MenuComputeSize(menu);
}

void MenuSetMinWidth(MenuStruct* menu, float width)
{
    if (!menu)
        return;
    menu->minWidth = width;
    MenuComputeSize(menu);
}

void MenuSetMinHeight(MenuStruct* menu, float height)
{
    if (!menu)
        return;
    menu->minHeight = height;
    MenuComputeSize(menu);
}

void MenuSetPosition(MenuStruct* menu, float x, float y)
{
    if (!menu)
        return;
    // No new size is needed: MenuComputeSize uses x just to place the two wrap edges, and the
    // distance between them does not depend on it.
    menu->x = x;
    menu->y = y;
}

void MenuSetActiveItem(MenuStruct* menu, int index)
{
    // The index is stored unchecked; MenuProcess wraps it into range on its next run. Until then a
    // value out of range simply leaves no item highlighted.
    if (menu)
        menu->activeItem = index;
}
int MenuGetActiveItem(MenuStruct* menu) { return menu ? menu->activeItem : -1; }
int MenuGetItemCount(MenuStruct* menu) { return menu ? menu->itemCount : 0; }
float MenuGetWidth(MenuStruct* menu) { return menu ? menu->width : 0.0f; }
float MenuGetHeight(MenuStruct* menu) { return menu ? menu->height : 0.0f; }
PadID MenuGetPad() { return MenuPad; }

void MenuProhibitItem(MenuStruct* menu, int index, int flag)
{
    if (ValidItem(menu, index))
        menu->items[index].prohibited = flag;
}

int MenuAddItem(MenuStruct* menu, const MenuItemStruct* item)
{
    if (!menu || !item)
        return -1;
    if (menu->itemCount >= MENU_MAX_ITEMS) {
        DPRINTF("MenuAddItem():  ATTEMPTED TO OVERLOAD MENU!\n");
        return -1;
    }
    // The record is copied, but the label, value and name pointers in it still belong to the
    // caller. The index returned is the one later passed to the item's callback.
    const int index = menu->itemCount++;
    menu->items[index] = *item;
    MenuComputeSize(menu);
    return index;
}

void MenuRemoveItem(MenuStruct* menu, int index)
{
    if (!menu || index < 0)
        return;
    if (menu->itemCount > 0) {
        // An index past the end removes the last item.
        if (index >= menu->itemCount)
            index = menu->itemCount - 1;
        // Later items move down by one, so indices the owner kept for them go stale: with items 0,
        // 1 and 2, removing 1 turns the old 2 into 1. The active index is left alone and is
        // wrapped by MenuProcess if it now lies past the end.
        for (int i = index; i + 1 < menu->itemCount; i++)
            menu->items[i] = menu->items[i + 1];
        menu->items[--menu->itemCount] = MenuItemStruct{};
    }
    MenuComputeSize(menu);
}

void MenuRemoveAllItems(MenuStruct* menu)
{
    if (menu)
        menu->itemCount = 0;
}

// --- item measuring --------------------------------------------------------------------------

static const MenuTextStyle& ItemStyle(const MenuStruct* menu) { return menu->style.items; }

static float ItemTextWidth(const MenuStruct* menu, const char16_t* text)
{
    const MenuTextStyle& s = ItemStyle(menu);
    // Size is a setting of the font, not of a string, so it has to be set before each measurement;
    // another menu or the help bar may have left a different one.
    Font_SetSize(s.font, s.size);
    return Font_GetWidthFloat(text, s.font);
}

static float ItemHeight(MenuStruct* menu, int)
{
    const MenuTextStyle& s = ItemStyle(menu);
    Font_SetSize(s.font, s.size);
    return Font_GetHeightFloat(s.font);
}

// The inner width of the menu as computed so far.
static float InnerWidth(const MenuStruct* menu) { return menu->width - 2.0f * menu->style.sideInset; }

static float ButtonWidth(MenuStruct* menu, int index) { return ItemTextWidth(menu, menu->items[index].label); }

static float IntegerWidth(MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    char16_t text[128];
    // Measured with the maximum instead of the current value, so the menu does not change width
    // while the player steps the number.
    swprintf(text, u"%s: %d", item.label, item.max);
    return Max(ItemTextWidth(menu, text), InnerWidth(menu));
}

static float BoolWidth(MenuStruct* menu, int index)
{
    char16_t text[128];
    // The OFF text is measured in both states, so switching the item does not resize the menu.
    swprintf(text, u"%s: %s", menu->items[index].label, TextGetString(TEXT_OFF));
    return Max(ItemTextWidth(menu, text), InnerWidth(menu));
}

static float ToggleWidth(MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    float width = 0.0f;
    // The widest name decides, so the box keeps its width whichever choice is shown. With no names
    // or a count of zero the item just takes the inner width.
    for (int i = 0; item.names && i < item.max; i++) {
        char16_t text[128];
        swprintf(text, u"%s: %s", item.label, item.names[i]);
        width = Max(width, ItemTextWidth(menu, text));
    }
    return Max(width, InnerWidth(menu));
}

// The text being typed does not count: a string entry never widens the menu, so the headline,
// another item or the minimum width has to make room for it.
static float StringEntryWidth(MenuStruct* menu, int) { return InnerWidth(menu); }

static float MeterWidth(MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    char16_t text[128];
    swprintf(text, u"%s: ", item.label);
    // Reserves at least one source pixel for each step of the range, behind the label.
    // MenuMeterDraw then stretches the cells over the space it really has.
    const float bar = SourcePixelToFloatX(item.max - item.min);
    return Max(ItemTextWidth(menu, text) + bar, InnerWidth(menu));
}

// --- adding ----------------------------------------------------------------------------------

static MenuItemStruct NewItem(const char16_t* label, void (*callback)(int))
{
    // Value-initialised, so the fields a kind does not set stay zero or NULL; the drawing and
    // input functions test the optional pointers before using them.
    MenuItemStruct item{};
    item.label = label;
    item.callback = callback;
    item.getHeight = ItemHeight;
    return item;
}

int MenuAddButton(MenuStruct* menu, const char16_t* label, void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuButtonDraw;
    item.process = MenuButtonProcess;
    item.getWidth = ButtonWidth;
    return MenuAddItem(menu, &item);
}

int MenuAddActiveItem(MenuStruct* menu, const char16_t* label, void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuButtonDraw;
    // Drawn like a button, but its callback needs no press: it runs on each MenuProcess call that
    // reaches the item while it is active.
    item.process = MenuActiveItemProcess;
    item.getWidth = ButtonWidth;
    return MenuAddItem(menu, &item);
}

int MenuAddInteger(MenuStruct* menu, const char16_t* label, int* value, int min, int max, void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuIntegerDraw;
    item.process = MenuIntegerProcess;
    item.getWidth = IntegerWidth;
    item.value = value;
    item.min = min;
    item.max = max;
    return MenuAddItem(menu, &item);
}

int MenuAddBool(MenuStruct* menu, const char16_t* label, int* value, void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuBoolDraw;
    item.process = MenuBoolProcess;
    item.getWidth = BoolWidth;
    item.value = value;
    return MenuAddItem(menu, &item);
}

int MenuAddToggle(MenuStruct* menu, const char16_t* label, int* value, int count, const char16_t* const* names,
                  void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuToggleDraw;
    item.process = MenuToggleProcess;
    item.getWidth = ToggleWidth;
    item.value = value;
    // The count goes into the maximum field and valid values are 0 to count - 1. The names array
    // is not copied and must hold at least that many strings.
    item.max = count;
    item.names = names;
    return MenuAddItem(menu, &item);
}

int MenuAddStringEntry(MenuStruct* menu, const char16_t* label, const void* text, int* value, void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuStringEntryDraw;
    item.process = MenuStringEntryProcess;
    item.getWidth = StringEntryWidth;
    // Here the value is a flag: non-zero while the text is being edited, which makes the cursor
    // appear. The text is read from the owner's buffer at each draw, so typing shows without
    // another call.
    item.value = value;
    item.text = static_cast<const char16_t*>(text);
    return MenuAddItem(menu, &item);
}

int MenuAddMeter(MenuStruct* menu, const char16_t* label, float* shown, int* value, int min, int max,
                 void (*callback)(int))
{
    MenuItemStruct item = NewItem(label, callback);
    item.draw = MenuMeterDraw;
    // A meter shares the integer's input and differs only in how it is drawn and measured.
    item.process = MenuIntegerProcess;
    item.getWidth = MeterWidth;
    // Points to the place where the bar starts, as a fraction of the inner width: 0.5 leaves the
    // left half to the label.
    item.shown = shown;
    item.value = value;
    item.min = min;
    item.max = max;
    return MenuAddItem(menu, &item);
}

// --- layout ----------------------------------------------------------------------------------

static float ItemWidthOf(MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    return item.getWidth ? item.getWidth(menu, index) : 0.0f;
}

static float ItemHeightOf(MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    return item.getHeight ? item.getHeight(menu, index) : 0.0f;
}

// Works out the width first and then the height of the wrapped texts, which depends on it. It must
// run again after a change to the style, the texts or the items; the setters here do that, but
// code that writes those fields directly has to call it.
void MenuComputeSize(MenuStruct* menu)
{
    if (!menu)
        return;
    const MenuStyleInfoStruct& st = menu->style;
    const float gap = st.verticalGap, side = st.sideInset, inset = st.topBottomInset;
    // The width is kept in the record while it grows: the full-width item kinds measure
    // themselves against it.
    menu->width = 2.0f * side;
    float height = 2.0f * inset;
    if (menu->headline) {
        Font_SetSize(st.headline.font, st.headline.size);
        menu->width = Font_GetWidthFloat(menu->headline, st.headline.font) + 2.0f * side;
        height += Font_GetHeightFloat(st.headline.font) + 2.0f * gap;
    }
    // Item order does not affect the final width, as it can only grow. With side insets of 0.04
    // and a headline 0.30 wide it starts at 0.38; a toggle of 0.35 raises it to 0.43; a string
    // entry then measures 0.43 - 0.08 = 0.35 and leaves it there.
    for (int i = 0; i < menu->itemCount; i++) {
        menu->width = Max(menu->width, ItemWidthOf(menu, i) + 2.0f * side);
        height += ItemHeightOf(menu, i);
        if (i + 1 < menu->itemCount)
            height += gap;
    }
    // The minimum has to be applied before the message is wrapped: a narrower span would give more
    // lines and too great a height. The message itself never widens the menu.
    menu->width = Max(menu->width, menu->minWidth);
    if (menu->message) {
        Font_SetSize(st.message.font, st.message.size);
        // Without a camera and starting from 0, the call serves here to measure, and its result is
        // taken as the height of the wrapped text. MenuDraw repeats it with a camera and the same
        // edges.
        const float h = Font_WrapStrFloat(menu->message, st.message.font, 1, nullptr, menu->x + side,
                                          menu->x + menu->width - side, 0.0f);
        height += h;
        menu->messageHeight = h;
        if (menu->itemCount > 0)
            height += 2.0f * gap;
    }
    if (menu->subText) {
        const MenuTextStyle& m = st.message;
        height += gap;
        Font_SetSize(m.font, static_cast<int>(0.75f * static_cast<float>(m.size)));
        Font_SetRGBA(m.font, m.red, m.green, m.blue, m.alpha);
        Font_SetDropShadow(m.font, m.shadowX, m.shadowY, m.shadowScale);
        height +=
            Font_WrapStrFloat(menu->subText, m.font, 1, nullptr, menu->x + side, menu->x + menu->width - side, 0.0f) +
            gap;
    }
    menu->height = Max(height, menu->minHeight);
}

// --- drawing ---------------------------------------------------------------------------------

static RGBAStruct ToRGBA(const MenuColour& c) { return {c.red, c.green, c.blue, c.alpha}; }

// One channel of the pulse between a and b: up for 20 time units, held at b for 20, down for 20.
// From 0 to 200, phase 10 gives k = 10 and a step of 100, so 0 + 100; phase 50 also has k = 10 and
// gives 200 - 100. Channels may also fall, since b - a keeps its sign.
static int PulseChannel(int a, int b, int phase, int k)
{
    const int step = static_cast<int>(static_cast<float>(b - a) / 20.0f * static_cast<float>(k));
    if (phase < 20)
        return a + step;
    if (phase < 40)
        return b;
    return b - step;
}

void MenuButtonPulseSelectRGBA(RGBAStruct* out, const MenuItemStruct* item, const MenuStyleInfoStruct* style)
{
    if (!out || !style)
        return;
    const bool prohibited = item && item->prohibited;
    // A prohibited item pulses too, between its own two colours, so the player can see where the
    // selection stands even on an item that refuses input.
    const MenuColour a = prohibited
                             ? style->prohibited
                             : MenuColour{style->items.red, style->items.green, style->items.blue, style->items.alpha};
    const MenuColour b = prohibited ? style->prohibitedSelected : style->selected;
    const int t = static_cast<int>(totalTime);
    // The added 60 and 20 keep the remainders from being negative if the time is. As 60 is a
    // multiple of 20, k restarts exactly where a new third of the cycle begins.
    const int phase = ((t % 60) + 60) % 60, k = ((t % 20) + 20) % 20;
    out->r = PulseChannel(a.red, b.red, phase, k);
    out->g = PulseChannel(a.green, b.green, phase, k);
    out->b = PulseChannel(a.blue, b.blue, phase, k);
    out->a = PulseChannel(a.alpha, b.alpha, phase, k);
}

// The colour of an item this frame.
static RGBAStruct ItemColour(const MenuStruct* menu, int index)
{
    const MenuItemStruct& item = menu->items[index];
    RGBAStruct c;
    // The active item is tested before the prohibited one, because the pulse function makes that
    // distinction itself.
    if (index == menu->activeItem)
        MenuButtonPulseSelectRGBA(&c, &item, &menu->style);
    else if (item.prohibited)
        c = ToRGBA(menu->style.prohibited);
    else {
        const MenuTextStyle& s = menu->style.items;
        c = {s.red, s.green, s.blue, s.alpha};
    }
    return c;
}

// Sets the item font's colour, size and shadow; returns the font.
static int BeginItemText(const MenuStruct* menu, int index)
{
    // These settings stay with the font until changed, so each drawing function calls EndItemText
    // afterwards; otherwise the item's shadow would show on later text in the same font.
    const MenuTextStyle& s = menu->style.items;
    const RGBAStruct c = ItemColour(menu, index);
    Font_SetRGBA(s.font, c.r, c.g, c.b, c.a);
    Font_SetSize(s.font, s.size);
    Font_SetDropShadow(s.font, s.shadowX, s.shadowY, s.shadowScale);
    return s.font;
}

static void EndItemText(int font) { Font_SetDropShadow(font, 0.0f, 0.0f, 1.0f); }

// A hint for the active item of a menu drawn with hints.
static bool WantsHint(const MenuStruct* menu, int index)
{
    // MenuDraw stores showHelp before it draws the items, so this sees the current frame's choice.
    // A prohibited item gets no hint, as it would refuse the press.
    return menu->showHelp && index == menu->activeItem && !menu->items[index].prohibited;
}

void MenuButtonDraw(MenuStruct* menu, int index, float x, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    const int font = BeginItemText(menu, index);
    // The y passed in is the top of the line, while text is placed by its baseline, hence the
    // added font offset.
    Font_DrawStrFloat(item.label, font, Camera(), x, y + Font_GetOffsetFloat(font));
    if (WantsHint(menu, index))
        HelpAddMessage(MenuButtonHelpSelect, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0),
                       item.label);
    EndItemText(font);
}

// "label:" at the left of the inner width and `value` ending at its right; returns the baseline.
static float DrawLabelAndValue(MenuStruct* menu, int index, float y, const char16_t* value)
{
    const MenuItemStruct& item = menu->items[index];
    const int font = BeginItemText(menu, index);
    const float baseline = y + Font_GetOffsetFloat(font);
    // The item is laid out over the whole inner width, so the centred x that MenuDraw passes is
    // not used by the kinds drawn this way.
    const float left = menu->x + menu->style.sideInset, right = menu->x + menu->width - menu->style.sideInset;
    char16_t label[128];
    swprintf(label, u"%s:", item.label);
    Font_DrawStrFloat(label, font, Camera(), left, baseline);
    // Subtracting the width makes the value end at the right inset: with the right edge at 0.8 and
    // a value 0.05 wide, it starts at 0.75.
    if (value)
        Font_DrawStrFloat(value, font, Camera(), right - Font_GetWidthFloat(value, font), baseline);
    return baseline;
}

static void ChangeHint(MenuStruct* menu, int index)
{
    if (WantsHint(menu, index))
        HelpAddMessage(nullptr, u"\x08%c %s %s", InputGetButtonFontIndex(IM_MENUSELECTIONLEFT, 1),
                       TextGetString(TEXT_CHANGE), menu->items[index].label);
}

void MenuIntegerDraw(MenuStruct* menu, int index, float, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    char16_t value[16] = u"";
    // With no value pointer the item still shows its label, with nothing on the right.
    if (item.value)
        swprintf(value, u"%d", *item.value);
    DrawLabelAndValue(menu, index, y, value);
    ChangeHint(menu, index);
    EndItemText(menu->style.items.font);
}

void MenuBoolDraw(MenuStruct* menu, int index, float, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    const bool on = item.value && *item.value != 0;
    DrawLabelAndValue(menu, index, y, TextGetString(on ? TEXT_ON : TEXT_OFF));
    ChangeHint(menu, index);
    EndItemText(menu->style.items.font);
}

void MenuToggleDraw(MenuStruct* menu, int index, float, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    const char16_t* name = nullptr;
    // A value outside the list draws no name instead of reading past the array. MenuToggleProcess
    // brings it back into range on the next step.
    if (item.names && item.value && *item.value >= 0 && *item.value < item.max)
        name = item.names[*item.value];
    DrawLabelAndValue(menu, index, y, name);
    ChangeHint(menu, index);
    EndItemText(menu->style.items.font);
}

void MenuMeterDraw(MenuStruct* menu, int index, float, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    DrawLabelAndValue(menu, index, y, nullptr);
    const int font = menu->style.items.font;
    const float side = menu->style.sideInset;
    const float inner = menu->width - 2.0f * side;
    // With an inner width of 0.4 and a start fraction of 0.5 the bar is 0.2 wide; a range of 0 to
    // 10 then gives ten cells of 0.02.
    const float x0 = menu->x + side + (item.shown ? *item.shown : 0.0f) * inner;
    const float right = menu->x + menu->width - side;
    // An empty or reversed range draws no bar, which also avoids dividing by zero.
    const int cells = item.max - item.min;
    if (cells > 0) {
        const float w = (right - x0) / static_cast<float>(cells);
        const float offset = Font_GetOffsetFloat(font);
        // The cells reach from the top of the line to halfway between the baseline and the bottom:
        // offset 0.03 and height 0.04 give 0.035.
        const float h = offset + 0.5f * (Font_GetHeightFloat(font) - offset);
        const int value = item.value ? *item.value : item.min;
        for (int k = 0; k < cells; k++) {
            RGBAStruct on1 = {32, 255, 64, 255}, on2 = {24, 192, 48, 255};
            RGBAStruct off1 = {128, 128, 128, 255}, off2 = {96, 96, 96, 128};
            // The minimum itself fills nothing and the maximum fills the whole bar. With a minimum
            // of 0 and a value of 3, cells 0, 1 and 2 are lit.
            const bool filled = value > item.min + k;
            const float l = x0 + w * static_cast<float>(k), r = l + w;
            RenderQuad(nullptr, l, y, r, y, l, y + h, r, y + h, filled ? &on1 : &off1, filled ? &on2 : &off2, 2);
        }
    }
    ChangeHint(menu, index);
    EndItemText(font);
}

void MenuStringEntryDraw(MenuStruct* menu, int index, float, float y)
{
    if (!ValidItem(menu, index))
        return;
    const MenuItemStruct& item = menu->items[index];
    DrawLabelAndValue(menu, index, y, nullptr);
    const int font = menu->style.items.font;
    const float right = menu->x + menu->width - menu->style.sideInset;
    const float baseline = y + Font_GetOffsetFloat(font);
    float end = right;
    // Counts up to 30 and starts again; the block below is drawn while the count is under 20, so
    // it is visible for about two thirds of the time.
    sCursorCounter += deltaTime;
    if (sCursorCounter > 30.0f)
        sCursorCounter = 0.0f;
    if (item.value && *item.value) {
        const float cursor = Font_GetWidthFloat(u"O", font);
        if (sCursorCounter < 20.0f) {
            const MenuTextStyle& s = menu->style.items;
            RGBAStruct c = {s.red, s.green, s.blue, s.alpha};
            const float h = Font_GetHeightFloat(font), l = right - cursor;
            RenderQuad(nullptr, l, y, right, y, l, y + h, right, y + h, &c, nullptr, 0);
        }
        // The text makes room for the cursor for as long as editing lasts, not just while the
        // block is lit, so it does not jump sideways as the cursor blinks.
        end = right - cursor - 0.5f * Font_GetWidthFloat(u" ", font);
    }
    if (item.text)
        Font_DrawStrFloat(item.text, font, Camera(), end - Font_GetWidthFloat(item.text, font), baseline);
    if (WantsHint(menu, index))
        HelpAddMessage(MenuButtonHelpSelect, u"\x08%c %s %s", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0),
                       TextGetString(TEXT_EDIT), item.label);
    EndItemText(font);
}

static RGBAStruct Lighter(const MenuColour& c)
{
    // Doubling stops at 255: 76 becomes 152, but 192 becomes 255. The alpha is kept, so the edges
    // are as opaque as the colour they come from.
    auto twice = [](int v) { return v * 2 > 255 ? 255 : v * 2; };
    return {twice(c.red), twice(c.green), twice(c.blue), c.alpha};
}

static RGBAStruct Darker(const MenuColour& c) { return {c.red / 2, c.green / 2, c.blue / 2, c.alpha}; }

void MenuDrawBGPlaque(MenuStruct* menu)
{
    if (!menu)
        return;
    const float b = 0.008f;
    // The bevel is added to the menu's size instead of being cut from it. The face is exactly
    // width by height but lies 0.008 to the right and down, and the whole plaque is 0.016 larger
    // each way, which matters when placing something beside it.
    const float l = menu->x, t = menu->y, r = menu->x + menu->width + 2.0f * b, bo = menu->y + menu->height + 2.0f * b;
    RGBAStruct light = Lighter(menu->style.background2), dark = Darker(menu->style.background2);
    RGBAStruct face = ToRGBA(menu->style.background1);
    RenderQuad(nullptr, l, t, r, t, l + b, t + b, r - b, t + b, &light, nullptr, 0);     // top
    RenderQuad(nullptr, l, t, l + b, t + b, l, bo, l + b, bo - b, &light, nullptr, 0);   // left
    RenderQuad(nullptr, l + b, bo - b, r - b, bo - b, l, bo, r, bo, &dark, nullptr, 0);  // bottom
    RenderQuad(nullptr, r - b, t + b, r, t, r - b, bo - b, r, bo, &dark, nullptr, 0);    // right
    RenderQuad(nullptr, l + b, t + b, r - b, t + b, l + b, bo - b, r - b, bo - b, &face, nullptr, 0);
}

void MenuDrawScrewPanel(float left, float top, float right, float bottom)
{
    RGBAStruct c1 = {85, 27, 0, 240}, c2 = {179, 116, 57, 240};
    RenderQuad(nullptr, left, top, right, top, left, bottom, right, bottom, &c1, &c2, 0);
    // The border strips are centred on the edges, so they stick out of the panel by this much. The
    // horizontal figure is three quarters of the vertical one, which makes both strips equally
    // thick on a 4:3 screen; the corners below keep the same ratio.
    const float eh = 0.008333f, ew = 0.00625f;
    RenderQuad(BoxLineTexture, left, top - eh, right, top - eh, left, top + eh, right, top + eh, nullptr, nullptr, 2);
    RenderQuad(BoxLineTexture, right - ew, top, right + ew, top, right - ew, bottom, right + ew, bottom, nullptr,
               nullptr, 3);
    RenderQuad(BoxLineTexture, left, bottom - eh, right, bottom - eh, left, bottom + eh, right, bottom + eh, nullptr,
               nullptr, 2);
    RenderQuad(BoxLineTexture, left - ew, top, left + ew, top, left - ew, bottom, left + ew, bottom, nullptr, nullptr,
               1);
    const float cw = 0.01875f, ch = 0.025f;
    const float cx[4] = {left, right, left, right}, cy[4] = {top, top, bottom, bottom};
    // Drawn after the strips so that the corner pieces cover the places where they meet.
    for (int i = 0; i < 4; i++)
        RenderQuad(BoxCornerTexture, cx[i] - cw, cy[i] - ch, cx[i] + cw, cy[i] - ch, cx[i] - cw, cy[i] + ch, cx[i] + cw,
                   cy[i] + ch, nullptr, nullptr, 0);
}

void MenuDrawBGScrewPanel(MenuStruct* menu)
{
    if (menu)
        MenuDrawScrewPanel(menu->x, menu->y, menu->x + menu->width, menu->y + menu->height);
}

void MenuDrawBGBox(MenuStruct* menu)
{
    if (!menu)
        return;
    RGBAStruct c1 = ToRGBA(menu->style.background1), c2 = ToRGBA(menu->style.background2);
    const float l = menu->x, t = menu->y, r = menu->x + menu->width, b = menu->y + menu->height;
    RenderQuad(nullptr, l, t, r, t, l, b, r, b, &c1, &c2, 2);
}

void MenuDrawBGRasterFull(MenuStruct* menu)
{
    if (!menu)
        return;
    const float l = menu->x, t = menu->y, r = menu->x + menu->width, b = menu->y + menu->height;
    // The texture comes from the menu's own copy of the style, so two menus sharing this
    // background function can show different pictures.
    RenderQuad(menu->style.backgroundTexture, l, t, r, t, l, b, r, b, nullptr, nullptr, 0);
}

// Lays the parts out in the order MenuComputeSize adds them up: headline, message, items, subtext.
// A new part or a changed gap has to be entered in both functions, or the contents no longer fit
// the background.
void MenuDraw(MenuStruct* menu, int showHelp)
{
    if (!menu)
        return;
    const MenuStyleInfoStruct& st = menu->style;
    const float gap = st.verticalGap, side = st.sideInset;
    const float cx = menu->x + menu->width * 0.5f;
    float cursor = menu->y + st.topBottomInset;
    menu->showHelp = showHelp;
    if (st.drawBackground)
        st.drawBackground(menu);

    if (menu->headline) {
        const MenuTextStyle& h = st.headline;
        Font_SetSize(h.font, h.size);
        Font_SetRGB(h.font, h.red, h.green, h.blue);
        Font_SetDropShadow(h.font, h.shadowX, h.shadowY, h.shadowScale);
        // Centred by taking half the text width from the middle: a headline 0.3 wide in a menu
        // centred on 0.5 starts at 0.35.
        Font_DrawStrFloat(menu->headline, h.font, Camera(), cx - Font_GetWidthFloat(menu->headline, h.font) * 0.5f,
                          cursor + Font_GetOffsetFloat(h.font));
        Font_SetDropShadow(h.font, 0.0f, 0.0f, 1.0f);
        cursor += Font_GetHeightFloat(h.font) + 2.0f * gap;
    }
    if (menu->message) {
        const MenuTextStyle& m = st.message;
        Font_SetSize(m.font, m.size);
        Font_SetDropShadow(m.font, m.shadowX, m.shadowY, m.shadowScale);
        Font_SetRGBA(m.font, m.red, m.green, m.blue, m.alpha);
        cursor += Font_WrapStrFloat(menu->message, m.font, 1, Camera(), menu->x + side, menu->x + menu->width - side,
                                    cursor) +
                  2.0f * gap;
    }
    if (showHelp) {
        // Has to be set before the cancel hint can be used, since MenuCancel receives no menu and
        // relies on this pointer. A menu drawn without hints leaves it alone, so the one behind it
        // keeps its cancel.
        pCurrentMenu = menu;
        if (menu->itemCount > 1)
            HelpAddMessage(nullptr, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUSELECTIONUP, 1),
                           TextGetString(TEXT_MENU_ENTRY));
    }
    for (int i = 0; i < menu->itemCount; i++) {
        const MenuItemStruct& item = menu->items[i];
        // Used only to centre the item: a button 0.2 wide around 0.5 is drawn from 0.4. Measuring
        // also sets the font size, so the drawing function sets what it needs again.
        const float w = ItemWidthOf(menu, i);
        if (item.draw)
            item.draw(menu, i, cx - w * 0.5f, cursor);
        cursor += ItemHeightOf(menu, i) + gap;
    }
    if (menu->subText) {
        const MenuTextStyle& m = st.message;
        cursor += gap;
        Font_SetSize(m.font, static_cast<int>(0.9f * static_cast<float>(m.size)));
        Font_SetSize(FONT_GCFONT, 12);
        Font_SetDropShadow(m.font, m.shadowX, m.shadowY, m.shadowScale);
        Font_SetRGBA(m.font, m.red, m.green, m.blue, m.alpha);
        Font_WrapStrFloat(menu->subText, m.font, 1, Camera(), menu->x + side, menu->x + menu->width - side, cursor);
        Font_SetSize(FONT_GCFONT, 24);
    }
    if (showHelp && menu->cancelAllowed)
        HelpAddMessage(MenuCancel, u"\x08%c %s", InputGetButtonFontIndex(IM_MENUCANCEL, 0), TextGetString(TEXT_CANCEL));
}

void MenuDrawScreenPrompt()
{
    // Several calls at the same totalTime draw the prompt once. While the time stands still, later
    // calls draw nothing.
    if (totalTime == sPromptLastTime)
        return;
    sPromptLastTime = totalTime;
    const MenuTextStyle& s = PauseMenuStyle.items;
    char16_t text[64];
    swprintf(text, TextGetString(GameMode == GM_DEMO ? TEXT_PROMPT_DEMO : TEXT_PROMPT),
             InputGetButtonFontIndex(IM_SPECIALEND, 0));
    Font_SetSize(s.font, static_cast<int>(1.75f * static_cast<float>(s.size)));
    Font_SetRGBA(s.font, 255, 255, 255, 255);
    Font_SetDropShadow(s.font, 0.003f, 0.005f, 1.0f);
    Font_DrawStrFloat(text, s.font, Camera(), 0.5f - Font_GetWidthFloat(text, s.font) * 0.5f, 0.8958333f);
    Font_SetDropShadow(s.font, 0.0f, 0.0f, 1.0f);
}

// --- input -----------------------------------------------------------------------------------

int MenuCancel(int)
{
    if (!pCurrentMenu)
        return 0;
    // Only a request: MenuProcess carries it out, so a cancel from a hint gets the same sound,
    // input block and return value as the button. It has no effect on a menu that does not allow
    // cancelling.
    pCurrentMenu->cancelRequested = 1;
    return 1;
}

int MenuButtonHelpSelect(int)
{
    // Counts as a press of the activate button. The flag belongs to no particular menu; the first
    // button or string entry that asks ActivatePressed takes it.
    MenuButtonHelpSelected = 1;
    return 1;
}

static bool Pressed(int id) { return InputCheck(MenuPad, id, 1) != nullptr; }

// A press of A, or a pending hint selection (which it clears).
static bool ActivatePressed()
{
    const bool pressed = Pressed(IM_MENUBUTTONACTIVATE);
    if (!pressed && !MenuButtonHelpSelected)
        return false;
    // Cleared after a real press too, so that a press and a hint arriving together activate the
    // item once, not again on the next frame.
    MenuButtonHelpSelected = 0;
    return true;
}

static void RunCallback(const MenuItemStruct& item, int index)
{
    if (item.callback)
        item.callback(index);
}

int MenuButtonProcess(MenuStruct* menu, int index)
{
    if (!ValidItem(menu, index) || !ActivatePressed())
        return 0;
    const MenuItemStruct& item = menu->items[index];
    // The press has already been used up here, so a refused item answers with the cancel sound
    // once and does not keep its request for later.
    if (item.prohibited) {
        Sound(SFX_MENU_CANCEL);
        return 0;
    }
    // The generator is seeded once, on the first accepted button, with the value RandomSeed has at
    // that moment. The other item kinds do not do this.
    if (!RandomSeeded) {
        InitRandom(RandomSeed);
        RandomSeeded = 1;
    }
    Sound(SFX_MENU_ACCEPT);
    // Set before the callback, so that a screen opened by it already starts with the input
    // blocked.
    InputBlock(30);
    RunCallback(item, index);
    return 0;
}

int MenuActiveItemProcess(MenuStruct* menu, int index)
{
    // Neither a press nor the prohibited flag is checked, and there is no sound; the callback has
    // to look at the input itself.
    if (ValidItem(menu, index))
        RunCallback(menu->items[index], index);
    return 0;
}

int MenuStringEntryProcess(MenuStruct* menu, int index)
{
    if (!ValidItem(menu, index) || !ActivatePressed())
        return 0;
    const MenuItemStruct& item = menu->items[index];
    if (item.prohibited) {
        Sound(SFX_MENU_CANCEL);
        return 0;
    }
    // Unlike a button, a string entry sets no input block before its callback.
    Sound(SFX_MENU_ACCEPT);
    RunCallback(item, index);
    return 0;
}

// -1 for left, 1 for right, 0 for neither (left is asked first).
static int LeftRight()
{
    if (Pressed(IM_MENUSELECTIONLEFT))
        return -1;
    if (Pressed(IM_MENUSELECTIONRIGHT))
        return 1;
    return 0;
}

// The shared start of a left/right step: the item to change and the direction, or NULL when
// nothing changes (no direction, a refused item, or no value to change).
static MenuItemStruct* BeginValueStep(MenuStruct* menu, int index, int* dir)
{
    if (!ValidItem(menu, index))
        return nullptr;
    *dir = LeftRight();
    // Tested before the prohibited flag, so a refused item makes its sound only when the player
    // tries to change it, not on each frame it is active.
    if (!*dir)
        return nullptr;
    MenuItemStruct& item = menu->items[index];
    if (item.prohibited) {
        Sound(SFX_MENU_CANCEL);
        return nullptr;
    }
    // Sets the repeat timing for a held direction. MenuProcess uses the same numbers for moving up
    // and down, so both feel alike.
    InputRepeat(10, 30);
    return item.value ? &item : nullptr;
}

static void EndValueStep(const MenuItemStruct& item, int index)
{
    // The sound and the callback follow each accepted press, even one that left the value at its
    // limit, so a callback cannot take the call as proof of a change.
    Sound(SFX_MENU_MOVE);
    RunCallback(item, index);
}

int MenuIntegerProcess(MenuStruct* menu, int index)
{
    int dir;
    MenuItemStruct* item = BeginValueStep(menu, index, &dir);
    if (!item)
        return 0;
    // Tested against the limit on the side of the step only. With a range of 0 to 10, right at 10
    // stays at 10; a stored value of -3 does not move left but climbs by one with each right.
    if (dir < 0 && *item->value > item->min)
        --*item->value;
    else if (dir > 0 && *item->value < item->max)
        ++*item->value;
    EndValueStep(*item, index);
    return 0;
}

int MenuBoolProcess(MenuStruct* menu, int index)
{
    int dir;
    // Left and right both flip the value, so the direction is not used. Any non-zero value counts
    // as on and becomes 0; only 0 or 1 is stored.
    MenuItemStruct* item = BeginValueStep(menu, index, &dir);
    if (!item)
        return 0;
    *item->value = *item->value == 0 ? 1 : 0;
    EndValueStep(*item, index);
    return 0;
}

int MenuToggleProcess(MenuStruct* menu, int index)
{
    int dir;
    MenuItemStruct* item = BeginValueStep(menu, index, &dir);
    if (!item)
        return 0;
    const int count = item->max;
    // Without choices the remainder would divide by zero. With three choices, left from 0 gives (0
    // + 2) % 3 = 2 and right from 2 gives 0; a stored -1 is first read as 2.
    if (count > 0) {
        // Kept inside 0..count-1 even when the owner stored a value outside it.
        const int v = ((*item->value % count) + count) % count;
        *item->value = dir < 0 ? (v + count - 1) % count : (v + 1) % count;
    }
    EndValueStep(*item, index);
    return 0;
}

// Runs one input step and returns 0 only when the menu was cancelled. A missing, disabled or
// fading menu returns 1 like an ordinary frame, so the caller cannot tell these apart by the
// result.
int MenuProcess(MenuStruct* menu, PadID pad)
{
    MenuPad = pad;
    if (!menu)
        return 1;
    // During a fade-out the screen is handing over, so input is ignored. The error box is the
    // exception: the fade stands still while it is up, so its buttons must go on working for the
    // player to close it.
    if (FadeGetState() == FADE_OUT && !GameErrorDisplay)
        return 1;
    if (menu->disabled)
        return 1;
    const int count = menu->itemCount;
    if (count > 0) {
        // Brings a stale index back before it is moved: with three items, 3 becomes 0 and -1
        // becomes 2. Larger negative values are dealt with by the loop further down.
        menu->activeItem = (menu->activeItem + count) % count;
        // With one item there is nowhere to go, so up and down make no sound.
        if (count > 1) {
            bool moved = false;
            if (Pressed(IM_MENUSELECTIONUP)) {
                menu->activeItem--;
                moved = true;
            } else if (Pressed(IM_MENUSELECTIONDOWN)) {
                menu->activeItem++;
                moved = true;
            }
            if (moved) {
                InputRepeat(10, 30);
                Sound(SFX_MENU_MOVE);
            }
        }
    }
    // Asked before the item gets its turn, so a frame that cancels does not also activate or
    // change something. A request from a hint stays pending while cancelling is not allowed.
    if (menu->cancelAllowed && (Pressed(IM_MENUCANCEL) || menu->cancelRequested)) {
        menu->cancelRequested = 0;
        Sound(SFX_MENU_CANCEL);
        InputBlock(30);
        return 0;
    }
    if (count > 0) {
        // Wraps the move just made: up from item 0 gives -1 and then the last item, down from the
        // last gives count and then 0. The item reached is processed in this same call.
        while (menu->activeItem < 0)
            menu->activeItem += count;
        menu->activeItem %= count;
        const MenuItemStruct& item = menu->items[menu->activeItem];
        if (item.process)
            item.process(menu, menu->activeItem);
    }
    return 1;
}

// --- the modal error box ---------------------------------------------------------------------

void GameErrorMenuCreate(const char16_t* headline, const char16_t* message)
{
    // Has to come first, because it empties the items and allows cancelling again. Buttons are
    // therefore added by the caller after this function and before GameErrorMenuActivate.
    MenuInitialize(&GameErrorMenu);
    MenuSetStyle(&GameErrorMenu, &MenuStyle[0]);
    MenuSetMinWidth(&GameErrorMenu, 0.5f);
    MenuSetPosition(&GameErrorMenu, 0.5f, 0.5f);
    // The cancel button must not close the box; it goes away through GameErrorMenuDeactivate.
    GameErrorMenu.cancelAllowed = 0;
    MenuSetHeadline(&GameErrorMenu, headline);
    MenuSetMessage(&GameErrorMenu, message);
}

void GameErrorMenuActivate(float timeOut)
{
    // Without a message there is nothing to show, and the display flag keeps its former value.
    if (!GameErrorMenu.message)
        return;
    // The line about selecting appears only if there is something to select. The string is a
    // global buffer because the menu keeps just the pointer to it.
    if (GameErrorMenu.itemCount > 0) {
        swprintf(SelectString, u"\x08%c  Select", InputGetButtonFontIndex(IM_MENUBUTTONACTIVATE, 0));
        MenuSetSubText(&GameErrorMenu, SelectString);
    } else {
        MenuSetSubText(&GameErrorMenu, nullptr);
    }
    GameErrorTimeOut = timeOut;
    GameErrorDisplay = 1;
    // Centred last, since the subtext and any added buttons change the size: a box 0.5 wide and
    // 0.3 high goes to 0.25, 0.35.
    MenuSetPosition(&GameErrorMenu, 0.5f - GameErrorMenu.width / 2.0f, 0.5f - GameErrorMenu.height / 2.0f);
}

// Has the signature of an item callback, so it can serve directly as a button's action. The menu
// record is left alone, and a fade that was held up goes on with the next FadeComplete.
void GameErrorMenuDeactivate(int)
{
    GameErrorDisplay = 0;
    GameErrorTimeOut = 0.0f;
}
