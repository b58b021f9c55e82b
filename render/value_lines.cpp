/*
 * Draws one-pixel lines into a width x height buffer. Both ends are clamped into the buffer, and a
 * float step walks the minor axis. Every plotted pixel is either set to a value or has an
 * intensity-scaled colour passed to addSat.
 */
#include "render/value_lines.h"

#include <cstdlib>

#include "sequencer/colour.h"
#include "sequencer/raster.h"
#include "sequencer/truncate.h"

namespace {

// Clamps to [0, size - 1]; with size 512, 600 becomes 511 and -5 becomes 0.
int clampEnd(int v, int size)
{
    if (v >= size - 1) {
        return size - 1;
    }
    if (v < 1) {
        return 0;
    }
    return v;
}

// Steps from end 0 to end 1 along the longer axis; plot(x, y) for each pixel.
template <typename Plot>
void stepLine(int x0, int y0, int x1, int y1, int width, int height, Plot&& plot)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    x0 = clampEnd(x0, width);
    x1 = clampEnd(x1, width);
    y0 = clampEnd(y0, height);
    y1 = clampEnd(y1, height);
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int steps = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
    // Ends that clamp to the same point plot nothing.
    if (steps == 0) {
        return;
    }
    // Ties, where |dx| == |dy|, take the y-major branch with a slope of ±1. For example, (0,0) to
    // (4,2) steps x with slope 0.5 and gives rows 0, 0, 1, 1, 2. Both ends are plotted, steps + 1
    // pixels in all.
    if (std::abs(dy) < std::abs(dx)) {
        const int sx = dx > 0 ? 1 : -1;
        const float slope = static_cast<float>(dy) / static_cast<float>(steps);
        float y = static_cast<float>(y0);
        for (int k = 0; k <= steps; ++k) {
            plot(x0 + k * sx, truncToInt(y));
            y += slope;
        }
    } else {
        const int sy = dy > 0 ? 1 : -1;
        const float slope = static_cast<float>(dx) / static_cast<float>(steps);
        float x = static_cast<float>(x0);
        for (int k = 0; k <= steps; ++k) {
            plot(truncToInt(x), y0 + k * sy);
            x += slope;
        }
    }
}

uint32_t scaleChannel(int c, int intensity)
{
    // An intensity of 256 leaves a channel unchanged; c = 200 with intensity 384 gives 300, which
    // is capped at 255.
    const long long v = (static_cast<long long>(c) * intensity) >> 8;
    return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

void drawLineValue(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t value, int width, int height)
{
    if (pixels == nullptr) {
        return;
    }
    stepLine(x0, y0, x1, y1, width, height, [&](int x, int y) {
        // The stepped coordinate stays between the clamped ends; the test
        // only guards against rounding.
        if (insideSize(x, y, width, height)) {
            pixels[static_cast<long>(y) * width + x] = value;
        }
    });
}

void drawLineAdd(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour, int intensity, int width,
                 int height)
{
    if (pixels == nullptr) {
        return;
    }
    // The result is packed as red, green and blue with a zero top byte, and is computed once for
    // the whole line.
    const uint32_t scaled = scaleChannel(redOf(colour), intensity) << 16 |
                            scaleChannel(greenOf(colour), intensity) << 8 | scaleChannel(blueOf(colour), intensity);
    stepLine(x0, y0, x1, y1, width, height, [&](int x, int y) {
        if (insideSize(x, y, width, height)) {
            addSat(&pixels[static_cast<long>(y) * width + x], scaled);
        }
    });
}
