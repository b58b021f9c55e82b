#include "render/triangle_fillers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/depth_buffer.h"
#include "render/edge_scan.h"
#include "render/raster_limits.h"
#include "sequencer/truncate.h"

RenderVertex leftEdges[kRenderHeight];
RenderVertex rightEdges[kRenderHeight];

namespace {

// Rows of the shared tables written since their last reset; the tables start
// out zeroed rather than reset, so all of them.
int writtenFirst = 0;
int writtenEnd = kRenderHeight;

// Resets the tables and scans the three edges of the triangle into them;
// gives the order of its corners.
CornerOrder scanTriangle(const RenderVertex* corners)
{
    resetWrittenEdgeRows();
    return scanTriangleEdges<true>(leftEdges, rightEdges, corners, perspectiveValues);
}

} // namespace

void noteEdgeRowsWritten(const RenderVertex* left, const RenderVertex* right, RowRange rows)
{
    if ((left != leftEdges && right != rightEdges) || rows.begin >= rows.end) {
        return;
    }
    if (writtenFirst >= writtenEnd) {
        writtenFirst = rows.begin;
        writtenEnd = rows.end;
        return;
    }
    writtenFirst = rows.begin < writtenFirst ? rows.begin : writtenFirst;
    writtenEnd = rows.end > writtenEnd ? rows.end : writtenEnd;
}

void resetWrittenEdgeRows()
{
    for (int r = writtenFirst; r < writtenEnd; ++r) {
        leftEdges[r].position.x = static_cast<float>(kRenderWidth);
        rightEdges[r].position.x = 0.0f;
    }
    writtenFirst = 0;
    writtenEnd = 0;
}

void scanEdge(RenderVertex* left, RenderVertex* right, const RenderVertex* a, const RenderVertex* b)
{
    const RowRange rows =
        scanEdgeRows<true>(left, right, a->position.y, b->position.y, perspectiveValues(*a), perspectiveValues(*b));
    noteEdgeRowsWritten(left, right, rows);
}

void resetEdgeTables()
{
    resetEdgeRows(leftEdges, rightEdges, static_cast<float>(kRenderWidth));
    writtenFirst = 0;
    writtenEnd = 0;
}

