/*
 * Each render advances the shared phase. For each of sixteen sticks it takes end points from
 * stickEnds and draws the stick and its highlight four times, mirrored across the buffer's width
 * and height.
 */
#include "effects/fx_sticks.h"

#include <cmath>

#include "sequencer/raster.h"
#include "sequencer/truncate.h"

float sticksPhase = 0.0f;

StickEnds stickEnds(float phase, int i)
{
    const double p = phase;
    StickEnds e;
    const double s1 = std::sin(0.1 * i + p);
    // Each sine-cosine product lies within -1 to 1, so x stays in 1 to 509 and y stays in 1 to
    // 381, before mirroring against width and height.
    e.x1 = truncToInt(std::cos(p - 1.1 * i) * s1 * 254.0 + 255.0);
    e.y1 = truncToInt(std::cos((p + 1.0) + 0.2 * i) * s1 * 190.0 + 191.0);
    const double s2 = std::sin((p + 0.5) - 1.02 * i);
    e.x2 = truncToInt(std::cos((p + 0.6) + 0.2 * i) * s2 * 254.0 + 255.0);
    const double s3 = std::sin((p + 0.5) - 0.15 * i);
    e.y2 = truncToInt(std::cos(p - 0.1 * i) * s3 * 190.0 + 191.0);
    return e;
}

FX_Sticks::FX_Sticks(int width, int height) : Effect(width, height) {}

void FX_Sticks::render()
{
    sticksPhase = static_cast<float>(sticksPhase + 0.005);
    const int w = width;
    const int h = height;
    for (int i = 0; i < 16; ++i) {
        const auto [x1, y1, x2, y2] = stickEnds(sticksPhase, i);
        const bool even = i % 2 == 0;
        const uint32_t main = even ? 0x00CCFFu : 0x3333FFu;
        const uint32_t highlight = even ? 0x0033FFu : 0xFFFFFFu;

        drawThickLine(data, x1, y1, x2, y2, main, w, h, 6, 6);
        // The highlight sits 3 pixels right on the unmirrored copies and 3 pixels left (w - 3 - x)
        // on the mirrored ones, so it keeps the same side relative to each mirror.
        drawThickLine(data, x1 + 3, y1, x2 + 3, y2, highlight, w, h, 2, 2);
        drawThickLine(data, w - x1, y1, w - x2, y2, main, w, h, 6, 6);
        drawThickLine(data, w - 3 - x1, y1, w - 3 - x2, y2, highlight, w, h, 2, 2);
        drawThickLine(data, w - x1, h - y1, w - x2, h - y2, main, w, h, 6, 6);
        // This quadrant's highlight is the one drawn with a larger brush.
        drawThickLine(data, w - 3 - x1, h - y1, w - 3 - x2, h - y2, highlight, w, h, 4, 4);
        drawThickLine(data, x1, h - y1, x2, h - y2, main, w, h, 6, 6);
        drawThickLine(data, x1 + 3, h - y1, x2 + 3, h - y2, highlight, w, h, 2, 2);
    }
}
