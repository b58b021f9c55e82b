#include "render/polygon_clip.h"

#include <cmath>
#include <cstdint>

namespace {

// The classification codes of an edge, from the distances of its two ends.
constexpr int kInside = 1;
constexpr int kOutside = 2;
constexpr int kEntering = 3;
constexpr int kLeaving = 4;
constexpr int kTouching = -1;

inline int classify(float da, float db)
{
    if (da > 0.0f && db > 0.0f) {
        return kInside;
    }
    if (da < 0.0f && db < 0.0f) {
        return kOutside;
    }
    if (da < 0.0f && db > 0.0f) {
        return kEntering;
    }
    if (da > 0.0f && db < 0.0f) {
        return kLeaving;
    }
    // An end on the plane, or a distance that is not a number.
    return kTouching;
}

// Writes x, y, z, u, v of the point where the edge crosses the plane.
inline void intersect(RenderVertex& out, const RenderVertex& a, const RenderVertex& b, float da, float db)
{
    const float t = da / (da - db);
    out.position.x = a.position.x + t * (b.position.x - a.position.x);
    out.position.y = a.position.y + t * (b.position.y - a.position.y);
    out.position.z = a.position.z + t * (b.position.z - a.position.z);
    out.position.uv.x = a.position.uv.x + t * (b.position.uv.x - a.position.uv.x);
    out.position.uv.y = a.position.uv.y + t * (b.position.uv.y - a.position.uv.y);
}

// An intersection that lands on the eye (z = 0) or off the number line
// cannot be projected. With no near plane, a polygon whose edge crosses the
// plane exactly at the eye is seen edge-on, so leaving the corner out loses
// nothing on screen.
inline bool projectable(const RenderVertex& v)
{
    return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z) &&
           v.position.z != 0.0f;
}

// Appends to a polygon buffer, stopping at its capacity: rounding can make a
// clipped polygon slightly non-convex, and one more plane could then add
// more corners than the buffer holds.
class Appender {
public:
    explicit Appender(ClipPolygon& out) : slots_(out.vertices.data()), capacity_(out.capacity()) {}

    // The next slot, or null when the buffer is full.
    RenderVertex* next() { return count_ < capacity_ ? &slots_[count_] : nullptr; }
    void commit() { ++count_; }
    int count() const { return count_; }

    void appendIntersection(const RenderVertex& a, const RenderVertex& b, float da, float db)
    {
        if (RenderVertex* slot = next()) {
            intersect(*slot, a, b, da, db);
            if (projectable(*slot)) {
                commit();
            }
        }
    }
    // The position and texture pair, with the flag of the edge that leaves
    // the corner; the slot's other fields stay.
    void appendPosition(const RenderVertex& v, uint8_t edgeFlag)
    {
        if (RenderVertex* slot = next()) {
            slot->position.x = v.position.x;
            slot->position.y = v.position.y;
            slot->position.z = v.position.z;
            slot->position.uv = v.position.uv;
            slot->edgeFlag = edgeFlag;
            commit();
        }
    }
    void appendWhole(const RenderVertex& v)
    {
        if (RenderVertex* slot = next()) {
            *slot = v;
            commit();
        }
    }

private:
    RenderVertex* slots_;
    int capacity_;
    int count_ = 0;
};

// The corners of the input that can be read: a count outside the buffer is
// cut to it.
inline int readableCount(const ClipPolygon& in)
{
    const int n = in.vertexCount;
    if (n <= 0) {
        return 0;
    }
    return n < in.capacity() ? n : in.capacity();
}

} // namespace

int clipEdge(RenderVertex* out, const RenderVertex* a, const RenderVertex* b, const Plane* plane)
{
    const float da = planeDistance(*a, *plane);
    const float db = planeDistance(*b, *plane);
    const int code = classify(da, db);
    if (code == kEntering || code == kLeaving) {
        intersect(*out, *a, *b, da, db);
    }
    return code;
}

void clipPolygonWire(ClipPolygon* out, const ClipPolygon* in, const Plane* plane)
{
    Appender append(*out);
    const int n = readableCount(*in);
    const RenderVertex* corners = in->vertices.data();
    for (int i = 0; i < n; ++i) {
        const RenderVertex& a = corners[i];
        const RenderVertex& b = corners[i + 1 < n ? i + 1 : 0];
        RenderVertex crossing;
        const int code = clipEdge(&crossing, &a, &b, plane);
        // Edge flags follow the edges: a corner that enters keeps drawing the
        // rest of the cut edge, one that leaves starts an edge along the
        // plane (the screen border), which is not drawn.
        if (code == kEntering && projectable(crossing)) {
            append.appendPosition(crossing, a.edgeFlag);
        } else if (code == kLeaving && projectable(crossing)) {
            append.appendPosition(crossing, 0);
        }
        if (code == kInside || code == kEntering) {
            append.appendPosition(b, b.edgeFlag);
        }
    }
    out->vertexCount = append.count();
}

void clipPolygon(ClipPolygon* out, const ClipPolygon* in, const Plane* plane)
{
    Appender append(*out);
    const int n = readableCount(*in);
    if (n == 0) {
        out->vertexCount = 0;
        return;
    }
    const RenderVertex* corners = in->vertices.data();
    // Each corner's distance is needed by its two edges; it is computed once,
    // with the same rounding as clipEdge.
    const float first = planeDistance(corners[0], *plane);
    float da = first;
    for (int i = 0; i < n; ++i) {
        const int j = i + 1 < n ? i + 1 : 0;
        const float db = j == 0 ? first : planeDistance(corners[j], *plane);
        const RenderVertex& a = corners[i];
        const RenderVertex& b = corners[j];
        switch (classify(da, db)) {
        case kInside:
            append.appendWhole(b);
            break;
        case kEntering:
            append.appendIntersection(a, b, da, db);
            append.appendWhole(b);
            break;
        case kLeaving:
            append.appendIntersection(a, b, da, db);
            break;
        default:
            break;
        }
        da = db;
    }
    out->vertexCount = append.count();
}
