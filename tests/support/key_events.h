#pragma once

// Queues key presses as the display would deliver them, and empties the
// queue between tests.

#include <SDL.h>

#include "platform/window.h"

namespace fixture {

inline void pressKey(SDL_Keycode sym)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    SDL_PushEvent(&e);
}

inline void drainMessages()
{
    WindowMessage m;
    while (peekMessage(m)) {
    }
    for (VirtualKey k : {VirtualKey::Escape, VirtualKey::Left, VirtualKey::Up, VirtualKey::Right}) {
        asyncKeyPressed(k);
    }
}

} // namespace fixture
