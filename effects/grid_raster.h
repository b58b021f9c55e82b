#pragma once

#include <cstdint>

// The cell fillers of the grid expander. Textures are 256 x 256 texels with a
// row pitch of 256, wrapping in both directions: the texel for (u, v) is
// texels[(v & 255) * 256 + (u & 255)]. All per-pixel work is 16.16 fixed
// point. The running values wrap as 32-bit registers do, so wild coordinates
// give wrong texels, never undefined behaviour. Nothing is clipped: the
// caller keeps every cell inside the destination.

// One corner of a shaded triangle: position, texture coordinates and a
// darkening 0 (full light) to 255 (black), all whole numbers.
struct GridVertex {
    int x = 0;
    int y = 0;
    int u = 0;
    int v = 0;
    int dark = 0;
};

// One 8 x 8 cell with its top-left pixel at (x, y), texture coordinates
// interpolated down the left and right edges and then across each row; the
// texels are copied unchanged.
void drawGridBlock8x8(uint32_t* pixels, int pitch, int x, int y, float uTL, float vTL, float uTR, float vTR,
                      float uBL, float vBL, float uBR, float vBR, const uint32_t* texels);

// A textured triangle darkened towards its corners' values. Rows from the
// top vertex's y up to, not including, the bottom vertex's y; each row from
// its left end up to, not including, its right end.
void drawGridTriangle(uint32_t* pixels, int pitch, GridVertex a, GridVertex b, GridVertex c, const uint32_t* texels);

// One row of a shaded triangle, pixels xLeft to xRight - 1 (the ends are
// swapped first when given the other way round). Darkening values are
// 16.16; each texel's red, green and blue lose the darkening, down to 0, and
// the written pixel has alpha 0.
void drawGridSpan(uint32_t* pixels, int pitch, int xLeft, int xRight, int y, int uLeft, int uRight, int vLeft,
                  int vRight, int darkLeft, int darkRight, const uint32_t* texels);

// The 8 x 8 cell with corners tl (its top-left pixel), tr = tl + (8, 0),
// bl = tl + (0, 8) and br = tl + (8, 8): the same pixels as drawGridTriangle
// for (tl, bl, br) and for (tl, tr, br), without the sorting and edge
// choices of a triangle of any shape.
void drawShadedGridCell(uint32_t* pixels, int pitch, const GridVertex& tl, const GridVertex& tr,
                        const GridVertex& bl, const GridVertex& br, const uint32_t* texels);
