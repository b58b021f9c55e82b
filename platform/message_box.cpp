/*
 * Reports an error on standard error and, where a display seems present, also in an SDL message
 * box with no parent window.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// False under SDL's dummy or offscreen driver; otherwise true only when DISPLAY or WAYLAND_DISPLAY
// is set and not empty.
bool displayAvailable()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

} // namespace

void messageBox(const char* caption, const char* text, const char* detail)
{
    // Texts that end with their own newline do not get a second one.
    const size_t length = std::strlen(text);
    const bool ownNewline = length > 0 && text[length - 1] == '\n';
    // The text goes in as an argument, never as the format, so a '%' in it prints as it stands.
    std::fprintf(stderr, ownNewline ? "%s: %s" : "%s: %s\n", caption, text);
    if (detail != nullptr && *detail != '\0') {
        std::fprintf(stderr, "%s\n", detail);
    }
    std::fflush(stderr);
    if (displayAvailable()) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
    }
}
