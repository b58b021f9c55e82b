#pragma once

#include <cstdint>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
class NativeWindow;

// Shows frames of 0x??RRGGBB words in a window: a drawing device bound to
// the window, the window's own surface as the primary and one offscreen
// surface of the frame's size that is locked, written and blitted.
//
// In a window the frame is shown 1:1 in the client area (scaled by a whole
// factor and centred when the user enlarges the window). Full
// screen asks the display for a mode of the frame's size; where it has none
// the frame fills the screen, scaled by the largest whole factor that fits
// and centred on black.
class DrawDevice {
public:
    DrawDevice() = default;
    ~DrawDevice();
    DrawDevice(const DrawDevice&) = delete;
    DrawDevice& operator=(const DrawDevice&) = delete;

    // Binds the device to a window; false when the window does not exist or
    // no renderer can draw into it.
    bool attach(NativeWindow& window);
    // Takes the whole screen for the window, showing a frame of width x
    // height; false when the display refuses.
    bool setFullscreenMode(int width, int height);
    // The offscreen surface, and the logical size of the primary: false
    // when the surface cannot be made.
    bool createSurfaces(int width, int height);

    // Direct access to the offscreen surface's pixels: the first row and the
    // distance between rows in bytes. Null when the surface is missing or
    // cannot be locked (then nothing is to be written or unlocked).
    uint32_t* lock(int& pitchBytes);
    void unlock();
    // Clears the window to black and copies the offscreen surface onto it,
    // scaled by the largest whole factor that fits (at least 1) and centred;
    // the window shows it at once.
    bool blit();
    // Shows black once, after the window got its size on screen: some
    // drivers take the new size only from the next frame on.
    void settle();

    // The surfaces, null until createSurfaces made them: the renderer that
    // draws into the window's own surface, and the offscreen texture.
    SDL_Renderer* primarySurface() const { return offscreen_ != nullptr ? renderer_ : nullptr; }
    SDL_Texture* offscreenSurface() const { return offscreen_; }

    bool isFullscreen() const { return fullscreen_; }
    // Whether the display switched to a mode of the frame's size.
    bool hasOwnMode() const { return ownMode_; }
    const char* rendererName() const;

    // Returns the device to its unbound state; the window stays.
    void release();

private:
    SDL_Rect placement() const;

    NativeWindow* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* offscreen_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool fullscreen_ = false;
    bool ownMode_ = false;
    bool locked_ = false;
};
