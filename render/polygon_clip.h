#pragma once

#include "model/clip_polygon.h"
#include "model/render_vertex.h"
#include "model/vector.h"

// Clipping of polygons against one plane of the view frustum. A point is
// inside a plane when dot(normal, p) - distance > 0, strictly.

// Classifies the edge a -> b against the plane: 1 both inside, 2 both
// outside, 3 entering (a outside, b inside), 4 leaving, -1 touching (an end
// exactly on the plane). For 3 and 4 writes the intersection's x, y, z, u, v
// into out; nothing else of out changes.
int clipEdge(RenderVertex* out, const RenderVertex* a, const RenderVertex* b, const Plane* plane);

// Clips in against the plane into out (a different buffer): the wireframe
// form copies only x, y, z, u, v of the corners it keeps.
void clipPolygonWire(ClipPolygon* out, const ClipPolygon* in, const Plane* plane);
// The filled form: corners kept whole, intersections as x, y, z, u, v.
void clipPolygon(ClipPolygon* out, const ClipPolygon* in, const Plane* plane);
