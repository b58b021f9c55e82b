#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

// The window system as the demo sees it: one top-level window, a queue of
// messages that the program removes one at a time, an asynchronous key
// query and the mouse cursor.

enum class MessageKind : uint8_t {
    None,
    KeyDown,     // a key went down, or repeats while held
    Close,       // the close box, Alt+F4 or the window manager asked to close
    Quit,        // the session asks the program to end
    MouseMove,
    ButtonDown,  // left or right button
    ButtonUp,
    DoubleClick, // left button, second click
    Other,       // anything else (exposure, focus, resizing, ...)
};

enum class VirtualKey : uint8_t { Other, Escape, Left, Up, Right };

struct WindowMessage {
    MessageKind kind = MessageKind::None;
    VirtualKey key = VirtualKey::Other;
    uint32_t windowId = 0;
};

// Starts the window system; false when no display can be reached. SDL's
// headless drivers ("offscreen", "dummy") count only when SDL_VIDEODRIVER
// asks for one: SDL falls back to them by itself where there is no display,
// and a demo nobody sees is a failure. Safe to call again. The system is
// shut down when the process exits, which also gives the desktop its own
// display mode back.
bool initWindowSystem();
// Why the window system or a window could not be started, and what to do
// about it, as one line for the person at the terminal.
std::string windowSystemFailure();

enum class WindowStyle : uint8_t {
    Framed, // title bar, borders, resizable
    Popup,  // no decoration
};

class NativeWindow {
public:
    NativeWindow() = default;
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // A hidden window with a client area of width x height, centred on the
    // screen. False when the window system refused it.
    bool create(const char* title, WindowStyle style, int width, int height);
    void show();
    bool exists() const { return window_ != nullptr; }
    SDL_Window* handle() const { return window_; }
    uint32_t id() const;

private:
    SDL_Window* window_ = nullptr;
};

// Removes the oldest pending message of the program into `out`; false, and
// `out` untouched, when none is pending. Pointer movement is one message
// however far the pointer went: removing it drops the other pending moves,
// so keys pressed while the mouse moves are not held up behind them.
bool peekMessage(WindowMessage& out);
// Appends a message to the queue, to be removed by a later peekMessage.
void postMessage(const WindowMessage& message);
// True when the key is down now or went down since the previous query for
// that key, whether or not its message has been removed from the queue.
bool asyncKeyPressed(VirtualKey key);
// Hides or shows the mouse cursor over the program's windows.
void showCursor(bool visible);
