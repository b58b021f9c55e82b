#include "effects/grid_raster.h"

#include <utility>

#include "effects/effect_kernels.h"
#include "effects/grid_pixels.h"
#include "sequencer/truncate.h"

namespace {

// A triangle edge walked one row at a time: x, u, v and darkening in 16.16.
struct Edge {
    int32_t x = 0;
    int32_t u = 0;
    int32_t v = 0;
    int32_t dark = 0;
    int32_t dx = 0;
    int32_t du = 0;
    int32_t dv = 0;
    int32_t dd = 0;

    Edge(const GridVertex& from, const GridVertex& to)
        : x(toFixed(from.x)), u(toFixed(from.u)), v(toFixed(from.v)), dark(toFixed(from.dark))
    {
        const int h = to.y - from.y;
        if (h > 0) {
            dx = toFixed(wrapSub(to.x, from.x)) / h;
            du = toFixed(wrapSub(to.u, from.u)) / h;
            dv = toFixed(wrapSub(to.v, from.v)) / h;
            dd = toFixed(wrapSub(to.dark, from.dark)) / h;
        }
    }

    void step()
    {
        x = wrapAdd(x, dx);
        u = wrapAdd(u, du);
        v = wrapAdd(v, dv);
        dark = wrapAdd(dark, dd);
    }
};

// The edge with the smaller x is the left end; on equal x the long edge.
void spanBetween(uint32_t* pixels, int pitch, int y, const Edge& longEdge, const Edge& shortEdge,
                 const uint32_t* texels)
{
    const bool longIsLeft = longEdge.x <= shortEdge.x;
    const Edge& l = longIsLeft ? longEdge : shortEdge;
    const Edge& r = longIsLeft ? shortEdge : longEdge;
    drawGridSpan(pixels, pitch, l.x >> 16, r.x >> 16, y, l.u >> 16, r.u >> 16, l.v >> 16, r.v >> 16, l.dark, r.dark,
                 texels);
}

// A span's start values and steps for n >= 1 pixels between its ends'
// whole-number coordinates and 16.16 darkenings.
ShadedSpan spanBetweenEnds(int n, int uLeft, int uRight, int vLeft, int vRight, int darkLeft, int darkRight)
{
    ShadedSpan s;
    s.u = toFixed(uLeft);
    s.v = toFixed(vLeft);
    s.dark = toFixed(darkLeft >> 16);
    s.du = toFixed(wrapSub(uRight, uLeft)) / n;
    s.dv = toFixed(wrapSub(vRight, vLeft)) / n;
    s.dd = toFixed(wrapSub(darkRight >> 16, darkLeft >> 16)) / n;
    return s;
}

// The same between two edges' current values.
ShadedSpan spanBetweenEdges(int n, const Edge& l, const Edge& r)
{
    return spanBetweenEnds(n, l.u >> 16, r.u >> 16, l.v >> 16, r.v >> 16, l.dark, r.dark);
}

} // namespace

void drawGridBlock8x8(uint32_t* pixels, int pitch, int x, int y, float uTL, float vTL, float uTR, float vTR,
                      float uBL, float vBL, float uBR, float vBR, const uint32_t* texels)
{
    int32_t uL = truncToInt(uTL * 65536.0f);
    int32_t vL = truncToInt(vTL * 65536.0f);
    const int32_t duL = truncToInt((uBL - uTL) * 65536.0f) >> 3;
    const int32_t dvL = truncToInt((vBL - vTL) * 65536.0f) >> 3;
    int32_t uR = truncToInt(uTR * 65536.0f);
    int32_t vR = truncToInt(vTR * 65536.0f);
    const int32_t duR = truncToInt((uBR - uTR) * 65536.0f) >> 3;
    const int32_t dvR = truncToInt((vBR - vTR) * 65536.0f) >> 3;
    const auto plainRow = effectKernels().plainRow;
    for (int row = 0; row < 8; ++row) {
        plainRow(pixels + (y + row) * pitch + x, uL, vL, wrapSub(uR, uL) >> 3, wrapSub(vR, vL) >> 3, texels);
        uL = wrapAdd(uL, duL);
        vL = wrapAdd(vL, dvL);
        uR = wrapAdd(uR, duR);
        vR = wrapAdd(vR, dvR);
    }
}

void drawGridTriangle(uint32_t* pixels, int pitch, GridVertex a, GridVertex b, GridVertex c, const uint32_t* texels)
{
    // Sort by y; vertices with equal y keep their given order.
    if (b.y < a.y) {
        std::swap(a, b);
    }
    if (c.y < b.y) {
        std::swap(b, c);
        if (b.y < a.y) {
            std::swap(a, b);
        }
    }
    Edge longEdge(a, c);
    Edge shortEdge(a, b);
    for (int y = a.y; y < b.y; ++y) {
        spanBetween(pixels, pitch, y, longEdge, shortEdge, texels);
        longEdge.step();
        shortEdge.step();
    }
    shortEdge = Edge(b, c);
    for (int y = b.y; y < c.y; ++y) {
        spanBetween(pixels, pitch, y, longEdge, shortEdge, texels);
        longEdge.step();
        shortEdge.step();
    }
}

void drawGridSpan(uint32_t* pixels, int pitch, int xLeft, int xRight, int y, int uLeft, int uRight, int vLeft,
                  int vRight, int darkLeft, int darkRight, const uint32_t* texels)
{
    if (xLeft > xRight) {
        std::swap(xLeft, xRight);
        std::swap(uLeft, uRight);
        std::swap(vLeft, vRight);
        std::swap(darkLeft, darkRight);
    }
    const int n = xRight - xLeft;
    if (n <= 0) {
        return;
    }
    drawShadedPixels(pixels + y * pitch + xLeft, n,
                     spanBetweenEnds(n, uLeft, uRight, vLeft, vRight, darkLeft, darkRight), texels);
}

void drawShadedGridCell(uint32_t* pixels, int pitch, const GridVertex& tl, const GridVertex& tr,
                        const GridVertex& bl, const GridVertex& br, const uint32_t* texels)
{
    // The edges the two triangles walk, all eight rows high: the diagonal
    // from the top left to the bottom right, which both share, the left
    // side and the right side. Row k of the lower triangle runs from the
    // left side to the diagonal (k pixels), row k of the upper one from the
    // diagonal to the right side (8 - k pixels).
    Edge diagonal(tl, br);
    Edge left(tl, bl);
    Edge right(tr, br);
    const auto shadedRow = effectKernels().shadedRow;
    uint32_t* row = pixels + tl.y * pitch + tl.x;
    for (int k = 0; k < 8; ++k) {
        const ShadedSpan lower = k > 0 ? spanBetweenEdges(k, left, diagonal) : ShadedSpan{};
        shadedRow(row, k, lower, spanBetweenEdges(8 - k, diagonal, right), texels);
        diagonal.step();
        left.step();
        right.step();
        row += pitch;
    }
}
