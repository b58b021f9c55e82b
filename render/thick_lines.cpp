#include "render/thick_lines.h"

#include <cstdlib>

#include "render/depth_buffer.h"
#include "sequencer/truncate.h"

namespace {

void clampEnd(int& x, int& y, int bw, int bh)
{
    if (x < 0) {
        x = 0;
    }
    if (static_cast<long long>(x) + bw >= 511) {
        x = static_cast<int>(511LL - bw);
    }
    if (y < 0) {
        y = 0;
    }
    if (static_cast<long long>(y) + bh >= 383) {
        y = static_cast<int>(384LL - bh);
    }
}

// The brush's top-left corners along the line, k = 0 .. steps - 1 of steps:
// stamp(x, y, k, steps).
template <typename Stamp>
void stepBrush(int x0, int y0, int x1, int y1, int bw, int bh, Stamp&& stamp)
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
            stamp(x0 + k * sx, y0 + truncToInt(a), k, dx);
            a = a + m;
        }
    } else if (dy > 0) {
        const float r = static_cast<float>(sx * dx) / static_cast<float>(dy);
        for (int k = 0; k < dy; ++k) {
            stamp(x0 + truncToInt(a), y0 + k * sy, k, dy);
            a = a + r;
        }
    }
}

// The part of a brush at (x, y) that lies in [0, limitX) x [0, limitY).
struct Block {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Block brushBlock(int x, int y, int bw, int bh, int limitX, int limitY)
{
    const long long right = static_cast<long long>(x) + bw;
    const long long bottom = static_cast<long long>(y) + bh;
    Block b;
    b.x0 = x > 0 ? x : 0;
    b.y0 = y > 0 ? y : 0;
    b.x1 = static_cast<int>(right < limitX ? right : limitX);
    b.y1 = static_cast<int>(bottom < limitY ? bottom : limitY);
    return b;
}

} // namespace

void drawThickLineClamped(uint32_t* dst, int x0, int y0, int x1, int y1, uint32_t colour, int w, int h, int bw,
                          int bh)
{
    if (dst == nullptr || w <= 0 || h <= 0 || bw <= 0 || bh <= 0) {
        return;
    }
    stepBrush(x0, y0, x1, y1, bw, bh, [&](int x, int y, int, int) {
        const Block b = brushBlock(x, y, bw, bh, w, h);
        for (int py = b.y0; py < b.y1; ++py) {
            uint32_t* row = dst + static_cast<long>(py) * w;
            for (int px = b.x0; px < b.x1; ++px) {
                row[px] = colour;
            }
        }
    });
}

void drawThickLineDepth(uint32_t* dst, int x0, int y0, float z0, int x1, int y1, float z1, uint32_t colour, int w,
                        int h, int bw, int bh)
{
    if (dst == nullptr || w <= 0 || h <= 0 || bw <= 0 || bh <= 0) {
        return;
    }
    // Depth cells have the depth buffer's own pitch, so the brush is also
    // cut to its 512 x 512 cells.
    const int limitX = w < kDepthBufferSide ? w : kDepthBufferSide;
    const int limitY = h < kDepthBufferSide ? h : kDepthBufferSide;
    stepBrush(x0, y0, x1, y1, bw, bh, [&](int x, int y, int k, int steps) {
        const float z = z0 + (z1 - z0) * static_cast<float>(k) / static_cast<float>(steps);
        const Block b = brushBlock(x, y, bw, bh, limitX, limitY);
        for (int py = b.y0; py < b.y1; ++py) {
            uint32_t* row = dst + static_cast<long>(py) * w;
            float* depth = depthBuffer + static_cast<long>(py) * kDepthBufferSide;
            for (int px = b.x0; px < b.x1; ++px) {
                if (depth[px] > z) {
                    row[px] = colour;
                    depth[px] = z;
                }
            }
        }
    });
}
