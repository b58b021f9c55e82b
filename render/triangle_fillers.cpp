#include "render/triangle_fillers.h"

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
    return scanTriangleEdges(leftEdges, rightEdges, corners, scanEdge);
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

void fillTriangleDepth(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0) {
        return;
    }
    const CornerOrder o = scanTriangle(corners);
    walkSpans<false>(leftEdges, rightEdges, corners[o.top].position.y, corners[o.bottom].position.y, rowLimit, width,
                     [&](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                         uint32_t* line = pixels + static_cast<long>(row) * width;
                         float* depth = depthBuffer + static_cast<long>(row) * width;
                         float q = at.q;
                         for (int x = x0; x < x1; ++x) {
                             if (depth[x] > q) {
                                 line[x] = colour;
                                 depth[x] = q;
                             }
                             q += step.q;
                         }
                     });
}

void drawTexturedTriangle(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                          const uint32_t* texels, int texWidth, int texHeight)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0 || texels == nullptr || texWidth <= 0 || texHeight <= 0) {
        return;
    }
    const CornerOrder o = scanTriangle(corners);
    // The wrap is a mask: exact for power-of-two sizes, and for any other
    // size still an index inside the texture.
    const int maskU = texWidth - 1;
    const int maskV = texHeight - 1;
    const float scaleU = static_cast<float>(texWidth);
    const float scaleV = static_cast<float>(texHeight);
    walkSpans<true>(leftEdges, rightEdges, corners[o.top].position.y, corners[o.bottom].position.y, rowLimit, width,
                    [&](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                        uint32_t* line = pixels + static_cast<long>(row) * width;
                        float* depth = depthBuffer + static_cast<long>(row) * width;
                        float q = at.q;
                        float u = at.u;
                        float v = at.v;
                        for (int x = x0; x < x1; ++x) {
                            // The depth test comes first, so hidden pixels cost no
                            // division.
                            if (depth[x] > q) {
                                const float zz = 1.0f / q;
                                const int tu = truncToInt(u * zz * scaleU) & maskU;
                                const int tv = truncToInt(v * zz * scaleV) & maskV;
                                const uint32_t texel = texels[static_cast<long>(tv) * texWidth + tu];
                                if (texel != kTransparentTexel) {
                                    line[x] = texel;
                                    depth[x] = q;
                                }
                            }
                            q += step.q;
                            u += step.u;
                            v += step.v;
                        }
                    });
}
