/*
 * Builds triangle meshes for scene files. MeshBuilder keeps positions and texture coordinates in
 * parallel arrays sharing one index, and faces that refer to those indices with edge-drawing bits.
 * The free functions add shapes: convex faces, slabs and beams with their own corners, ellipsoids,
 * and tubes swept along frames from curveFrames. keepFaces and weldVertices shrink the vertex
 * arrays through renumber, which rewrites face indices to match. bakeLighting overwrites the
 * coordinates of the vertices present from vertexNormals, so vertices added later keep their own,
 * and finish copies the result into a SceneMesh.
 */
#include "mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

// The edge flags of a face turned round (b and c swapped): edges a-b, b-c,
// c-a become a-c, c-b, b-a, so bit 2 and bit 0 swap.
static uint16_t reversedEdgeFlags(uint16_t flags)
{
    // For example, flags 4 (only a-b drawn) become 1, and 6 become 3.
    uint16_t ab = (flags >> 2) & 1, bc = (flags >> 1) & 1, ca = flags & 1;
    return static_cast<uint16_t>(ca << 2 | bc << 1 | ab);
}

int MeshBuilder::vertex(const V3& p, V2 uv)
{
    positions_.push_back(p);
    uvs_.push_back(uv);
    return static_cast<int>(positions_.size() - 1);
}

void MeshBuilder::triangle(int a, int b, int c, uint16_t flags) { faces_.push_back({a, b, c, flags}); }

void MeshBuilder::quad(int a, int b, int c, int d)
{
    // Edge bits: a-b 4, b-c 2, c-a 1. The diagonal a-c is the third edge of
    // the first triangle and the first of the second.
    triangle(a, b, c, 4 | 2);
    triangle(a, c, d, 2 | 1);
}

void MeshBuilder::quad(const V3& a, const V3& b, const V3& c, const V3& d, V2 ta, V2 tb, V2 tc, V2 td)
{
    // Stored last to first, one statement each: the order the scenes have
    // always been built in, whichever compiler builds the generator (in one
    // call's arguments the order would be the compiler's choice).
    const int id = vertex(d, td);
    const int ic = vertex(c, tc);
    const int ib = vertex(b, tb);
    const int ia = vertex(a, ta);
    quad(ia, ib, ic, id);
}

void MeshBuilder::flipFaces()
{
    for (SceneFace& f : faces_) {
        std::swap(f.b, f.c);
        f.flags = reversedEdgeFlags(f.flags);
    }
}

void MeshBuilder::append(const MeshBuilder& other)
{
    // The other builder's face indices count from its own first vertex, so they are shifted by
    // this builder's vertex count before the insert.
    const int base = static_cast<int>(positions_.size());
    positions_.insert(positions_.end(), other.positions_.begin(), other.positions_.end());
    uvs_.insert(uvs_.end(), other.uvs_.begin(), other.uvs_.end());
    for (SceneFace f : other.faces_) {
        f.a += base;
        f.b += base;
        f.c += base;
        faces_.push_back(f);
    }
}

void MeshBuilder::moveVertices(const std::function<V3(const V3&)>& f)
{
    for (V3& p : positions_) p = f(p);
}

void MeshBuilder::keepFaces(const std::vector<bool>& keep)
{
    if (keep.size() != faces_.size()) throw std::logic_error("one flag a face");
    std::vector<SceneFace> kept;
    std::vector<bool> used(positions_.size(), false);
    for (size_t f = 0; f < faces_.size(); ++f)
        if (keep[f]) {
            kept.push_back(faces_[f]);
            for (int corner : {faces_[f].a, faces_[f].b, faces_[f].c}) used[static_cast<size_t>(corner)] = true;
        }
    faces_ = std::move(kept);
    std::vector<int> to(positions_.size(), -1);
    int n = 0;
    // With faces {0,1,2} and {0,2,3} and keep {false, true}, vertices 0, 2 and 3 survive: to = [0,
    // -1, 1, 2], n = 3.
    for (size_t v = 0; v < positions_.size(); ++v)
        if (used[v]) to[v] = n++;
    renumber(to, n);
}

