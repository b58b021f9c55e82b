/*
 * Holds a mesh's geometry in fixed-capacity arrays that alloc sizes and add fills; each count
 * bounds what the getters return. Each frame the transformed array is rebuilt from the loaded
 * vertices through a matrix, and the RenderVertex constructor projects every rebuilt vertex.
 * sortFaces then orders faces by the summed depth of their transformed corners.
 */
#include "model/mesh.h"

#include <algorithm>
#include <cmath>

namespace {

// Replaces a fixed array by n default slots (none for a negative n). The
// count carries on, cut to the new size so it never runs past the array.
template <typename T>
void allocate(std::vector<T>& array, int32_t& count, int n)
{
    array.assign(n > 0 ? static_cast<size_t>(n) : 0, T());
    count = std::min(count, static_cast<int32_t>(array.size()));
}

// Stores value in the next free slot; false when the array is full.
template <typename T>
bool storeNext(std::vector<T>& array, int32_t& count, const T& value)
{
    if (static_cast<size_t>(count) >= array.size()) {
        return false;
    }
    // The slot is chosen before count is raised, so with count 2 the value lands at index 2 and
    // count becomes 3.
    array[static_cast<size_t>(count++)] = value;
    return true;
}

template <typename T>
T* entry(std::vector<T>& array, int count, int i)
{
    // The bound is count, not the array size, so allocated slots that are not yet filled read as
    // null.
    return i >= 0 && i < count ? &array[static_cast<size_t>(i)] : nullptr;
}

} // namespace

int compareDepth(const FaceDepth& a, const FaceDepth& b)
{
    const bool aNan = std::isnan(a.depth);
    const bool bNan = std::isnan(b.depth);
    if (aNan || bNan) {
        return aNan == bNan ? 0 : (aNan ? 1 : -1);
    }
    if (a.depth < b.depth) {
        return -1;
    }
    return a.depth > b.depth ? 1 : 0;
}

void Mesh::allocVertices(int n)
{
    allocate(vertices, vertexCount, n);
    // transformed is kept the same size as vertices so that the per-frame loops can index both up
    // to vertexCount.
    transformed.assign(vertices.size(), RenderVertex());
}

bool Mesh::addVertex(RenderVertex v) { return storeNext(vertices, vertexCount, v); }

void Mesh::allocFaces(int n)
{
    allocate(faces, faceCount, n);
}

bool Mesh::addFace(Face f) { return storeNext(faces, faceCount, f); }

void Mesh::allocTexCoords(int n) { allocate(texCoords, texCoordCount, n); }

bool Mesh::addTexCoord(Vector2 uv) { return storeNext(texCoords, texCoordCount, uv); }

Face* Mesh::getFace(int i) { return entry(faces, faceCount, i); }

RenderVertex* Mesh::getTransformedVertex(int i) { return entry(transformed, vertexCount, i); }

RenderVertex* Mesh::getVertex(int i) { return entry(vertices, vertexCount, i); }

Vector2* Mesh::getTexCoord(int i) { return entry(texCoords, texCoordCount, i); }

void Mesh::resetTransformed()
{
    // Copies only the filled slots; the array sizes are equal, so transformed has room.
    std::copy_n(vertices.begin(), vertexCount, transformed.begin());
}

void Mesh::transformVertices(const Matrix4& m)
{
    for (int i = 0; i < vertexCount; ++i) {
        RenderVertex& v = transformed[static_cast<size_t>(i)];
        // Only x, y and z of the position survive. The vertex's other fields return to their
        // defaults, and the screen point is recomputed.
        v = RenderVertex(m.transform(v.position));
    }
}

void Mesh::transformFromSource(const Matrix4& m)
{
    for (int i = 0; i < vertexCount; ++i) {
        transformed[static_cast<size_t>(i)] = RenderVertex(m.transform(vertices[static_cast<size_t>(i)].position));
    }
}

void Mesh::setColor(int which, uint32_t colour)
{
    if (which == 1) {
        fillColour = colour;
    } else if (which == 0) {
        lineColour = colour;
    }
}

void Mesh::growSortList() { sortList.emplace_back(); }

void Mesh::sortFaces()
{
    // A corner index outside the vertices counts as depth 0.
    auto depthOf = [this](int index) {
        return index >= 0 && index < vertexCount ? transformed[static_cast<size_t>(index)].position.z : 0.0f;
    };
    sortList.assign(static_cast<size_t>(faceCount), FaceDepth());
    for (int i = 0; i < faceCount; ++i) {
        const Face& f = faces[static_cast<size_t>(i)];
        // Corner z values of -2, -3 and -4 give depth -9. Visible z is negative, so ascending
        // order puts the farthest faces first. The summation order is kept as written.
        sortList[static_cast<size_t>(i)] = FaceDepth{i, depthOf(f.b) + depthOf(f.a) + depthOf(f.c)};
    }
    // std::sort is not stable, so faces of equal depth may come out in any order.
    std::sort(sortList.begin(), sortList.end(),
              [](const FaceDepth& a, const FaceDepth& b) { return compareDepth(a, b) < 0; });
}

void Mesh::makeCube()
{
    static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                        {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int32_t indices[12][3] = {{0, 1, 2}, {2, 3, 0}, {0, 3, 7}, {7, 4, 0}, {4, 7, 6}, {6, 5, 4},
                                           {5, 6, 2}, {2, 1, 5}, {0, 4, 5}, {5, 1, 0}, {7, 3, 2}, {2, 6, 7}};
    // Zeroing the counts first keeps allocate from carrying over an old count.
    vertexCount = 0;
    faceCount = 0;
    allocVertices(8);
    allocFaces(12);
    for (const auto& p : corners) {
        addVertex(RenderVertex(Vector3(p[0], p[1], p[2])));
    }
    for (const auto& f : indices) {
        Face face(f[0], f[1], f[2]);
        // The third flag is cleared on both triangles of each pair in the table, and their third
        // edges are the same diagonal of one cube side.
        face.setEdgeFlags(1, 1, 0);
        addFace(face);
    }
}

void Mesh::morph(const Mesh& a, const Mesh& b, float t)
{
    const int n = std::min({vertexCount, a.vertexCount, b.vertexCount});
    for (int i = 0; i < n; ++i) {
        const Vector3& pa = a.vertices[static_cast<size_t>(i)].position;
        const Vector3& pb = b.vertices[static_cast<size_t>(i)].position;
        Vector3& p = vertices[static_cast<size_t>(i)].position;
        // t = 1 gives a and t = 0 gives b; with a.x = 4, b.x = 0 and t = 0.25, x becomes 1. Only
        // the loaded vertices change.
        p.x = pb.x + (pa.x - pb.x) * t;
        p.y = pb.y + (pa.y - pb.y) * t;
        p.z = pb.z + (pa.z - pb.z) * t;
    }
}

void projectToScreen(Vector3& out, Vector3 p, float focal)
{
    // y is flipped so that positive y goes up on the frame; p = (1, 1, 2) with focal 256 gives
    // (384, 64, 2).
    out = Vector3(p.x * focal / p.z + 256.0f, 192.0f - focal * p.y / p.z, p.z);
}

void projectToScreenNegZ(Vector3& out, Vector3& p, float focal)
{
    // The caller's point is changed, so a z of -2 projects as if it were 2.
    p.z = -p.z;
    projectToScreen(out, p, focal);
}
