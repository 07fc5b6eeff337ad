// Help bar layout and drawing.
#include "menu/helpbar.h"

#include <cstdarg>

#include "rwcore.h"
#include "text/font.h"
#include "menu/menu.h"
#include "menu/pausemenu.h"
#include "text/widestr.h"

// Collects formatted hints in a fixed array and lays them out in one row at the bottom of the
// screen. Drawing does not empty the array, so HelpClearMessages has to run before the next
// frame's hints are added, or they pile up to the limit.
HelpMessage HelpMessages[HELP_MAX_MESSAGES];
int HelpMessageCount = 0;
int HelpInGame = 0;

void HelpClearMessages() { HelpMessageCount = 0; }

void HelpAddMessage(int (*callback)(int), const char16_t* format, ...)
{
    if (HelpMessageCount >= HELP_MAX_MESSAGES)
        return;
    HelpMessage& m = HelpMessages[HelpMessageCount];
    va_list args;
    va_start(args, format);
    // The text is written into the slot itself, so the caller's strings may change before the bar
    // is drawn.
    vswprintf(m.text, format, args);  // cut to fit and terminated
    va_end(args);
    m.callback = callback;
    ++HelpMessageCount;
}

void HelpDrawText(int inGame)
{
    HelpInGame = inGame;
    Font_SetSize(FONT_GCFONT, 19);

    int font;
    float left, right, baseline;
    if (inGame) {
        const MenuTextStyle& items = PauseMenuStyle.items;
        font = items.font;
        Font_SetSize(font, static_cast<int>(0.9f * static_cast<float>(items.size)));
        Font_SetDropShadow(font, items.shadowX, items.shadowY, 1.0f);
        Font_SetRGBA(font, items.red, items.green, items.blue, items.alpha);
        left = 0.19f;
        right = 0.81f;
        baseline = 0.87f;
    } else {
        const MenuTextStyle& items = MenuStyle[1].items;
        font = FONT_HELP;
        Font_SetSize(font, FONT_HELPSIZE);
        Font_SetDropShadow(font, 0.003f, 0.005f, 1.0f);
        Font_SetRGBA(font, items.red, items.green, items.blue, items.alpha);
        left = 0.08f;
        right = 0.92f;
        baseline = 0.886f;
    }

    const int count = HelpMessageCount < HELP_MAX_MESSAGES ? HelpMessageCount : HELP_MAX_MESSAGES;
    if (count > 0) {
        RwCamera* camera = RwCameraGetCurrentCamera();
        float widths[HELP_MAX_MESSAGES];
        float total = 0.0f;
        for (int i = 0; i < count; ++i) {
            widths[i] = Font_GetWidthFloat(HelpMessages[i].text, font);
            total += widths[i] + 0.03f;
        }
        // A lone hint goes to the right end; this also keeps count - 1 below from being zero.
        if (count == 1) {
            Font_DrawStrFloat(HelpMessages[0].text, font, camera, right - 0.015f - widths[0], baseline);
        } else {
            // Spreads the spare width between the hints. Three hints of 0.1 in the front end:
            // total 0.39, gap (0.84 - 0.39) / 2 = 0.225, so they start at 0.095, 0.45 and 0.805,
            // and the last ends at 0.905, 0.015 short of the right edge.
            const float gap = (right - left - total) / static_cast<float>(count - 1);
            float x = left + 0.015f;
            for (int i = 0; i < count; ++i) {
                Font_DrawStrFloat(HelpMessages[i].text, font, camera, x, baseline);
                x += widths[i] + 0.03f + gap;
            }
        }
    }
    Font_SetSize(FONT_GCFONT, 24);
}
