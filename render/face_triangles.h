#pragma once

// The front end of the mesh pipeline's clipped modes (flat, textured and
// clipped wire): the triangles a mesh's faces put on the frame this frame,
// in the order they are drawn. Every face is cut to the six frustum planes
// in order and its polygon fanned from its first corner; each triangle is
// handed on with its corners projected.
//
// Most faces need no clipper: a vertex's side of each plane is worked out
// once a frame (ClipVertex), and
// - a face whose corners all lie inside every plane would come out of the
//   six clips as it went in (each clip hands the corners on rotated by one,
//   so after six they are back in order): it is drawn from its vertices;
// - up to the first plane that cuts a face, the clips only rotate its
//   corners, and when no corner lies inside that plane its clip leaves
//   nothing: such a face is dropped;
// - only the rest go through the clippers, from the first plane that cuts
//   them on, with their corners rotated as the skipped clips would have.
//   Past a cut, the corners are rounded intersections, which only the
//   clippers themselves can place on either side of a later plane.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "model/clip_polygon.h"
#include "model/mesh.h"
#include "render/frustum.h"
#include "render/screen_reach.h"

// What a triangle's corners carry beside their screen point and depth.
enum class CornerCarry {
    kNothing,   // texture pair (0, 0), edge flags 0
    kTexCoords, // the face's texture pairs
    kEdgeFlags, // the flag of the edge from each corner to the next
};

// Bit k of ClipVertex::inside: the vertex lies inside plane k.
constexpr int kInsideAllPlanes = (1 << kClipStages) - 1;
// Beside the plane bits: inside every plane, with a projected point the
// fillers can take.
constexpr int kInsideOnScreen = 1 << kClipStages;

// The screen point of a camera-space point with the frustum's focal length
// about the centre (256, 192), 1/z taken once.
inline Vector2 projectToFrame(const Vector3& p)
{
    const float inv = 1.0f / p.z;
    return Vector2(p.x * projectionScale * inv + 256.0f, 192.0f - p.y * projectionScale * inv);
}

// Every corner names a vertex of the mesh (a negative index, read as
// unsigned, lies past any count).
inline bool cornersValid(const Face& f, int vertexCount)
{
    const auto count = static_cast<uint32_t>(std::max(vertexCount, 0));
    return static_cast<uint32_t>(f.a) < count && static_cast<uint32_t>(f.b) < count &&
           static_cast<uint32_t>(f.c) < count;
}

// Fills the mesh's clipVertices from its transformed vertices. False, and
// nothing done, for a mesh whose buffer was never sized.
bool classifyVertices(Mesh& mesh);

// The polygon of a face after the frustum planes from firstPlane on, its
// corners seeded rotated by firstPlane, as that many clips that keep the
// whole face would have handed them on. The wire clipper serves kEdgeFlags,
// the filled one the others. The polygon lives in scratch buffers that all
// meshes share (one face is clipped at a time) until the next call.
const ClipPolygon& clipFace(const Mesh& mesh, const Face& face, CornerCarry carry, int firstPlane);

// Calls draw(const RenderVertex* corners) for every triangle of the mesh's
// faces in drawing order, its three corners with x, y = screen point,
// z = camera depth, and what `carry` names. A triangle with a corner the fillers
// cannot take (a clipped corner right at the eye) is left out. A mesh never
// prepared gives none.
template <CornerCarry carry, typename Draw>
void forEachFaceTriangle(Mesh& mesh, Draw&& draw)
{
    if (!classifyVertices(mesh)) {
        return;
    }
    RenderVertex corners[3];
    for (int i = 0; i < mesh.faceCount; ++i) {
        const Face& face = mesh.faces[static_cast<size_t>(i)];
        if (!cornersValid(face, mesh.vertexCount)) {
            continue;
        }
        const int index[3] = {face.a, face.b, face.c};
        int inside[3];
        for (int k = 0; k < 3; ++k) {
            inside[k] = mesh.clipVertices[static_cast<size_t>(index[k])].inside;
        }
        const int insideAll = inside[0] & inside[1] & inside[2];
        if ((insideAll & kInsideOnScreen) != 0) {
            for (int k = 0; k < 3; ++k) {
                const ClipVertex& v = mesh.clipVertices[static_cast<size_t>(index[k])];
                corners[k].position.set(v.screenX, v.screenY, v.depth);
            }
            if constexpr (carry == CornerCarry::kTexCoords) {
                corners[0].position.uv = face.uvA;
                corners[1].position.uv = face.uvB;
                corners[2].position.uv = face.uvC;
            } else if constexpr (carry == CornerCarry::kEdgeFlags) {
                corners[0].edgeFlag = face.edgeAB;
                corners[1].edgeFlag = face.edgeBC;
                corners[2].edgeFlag = face.edgeCA;
            }
            draw(corners);
            continue;
        }
        if ((insideAll & kInsideAllPlanes) == kInsideAllPlanes) {
            continue; // inside, but a corner projects beyond the fillers' reach
        }
        const int firstCut = std::countr_one(static_cast<unsigned>(insideAll));
        if (((inside[0] | inside[1] | inside[2]) >> firstCut & 1) == 0) {
            continue;
        }
        const ClipPolygon& polygon = clipFace(mesh, face, carry, firstCut);
        const int n = std::min(polygon.vertexCount, polygon.capacity());
        Vector2 screen[kClipStageSlots];
        bool usable[kClipStageSlots];
        for (int c = 0; c < n; ++c) {
            screen[c] = projectToFrame(polygon.vertices[static_cast<size_t>(c)].position);
            usable[c] = withinScreenReach(screen[c].x, screen[c].y);
        }
        for (int j = 0; j + 2 < n; ++j) {
            const int fan[3] = {0, j + 1, j + 2};
            if (!usable[fan[0]] || !usable[fan[1]] || !usable[fan[2]]) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                const Vector3& p = polygon.vertices[static_cast<size_t>(fan[k])].position;
                corners[k].position.set(screen[fan[k]].x, screen[fan[k]].y, p.z);
                corners[k].position.uv = p.uv;
            }
            if constexpr (carry == CornerCarry::kEdgeFlags) {
                // The fan's inner diagonals are no edge of the face.
                const RenderVertex* v = polygon.vertices.data();
                corners[0].edgeFlag = j == 0 ? v[0].edgeFlag : 0;
                corners[1].edgeFlag = v[j + 1].edgeFlag;
                corners[2].edgeFlag = j + 3 == n ? v[j + 2].edgeFlag : 0;
            }
            draw(corners);
        }
    }
}
