#pragma once

#include <cstdint>

#include "model/render_vertex.h"
#include "render/render_frame.h"
#include "render/span_kernels.h"

// The rasterisers of the 3D renderer. They do not clip: corners come clipped
// to the frustum and projected (x = column, y = row, z = camera-space depth,
// uv = texture coordinates).

// One row's ends of a flat triangle.
struct Span {
    int32_t xLeft;
    int32_t xRight;
};

// Per-row ends of the triangle being filled: x = column, z = 1/z,
// uv = (u/z, v/z).
extern RenderVertex leftEdges[kRenderHeight];
extern RenderVertex rightEdges[kRenderHeight];
extern Span spanTable[kRenderHeight];

// Steps the edge from a down to b into the edge tables.
void scanEdge(RenderVertex* left, RenderVertex* right, const RenderVertex* a, const RenderVertex* b);
// Left ends to 512.0, right ends to 0.0, for every row.
void resetEdgeTables();

// Solid triangle tested against the shared depth buffer (row pitch 512).
void fillTriangleDepth(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour);
// Perspective-correct textured triangle tested against the depth buffer;
// texture sizes are powers of two and texel 0xFF000000 is transparent.
void drawTexturedTriangle(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                          const uint32_t* texels, int texWidth, int texHeight);
// Solid triangle on integer corners, without depth.
void fillTriangleFlat(uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int x3, int y3,
                      uint32_t colour);
// Fills one row segment, each pixel tested against the target.
void drawHLineClipped(uint32_t* pixels, int width, int height, int x0, int x1, int y, uint32_t colour);