namespace {

// The runs of the triangle being filled, one per row at most; the span
// loops take them all in one call.
SpanRun spanRuns[kRenderHeight];

SpanRun* addRun(SpanRun* run, uint32_t* pixels, int width, int row, RowRange cols, EdgeValues at, EdgeValues step)
{
    static_assert(sizeof(SpanValues) == sizeof(EdgeValues));
    const long start = static_cast<long>(row) * width + cols.begin;
    run->line = pixels + start;
    run->depth = depthBuffer + start;
    run->count = cols.end - cols.begin;
    std::memcpy(&run->at, &at, sizeof at);
    std::memcpy(&run->step, &step, sizeof step);
    return run + 1;
}

// Walks the rows of the triangle whose edges are in the tables into
// spanRuns; gives how many there are.
int collectTableRuns(uint32_t* pixels, int width, int rowLimit, float topY, float bottomY)
{
    SpanRun* run = spanRuns;
    walkSpans(leftEdges, rightEdges, topY, bottomY, rowLimit, width,
              [pixels, width, &run](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                  run = addRun(run, pixels, width, row, RowRange{x0, x1, 0}, at, step);
              });
    return static_cast<int>(run - spanRuns);
}

// Corners within half a column of the frame's columns and on its rows (or
// less than a row above them). Such a triangle's edges need no table: every
// edge value lies within 0.02 of a column of its corners' range (at most
// 384 additions, each rounding by less than 2^-16 below 512), so
//  - every row an edge crosses has a left end, left of column 512;
//  - a row whose edges all lie at or left of column 0 has no right end but
//    the reset one, and its left end lies right of -1: it runs over column
//    0 alone, from the left end's values;
//  - no edge starts above row 0, so none is stepped over rows.
bool fitsFrame(const RenderVertex* corners)
{
    for (int k = 0; k < 3; ++k) {
        const Vector3& p = corners[k].position;
        if (!(p.x >= -0.5f && p.x <= 511.5f && p.y > -1.0f && p.y < static_cast<float>(kRenderHeight))) {
            return false;
        }
    }
    return true;
}

// One edge as scanEdgeRows steps it: its values at the current row, its
// column once more on its own (stepped alike, so the same bits) for the
// comparisons, and the rows [first, end) it covers.
struct EdgeWalk {
    EdgeValues at;
    EdgeValues step;
    float x;
    float dx;
    int first;
    int end;
};

EdgeWalk edgeWalk(float ay, float by, EdgeValues start, EdgeValues end)
{
    const float dy = by - ay;
    const EdgeValues step = (end - start) / splat(dy);
    EdgeWalk e{start, step, start[kLaneX], step[kLaneX], 0, 0};
    const int first = truncToInt(ay);
    const int last = truncToInt(dy + static_cast<float>(first));
    if (last >= first) {
        const RowRange rows = clampRows(first, last + 1LL, kRenderHeight);
        e.first = rows.begin;
        e.end = rows.end;
    }
    return e;
}

// Whether every depth cell a triangle that fits the frame could draw holds
// a value no greater than any q the triangle gives it: then it draws
// nothing. Its q's are its corners' stepped along its edges and rows (no
// more than the edge or row spans, and at most 384 + 512 additions, each
// rounding by 2^-24 of a magnitude near the largest corner's), so none lies
// below the least corner by 2^-12 of that magnitude; the margin is four
// times that. Its cells lie in the rows from its top's to its bottom's and
// the columns from one left of its leftmost corner's to one right of its
// rightmost.
bool hiddenTriangle(int width, int rowLimit, const RenderVertex* corners, float q0, float q1, float q2)
{
    float least = q0;
    float largest = 0.0f;
    for (const float q : {q0, q1, q2}) {
        // Nothing is known where a corner is not a number or far out of
        // the range where the rounding stays relative.
        if (!(std::fabs(q) < 1e30f)) {
            return false;
        }
        least = std::min(least, q);
        largest = std::max(largest, std::fabs(q));
    }
    if (largest < 1e-30f) {
        return false;
    }
    const float low = least - largest * 0x1p-10f;
    const float top = std::min({corners[0].position.y, corners[1].position.y, corners[2].position.y});
    const float bottom = std::max({corners[0].position.y, corners[1].position.y, corners[2].position.y});
    const float left = std::min({corners[0].position.x, corners[1].position.x, corners[2].position.x});
    const float right = std::max({corners[0].position.x, corners[1].position.x, corners[2].position.x});
    const RowRange rows = clampRows(truncToInt(top), truncToInt(bottom), rowLimit);
    const RowRange cols = clampRows(truncToInt(left) - 1LL, truncToInt(right) + 2LL, width);
    if (rows.begin >= rows.end || cols.begin >= cols.end) {
        return true;
    }
    return spanKernels().noneAbove(depthBuffer + static_cast<long>(rows.begin) * width + cols.begin, width,
                                   rows.end - rows.begin, cols.end - cols.begin, low);
}

// Rows [first, end) of a target.
struct RunRows {
    uint32_t* pixels;
    int width;
    int first;
    int end;
};

// The runs of rows that the edges in the set `crossing` (bit i: edges[i])
// all cross, and no other edge.
template <int crossing>
SpanRun* collectRows(SpanRun* run, EdgeWalk* edges, const RunRows& rows)
{
    for (int r = rows.first; r < rows.end; ++r) {
        float lx = static_cast<float>(kRenderWidth);
        float rx = 0.0f;
        EdgeValues l{};
        EdgeValues rt{};
        bool right = false;
        for (int i = 0; i < 3; ++i) {
            if ((crossing >> i & 1) == 0) {
                continue;
            }
            EdgeWalk& e = edges[i];
            if (lx > e.x) {
                lx = e.x;
                l = e.at;
            }
            if (rx < e.x) {
                rx = e.x;
                rt = e.at;
                right = true;
            }
            e.at += e.step;
            e.x += e.dx;
        }
        if (!right) {
            rt = l;
            rt[kLaneX] = 0.0f;
        }
        // Every edge here lies right of -1, so the run starts at column 0
        // or right of it, with no column stepped over.
        const float span = rx - lx;
        const int xs = truncToInt(lx);
        const int xe = truncToInt(span + static_cast<float>(xs));
        const int end = std::min(xe + 1, rows.width);
        if (xs >= end) {
            continue;
        }
        run = addRun(run, rows.pixels, rows.width, r, RowRange{xs, end, 0}, l, (rt - l) / splat(span));
    }
    return run;
}

// The runs of a triangle that fits the frame, straight from its edges into
// spanRuns: each row's ends are the ones the tables would hold after the
// three scans (the edges taken in scan order, the left end where a value
// lies left of it, the right end where one lies right of it), and its run
// the one walkSpans makes of them. Gives how many there are.
int collectEdgeRuns(uint32_t* pixels, int width, int rowLimit, const RenderVertex* corners)
{
    const CornerOrder o = orderByRow(corners);
    const RenderVertex& top = corners[o.top];
    const RenderVertex& mid = corners[o.mid];
    const RenderVertex& bottom = corners[o.bottom];
    const int first = truncToInt(top.position.y);
    const int last = truncToInt(bottom.position.y);
    if (first >= last) {
        return 0;
    }
    const EdgeValues topValues = perspectiveValues(top);
    const EdgeValues midValues = perspectiveValues(mid);
    const EdgeValues bottomValues = perspectiveValues(bottom);
    if (hiddenTriangle(width, rowLimit, corners, topValues[kLaneQ], midValues[kLaneQ], bottomValues[kLaneQ])) {
        return 0;
    }
    EdgeWalk edges[3] = {edgeWalk(top.position.y, mid.position.y, topValues, midValues),
                         edgeWalk(top.position.y, bottom.position.y, topValues, bottomValues),
                         edgeWalk(mid.position.y, bottom.position.y, midValues, bottomValues)};
    const RowRange rows = clampRows(first, last, rowLimit);
    SpanRun* run = spanRuns;
    // Rows in stretches over which the same edges cross them, each with a
    // loop of its own.
    for (int r = rows.begin; r < rows.end;) {
        int crossing = 0;
        int next = rows.end;
        for (int i = 0; i < 3; ++i) {
            if (r < edges[i].first) {
                next = std::min(next, edges[i].first);
            } else if (r < edges[i].end) {
                crossing |= 1 << i;
                next = std::min(next, edges[i].end);
            }
        }
        const RunRows stretch{pixels, width, r, next};
        switch (crossing) {
        case 1: run = collectRows<1>(run, edges, stretch); break;
        case 2: run = collectRows<2>(run, edges, stretch); break;
        case 3: run = collectRows<3>(run, edges, stretch); break;
        case 4: run = collectRows<4>(run, edges, stretch); break;
        case 5: run = collectRows<5>(run, edges, stretch); break;
        case 6: run = collectRows<6>(run, edges, stretch); break;
        case 7: run = collectRows<7>(run, edges, stretch); break;
        default: break; // no edge: no row end, no run
        }
        r = next;
    }
    return static_cast<int>(run - spanRuns);
}

// The runs of a triangle, through the tables where it does not fit the
// frame; gives how many there are.
int collectRuns(uint32_t* pixels, int width, int rowLimit, const RenderVertex* corners)
{
    if (fitsFrame(corners)) {
        return collectEdgeRuns(pixels, width, rowLimit, corners);
    }
    const CornerOrder o = scanTriangle(corners);
    return collectTableRuns(pixels, width, rowLimit, corners[o.top].position.y, corners[o.bottom].position.y);
}

} // namespace

