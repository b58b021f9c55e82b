#include "sequencer/raster.h"

#include <cstdlib>

#include "sequencer/colour.h"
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
    const float g = 0.1f * z;
    const float tw = static_cast<float>(textureWidth);
    const float th = static_cast<float>(textureHeight);
    const int left = truncToInt(static_cast<float>(x) - 0.5f * tw) + truncToInt(-0.5f * g * tw / th);
    const int top = truncToInt(static_cast<float>(y) - 0.5f * th) + truncToInt(-0.5f * g);
    const float cols = tw + tw * g / th;
    const float rows = th + g;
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
            const uint32_t t = texels[j] & 255u;
            row[j] = ((red * t) / 255u) << 16 | ((green * t) / 255u) << 8 | ((blue * t) / 255u);
        }
    }
}

void drawTintedTileFrom(uint32_t* dst, int rowLength, int height, int x, int y, const PixelArray* tile, int w, int h,
                        uint32_t colour)
{
    drawTintedTile(dst, rowLength, height, x, y, tile->data, w, h, colour);
}

namespace {

void stampBrush(uint32_t* dst, int x, int y, uint32_t colour, int w, int h, int bw, int bh)
{
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            if (insideSize(x + bx, y + by, w, h)) {
                dst[(y + by) * w + x + bx] = colour;
            }
        }
    }
}

// The clamp uses the fixed frame size, not the destination's: the brush never
// reaches column 511 and ends on row 383.
void clampEnd(int& x, int& y, int bw, int bh)
{
    if (x < 0) {
        x = 0;
    }
    if (x + bw >= 511) {
        x = 511 - bw;
    }
    if (y < 0) {
        y = 0;
    }
    if (y + bh >= 383) {
        y = 384 - bh;
    }
}

} // namespace

void drawThickLine(uint32_t* dst, int x0, int y0, int x1, int y1, uint32_t colour, int w, int h, int bw, int bh)
{
    clampEnd(x0, y0, bw, bh);
    clampEnd(x1, y1, bw, bh);
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    float a = 0.0f;
    if (dx > 0 && dy <= dx) {
        const float m = static_cast<float>(sy * dy) / static_cast<float>(dx);
        for (int k = 0; k < dx; ++k) {
            stampBrush(dst, x0 + k * sx, y0 + truncToInt(a), colour, w, h, bw, bh);
            a = a + m;
        }
    } else if (dy > 0) {
        const float r = static_cast<float>(sx * dx) / static_cast<float>(dy);
        for (int k = 0; k < dy; ++k) {
            stampBrush(dst, x0 + truncToInt(a), y0 + k * sy, colour, w, h, bw, bh);
            a = a + r;
        }
    }
}