void MeshBuilder::weldVertices()
{
    std::map<std::array<float, 3>, int> first;
    std::vector<int> to;
    for (const V3& p : positions_) {
        const std::array<float, 3> stored{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
        // Keyed by floats, so doubles that round to one stored float merge. The new index is the
        // map's size before insertion, and try_emplace returns the existing index for a repeat: P,
        // Q, P give to = [0, 1, 0], count 2.
        to.push_back(first.try_emplace(stored, static_cast<int>(first.size())).first->second);
    }
    renumber(to, static_cast<int>(first.size()));
}

void MeshBuilder::renumber(const std::vector<int>& to, int count)
{
    std::vector<V3> positions(static_cast<size_t>(count));
    std::vector<V2> uvs(static_cast<size_t>(count));
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (size_t v = 0; v < positions_.size(); ++v) {
        const int t = to[v];
        if (t < 0 || placed[static_cast<size_t>(t)]) continue;
        positions[static_cast<size_t>(t)] = positions_[v];
        uvs[static_cast<size_t>(t)] = uvs_[v];
        placed[static_cast<size_t>(t)] = true;
    }
    // Faces must refer only to vertices with a target; keepFaces builds its map from the kept
    // faces alone, so this holds there.
    for (SceneFace& f : faces_) {
        f.a = to[static_cast<size_t>(f.a)];
        f.b = to[static_cast<size_t>(f.b)];
        f.c = to[static_cast<size_t>(f.c)];
    }
    positions_ = std::move(positions);
    uvs_ = std::move(uvs);
}

SceneMesh MeshBuilder::finish(const std::string& name, const std::string& material) const
{
    SceneMesh m;
    m.name = name;
    m.material = material;
    m.vertices = positions_;
    m.uvs = uvs_;
    m.faces = faces_;
    return m;
}

static V3 anyPerpendicular(const V3& t)
{
    // The guide is z unless t lies near the z axis, then x; removing its part along unit t leaves
    // a perpendicular: t = (0, 0, 1) gives (1, 0, 0).
    V3 guide = std::fabs(t.z) < 0.9 ? V3(0, 0, 1) : V3(1, 0, 0);
    return normalized(guide - t * dot(guide, t));
}

// n carried from tangent a to tangent b by the smallest turn between them.
static V3 transport(const V3& n, const V3& a, const V3& b)
{
    V3 axis = cross(a, b);
    // For unit tangents, s is the sine and c the cosine of the angle between them, so atan2 gives
    // the turn in [0, pi].
    double s = length(axis), c = dot(a, b);
    if (s < 1e-12) return n;
    return rotated(n, axis / s, std::atan2(s, c));
}

std::vector<CurveFrame> curveFrames(const std::vector<V3>& points, bool closed, const V3& up)
{
    const size_t n = points.size();
    if (n < 2) throw std::logic_error("a curve needs two points");
    std::vector<CurveFrame> frames(n);
    for (size_t i = 0; i < n; ++i) {
        // Central differences inside the curve; an open curve's ends use the point itself, giving
        // a one-sided tangent such as p1 - p0 at the start.
        V3 prev = i > 0 ? points[i - 1] : closed ? points[n - 1] : points[i];
        V3 next = i + 1 < n ? points[i + 1] : closed ? points[0] : points[i];
        frames[i].point = points[i];
        frames[i].tangent = normalized(next - prev);
    }
    V3 t0 = frames[0].tangent;
    V3 n0 = up - t0 * dot(up, t0);
    // up is projected off the first tangent; if it is parallel to that tangent, any perpendicular
    // serves.
    frames[0].normal = length(n0) > 1e-9 ? normalized(n0) : anyPerpendicular(t0);
    for (size_t i = 1; i < n; ++i) {
        V3 nn = transport(frames[i - 1].normal, frames[i - 1].tangent, frames[i].tangent);
        const V3& t = frames[i].tangent;
        frames[i].normal = normalized(nn - t * dot(nn, t));
    }
    if (closed) {
        // Carry the last normal round to the start and measure how far it
        // has turned against the first one.
        V3 back = transport(frames[n - 1].normal, frames[n - 1].tangent, t0);
        back = normalized(back - t0 * dot(back, t0));
        double twist = std::atan2(dot(cross(back, frames[0].normal), t0), dot(back, frames[0].normal));
        // Frame i turns by twist * i / n, so the first stays fixed and the rest of the twist falls
        // on the closing step: n = 4 and twist 0.4 give turns 0, 0.1, 0.2, 0.3.
        for (size_t i = 1; i < n; ++i)
            frames[i].normal = rotated(frames[i].normal, frames[i].tangent, twist * static_cast<double>(i) / n);
    }
    for (CurveFrame& f : frames) f.binormal = cross(f.tangent, f.normal);
    return frames;
}

void sweepTube(MeshBuilder& mesh, const std::vector<CurveFrame>& frames, bool closed, int sides,
               const std::function<double(size_t)>& radius, double uTurns, double vLength)
{
    const size_t n = frames.size();
    // A closed tube repeats its first ring at the end, and every ring its
    // first corner, so the texture runs on across both seams.
    const size_t rings = closed ? n + 1 : n;
    double travelled = 0;
    int first = static_cast<int>(mesh.vertexCount());
    for (size_t r = 0; r < rings; ++r) {
        const CurveFrame& f = frames[r % n];
        // For a closed curve's repeated ring, frames[r - 1] is the last frame, so the closing
        // segment is counted too.
        if (r > 0) travelled += length(f.point - frames[r - 1].point);
        double rad = radius(r % n);
        // sides + 1 vertices per ring: the last lies on the first, at angle 2 pi, but carries u =
        // uTurns instead of 0.
        for (int s = 0; s <= sides; ++s) {
            double a = 2 * M_PI * s / sides;
            V3 p = f.point + (f.normal * std::cos(a) + f.binormal * std::sin(a)) * rad;
            mesh.vertex(p, {uTurns * s / sides, travelled / vLength});
        }
    }
    const int stride = sides + 1;
    for (size_t r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            int a = first + static_cast<int>(r) * stride + s;
            // With sides = 4 the stride is 5: corner s of ring r is first + 5r + s, joined to s +
            // 1 and to the same corners of ring r + 1.
            mesh.quad(a, a + 1, a + 1 + stride, a + stride);
        }
}

// A flat face a b c d turned so that its front looks away from `inside`.
static void outwardQuad(MeshBuilder& mesh, const V3& inside, V3 a, V3 b, V3 c, V3 d)
{
    V3 normal = cross(b - a, c - b);
    V3 centre = (a + b + c + d) * 0.25;
    // Swapping b and d lists the corners as a d c b, reversing a face whose normal points toward
    // inside.
    if (dot(normal, centre - inside) < 0) std::swap(b, d);
    mesh.quad(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1});
}

