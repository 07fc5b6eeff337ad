// Stand-in for the help bar: up to four button hints, formatted and kept, not drawn.
#pragma once

enum { HELP_MAX_MESSAGES = 4, HELP_MESSAGE_UNITS = 64 };

struct HelpMessage {
    char16_t text[HELP_MESSAGE_UNITS];
    int (*callback)(int);
};

extern HelpMessage HelpMessages[HELP_MAX_MESSAGES];
extern int HelpMessageCount;

void HelpClearMessages();
// A fifth and later message is ignored.
void HelpAddMessage(int (*callback)(int), const char16_t* format, ...);
void HelpDrawText(int inGame);
