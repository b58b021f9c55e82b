#pragma once

#include <cstdint>

class PixelArray;

// p[0] .. p[n - 1] = colour; nothing when n <= 0.
void fillPixels(uint32_t* p, int n, uint32_t colour);

// A solid blue (0x000000FF) rectangle the size of a texture grown with z,
// centred on (x, y), clipped to the destination. The texture's pixels and
// the brightness are accepted for the caller's convenience but not read.
void drawScaledRect(uint32_t* dst, int dstWidth, int dstHeight, int x, int y, float z, const uint32_t* texture,
                    int textureWidth, int textureHeight, int brightness);

// Draws a w x h tile with its top-left corner at (x, y), tinted by colour:
// each texel's blue byte scales the tint. Not clipped: the caller keeps the
// tile inside the destination.
void drawTintedTileFrom(uint32_t* dst, int rowLength, int height, int x, int y, const PixelArray* tile, int w, int h,
                        uint32_t colour);
void drawTintedTile(uint32_t* dst, int rowLength, int height, int x, int y, const uint32_t* tile, int w, int h,
                    uint32_t colour);

// A line stamped with a bw x bh brush; the far end point is not stamped.
void drawThickLine(uint32_t* dst, int x0, int y0, int x1, int y1, uint32_t colour, int w, int h, int bw, int bh);

// 1 when 0 <= x < w and 0 <= y < h.
inline int insideSize(int x, int y, int w, int h) { return (x >= 0 && x < w && y >= 0 && y < h) ? 1 : 0; }
// 1 when x0 <= x < x1 and y0 <= y < y1.
inline int insideRect(int x, int y, int x0, int y0, int x1, int y1)
{
    return (x >= x0 && x < x1 && y >= y0 && y < y1) ? 1 : 0;
}

inline int minInt(int a, int b) { return a < b ? a : b; }
inline int maxInt(int a, int b) { return a > b ? a : b; }

inline void swapInt(int* a, int* b)
{
    int t = *a;
    *a = *b;
    *b = t;
}

inline void swapFloat(float* a, float* b)
{
    float t = *a;
    *a = *b;
    *b = t;
}
