#pragma once

#include <cstdint>

#include "host/direct_draw_presenter.h"
#include "platform/window.h"

// The program's one window and its presenter. Window messages are handled
// only inside present, one per frame.
class Display {
public:
    const char* title = nullptr;
    WindowStyle style = WindowStyle::Framed;
    int width = 0;
    int height = 0;
    uint8_t fullscreen = 0;
    NativeWindow window;
    DirectDrawPresenter presenter;

    // Fills the fields and creates the window.
    Display(const char* title, int fullscreen, int width, int height);
    // Destroys the presenter, which releases its drawing device while the
    // window still exists, and undoes nothing else (a hidden cursor stays
    // hidden); the window closes as its own object goes.
    ~Display();

    // Opens the window (full screen: a popup over the whole screen with the
    // cursor hidden) and its presenter, then shows it; 1 when shown. A
    // presenter that cannot start ends the program with "Failed to Init
    // DirectDraw".
    int create();

    // Removes at most one pending message, shows the frame (width x height
    // pixels, rows without gaps), then hands the message to wndProc; 1. A
    // quit message returns 0 at once, without showing the frame.
    int present(const uint32_t* pixels, int width, int height);
};

// The window procedure: arrow keys set their flags; Escape asks to close,
// and a close request is refused, so the demo ends on Escape only because
// the main loop polls that key itself. Returns 0.
int wndProc(NativeWindow& window, const WindowMessage& message);
