#pragma once

#include <cstdint>

#include "model/render_vertex.h"

// Further fillers beside the ones the mesh pipeline uses: affine and
// clamped texturing, span-table variants and fixed-point forms. Like the
// others they trust no corner: rows and columns are cut to the tables, the
// target and the depth buffers, and texels are read only inside the texture.

// As scanEdge, but x, u and v step linearly in screen space; the tables'
// depth is left alone.
void scanEdgeAffine(RenderVertex* left, RenderVertex* right, const RenderVertex* a, const RenderVertex* b);

// A textured triangle with u, v interpolated linearly (left ends reset to
// 511.0), texel trunc(v * texHeight) * texWidth + trunc(u * texWidth)
// without wrapping: pixels whose texel lies outside the texture are left
// alone. Tested against depthBuffer with one depth for the whole triangle,
// the mean of its corners' 1/z; texel 0xFF000000 is transparent.
void drawTexturedTriangleAffine(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                                const uint32_t* texels, int texWidth, int texHeight);

// As drawTexturedTriangle, through edge tables of its own, with texel
// coordinates clamped to the texture instead of wrapped, no depth test and
// no transparent texel.
void drawTexturedTriangleClamped(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                                 const uint32_t* texels, int texWidth, int texHeight);

// fillTriangleFlat without the half-pixel widening of each row's ends.
void fillTriangleFlatFloat(uint32_t* pixels, int width, int height, int x1, int y1, int x2, int y2, int x3, int y3,
                           uint32_t colour);
// Fills spanTable for the rows trunc(top y) .. trunc(bottom y) - 1 of a
// triangle of float corners (z unused), without offsets; draws nothing.
void fillTriangleFloat(const RenderVertex* corners);

// A row segment from min(x0, x1) up to but excluding max(x0, x1), its depth
// stepped linearly from the x0 end's z to the x1 end's; a pixel inside the
// target is drawn, with its depth, where depthBuffer (same index as the
// pixel) holds a greater value.
struct HLineDepth {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int x0 = 0;
    int x1 = 0;
    int y = 0;
    float z0 = 0.0f;
    float z1 = 0.0f;
    uint32_t colour = 0;
};
void drawHLineDepth(uint32_t* pixels, int width, int height, int x0, int x1, int y, float z0, float z1,
                    uint32_t colour);
void drawHLineDepth(const HLineDepth& line);

// A solid triangle with its corners moved 2 columns right, x stepped per row
// in 16.16 fixed point and the corners' z (as given: smaller is nearer) in
// 24.8, each row drawn through drawHLineDepth.
void fillTriangleDepthFixed(uint32_t* pixels, int width, int height, const RenderVertex* corners, uint32_t colour);

// One end of a fixed-point span: column and texel coordinates in 16.16, the
// camera-space z in 24.8 (nearer is greater).
struct FixedSpanEnd {
    int64_t x = 0;
    int64_t u = 0;
    int64_t v = 0;
    int64_t z = 0;
};
// Columns a.x >> 16 up to but excluding b.x >> 16 of row y (ends swapped when
// b lies left of a), u, v and z stepped per column. A pixel draws texel
// (v >> 16) * texWidth + (u >> 16) where its z is at least the value in
// spanIntDepthBuffer (same index as the pixel), storing z; pixels outside the
// target, the depth buffer or the texture are left alone.
void drawTexturedSpanFixed(uint32_t* pixels, int width, int height, int y, FixedSpanEnd a, FixedSpanEnd b,
                           const uint32_t* texels, int texWidth, int texHeight);
// A textured triangle (u, v in units of the whole texture) stepped in fixed
// point, each row through drawTexturedSpanFixed.
void drawTexturedTriangleFixed(uint32_t* pixels, int width, int height, const RenderVertex* corners,
                               const uint32_t* texels, int texWidth, int texHeight);
