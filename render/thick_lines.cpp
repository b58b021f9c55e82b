/*
 * Draws thick lines by stamping a bw x bh brush at each position stepBrush produces. Each stamp is
 * cut to a rectangle inside the target before any pixel is written. The depth variant also gives
 * each stamp its own depth, interpolated along the line, and writes a pixel only where the depth
 * buffer holds a greater value.
 */
#include "render/thick_lines.h"

#include <cstdlib>

#include "render/depth_buffer.h"
#include "sequencer/brush_steps.h"
#include "sequencer/truncate.h"

using brush_steps::stepBrush;

namespace {

// The part of a brush at (x, y) that lies in [0, limitX) x [0, limitY).
struct Block {
    // Half-open bounds: x0 <= x < x1 and y0 <= y < y1.
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Block brushBlock(int x, int y, int bw, int bh, int limitX, int limitY)
{
    // The far edges are summed in long long, so x + bw cannot overflow int. For example, x = -3,
    // bw = 8 and limitX = 512 give columns 0 to 5.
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
    // The stamp index and step count are not needed when there is no depth.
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
        // For example, z0 = 1, z1 = 3, k = 1 and steps = 4 give 1.5.
        const float z = z0 + (z1 - z0) * static_cast<float>(k) / static_cast<float>(steps);
        const Block b = brushBlock(x, y, bw, bh, limitX, limitY);
        for (int py = b.y0; py < b.y1; ++py) {
            uint32_t* row = dst + static_cast<long>(py) * w;
            // Depth rows use the buffer's own pitch, while pixel rows use w.
            float* depth = depthBuffer + static_cast<long>(py) * kDepthBufferSide;
            for (int px = b.x0; px < b.x1; ++px) {
                // The nearer, smaller depth wins, and the stamp's depth is stored so later stamps
                // test against it.
                if (depth[px] > z) {
                    row[px] = colour;
                    depth[px] = z;
                }
            }
        }
    });
}
