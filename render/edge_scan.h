#pragma once

#include <cstring>

#include "model/render_vertex.h"
#include "render/raster_limits.h"
#include "sequencer/truncate.h"

// The values a triangle edge carries down the rows: the column and three
// quantities interpolated with it (1/z, u/z, v/z for the perspective-correct
// fillers; the depth lane unused and u, v for the affine one). One vector, so
// that one instruction does what four single-precision operations do: each
// lane gets exactly the bits its own scalar operation gives. The lanes lie
// as in a table end (u/z, v/z, column) and in a SpanRun's values.
using EdgeValues = float __attribute__((vector_size(16)));
constexpr int kLaneU = 0;
constexpr int kLaneV = 1;
constexpr int kLaneX = 2;
constexpr int kLaneQ = 3;

inline EdgeValues splat(float f) { return EdgeValues{f, f, f, f}; }

// A table end's u/z, v/z, column and, in place of its unused y, 1/z.
inline EdgeValues endValues(const Vector3& end)
{
    EdgeValues e;
    std::memcpy(&e, &end.uv.x, sizeof e);
    e[kLaneQ] = end.z;
    return e;
}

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
    const EdgeValues step = (end - start) / splat(dy);
    const int first = truncToInt(ay);
    const int last = truncToInt(dy + static_cast<float>(first));
    if (last < first) {
        return RowRange();
    }
    const RowRange rows = clampRows(first, last + 1LL, kRenderHeight);
    EdgeValues e = start;
    advanceBy(e, step, rows.skipped);
    for (int r = rows.begin; r < rows.end; ++r) {
        if (left[r].position.x > e[kLaneX]) {
            left[r].position.x = e[kLaneX];
            if constexpr (WithDepth) {
                left[r].position.z = e[kLaneQ];
            }
            left[r].position.uv.x = e[kLaneU];
            left[r].position.uv.y = e[kLaneV];
        }
        if (right[r].position.x < e[kLaneX]) {
            right[r].position.x = e[kLaneX];
            if constexpr (WithDepth) {
                right[r].position.z = e[kLaneQ];
            }
            right[r].position.uv.x = e[kLaneU];
            right[r].position.uv.y = e[kLaneV];
        }
        e += step;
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
    EdgeValues e = EdgeValues{c.position.uv.x, c.position.uv.y, 1.0f, 1.0f} / splat(c.position.z);
    e[kLaneX] = c.position.x;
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
// to bottom, middle to bottom, with each corner's values (valuesAt) worked
// out once; gives the order of its corners.
template <bool WithDepth, typename ValuesFn>
CornerOrder scanTriangleEdges(RenderVertex* left, RenderVertex* right, const RenderVertex* corners,
                              ValuesFn valuesAt)
{
    const CornerOrder o = orderByRow(corners);
    const RenderVertex& top = corners[o.top];
    const RenderVertex& mid = corners[o.mid];
    const RenderVertex& bottom = corners[o.bottom];
    const EdgeValues topValues = valuesAt(top);
    const EdgeValues midValues = valuesAt(mid);
    const EdgeValues bottomValues = valuesAt(bottom);
    noteEdgeRowsWritten(left, right,
                        scanEdgeRows<WithDepth>(left, right, top.position.y, mid.position.y, topValues, midValues));
    noteEdgeRowsWritten(
        left, right, scanEdgeRows<WithDepth>(left, right, top.position.y, bottom.position.y, topValues, bottomValues));
    noteEdgeRowsWritten(
        left, right, scanEdgeRows<WithDepth>(left, right, mid.position.y, bottom.position.y, midValues, bottomValues));
    return o;
}

// Walks the rows of a triangle from trunc(topY) to trunc(bottomY) - 1 (the
// bottom row is never drawn) through the filled edge tables. Each row runs
// from column trunc(L.x) to trunc(R.x - L.x + trunc(L.x)) inclusive, its
// values starting at L's (no sub-pixel correction) and stepping by
// (R - L) / (R.x - L.x) per column (none, where R is still the reset right
// end); a row whose end lies before its start is skipped. Rows at or past
// rowLimit and columns outside 0..columnLimit-1 are cut off before
// span(row, firstColumn, endColumn, values, steps) is called with what is
// left.
template <typename SpanFn>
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
        // The column lane goes unused: the span's columns are known. A row
        // that no edge reaches right of column 0 keeps the reset right end,
        // whose other values an earlier triangle left: its run (column 0
        // alone) takes the left end's values all along.
        EdgeValues at = endValues(l);
        const EdgeValues end = rt.x > 0.0f ? endValues(rt) : at;
        const EdgeValues step = (end - at) / splat(width);
        advanceBy(at, step, cols.skipped);
        span(r, cols.begin, cols.end, at, step);
    }
}
