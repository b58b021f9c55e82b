#include "render/triangle_fillers.h"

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

// Walks the rows of the triangle whose edges are in the tables into
// spanRuns; gives how many there are.
int collectRuns(uint32_t* pixels, int width, int rowLimit, float topY, float bottomY)
{
    static_assert(sizeof(SpanValues) == sizeof(EdgeValues));
    SpanRun* run = spanRuns;
    walkSpans(leftEdges, rightEdges, topY, bottomY, rowLimit, width,
              [pixels, width, &run](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                  const long start = static_cast<long>(row) * width + x0;
                  run->line = pixels + start;
                  run->depth = depthBuffer + start;
                  run->count = x1 - x0;
                  std::memcpy(&run->at, &at, sizeof at);
                  std::memcpy(&run->step, &step, sizeof step);
                  ++run;
              });
    return static_cast<int>(run - spanRuns);
}

} // namespace

void fillTriangleDepth(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0) {
        return;
    }
    const CornerOrder o = scanTriangle(corners);
    const int n = collectRuns(pixels, width, rowLimit, corners[o.top].position.y, corners[o.bottom].position.y);
    spanKernels().solid(spanRuns, n, colour);
}

void drawTexturedTriangle(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                          const uint32_t* texels, int texWidth, int texHeight)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0 || texels == nullptr || texWidth <= 0 || texHeight <= 0) {
        return;
    }
    const CornerOrder o = scanTriangle(corners);
    const int n = collectRuns(pixels, width, rowLimit, corners[o.top].position.y, corners[o.bottom].position.y);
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
