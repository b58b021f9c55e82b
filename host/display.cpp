#include "host/display.h"

#include "host/key_flags.h"
#include "sequencer/message.h"

Display::Display(const char* aTitle, int full, int w, int h)
    : title(aTitle), style(WindowStyle::Framed), width(w), height(h), fullscreen(static_cast<uint8_t>(full))
{
    create();
}

Display::~Display() = default;

int Display::create()
{
    if (fullscreen == 1) {
        style = WindowStyle::Popup;
        showCursor(false);
    }
    // Without a window the presenter has nothing to draw into, and a second
    // start of a window system that just failed would only fail again.
    if (!window.create(title, style, width, height) || presenter.init(window, fullscreen, width, height) != 0) {
        // Nothing can be shown without the presenter.
        fatalMessage("Error", "Failed to Init DirectDraw", windowSystemFailure().c_str());
    }
    presenter.createSurfaces(width, height);
    window.show();
    presenter.device->settle();
    if (fullscreen == 1) {
        // Hidden again now that the window has the pointer.
        showCursor(false);
    }
    return 1;
}

int Display::present(const uint32_t* pixels, int w, int h)
{
    WindowMessage message;
    const bool removed = peekMessage(message);
    if (removed && message.kind == MessageKind::Quit) {
        return 0;
    }
    presenter.showFrame(pixels, w, h);
    if (removed) {
        wndProc(window, message);
    }
    return 1;
}

int wndProc(NativeWindow& window, const WindowMessage& message)
{
    switch (message.kind) {
    case MessageKind::KeyDown:
        switch (message.key) {
        case VirtualKey::Escape: postMessage(WindowMessage{MessageKind::Close, VirtualKey::Other, window.id()}); break;
        case VirtualKey::Left: seekBackFlag = 1; break;
        case VirtualKey::Up: syncMarkFlag = 1; break;
        case VirtualKey::Right: seekForwardFlag = 1; break;
        default: break;
        }
        return 0;
    case MessageKind::Close:
        // The window stays: only Escape ends the demo.
        return 0;
    default:
        // Everything else is left to the window system.
        return 0;
    }
}
