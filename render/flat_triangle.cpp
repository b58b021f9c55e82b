#include <utility>

#include "render/raster_limits.h"
#include "render/triangle_fillers.h"
#include "render/triangle_variants.h"
#include "sequencer/truncate.h"

Span spanTable[kRenderHeight];

namespace {

// Corner arithmetic of the span filler, for integer and float corners alike.
// Integer differences are taken in 64 bits, so corners far off the frame
// (a truncated non-finite point is INT_MIN) cannot overflow.
float gap(int a, int b) { return static_cast<float>(static_cast<long long>(a) - b); }
float gap(float a, float b) { return a - b; }
int rowOf(int y) { return y; }
int rowOf(float y) { return truncToInt(y); }
// The long edge's column at the middle corner's row: integer corners keep it
// truncated, float ones exact.
int onLongEdge(int, float column) { return truncToInt(column); }
float onLongEdge(float, float column) { return column; }

// spanTable rows [firstRow, endRow) from two boundaries, each a column
// stepped by its slope per row; rows outside the table are stepped over.
void fillSpanRows(long long firstRow, long long endRow, float left, float leftSlope, float right, float rightSlope,
                  float offset)
{
    const RowRange rows = clampRows(firstRow, endRow, kRenderHeight);
    advanceBy(left, leftSlope, rows.skipped);
    advanceBy(right, rightSlope, rows.skipped);
    for (int r = rows.begin; r < rows.end; ++r) {
        spanTable[r].xLeft = truncToInt(left - offset);
        spanTable[r].xRight = truncToInt(right + offset);
        left += leftSlope;
        right += rightSlope;
    }
}

template <typename T>
struct Corner {
    T x;
    T y;
};

// Fills spanTable for the rows of the triangle, each row's ends widened by
// offset on either side; gives the rows [first, end) it covers.
template <typename T>
RowRange spanTriangle(Corner<T> c1, Corner<T> c2, Corner<T> c3, float offset)
{
    if (c1.y > c2.y) {
        std::swap(c1, c2);
    }
    if (c1.y > c3.y) {
        std::swap(c1, c3);
    }
    if (c2.y > c3.y) {
        std::swap(c2, c3);
    }
    const float x1 = static_cast<float>(c1.x);
    const float x2 = static_cast<float>(c2.x);
    const T x4 = onLongEdge(c1.x, x1 + gap(c3.x, c1.x) / gap(c3.y, c1.y) * gap(c2.y, c1.y));
    const float x4f = static_cast<float>(x4);
    const bool middleLeft = c2.x < x4;

    const long long r1 = rowOf(c1.y);
    const long long r2 = rowOf(c2.y);
    const long long r3 = rowOf(c3.y);

    const float upper = gap(c2.y, c1.y);
    const float toMiddle = gap(c2.x, c1.x) / upper;
    const float toLong = gap(x4, c1.x) / upper;
    if (middleLeft) {
        fillSpanRows(r1, r2, x1, toMiddle, x1, toLong, offset);
    } else {
        fillSpanRows(r1, r2, x1, toLong, x1, toMiddle, offset);
    }

    const float lower = gap(c3.y, c2.y);
    const float fromMiddle = gap(c3.x, c2.x) / lower;
    const float fromLong = gap(c3.x, x4) / lower;
    if (middleLeft) {
        fillSpanRows(r2, r3, x2, fromMiddle, x4f, fromLong, offset);
    } else {
        fillSpanRows(r2, r3, x4f, fromLong, x2, fromMiddle, offset);
    }
    return clampRows(r1, r3, kRenderHeight);
}

template <typename T>
void fillFlat(uint32_t* pixels, int width, int height, Corner<T> c1, Corner<T> c2, Corner<T> c3, uint32_t colour,
              float offset)
{
    const RowRange rows = spanTriangle(c1, c2, c3, offset);
    for (int r = rows.begin; r < rows.end; ++r) {
        drawHLineClipped(pixels, width, height, spanTable[r].xLeft, spanTable[r].xRight, r, colour);
    }
}

} // namespace

void fillTriangleFlat(uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int x3, int y3,
                      uint32_t colour)
{
    fillFlat<int>(pixels, width, height, {x1, y1}, {x2, y2}, {x3, y3}, colour, 0.5f);
}

void fillTriangleFlatFloat(uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int x3, int y3,
                           uint32_t colour)
{
    fillFlat<int>(pixels, width, height, {x1, y1}, {x2, y2}, {x3, y3}, colour, 0.0f);
}

void fillTriangleFloat(const RenderVertex* corners)
{
    const Corner<float> c[3] = {{corners[0].position.x, corners[0].position.y},
                                {corners[1].position.x, corners[1].position.y},
                                {corners[2].position.x, corners[2].position.y}};
    spanTriangle(c[0], c[1], c[2], 0.0f);
}

void drawHLineClipped(uint32_t* pixels, int width, int height, int x0, int x1, int y, uint32_t colour)
{
    if (pixels == nullptr || y < 0 || y >= height || width <= 0) {
        return;
    }
    const int lo = x0 < x1 ? x0 : x1;
    const int hi = x0 < x1 ? x1 : x0;
    const int first = lo > 0 ? lo : 0;
    const int end = hi < width ? hi : width;
    uint32_t* line = pixels + static_cast<long>(y) * width;
    for (int x = first; x < end; ++x) {
        line[x] = colour;
    }
}
