#pragma once

#include <cstddef>
#include <vector>

#include "model/render_vertex.h"

// A polygon buffer of the clippers: a fixed number of vertex slots (9 for
// the mesh pipeline's scratch: a triangle gains at most one corner per
// frustum plane), of which the first vertexCount are in use.
struct ClipPolygon {
    std::vector<RenderVertex> vertices;
    int vertexCount = 0;

    ClipPolygon() = default;
    explicit ClipPolygon(int slots) : vertices(slots > 0 ? static_cast<std::size_t>(slots) : 0) {}

    int capacity() const { return static_cast<int>(vertices.size()); }
};
