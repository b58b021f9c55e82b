#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene_file.h"
#include "vec3.h"

// Collects the vertices and faces of one mesh. Faces wind counter-clockwise
// seen from outside, the right-handed way the 3DS format keeps them, and
// the demo's renderer takes such faces as facing the viewer.
class MeshBuilder {
public:
    int vertex(const V3& p, V2 uv = {});
    void triangle(int a, int b, int c, uint16_t flags = 7);
    // Two triangles a b c and a c d; their shared diagonal a-c is not an
    // edge to draw.
    void quad(int a, int b, int c, int d);
    // A quad whose own corners carry their texture coordinates, for flat
    // surfaces that do not share corners with their neighbours. The four
    // vertices are added d first, a last.
    void quad(const V3& a, const V3& b, const V3& c, const V3& d, V2 ta, V2 tb, V2 tc, V2 td);

    // Turns every face the other way round: for meshes seen from inside,
    // or drawn by a renderer that takes the other side as the front.
    void flipFaces();
    void append(const MeshBuilder& other);
    void moveVertices(const std::function<V3(const V3&)>& f);
    // Keeps only the faces marked (one flag a face) and the vertices they
    // use, each in its order.
    void keepFaces(const std::vector<bool>& keep);
    // Makes the vertices that the file stores at one point (its floats) one
    // vertex, the first of them, with its texture coordinates: for meshes
    // drawn flat, which read none.
    void weldVertices();

    size_t vertexCount() const { return positions_.size(); }
    size_t faceCount() const { return faces_.size(); }
    const std::vector<V3>& positions() const { return positions_; }
    const std::vector<V2>& uvs() const { return uvs_; }
    const std::vector<SceneFace>& faces() const { return faces_; }
    std::vector<V2>& uvs() { return uvs_; }

    SceneMesh finish(const std::string& name, const std::string& material) const;

private:
    // Vertex v becomes vertex to[v] of `count` (the first that lands there
    // wins), none where to[v] is negative; the faces follow.
    void renumber(const std::vector<int>& to, int count);

    std::vector<V3> positions_;
    std::vector<V2> uvs_;
    std::vector<SceneFace> faces_;
};

// A flat convex polygon, fanned from its first corner and turned so that
// its front looks away from `inside`. Its corners are its own, so it shades
// flat.
void convexFace(MeshBuilder& mesh, const std::vector<V3>& corners, const V3& inside);

// A solid between two convex polygons of as many corners, the second the
// first moved across the thickness: both caps and a wall for every edge.
void slab(MeshBuilder& mesh, const std::vector<V3>& top, const std::vector<V3>& bottom);

// Per vertex, the mean of the normals of the faces around it, weighted by
// their areas. Faces share a vertex only where the surface is smooth.
std::vector<V3> vertexNormals(const MeshBuilder& mesh);

// Bakes two-light shading into the texture coordinates: u is how squarely
// the vertex faces `key`, v how squarely it faces `fill` (0 away, 1 facing),
// for a texture that holds the lit colour at each (u, v) (see
// shading_texture.h). The light stays fixed to the model.
void bakeLighting(MeshBuilder& mesh, const V3& key, const V3& fill);

// A frame along a curve: its point, its direction and two normals.
struct CurveFrame {
    V3 point, tangent, normal, binormal;
};

// Frames along the points of a curve, turned as little as possible from one
// point to the next (parallel transport), starting with `up` as the first
// normal's guide. On a closed curve the twist left over at the seam is
// spread evenly over the whole loop so the frames meet.
std::vector<CurveFrame> curveFrames(const std::vector<V3>& points, bool closed, const V3& up);

// A tube of `sides` faces around the curve's frames; radius(i) gives the
// radius at point i. u runs around the tube (0 to uTurns), v along it, one
// unit per `vLength` of curve. A closed curve joins its last ring to the
// first; an open one is left open at both ends.
void sweepTube(MeshBuilder& mesh, const std::vector<CurveFrame>& frames, bool closed, int sides,
               const std::function<double(size_t)>& radius, double uTurns = 1.0, double vLength = 1.0);

// A box with square ends from a to b, `width` across (along `side`) and
// `height` up, each face with its own corners and the whole texture.
void beam(MeshBuilder& mesh, const V3& a, const V3& b, const V3& side, double width, double height);

// An ellipsoid of the given radii about a centre, rings x segments faces.
void ellipsoid(MeshBuilder& mesh, const V3& centre, const V3& radii, int rings, int segments);
// The same with its three half-axes given as vectors (any handedness).
void ellipsoid(MeshBuilder& mesh, const V3& centre, const V3& a, const V3& b, const V3& c, int rings, int segments);
