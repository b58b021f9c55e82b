#pragma once

#include "model/render_vertex.h"
#include "render/raster_limits.h"
#include "sequencer/truncate.h"

// The values a triangle edge carries down the rows: the column and three
// quantities interpolated with it (1/z, u/z, v/z for the perspective-correct
// fillers; the depth slot unused and u, v for the affine one).
struct EdgeValues {
    float x = 0.0f;
    float q = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// Steps an edge from row trunc(ay) down to row trunc(by - ay + trunc(ay))
// into a pair of 384-row edge tables: each row's left end takes the values
// where they lie left of it, the right end where they lie right of it. The
// first row gets the start values exactly, with no sub-pixel correction; a
// horizontal edge covers one row with its start only. Rows outside the
// tables are stepped over, never touched. Gives the rows it may have
// written.
template <bool WithDepth>
RowRange scanEdgeRows(RenderVertex* left, RenderVertex* right, float ay, float by, EdgeValues start,
                      EdgeValues end)
{
    const float dy = by - ay;
    const float dx = (end.x - start.x) / dy;
    const float dq = (end.q - start.q) / dy;
    const float du = (end.u - start.u) / dy;
    const float dv = (end.v - start.v) / dy;
    const int first = truncToInt(ay);
    const int last = truncToInt(dy + static_cast<float>(first));
    if (last < first) {
        return RowRange();
    }
    const RowRange rows = clampRows(first, last + 1LL, kRenderHeight);
    EdgeValues e = start;
    advanceBy(e.x, dx, rows.skipped);
    advanceBy(e.q, dq, rows.skipped);
    advanceBy(e.u, du, rows.skipped);
    advanceBy(e.v, dv, rows.skipped);
    for (int r = rows.begin; r < rows.end; ++r) {
        if (left[r].position.x > e.x) {
            left[r].position.x = e.x;
            if constexpr (WithDepth) {
                left[r].position.z = e.q;
            }
            left[r].position.uv.x = e.u;
            left[r].position.uv.y = e.v;
        }
        if (right[r].position.x < e.x) {
            right[r].position.x = e.x;
            if constexpr (WithDepth) {
                right[r].position.z = e.q;
            }
            right[r].position.uv.x = e.u;
            right[r].position.uv.y = e.v;
        }
        e.x += dx;
        e.q += dq;
        e.u += du;
        e.v += dv;
    }
    return rows;
}

// The shared tables leftEdges and rightEdges are reset for every triangle,
// but a triangle writes only its own rows: the fillers note what the scans
// write, and the reset puts back only those rows, which leaves the tables
// just as a reset of every row would.
void noteEdgeRowsWritten(const RenderVertex* left, const RenderVertex* right, RowRange rows);
// Left ends to 512.0, right ends to 0.0, in the rows written since the last
// reset.
void resetWrittenEdgeRows();

// Every row's left end to leftX, its right end to 0.0; nothing else changes.
inline void resetEdgeRows(RenderVertex* left, RenderVertex* right, float leftX)
{
    for (int r = 0; r < kRenderHeight; ++r) {
        left[r].position.x = leftX;
        right[r].position.x = 0.0f;
    }
}

// The perspective-correct values of a corner: 1/z, u/z and v/z.
inline EdgeValues perspectiveValues(const RenderVertex& c)
{
    EdgeValues e;
    e.x = c.position.x;
    e.q = 1.0f / c.position.z;
    e.u = c.position.uv.x / c.position.z;
    e.v = c.position.uv.y / c.position.z;
    return e;
}

// Indices of the three corners from top to bottom. Comparisons are strict,
// so corners at one height keep their order.
struct CornerOrder {
    int top = 0;
    int mid = 1;
    int bottom = 2;
};

inline CornerOrder orderByRow(const RenderVertex* c)
{
    CornerOrder o;
    if (c[0].position.y > c[1].position.y) {
        o.top = 1;
        o.mid = 0;
    }
    if (c[o.top].position.y > c[2].position.y) {
        o.bottom = o.top;
        o.top = 2;
    }
    if (c[o.mid].position.y > c[o.bottom].position.y) {
        const int t = o.mid;
        o.mid = o.bottom;
        o.bottom = t;
    }
    return o;
}

// Scans the three edges of a triangle into the tables, top to middle, top
// to bottom, middle to bottom; gives the order of its corners.
using EdgeScanner = void (*)(RenderVertex*, RenderVertex*, const RenderVertex*, const RenderVertex*);

inline CornerOrder scanTriangleEdges(RenderVertex* left, RenderVertex* right, const RenderVertex* corners,
                                     EdgeScanner scan)
{
    const CornerOrder o = orderByRow(corners);
    scan(left, right, &corners[o.top], &corners[o.mid]);
    scan(left, right, &corners[o.top], &corners[o.bottom]);
    scan(left, right, &corners[o.mid], &corners[o.bottom]);
    return o;
}

// Walks the rows of a triangle from trunc(topY) to trunc(bottomY) - 1 (the
// bottom row is never drawn) through the filled edge tables. Each row runs
// from column trunc(L.x) to trunc(R.x - L.x + trunc(L.x)) inclusive, its
// values starting at L's (no sub-pixel correction) and stepping by
// (R - L) / (R.x - L.x) per column; a row whose end lies before its start
// is skipped. Rows at or past rowLimit and columns outside 0..columnLimit-1
// are cut off before span(row, firstColumn, endColumn, values, steps) is
// called with what is left.
template <bool WithTexture, typename SpanFn>
void walkSpans(const RenderVertex* left, const RenderVertex* right, float topY, float bottomY, int rowLimit,
               int columnLimit, SpanFn&& span)
{
    const int first = truncToInt(topY);
    const int last = truncToInt(bottomY);
    if (first >= last) {
        return;
    }
    const RowRange rows = clampRows(first, last, rowLimit);
    for (int r = rows.begin; r < rows.end; ++r) {
        const Vector3& l = left[r].position;
        const Vector3& rt = right[r].position;
        const float width = rt.x - l.x;
        const int xs = truncToInt(l.x);
        const int xe = truncToInt(width + static_cast<float>(xs));
        if (xs > xe) {
            continue;
        }
        const RowRange cols = clampRows(xs, xe + 1LL, columnLimit);
        if (cols.begin >= cols.end) {
            continue;
        }
        EdgeValues at;
        EdgeValues step;
        at.q = l.z;
        step.q = (rt.z - l.z) / width;
        advanceBy(at.q, step.q, cols.skipped);
        if constexpr (WithTexture) {
            at.u = l.uv.x;
            at.v = l.uv.y;
            step.u = (rt.uv.x - l.uv.x) / width;
            step.v = (rt.uv.y - l.uv.y) / width;
            advanceBy(at.u, step.u, cols.skipped);
            advanceBy(at.v, step.v, cols.skipped);
        }
        span(r, cols.begin, cols.end, at, step);
    }
}
