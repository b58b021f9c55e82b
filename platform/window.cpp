#include "platform/window.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kKeyCount = 5;
// Key presses seen since the last query of each key, set as events arrive
// from the display (before the program removes them from the queue).
std::atomic<bool> pressedSince[kKeyCount];
Uint32 postedEventType = 0;
// Set when the window system could not be started.
std::string startFailure;

bool headless(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// What stands between the program and a display, when SDL says nothing.
std::string missingDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    if (x11 == nullptr || *x11 == '\0') {
        return "DISPLAY is not set";
    }
    return std::string("the display DISPLAY=") + x11 + " does not answer";
}

VirtualKey keyOf(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_ESCAPE: return VirtualKey::Escape;
    case SDLK_LEFT: return VirtualKey::Left;
    case SDLK_UP: return VirtualKey::Up;
    case SDLK_RIGHT: return VirtualKey::Right;
    default: return VirtualKey::Other;
    }
}

SDL_Scancode scancodeOf(VirtualKey key)
{
    switch (key) {
    case VirtualKey::Escape: return SDL_SCANCODE_ESCAPE;
    case VirtualKey::Left: return SDL_SCANCODE_LEFT;
    case VirtualKey::Up: return SDL_SCANCODE_UP;
    case VirtualKey::Right: return SDL_SCANCODE_RIGHT;
    default: return SDL_SCANCODE_UNKNOWN;
    }
}

int SDLCALL watchKeys(void* /*user*/, SDL_Event* event)
{
    if (event->type == SDL_KEYDOWN) {
        const VirtualKey key = keyOf(event->key.keysym.sym);
        if (key != VirtualKey::Other) {
            pressedSince[static_cast<int>(key)].store(true);
        }
    }
    return 1;
}

WindowMessage translate(const SDL_Event& e)
{
    WindowMessage m;
    m.kind = MessageKind::Other;
    if (e.type == postedEventType) {
        m.kind = static_cast<MessageKind>(e.user.code);
        m.key = static_cast<VirtualKey>(reinterpret_cast<uintptr_t>(e.user.data1));
        m.windowId = e.user.windowID;
        return m;
    }
    switch (e.type) {
    case SDL_KEYDOWN:
        m.kind = MessageKind::KeyDown;
        m.key = keyOf(e.key.keysym.sym);
        m.windowId = e.key.windowID;
        break;
    case SDL_QUIT: m.kind = MessageKind::Quit; break;
    case SDL_WINDOWEVENT:
        m.windowId = e.window.windowID;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            m.kind = MessageKind::Close;
        }
        break;
    case SDL_MOUSEMOTION:
        m.kind = MessageKind::MouseMove;
        m.windowId = e.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        m.windowId = e.button.windowID;
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT) {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            m.kind = down ? MessageKind::ButtonDown : MessageKind::ButtonUp;
            if (down && e.button.button == SDL_BUTTON_LEFT && e.button.clicks == 2) {
                m.kind = MessageKind::DoubleClick;
            }
        }
        break;
    default: break;
    }
    return m;
}

} // namespace

bool initWindowSystem()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return true;
    }
    // Ctrl+C and kill end the process at once, as for any program, rather
    // than becoming a message the demo does not act on.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is a request the demo may refuse, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Full screen stays put when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        startFailure = SDL_GetError();
        return false;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((asked == nullptr || *asked == '\0') && headless(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        startFailure = missingDisplay();
        return false;
    }
    startFailure.clear();
    static bool once = false;
    if (!once) {
        once = true;
        postedEventType = SDL_RegisterEvents(1);
        SDL_AddEventWatch(watchKeys, nullptr);
        std::atexit(SDL_Quit);
    }
    return true;
}

std::string windowSystemFailure()
{
    const std::string cause = !startFailure.empty() ? startFailure : SDL_GetError();
    return "No display (" + cause +
           "): run it where DISPLAY names a running X server (or WAYLAND_DISPLAY a Wayland one) to show the picture";
}

NativeWindow::~NativeWindow()
{
    // The window system may already be shut down at process exit, taking
    // its windows with it.
    if (window_ != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_DestroyWindow(window_);
    }
}

bool NativeWindow::create(const char* title, WindowStyle style, int width, int height)
{
    if (!initWindowSystem() || window_ != nullptr) {
        return false;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN;
    flags |= style == WindowStyle::Popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    return window_ != nullptr;
}

void NativeWindow::show()
{
    if (window_ == nullptr) {
        return;
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
        return;
    }
    // The window manager takes a moment to give a full-screen window the
    // whole screen; a frame shown before that would be drawn at the old size
    // and stay so until the next one, which for a loading picture is long.
    int targetW = 0;
    int targetH = 0;
    SDL_DisplayMode mode;
    SDL_Rect bounds;
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP &&
        SDL_GetWindowDisplayMode(window_, &mode) == 0) {
        targetW = mode.w;
        targetH = mode.h;
    } else if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
        targetW = bounds.w;
        targetH = bounds.h;
    }
    const Uint64 until = SDL_GetTicks64() + 2000;
    for (;;) {
        SDL_PumpEvents();
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if ((w == targetW && h == targetH) || SDL_GetTicks64() >= until) {
            break;
        }
        SDL_Delay(5);
    }
}

uint32_t NativeWindow::id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

bool peekMessage(WindowMessage& out)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    // Not SDL_PollEvent: it ends each batch of pumped events with an empty
    // answer, which would cost every other frame its message.
    SDL_PumpEvents();
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
        return false;
    }
    // The display queues every step of a moving pointer, hundreds a second;
    // at one message a frame they would delay the keys behind them by
    // seconds. One pending move is all the program needs to hear of.
    if (e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION) {
        SDL_FlushEvent(e.type);
    }
    out = translate(e);
    return true;
}

void postMessage(const WindowMessage& message)
{
    if (postedEventType == 0 || postedEventType == static_cast<Uint32>(-1)) {
        return;
    }
    SDL_Event e{};
    e.type = postedEventType;
    e.user.code = static_cast<Sint32>(message.kind);
    e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(message.key));
    e.user.windowID = message.windowId;
    SDL_PushEvent(&e);
}

bool asyncKeyPressed(VirtualKey key)
{
    if (key == VirtualKey::Other) {
        return false;
    }
    bool down = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        // Brings in what the display has sent, so the state is current.
        SDL_PumpEvents();
        down = SDL_GetKeyboardState(nullptr)[scancodeOf(key)] != 0;
    }
    const bool pressed = pressedSince[static_cast<int>(key)].exchange(false);
    return down || pressed;
}

void showCursor(bool visible)
{
    if (initWindowSystem()) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}
