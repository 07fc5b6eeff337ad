/*
 * Drains the SDL event queue on each pump and passes every event to the handlers in order of
 * registration.
 */
#include "pc/pcevents.h"

#include "pc/pcconfig.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <vector>

static std::vector<PCEventHandler> sHandlers;

void PCAddEventHandler(PCEventHandler handler)
{
    if (std::find(sHandlers.begin(), sHandlers.end(), handler) == sHandlers.end())
        sHandlers.push_back(handler);
}

void PCRemoveEventHandler(PCEventHandler handler)
{
    sHandlers.erase(std::remove(sHandlers.begin(), sHandlers.end(), handler), sHandlers.end());
}

void PCPumpEvents()
{
    if (SDL_WasInit(0) == 0)
        return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT)
            PCRequestQuit(0);
        // A handler must not add or remove handlers from here, since that can invalidate this
        // loop's iterators.
        for (auto h : sHandlers)
            h(&ev);
    }
}
