#pragma once

#include <cstdint>

// Lines of the wireframe modes and their clipping to the 512 x 384 screen.

// An anti-aliased line blending colour (0xRRGGBB) into the pixels by
// coverage; end points are first forced into the buffer.
void drawLineAA(uint32_t* pixels, float x0, float y0, float x1, float y1, int width, int height, uint32_t colour);

// Cohen-Sutherland clipping of an integer segment to columns 0..511 and rows
// 0..383: 1 with the ends replaced by the visible part's, 0 when nothing of
// it is visible.
int clipLineInt(int& x0, int& y0, int& x1, int& y1);

// x - floor(x) and 1 - (x - floor(x)).
float fracPart(float x);
float reverseFracPart(float x);
