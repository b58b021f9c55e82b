/*
 * Rasterises triangles row by row with corner values in fixed point: x, u and v in 16.16, depth in
 * 24.8. walkFixedTriangle sorts the corners and, for each row, passes a point on the long edge and
 * one on the current short edge to a callback. Each point is recomputed from its edge's top corner
 * plus a whole-number step per row. The flat filler turns the two points into a float-depth span
 * for drawHLineDepth, and the textured filler turns them into a span tested against the integer
 * span buffer. The two depth tests are opposite: the float buffer keeps the smaller depth, the
 * integer one the greater or equal.
 */
#include <utility>

#include "render/depth_buffer.h"
#include "render/int_depth_buffer.h"
#include "render/raster_limits.h"
#include "render/triangle_variants.h"
#include "sequencer/truncate.h"

namespace {

// Scale of the 16.16 values x, u and v; >> 16 gives back the whole pixel or texel.
constexpr float kFixedOne = 65536.0f;
// Scale of depth in 24.8, so a z of 1.5 is stored as 384.
constexpr float kDepthOne = 256.0f;

// A corner in fixed point, with its row.
struct FixedCorner {
    // Kept as float; the walk truncates it to a row only when choosing rows.
    float y = 0.0f;
    FixedSpanEnd at;
};

// The steps from a to b in count equal parts (each (b - a) / count), and the
// point k of them. Differences of 32-bit values and products with
// k <= count stay far inside 64 bits.
FixedSpanEnd stepsOf(const FixedSpanEnd& a, const FixedSpanEnd& b, int64_t count)
{
    // Division truncates toward zero, so count must be non-zero: with a.x = 0, b.x = 655360 (10
    // px) and count 4, each step is 163840 (2.5 px).
    FixedSpanEnd s;
    s.x = (b.x - a.x) / count;
    s.u = (b.u - a.u) / count;
    s.v = (b.v - a.v) / count;
    s.z = (b.z - a.z) / count;
    return s;
}

FixedSpanEnd stepped(const FixedSpanEnd& a, const FixedSpanEnd& step, int64_t k)
{
    // Built from a each time rather than by adding steps; with that step, k = 3 gives 491520,
    // column 7.
    FixedSpanEnd p;
    p.x = a.x + step.x * k;
    p.u = a.u + step.u * k;
    p.v = a.v + step.v * k;
    p.z = a.z + step.z * k;
    return p;
}

FixedSpanEnd along(const FixedSpanEnd& a, const FixedSpanEnd& b, int64_t count, int64_t k)
{
    return stepped(a, stepsOf(a, b, count), k);
}

// Walks rows trunc(top y) .. trunc(bottom y) - 1 of a triangle, below
// rowLimit, calling row(r, point on the long edge, point on the short edges).
template <typename RowFn>
void walkFixedTriangle(FixedCorner c1, FixedCorner c2, FixedCorner c3, int rowLimit, RowFn&& row)
{
    // The three compare-and-swaps leave c1 as the top corner, c3 as the bottom one and c2 between
    // them.
    if (c1.y > c2.y) {
        std::swap(c1, c2);
    }
    if (c1.y > c3.y) {
        std::swap(c1, c3);
    }
    if (c2.y > c3.y) {
        std::swap(c2, c3);
    }
    const int64_t r1 = truncToInt(c1.y);
    const int64_t r2 = truncToInt(c2.y);
    const int64_t r3 = truncToInt(c3.y);
    const RowRange rows = clampRows(r1, r3, rowLimit);
    for (int r = rows.begin; r < rows.end; ++r) {
        // For a row with r1 <= r < r3 both counts are positive: the upper short edge is used only
        // while r < r2, and the lower one only when r >= r2, which with r < r3 means r3 > r2.
        const FixedSpanEnd onLong = along(c1.at, c3.at, r3 - r1, r - r1);
        const FixedSpanEnd onShort = r < r2 ? along(c1.at, c2.at, r2 - r1, r - r1) : along(c2.at, c3.at, r3 - r2, r - r2);
        row(r, onLong, onShort);
    }
}

FixedCorner fixedCorner(const RenderVertex& v, float shiftX, float scaleU, float scaleV)
{
    FixedCorner c;
    c.y = v.position.y;
    c.at.x = truncToInt((v.position.x + shiftX) * kFixedOne);
    // u and v are multiplied by the texture size before the fixed-point scale, so coordinates in
    // 0..1 become texel positions; a scale of 0 leaves them zero.
    c.at.u = truncToInt(v.position.uv.x * scaleU * kFixedOne);
    c.at.v = truncToInt(v.position.uv.y * scaleV * kFixedOne);
    c.at.z = truncToInt(v.position.z * kDepthOne);
    return c;
}

// Columns of a half-open run [x0, x1) on row y that lie in the target.
RowRange targetColumns(int64_t x0, int64_t x1, int width) { return clampRows(x0, x1, width); }

} // namespace

