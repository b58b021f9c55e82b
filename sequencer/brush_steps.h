#pragma once

#include <cstdlib>

#include "sequencer/truncate.h"

// The stepping shared by the thick lines: both ends clamped with the fixed
// frame numbers (the brush never reaches column 511 and ends on row 383),
// then one brush position per step along the longer axis, the other
// coordinate following by the slope in single precision. The far end itself
// is not reached; stamp(x, y, k, steps) gets the brush's top-left corner.
namespace brush_steps {

inline void clampEnd(int& x, int& y, int bw, int bh)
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

} // namespace brush_steps
