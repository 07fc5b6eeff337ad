// Stand-in for the menu module's modal error box.
#include "standin/standin.h"
#include "standin/trace.h"

// Keeps menu contents without drawing them. GameErrorMenuCreate fills GameErrorMenu, but the box
// counts as shown only once GameErrorMenuActivate raises GameErrorDisplay, and
// GameErrorMenuDeactivate lowers it again. The timeout is stored and not counted down here, and
// MenuDraw just counts its calls.
int GameErrorDisplay = 0;
float GameErrorTimeOut = 0.0f;
void GameErrorMenuDraw() {}
void GameErrorMenuProcessInput() {}
void GameErrorMenuDeactivate(int)
{
    StandinTrace("GameErrorMenuDeactivate");
    GameErrorDisplay = 0;
}
void StandinSetInGameFonts(int) {}

MenuStruct GameErrorMenu;
char16_t GameErrorButtonString[32];

static char16_t sErrorHeadline[64];
static char16_t sErrorMessage[256];
static int sMenuDrawCount = 0;

// Copies at most size - 1 units and then terminates, so a 64-unit buffer takes 63 units of text
// and cuts the rest. Null text gives an empty string; size must be at least 1.
static void CopyText(char16_t* out, int size, const char16_t* text)
{
    int i = 0;
    for (; text && text[i] && i < size - 1; i++)
        out[i] = text[i];
    out[i] = 0;
}

void MenuInitialize(MenuStruct* menu)
{
    if (menu)
        *menu = MenuStruct{};
}
void MenuSetStyle(MenuStruct* menu, const MenuStyleInfoStruct* style)
{
    if (menu)
        menu->style = style;
}
void MenuSetMinWidth(MenuStruct* menu, float width)
{
    if (menu)
        menu->minWidth = width;
}
void MenuSetMinHeight(MenuStruct* menu, float height)
{
    if (menu)
        menu->minHeight = height;
}
void MenuSetHeadline(MenuStruct* menu, const char16_t* headline)
{
    // Only the pointer is kept, so the text must live as long as the menu uses it.
    if (menu)
        menu->headline = headline;
}
void MenuSetMessage(MenuStruct* menu, const char16_t* message)
{
    if (menu)
        menu->message = message;
}
// The stand-in lays nothing out: a box is as large as its minimum.
float MenuGetWidth(MenuStruct* menu) { return menu ? menu->minWidth : 0.0f; }
float MenuGetHeight(MenuStruct* menu) { return menu ? menu->minHeight : 0.0f; }
void MenuSetPosition(MenuStruct* menu, float x, float y)
{
    if (menu) {
        menu->x = x;
        menu->y = y;
    }
}
void MenuAddButton(MenuStruct* menu, const char16_t* label, void (*callback)(int))
{
    // An eleventh button is dropped without notice, as is any button for a null menu.
    if (!menu || menu->itemCount >= 10)
        return;
    menu->labels[menu->itemCount] = label;
    menu->callbacks[menu->itemCount] = callback;
    menu->itemCount++;
}
void MenuDraw(MenuStruct*, int) { sMenuDrawCount++; }

void GameErrorMenuCreate(const char16_t* headline, const char16_t* message)
{
    StandinTrace("GameErrorMenuCreate");
    // Has to come first: it resets the whole struct, including buttons left from an earlier error.
    MenuInitialize(&GameErrorMenu);
    MenuSetStyle(&GameErrorMenu, &MenuStyle[0]);
    MenuSetMinWidth(&GameErrorMenu, 0.5f);
    // The setters below store pointers, so the texts go into static buffers and the caller may
    // release its own. The next error overwrites them.
    CopyText(sErrorHeadline, 64, headline);
    CopyText(sErrorMessage, 256, message);
    MenuSetHeadline(&GameErrorMenu, sErrorHeadline);
    MenuSetMessage(&GameErrorMenu, sErrorMessage);
}
void GameErrorMenuActivate(float timeOut)
{
    StandinTrace("GameErrorMenuActivate");
    GameErrorTimeOut = timeOut;
    GameErrorDisplay = 1;
}
const char16_t* StandinErrorMenuHeadline() { return sErrorHeadline; }
const char16_t* StandinErrorMenuMessage() { return sErrorMessage; }
int StandinMenuDrawCount() { return sMenuDrawCount; }
