#pragma once

#include <cstdint>

// Plain lines on integer ends, without anti-aliasing. The ends are forced
// into the buffer first (a coordinate at or past the last index becomes the
// last index, one below 1 becomes 0); then one pixel is written per step
// along the longer axis, both ends included, the other coordinate stepped by
// the slope in single precision and truncated. A line whose ends coincide
// draws nothing.

// Writes value into each pixel of the line.
void drawLineValue(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t value, int width, int height);
// Adds colour scaled by intensity (each channel * intensity >> 8, kept in
// 0..255) to each pixel of the line, per byte with saturation.
void drawLineAdd(uint32_t* pixels, int x0, int y0, int x1, int y1, uint32_t colour, int intensity, int width,
                 int height);
