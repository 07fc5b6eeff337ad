// Stand-in for the help bar.
#include "standin/helpbar.h"

#include <cstdarg>

#include "shell/widestr.h"

// Formats each hint on arrival into a fixed array, so string arguments need not outlive the call.
// Clearing only resets the count; old entries stay until overwritten.
HelpMessage HelpMessages[HELP_MAX_MESSAGES];
int HelpMessageCount = 0;

void HelpClearMessages() { HelpMessageCount = 0; }

void HelpAddMessage(int (*callback)(int), const char16_t* format, ...)
{
    if (HelpMessageCount >= HELP_MAX_MESSAGES)
        return;
    HelpMessage& m = HelpMessages[HelpMessageCount++];
    va_list args;
    va_start(args, format);
    vswprintf(m.text, format, args);
    va_end(args);
    m.callback = callback;
}

void HelpDrawText(int) {}
