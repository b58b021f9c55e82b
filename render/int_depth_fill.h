#pragma once

#include <cstdint>

#include "model/render_vertex.h"

// Solid fills against the integer depth buffer (int_depth_buffer.h), into
// a 512 x 384 frame with the buffer's cells indexed like its pixels. A
// pixel is drawn where the cell is still empty or holds a depth not above
// the pixel's (nearer is greater), and takes that depth. Without an
// allocated buffer nothing is drawn.

// Row y from min(x0, x1) up to but excluding max(x0, x1), the depth stepped
// from the x0 end's z0 towards z1 by the whole part of (z1 - z0) / (x1 - x0)
// per pixel.
void fillSpanIntDepth(uint32_t* pixels, int x0, int x1, int y, int32_t z0, int32_t z1, uint32_t colour);

// A triangle of screen corners (x, y) with camera-space z: rows from the
// top corner's down to the bottom one's, x stepped per row in 16.16 fixed
// point and z (times 256) in 24.8, each row through fillSpanIntDepth.
void fillTriangleIntDepth(uint32_t* pixels, const RenderVertex* corners, uint32_t colour);
