// The boot-time memory-card check: before the intro, looks at the card in slot A and lets the
// player deal with no card, a damaged card, another device, a card that needs formatting, or a
// card without room for the game's two files. It draws a blank load-world frame under the modal
// box and ends when the card is usable with room, or the player goes on without saving, or a
// format succeeded. It keeps its own card work area and its own record of whether a card was in
// the slot last frame; the card service does not run meanwhile. Nothing on the card changes
// unless the player formats (interrupted safe writes are finished first, as on any arrival).
#pragma once
#include "GCN/memcard.h"

// The screen is running (Init to Destroy).
extern int MemCardCheckRuning;

void MemoryCardCheckInit();
// One frame of the check; returns the exit flag.
int MemoryCardCheckHandle();
void MemoryCardCheckRender();
void MemoryCardCheckDestroy();
// Mounts, formats and unmounts the card and calls back with 0 (formatted) or 1.
int MemCardFormatCheck(int card, void (*callback)(DEVICERESULT));
