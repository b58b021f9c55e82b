#include "platform/draw_device.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window.h"

DrawDevice::~DrawDevice() { release(); }

void DrawDevice::release()
{
    // At process exit the window system may be gone already, with its
    // renderers.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (offscreen_ != nullptr) {
            SDL_DestroyTexture(offscreen_);
        }
        if (renderer_ != nullptr) {
            SDL_DestroyRenderer(renderer_);
        }
    }
    offscreen_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    locked_ = false;
}

bool DrawDevice::attach(NativeWindow& window)
{
    release();
    if (!window.exists()) {
        return false;
    }
    // Frames come as fast as they are made: no waiting for the vertical
    // blank, and nearest-pixel scaling so whole factors stay sharp.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer_ = SDL_CreateRenderer(window.handle(), -1, 0);
    if (renderer_ == nullptr) {
        // Some displays offer no accelerated renderer; drawing in memory
        // always works.
        renderer_ = SDL_CreateRenderer(window.handle(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        return false;
    }
    window_ = &window;
    return true;
}

namespace {

// Puts the still hidden window where full screen will have it: the display's
// top-left corner, the size of the screen it is to fill. SDL only asks the
// window manager for full screen and then takes that size as granted; on an
// X server with no window manager nobody answers, and the window would stay
// where it was made while its picture was drawn for the whole screen.
void cover(SDL_Window* window, const SDL_Rect& bounds, int width, int height)
{
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, width, height);
}

} // namespace

bool DrawDevice::setFullscreenMode(int width, int height)
{
    if (renderer_ == nullptr) {
        return false;
    }
    SDL_Window* w = window_->handle();
    const int display = SDL_GetWindowDisplayIndex(w) >= 0 ? SDL_GetWindowDisplayIndex(w) : 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        return false;
    }
    ownMode_ = false;
    const int modes = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height &&
            SDL_BITSPERPIXEL(mode.format) >= 24) {
            cover(w, bounds, mode.w, mode.h);
            if (SDL_SetWindowDisplayMode(w, &mode) == 0 && SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) == 0) {
                ownMode_ = true;
                break;
            }
        }
    }
    if (!ownMode_) {
        cover(w, bounds, bounds.w, bounds.h);
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            return false;
        }
    }
    fullscreen_ = true;
    return true;
}

bool DrawDevice::createSurfaces(int width, int height)
{
    if (renderer_ == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    if (offscreen_ != nullptr) {
        SDL_DestroyTexture(offscreen_);
    }
    // The alpha byte of the frame is ignored, as on a display surface.
    offscreen_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (offscreen_ == nullptr) {
        return false;
    }
    SDL_SetTextureBlendMode(offscreen_, SDL_BLENDMODE_NONE);
    width_ = width;
    height_ = height;
    return true;
}

uint32_t* DrawDevice::lock(int& pitchBytes)
{
    if (offscreen_ == nullptr || locked_) {
        return nullptr;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(offscreen_, nullptr, &pixels, &pitch) != 0 || pixels == nullptr) {
        return nullptr;
    }
    locked_ = true;
    pitchBytes = pitch;
    return static_cast<uint32_t*>(pixels);
}

void DrawDevice::unlock()
{
    if (locked_) {
        SDL_UnlockTexture(offscreen_);
        locked_ = false;
    }
}

bool DrawDevice::blit()
{
    if (offscreen_ == nullptr || locked_) {
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect source{0, 0, width_, height_};
    const SDL_Rect target = placement();
    if (SDL_RenderCopy(renderer_, offscreen_, &source, &target) != 0) {
        return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
}

SDL_Rect DrawDevice::placement() const
{
    int outW = width_;
    int outH = height_;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int factor = std::min(outW / width_, outH / height_);
    factor = std::max(factor, 1);
    const int w = width_ * factor;
    const int h = height_ * factor;
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

void DrawDevice::settle()
{
    if (renderer_ == nullptr) {
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

const char* DrawDevice::rendererName() const
{
    SDL_RendererInfo info;
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) {
        return "";
    }
    return info.name;
}
