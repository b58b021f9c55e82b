#include "effects/fx_image.h"

#include <algorithm>
#include <cstring>

FX_Image::FX_Image(int width, int height, const char* /*fileName*/) : Effect(width, height) {}

void FX_Image::render()
{
    // Already showing the texture's own pixels (the timeline points an
    // image at them when they cover it): nothing to copy.
    if (texture == nullptr || texture->data == nullptr || data == texture->data) {
        return;
    }
    const int n = std::min(count, texture->count);
    if (n > 0) {
        std::memcpy(data, texture->data, static_cast<size_t>(n) * sizeof(uint32_t));
    }
}
