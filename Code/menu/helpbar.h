// The help bar: up to four short button hints (a button picture and a word) along the bottom of
// the screen, cleared, filled and drawn by the screen every frame.
#pragma once

enum { HELP_MAX_MESSAGES = 4, HELP_MESSAGE_UNITS = 64 };

struct HelpMessage {
    char16_t text[HELP_MESSAGE_UNITS];  // 63 units and the terminator
    int (*callback)(int);
};

extern HelpMessage HelpMessages[HELP_MAX_MESSAGES];
extern int HelpMessageCount;
extern int HelpInGame;

void HelpClearMessages();
// Formats the next message (cut to 63 units); a fifth and later message in a frame is ignored.
void HelpAddMessage(int (*callback)(int), const char16_t* format, ...);
// Draws the held messages: in game (non-zero) in the pause style, else in the front-end style.
void HelpDrawText(int inGame);
