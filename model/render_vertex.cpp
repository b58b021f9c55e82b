/*
 * Constructs a render vertex from a point, projecting it onto the frame at once.
 */
#include "model/render_vertex.h"

RenderVertex::RenderVertex(Vector3 p)
{
    position.x = p.x;
    position.y = p.y;
    position.z = p.z;
    const float inv = 1.0f / p.z;
    screen.x = p.x * 256.0f * inv + 256.0f;
    screen.y = 192.0f - inv * (p.y * 256.0f);
}
