#include "shading_texture.h"

#include <algorithm>
#include <cmath>

void writeShadingTexture(const std::filesystem::path& file, const SurfaceLook& look)
{
    constexpr int n = 256;
    Canvas c(n, n, false);
    c.shade([&](int x, int y) {
        const float u = (x + 0.5f) / n, v = 1.0f - (y + 0.5f) / n;
        // u and v are 0.5 + 0.5 cos(angle to the light): back to the cosine.
        const float key = std::max(0.0f, 2 * u - 1), fill = std::max(0.0f, 2 * v - 1);
        // A soft terminator: surfaces edge-on to the key still get a little.
        const float diffuse = look.ambient + (1 - look.ambient) * (0.85f * key + 0.15f * u * u);
        Rgb col = scale(look.base, diffuse);
        col.r += look.fill.r * fill * 0.5f;
        col.g += look.fill.g * fill * 0.5f;
        col.b += look.fill.b * fill * 0.5f;
        const float highlight = look.shine * std::pow(key, look.sharpness);
        col = mix(col, hex(0xFFFFFF), std::clamp(highlight, 0.0f, 1.0f));
        col.r = std::max(col.r, 0.02f);
        return packPremultiplied(col);
    });
    c.writePng(file);
}
