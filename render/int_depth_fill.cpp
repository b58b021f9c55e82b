#include "render/int_depth_fill.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "render/int_depth_buffer.h"
#include "render/mesh_draw.h"
#include "render/screen_reach.h"
#include "sequencer/truncate.h"

void fillSpanIntDepth(uint32_t* pixels, int x0, int x1, int y, int32_t z0, int32_t z1, uint32_t colour)
{
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(z0, z1);
    }
    if (pixels == nullptr || intDepthBuffer == nullptr || y < 0 || y >= kRenderHeight || x0 == x1) {
        return;
    }
    const int64_t step = (static_cast<int64_t>(z1) - z0) / (static_cast<int64_t>(x1) - x0);
    const int first = std::max(x0, 0);
    const int end = std::min(x1, kRenderWidth);
    int64_t z = z0 + step * (static_cast<int64_t>(first) - x0);
    for (int x = first; x < end; ++x, z += step) {
        const int i = y * kRenderWidth + x;
        if (i >= intDepthBufferCells) {
            return;
        }
        const int32_t depth = static_cast<int32_t>(std::clamp<int64_t>(z, INT32_MIN + 1, INT32_MAX));
        if (intDepthBuffer[i] == kIntDepthEmpty || intDepthBuffer[i] <= depth) {
            pixels[i] = colour;
            intDepthBuffer[i] = depth;
        }
    }
}

void fillTriangleIntDepth(uint32_t* pixels, const RenderVertex* corners, uint32_t colour)
{
    // Corners as (row, 16.16 column, 24.8 depth), top to bottom.
    struct Corner {
        int row;
        int64_t x;
        int64_t z;
    };
    Corner c[3];
    for (int i = 0; i < 3; ++i) {
        const Vector3& p = corners[i].position;
        c[i] = {truncToInt(p.y), truncToInt(static_cast<double>(p.x) * 65536.0),
                truncToInt(static_cast<double>(p.z) * 256.0)};
        // A corner that cannot be placed (not a number, far off the frame,
        // a depth past the 24.8 range) leaves the triangle undrawn.
        if (!withinScreenReach(p.x, p.y) || c[i].z == INT_MIN) {
            return;
        }
    }
    std::sort(c, c + 3, [](const Corner& a, const Corner& b) { return a.row < b.row; });
    // An edge's value at a row: its top value stepped once per row by the
    // whole part of (bottom - top) / rows, as a walk down the edge adds it.
    auto at = [](const Corner& a, const Corner& b, int row, int64_t Corner::*field) {
        return b.row == a.row ? a.*field : a.*field + (b.*field - a.*field) / (b.row - a.row) * (row - a.row);
    };
    const int first = std::max(c[0].row, 0);
    const int end = std::min(c[2].row, kRenderHeight);
    for (int row = first; row < end; ++row) {
        const Corner& from = row < c[1].row ? c[0] : c[1];
        const Corner& to = row < c[1].row ? c[1] : c[2];
        const int64_t xl = at(c[0], c[2], row, &Corner::x);
        const int64_t xs = at(from, to, row, &Corner::x);
        const int64_t zl = at(c[0], c[2], row, &Corner::z);
        const int64_t zs = at(from, to, row, &Corner::z);
        fillSpanIntDepth(pixels, static_cast<int>(xl >> 16), static_cast<int>(xs >> 16), row,
                         static_cast<int32_t>(zl), static_cast<int32_t>(zs), colour);
    }
}
