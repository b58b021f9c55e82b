/*
 * Rasterises two textured-triangle variants through edge tables. The affine one scans u and v
 * unchanged into the shared leftEdges/rightEdges and tests a single depth for the whole triangle.
 * The clamped one scans u/z, v/z and 1/z into private tables and divides per pixel. In both,
 * walkSpans gives a lambda each row's columns, start values and per-column steps.
 */
#include "render/depth_buffer.h"
#include "render/edge_scan.h"
#include "render/raster_limits.h"
#include "render/triangle_fillers.h"
#include "render/triangle_variants.h"
#include "sequencer/truncate.h"

namespace {

// Lanes for the affine scan: u and v as given, the column, and zero in the fourth lane.
EdgeValues affineValues(const RenderVertex& c)
{
    return EdgeValues{c.position.uv.x, c.position.uv.y, c.position.x, 0.0f};
}

// With size 64, -3 becomes 0 and 70 becomes 63.
int clampIndex(int i, int size) { return i < 0 ? 0 : (i >= size ? size - 1 : i); }

// Edge tables of the clamped filler, apart from the shared ones; made on
// first use.
struct EdgeTables {
    RenderVertex left[kRenderHeight];
    RenderVertex right[kRenderHeight];
};

// A function-local static, built on the first call and kept off the stack.
EdgeTables& clampedTables()
{
    static EdgeTables tables;
    return tables;
}

} // namespace

void scanEdgeAffine(RenderVertex* left, RenderVertex* right, const RenderVertex* a, const RenderVertex* b)
{
    const RowRange rows =
        scanEdgeRows<false>(left, right, a->position.y, b->position.y, affineValues(*a), affineValues(*b));
    // When these are the shared tables, the recorded rows are restored by the next
    // resetWrittenEdgeRows.
    noteEdgeRowsWritten(left, right, rows);
}

void drawTexturedTriangleAffine(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                                const uint32_t* texels, int texWidth, int texHeight)
{
    const int rowLimit = depthTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0 || texels == nullptr || texWidth <= 0 || texHeight <= 0) {
        return;
    }
    // Its left ends start one column in, unlike the other fillers'.
    resetEdgeRows(leftEdges, rightEdges, 511.0f);
    // The reset put 511 rather than kRenderWidth in every row, so all rows are marked as written
    // and the next shared reset restores each one.
    noteEdgeRowsWritten(leftEdges, rightEdges, clampRows(0, kRenderHeight, kRenderHeight));
    const CornerOrder o = scanTriangleEdges<false>(leftEdges, rightEdges, corners, affineValues);
    // Corners at z 1, 2 and 4 give (1 + 0.5 + 0.25) / 3 ≈ 0.583.
    const float q = (1.0f / corners[0].position.z + 1.0f / corners[1].position.z + 1.0f / corners[2].position.z) / 3.0f;
    const float scaleU = static_cast<float>(texWidth);
    const float scaleV = static_cast<float>(texHeight);
    walkSpans(leftEdges, rightEdges, corners[o.top].position.y, corners[o.bottom].position.y, rowLimit, width,
              [&](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                  uint32_t* line = pixels + static_cast<long>(row) * width;
                  float* depth = depthBuffer + static_cast<long>(row) * width;
                  float u = at[kLaneU];
                  float v = at[kLaneV];
                  for (int x = x0; x < x1; ++x) {
                      const int tu = truncToInt(u * scaleU);
                      const int tv = truncToInt(v * scaleV);
                      // With texWidth 64, u = 1.0 gives tu = 64, so the pixel is skipped; u and v
                      // still step.
                      if (depth[x] > q && tu >= 0 && tu < texWidth && tv >= 0 && tv < texHeight) {
                          const uint32_t texel = texels[static_cast<long>(tv) * texWidth + tu];
                          if (texel != kTransparentTexel) {
                              line[x] = texel;
                              depth[x] = q;
                          }
                      }
                      u += step[kLaneU];
                      v += step[kLaneV];
                  }
              });
}

void drawTexturedTriangleClamped(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                                 const uint32_t* texels, int texWidth, int texHeight)
{
    const int rowLimit = plainTargetRows(width, height);
    if (pixels == nullptr || rowLimit == 0 || texels == nullptr || texWidth <= 0 || texHeight <= 0) {
        return;
    }
    EdgeTables& t = clampedTables();
    // Private tables are reset whole on each call, so no written-row tracking is needed.
    resetEdgeRows(t.left, t.right, static_cast<float>(kRenderWidth));
    const CornerOrder o = scanTriangleEdges<true>(t.left, t.right, corners, perspectiveValues);
    const float scaleU = static_cast<float>(texWidth);
    const float scaleV = static_cast<float>(texHeight);
    walkSpans(t.left, t.right, corners[o.top].position.y, corners[o.bottom].position.y, rowLimit, width,
              [&](int row, int x0, int x1, EdgeValues at, EdgeValues step) {
                  uint32_t* line = pixels + static_cast<long>(row) * width;
                  float q = at[kLaneQ];
                  float u = at[kLaneU];
                  float v = at[kLaneV];
                  for (int x = x0; x < x1; ++x) {
                      // Multiplying by 1/q turns u/z back into u; u/z = 0.5 at q = 0.5 gives u =
                      // 1.0, which at width 64 clamps to texel 63.
                      const float zz = 1.0f / q;
                      const int tu = clampIndex(truncToInt(u * zz * scaleU), texWidth);
                      const int tv = clampIndex(truncToInt(v * zz * scaleV), texHeight);
                      line[x] = texels[static_cast<long>(tv) * texWidth + tu];
                      q += step[kLaneQ];
                      u += step[kLaneU];
                      v += step[kLaneV];
                  }
              });
}