void drawHLineDepth(uint32_t* pixels, int width, int height, int x0, int x1, int y, float z0, float z1,
                    uint32_t colour)
{
    // Each depth moves with its end, so the run is always walked left to right.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(z0, z1);
    }
    if (pixels == nullptr || y < 0 || y >= depthTargetRows(width, height)) {
        return;
    }
    // The width is taken in 64 bits; with x0 = -2, x1 = 6, z0 = 0 and z1 = 8 the step is 1.
    const float dz = (z1 - z0) / static_cast<float>(static_cast<int64_t>(x1) - x0);
    const RowRange cols = targetColumns(x0, x1, width);
    float z = z0;
    // Steps z over the columns clipped on the left, so in that example column 0 starts at z = 2.
    advanceBy(z, dz, cols.skipped);
    const long rowStart = static_cast<long>(y) * width;
    for (int x = cols.begin; x < cols.end; ++x) {
        const long i = rowStart + x;
        // The smaller depth wins, and an equal depth leaves the pixel unchanged.
        if (depthBuffer[i] > z) {
            pixels[i] = colour;
            depthBuffer[i] = z;
        }
        z += dz;
    }
}

void drawHLineDepth(const HLineDepth& line)
{
    drawHLineDepth(line.pixels, line.width, line.height, line.x0, line.x1, line.y, line.z0, line.z1, line.colour);
}

void fillTriangleDepthFixed(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour)
{
    const int rowLimit = depthTargetRows(width, height);
    walkFixedTriangle(fixedCorner(corners[0], 2.0f, 0.0f, 0.0f), fixedCorner(corners[1], 2.0f, 0.0f, 0.0f),
                      fixedCorner(corners[2], 2.0f, 0.0f, 0.0f), rowLimit,
                      [&](int r, const FixedSpanEnd& a, const FixedSpanEnd& b) {
                          HLineDepth line;
                          line.pixels = pixels;
                          line.width = width;
                          line.height = height;
                          // The long-edge and short-edge ends are not ordered here; drawHLineDepth
                          // puts them left to right.
                          line.x0 = static_cast<int>(a.x >> 16);
                          line.x1 = static_cast<int>(b.x >> 16);
                          line.y = r;
                          // Back to a float depth, which is an exact multiple of 1/256.
                          line.z0 = static_cast<float>(a.z) / kDepthOne;
                          line.z1 = static_cast<float>(b.z) / kDepthOne;
                          line.colour = colour;
                          drawHLineDepth(line);
                      });
}

void drawTexturedSpanFixed(uint32_t* pixels, int width, int height, int y, FixedSpanEnd a, FixedSpanEnd b,
                           const uint32_t* texels, int texWidth, int texHeight)
{
    // After the swap, a is the left end, so count below is the span's width in whole columns.
    if (b.x < a.x) {
        std::swap(a, b);
    }
    if (pixels == nullptr || texels == nullptr || spanIntDepthBuffer == nullptr || y < 0 || y >= height ||
        width <= 0) {
        return;
    }
    const int64_t first = a.x >> 16;
    const int64_t end = b.x >> 16;
    const int64_t count = end - first;
    // Ends that truncate to the same column draw nothing. For example, a.x = 229376 (3.5 px) and
    // b.x = 458752 (7 px) give first 3, end 7 and count 4.
    if (count <= 0) {
        return;
    }
    const RowRange cols = targetColumns(first, end, width);
    // The steps cover the whole span, and each point is taken at x - first, so clipped columns do
    // not shift the values of the drawn ones.
    const FixedSpanEnd step = stepsOf(a, b, count);
    const int64_t rowStart = static_cast<int64_t>(y) * width;
    for (int x = cols.begin; x < cols.end; ++x) {
        const int64_t i = rowStart + x;
        // Cells are indexed like pixels, so a buffer smaller than the frame ends the span at its
        // last cell.
        if (i >= spanIntDepthBufferCells) {
            break;
        }
        const FixedSpanEnd p = stepped(a, step, x - first);
        const int64_t tu = p.u >> 16;
        const int64_t tv = p.v >> 16;
        // The greater or equal depth wins, so the empty value INT32_MIN never blocks a pixel; a
        // texel position outside the texture skips the pixel rather than wrapping.
        if (p.z >= spanIntDepthBuffer[i] && tu >= 0 && tu < texWidth && tv >= 0 && tv < texHeight) {
            pixels[i] = texels[tv * texWidth + tu];
            spanIntDepthBuffer[i] = static_cast<int32_t>(p.z);
        }
    }
}

void drawTexturedTriangleFixed(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                               const uint32_t* texels, int texWidth, int texHeight)
{
    // With u and v scaled by the texture size, >> 16 of each stepped point gives the texel column
    // and row.
    const float scaleU = static_cast<float>(texWidth);
    const float scaleV = static_cast<float>(texHeight);
    const int rowLimit = plainTargetRows(width, height);
    walkFixedTriangle(fixedCorner(corners[0], 0.0f, scaleU, scaleV), fixedCorner(corners[1], 0.0f, scaleU, scaleV),
                      fixedCorner(corners[2], 0.0f, scaleU, scaleV), rowLimit,
                      [&](int r, const FixedSpanEnd& a, const FixedSpanEnd& b) {
                          drawTexturedSpanFixed(pixels, width, height, r, a, b, texels, texWidth, texHeight);
                      });
}
