#pragma once

#include <cstdint>

// Thick lines: a bw x bh brush stamped once per step, with the ends clamped
// by the frame's fixed numbers as drawThickLine does (an x with x + bw >= 511
// becomes 511 - bw, a y with y + bh >= 383 becomes 384 - bh, negative values
// become 0); the far end is not stamped.

// The brush is written whole, cut only to the w x h destination (the clamps
// keep it inside a 512 x 384 one; a wider brush or smaller target loses what
// lies outside instead of writing past the buffer).
void drawThickLineClamped(uint32_t* dst, int x0, int y0, int x1, int y1, uint32_t colour, int w, int h, int bw,
                          int bh);
// Each stamp carries a depth stepped from z0 to z1 along the line; a brush
// pixel inside the destination is written, with its depth, where
// depthBuffer (cell row * 512 + column) holds a greater value.
void drawThickLineDepth(uint32_t* dst, int x0, int y0, float z0, int x1, int y1, float z1, uint32_t colour, int w,
                        int h, int bw, int bh);
