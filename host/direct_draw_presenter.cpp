/*
 * Sets up a drawing device on a window, switching to full screen when asked, and copies 32-bit
 * frames onto its offscreen surface before blitting.
 */
#include "host/direct_draw_presenter.h"

#include <cstring>

#include "platform/window.h"

int DirectDrawPresenter::init(NativeWindow& w, int full, int frameWidth, int frameHeight)
{
    window = &w;
    fullscreen = static_cast<uint8_t>(full);
    width = frameWidth;
    height = frameHeight;
    // Drops any device from an earlier init before a new one is attached.
    device.reset();
    if (!initWindowSystem()) {
        return -1;
    }
    device = std::make_unique<DrawDevice>();
    if (!device->attach(w)) {
        return -2;
    }
    if (fullscreen == 1 && !device->setFullscreenMode(width, height)) {
        return -3;
    }
    return 0;
}

bool DirectDrawPresenter::createSurfaces(int w, int h)
{
    return device != nullptr && device->createSurfaces(w, h);
}

void DirectDrawPresenter::showFrame(const uint32_t* pixels, int w, int h)
{
    if (device == nullptr || pixels == nullptr || w <= 0 || h <= 0) {
        return;
    }
    int pitch = 0;
    auto* dst = reinterpret_cast<unsigned char*>(device->lock(pitch));
    if (dst == nullptr) {
        return;
    }
    const int rows = h < height ? h : height;
    const size_t rowBytes = static_cast<size_t>(w < width ? w : width) * 4;
    // One copy is enough only when the surface rows have no padding. With width 512 and pitch
    // 2048, all rows go at once; with a pitch of 2560, the rows are copied one by one.
    if (w == width && pitch == w * 4) {
        std::memcpy(dst, pixels, rowBytes * static_cast<size_t>(rows));
    } else {
        for (int y = 0; y < rows; ++y) {
            std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        pixels + static_cast<size_t>(y) * static_cast<size_t>(w), rowBytes);
        }
    }
    device->unlock();
    device->blit();
}