void fillTriangleDepth(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0) {
        return;
    }
    const int n = collectRuns(pixels, width, rowLimit, corners);
    spanKernels().solid(spanRuns, n, colour);
}

void drawTexturedTriangle(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                          const uint32_t* texels, int texWidth, int texHeight)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0 || texels == nullptr || texWidth <= 0 || texHeight <= 0) {
        return;
    }
    const int n = collectRuns(pixels, width, rowLimit, corners);
    // The wrap is a mask: exact for power-of-two sizes, and for any other
    // size still an index inside the texture.
    const SpanTexture texture{texels, texWidth, texWidth - 1, texHeight - 1, static_cast<float>(texWidth),
                              static_cast<float>(texHeight)};
    // A wide loop reads a block's texels before it writes the block's
    // pixels; a texture inside the target itself goes through the plain
    // loop, which reads each texel after the pixels before it are written.
    const auto address = [](const uint32_t* p) { return reinterpret_cast<uintptr_t>(p); };
    const bool textureInTarget = address(texels) < address(pixels + static_cast<long>(rowLimit) * width) &&
                                 address(pixels) < address(texels + static_cast<long>(texWidth) * texHeight);
    (textureInTarget ? scalarSpanKernels() : spanKernels()).textured(spanRuns, n, texture);
}
