/*
 * Plain drawing routines: solid fills, a rectangle grown with z, byte-tinted tiles and lines
 * stamped with a brush. All write through raw pointers. drawScaledRect and the brush clip each
 * pixel, while the tile routines trust the caller's bounds.
 */
#include "sequencer/raster.h"

#include <cstdlib>

#include "sequencer/brush_steps.h"
#include "sequencer/colour.h"
#include "sequencer/exact_division.h"
#include "sequencer/pixel_array.h"
#include "sequencer/truncate.h"

void fillPixels(uint32_t* p, int n, uint32_t colour)
{
    for (int i = 0; i < n; ++i) {
        p[i] = colour;
    }
}

void drawScaledRect(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, float z, const uint32_t* /*texture*/,
                    int textureWidth, int textureHeight, int /*brightness*/)
{
    // g rows are added, and the width grows by g times the aspect ratio. For tw 64, th 32 and z
    // 10: g is 1, cols 66 and rows 33, so the rectangle starts at x - 33 and y - 16 (the -0.5 of
    // top truncates to 0).
    const float g = 0.1f * z;
    const float tw = static_cast<float>(textureWidth);
    const float th = static_cast<float>(textureHeight);
    const int left = truncToInt(static_cast<float>(x) - 0.5f * tw) + truncToInt(-0.5f * g * tw / th);
    const int top = truncToInt(static_cast<float>(y) - 0.5f * th) + truncToInt(-0.5f * g);
    const float cols = tw + tw * g / th;
    const float rows = th + g;
    // The float test rounds a fractional count up: 33.5 rows draws 34.
    for (int i = 0; static_cast<float>(i) < rows; ++i) {
        const int py = top + i;
        if (py < 0 || py >= dstHeight) {
            continue;
        }
        for (int j = 0; static_cast<float>(j) < cols; ++j) {
            const int px = left + j;
            if (px >= 0 && px < dstWidth) {
                dst[py * dstWidth + px] = 255;
            }
        }
    }
}

void drawTintedTile(uint32_t* dst, int rowLength, int /*height*/, int x, int y, const uint32_t* tile, int w, int h,
                    uint32_t colour)
{
    const uint32_t red = static_cast<uint32_t>(redOf(colour));
    const uint32_t green = static_cast<uint32_t>(greenOf(colour));
    const uint32_t blue = static_cast<uint32_t>(blueOf(colour));
    for (int r = 0; r < h; ++r) {
        uint32_t* row = dst + (y + r) * rowLength + x;
        const uint32_t* texels = tile + r * w;
        for (int j = 0; j < w; ++j) {
            // Only the texel's low byte counts, and the tint's alpha byte is dropped. Red 200 with
            // t 128 gives 25600 / 255, which is 100.
            const uint32_t t = texels[j] & 255u;
            row[j] = divideBy255(red * t) << 16 | divideBy255(green * t) << 8 | divideBy255(blue * t);
        }
    }
}

void drawTintedTileFrom(uint32_t* dst, int rowLength, int height, int x, int y, const PixelArray* tile, int w, int h,
                        uint32_t colour)
{
    // The tile must not be null, because its data is read without a check.
    drawTintedTile(dst, rowLength, height, x, y, tile->data, w, h, colour);
}

namespace {

void stampBrush(uint32_t* dst, int x, int y, uint32_t colour, int w, int h, int bw, int bh)
{
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            // Clipping each pixel lets a brush hang over any edge.
            if (insideSize(x + bx, y + by, w, h)) {
                dst[(y + by) * w + x + bx] = colour;
            }
        }
    }
}

} // namespace

void drawThickLine(uint32_t* dst, int x0, int y0, int x1, int y1, uint32_t colour, int w, int h, int bw, int bh)
{
    // The brush is stamped at each position stepBrush hands over, and the last two arguments are
    // ignored here.
    brush_steps::stepBrush(x0, y0, x1, y1, bw, bh,
                           [&](int x, int y, int, int) { stampBrush(dst, x, y, colour, w, h, bw, bh); });
}
