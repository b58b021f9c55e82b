#pragma once

#include "render/depth_buffer.h"
#include "render/triangle_fillers.h"

// Bounds shared by the rasterisers. Corners come clipped to the frame, but
// nothing here trusts that: rows and columns are cut to the tables and the
// target before a loop starts, so no input (huge, infinite or not a number)
// makes a loop run long or a write leave its buffer.

constexpr int kDepthCells = kDepthBufferSide * kDepthBufferSide;

// The part of the index range [first, end) that lies in [0, limit), and how
// many indices before 0 were passed over to reach it.
struct RowRange {
    int begin = 0;
    int end = 0;
    long long skipped = 0;
};

inline RowRange clampRows(long long first, long long end, long long limit)
{
    RowRange r;
    const long long b = first < 0 ? 0 : first;
    const long long e = end > limit ? limit : end;
    if (b < e) {
        r.begin = static_cast<int>(b);
        r.end = static_cast<int>(e);
        r.skipped = b - first;
    }
    return r;
}

// A value stepped count times: by repeated addition, as the passed-over rows
// or columns would have stepped it, unless they are so many that only a
// corner far off the frame can have put them there; that one multiplication
// keeps such a triangle as cheap as any other.
template <typename Value>
void advanceBy(Value& value, Value step, long long count)
{
    constexpr long long kExactSteps = 256;
    if (count <= kExactSteps) {
        for (long long i = 0; i < count; ++i) {
            value += step;
        }
    } else {
        value += step * static_cast<float>(count);
    }
}

// Rows a filler may draw into a target of this size: the frame's 384 at
// most, no more than the target has; none for a target without pixels.
inline int plainTargetRows(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return height < kRenderHeight ? height : kRenderHeight;
}

// The same for a depth-tested filler, which also draws no row whose depth
// cells (row * width + column) would lie past the depth buffer.
inline int depthTargetRows(int width, int height)
{
    int rows = plainTargetRows(width, height);
    if (rows > 0 && rows > kDepthCells / width) {
        rows = kDepthCells / width;
    }
    return rows;
}
