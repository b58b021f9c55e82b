#pragma once

#include <cstdint>

#include "render/line_clip.h"

// Lines of the wireframe modes and their clipping to the 512 x 384 screen.

// An anti-aliased line blending colour (0xRRGGBB) into the pixels by
// coverage; end points are first forced into the buffer (moved, not
// clipped). Each touched pixel's colour bytes move towards the colour by
// coverage / 256 and its alpha byte becomes 0. Pixels that fall outside the
// buffer (the second of a pair on the last row or column, an end rounded
// onto the edge) are skipped, and an end that is not a number draws nothing.
void drawLineAA(uint32_t* pixels, float x0, float y0, float x1, float y1, int width, int height, uint32_t colour);

// x - floor(x) and 1 - (x - floor(x)).
float fracPart(float x);
float reverseFracPart(float x);
