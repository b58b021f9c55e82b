#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw_device.h"

class NativeWindow;

// Shows frames of width x height 32-bit pixels in the program's window, or
// full screen, through a drawing device with one offscreen surface.
class DirectDrawPresenter {
public:
    NativeWindow* window = nullptr;
    uint8_t fullscreen = 0;
    int width = 0;
    int height = 0;
    std::unique_ptr<DrawDevice> device;

    // 0 on success; -1 when the window system cannot be reached, -2 when no
    // device can draw into the window, -3 when full screen is refused.
    int init(NativeWindow& window, int fullscreen, int width, int height);
    // True when the offscreen surface exists.
    bool createSurfaces(int width, int height);
    // Locks the offscreen surface, copies the frame into it row by row,
    // unlocks it and blits it to the window. A surface that cannot be
    // locked leaves the frame unshown. Pixels beyond the surface are cut.
    void showFrame(const uint32_t* pixels, int width, int height);

    // The window's surface and the offscreen surface; null until
    // createSurfaces succeeded.
    SDL_Renderer* getPrimarySurface() const { return device != nullptr ? device->primarySurface() : nullptr; }
    SDL_Texture* getOffscreenSurface() const { return device != nullptr ? device->offscreenSurface() : nullptr; }
};
