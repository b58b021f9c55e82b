#pragma once

#include <cstdint>

#include "model/vector.h"

// The one vertex of the 3D pipeline: mesh vertices, clip polygons, the
// fillers' corners and their edge tables.
struct RenderVertex {
    // The point with its texture pair; in camera space after transformation
    // (visible points have z < 0).
    Vector3 position;
    // The projected point on the 512 x 384 frame.
    Vector2 screen;
    // 1 when the polygon edge from this vertex to the next one is drawn.
    uint8_t edgeFlag = 0;
    // Carried along; nothing reads it.
    Vector3 aux;

    RenderVertex() = default;
    // Takes x, y and z of p (uv and w stay at their defaults) and projects at
    // once with focal length 256 about the centre (256, 192). A point at
    // z = 0 gets non-finite screen coordinates.
    explicit RenderVertex(Vector3 p)
    {
        position.x = p.x;
        position.y = p.y;
        position.z = p.z;
        const float inv = 1.0f / p.z;
        screen.x = p.x * 256.0f * inv + 256.0f;
        screen.y = 192.0f - inv * (p.y * 256.0f);
    }

    void setAux(Vector3 v)
    {
        aux.x = v.x;
        aux.y = v.y;
        aux.z = v.z;
    }
};
