// The host event queue. One pump per presented frame (and while waiting); every layer that
// cares about host events (window, controllers, keyboard) registers a handler.
#pragma once

union SDL_Event;
typedef void (*PCEventHandler)(const SDL_Event* event);

void PCAddEventHandler(PCEventHandler handler);
void PCRemoveEventHandler(PCEventHandler handler);
// Drains the host queue into the handlers; a quit event requests the quit.
void PCPumpEvents();