void convexFace(MeshBuilder& mesh, const std::vector<V3>& corners, const V3& inside)
{
    V3 centre;
    for (const V3& c : corners) centre += c;
    centre = centre / static_cast<double>(corners.size());
    V3 normal;
    for (size_t i = 1; i + 1 < corners.size(); ++i) normal += cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
    const bool flip = dot(normal, centre - inside) < 0;
    std::vector<int> ids;
    for (const V3& c : corners) ids.push_back(mesh.vertex(c));
    const int n = static_cast<int>(ids.size());
    for (int i = 1; i + 1 < n; ++i) {
        // Only the outline's edges are edges to draw.
        uint16_t flags = static_cast<uint16_t>((i == 1 ? 4 : 0) | 2 | (i == n - 2 ? 1 : 0));
        if (flip) mesh.triangle(ids[0], ids[i + 1], ids[i], reversedEdgeFlags(flags));
        else mesh.triangle(ids[0], ids[i], ids[i + 1], flags);
    }
}

void slab(MeshBuilder& mesh, const std::vector<V3>& top, const std::vector<V3>& bottom)
{
    V3 inside;
    for (size_t i = 0; i < top.size(); ++i) inside += top[i] + bottom[i];
    inside = inside / static_cast<double>(2 * top.size());
    convexFace(mesh, top, inside);
    convexFace(mesh, bottom, inside);
    for (size_t i = 0; i < top.size(); ++i) {
        size_t j = (i + 1) % top.size();
        // Each wall is its own convex face, so walls share no vertices and only outline edges are
        // drawn.
        convexFace(mesh, {top[i], top[j], bottom[j], bottom[i]}, inside);
    }
}

