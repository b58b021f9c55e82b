#pragma once

#include "model/clip_polygon.h"
#include "model/render_vertex.h"
#include "model/vector.h"

// Clipping of polygons against one plane of the view frustum. A point is
// inside a plane when dot(normal, p) - distance > 0, strictly.

// Signed distance of a vertex to the plane: the dot product is rounded to
// single precision before the distance is taken off. The mesh pipeline's
// shortcut past the clippers decides sides by it too, so the two agree.
inline float planeDistance(const RenderVertex& v, const Plane& plane)
{
    const float dot = v.position.x * plane.normal.x + v.position.y * plane.normal.y + v.position.z * plane.normal.z;
    return dot - plane.distance;
}

// Classifies the edge a -> b against the plane: 1 both inside, 2 both
// outside, 3 entering (a outside, b inside), 4 leaving, -1 touching (an end
// exactly on the plane). For 3 and 4 writes the intersection's x, y, z, u, v
// into out; nothing else of out changes.
int clipEdge(RenderVertex* out, const RenderVertex* a, const RenderVertex* b, const Plane* plane);

// Both clippers walk the edges of in (a different buffer) and overwrite the
// slots of out from slot 0, setting its vertexCount. They stop at out's
// capacity, and read no more corners than in holds. An intersection that
// lands at the eye (z = 0) or is not finite cannot be projected and is left
// out; a polygon cut there is seen edge-on, so nothing visible is lost.

// The wireframe form copies x, y, z, u, v of the corners it keeps, and the
// flag of the edge leaving each: a kept corner its own, an entering
// intersection that of the edge it cuts, a leaving one 0 (its edge runs
// along the plane).
void clipPolygonWire(ClipPolygon* out, const ClipPolygon* in, const Plane* plane);
// The filled form: corners kept whole, intersections as x, y, z, u, v.
void clipPolygon(ClipPolygon* out, const ClipPolygon* in, const Plane* plane);