std::vector<V3> vertexNormals(const MeshBuilder& mesh)
{
    std::vector<V3> normals(mesh.vertexCount());
    const auto& p = mesh.positions();
    for (const SceneFace& f : mesh.faces()) {
        // The unnormalized cross product is twice the face's area long, which weights the sum by
        // area.
        V3 n = cross(p[static_cast<size_t>(f.b)] - p[static_cast<size_t>(f.a)],
                     p[static_cast<size_t>(f.c)] - p[static_cast<size_t>(f.a)]);
        for (int corner : {f.a, f.b, f.c}) normals[static_cast<size_t>(corner)] += n;
    }
    for (V3& n : normals) n = normalized(n);
    return normals;
}

void bakeLighting(MeshBuilder& mesh, const V3& key, const V3& fill)
{
    const std::vector<V3> normals = vertexNormals(mesh);
    const V3 k = normalized(key), f = normalized(fill);
    auto& uv = mesh.uvs();
    for (size_t i = 0; i < normals.size(); ++i) {
        // Kept off the texture's last texel so no corner wraps round to 0.
        double u = std::clamp(0.5 + 0.5 * dot(normals[i], k), 0.002, 0.998);
        double v = std::clamp(0.5 + 0.5 * dot(normals[i], f), 0.002, 0.998);
        uv[i] = {u, v};
    }
}

void beam(MeshBuilder& mesh, const V3& a, const V3& b, const V3& side, double width, double height)
{
    V3 dir = normalized(b - a);
    V3 s = normalized(side - dir * dot(side, dir)) * (width / 2);
    V3 u = normalized(cross(dir, s)) * (height / 2);
    V3 centre = (a + b) * 0.5;
    V3 c[8];
    for (int i = 0; i < 8; ++i) {
        V3 base = (i & 4) ? b : a;
        // Corner bits: bit 0 picks the + side, bit 1 the + up, bit 2 the b end; each face below
        // lists its four corners in order around it.
        c[i] = base + s * ((i & 1) ? 1 : -1) + u * ((i & 2) ? 1 : -1);
    }
    outwardQuad(mesh, centre, c[0], c[1], c[3], c[2]); // the end at a
    outwardQuad(mesh, centre, c[4], c[5], c[7], c[6]); // the end at b
    outwardQuad(mesh, centre, c[0], c[1], c[5], c[4]);
    outwardQuad(mesh, centre, c[2], c[3], c[7], c[6]);
    outwardQuad(mesh, centre, c[0], c[2], c[6], c[4]);
    outwardQuad(mesh, centre, c[1], c[3], c[7], c[5]);
}

void ellipsoid(MeshBuilder& mesh, const V3& centre, const V3& radii, int rings, int segments)
{
    ellipsoid(mesh, centre, V3(radii.x, 0, 0), V3(0, radii.y, 0), V3(0, 0, radii.z), rings, segments);
}

void ellipsoid(MeshBuilder& mesh, const V3& centre, const V3& a, const V3& b, const V3& c, int rings, int segments)
{
    // Built counter-clockwise for right-handed axes; left-handed ones turn
    // every face inside out, so those are wound the other way.
    const bool mirrored = dot(cross(a, b), c) < 0;
    const int first = static_cast<int>(mesh.vertexCount());
    for (int r = 0; r <= rings; ++r) {
        double lat = M_PI * r / rings; // 0 at the c end
        for (int s = 0; s <= segments; ++s) {
            double lon = 2 * M_PI * s / segments;
            V3 p = a * (std::sin(lat) * std::cos(lon)) + b * (std::sin(lat) * std::sin(lon)) + c * std::cos(lat);
            // v runs from 1 at the c pole to 0 at the other; each ring has segments + 1 vertices,
            // so the seam repeats with u = 1.
            mesh.vertex(centre + p, {static_cast<double>(s) / segments, 1.0 - static_cast<double>(r) / rings});
        }
    }
    const int stride = segments + 1;
    auto tri = [&](int p, int q, int r) {
        if (mirrored) mesh.triangle(p, r, q);
        else mesh.triangle(p, q, r);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int v = first + r * stride + s;
            // Going down a meridian, then east: counter-clockwise outside.
            if (r == 0) tri(v, v + stride, v + stride + 1);
            else if (r == rings - 1) tri(v, v + stride, v + 1);
            else {
                tri(v, v + stride, v + stride + 1);
                tri(v, v + stride + 1, v + 1);
            }
        }
}
