#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/face.h"
#include "model/image.h"
#include "model/material.h"
#include "model/matrix4.h"
#include "model/render_vertex.h"
#include "model/vector.h"

// A face and the depth it is sorted by.
struct FaceDepth {
    int32_t faceIndex = 0;
    float depth = 0.0f;
};

// Ascending depth: -1, 0 or 1. NaN depths order after every number, so the
// order is total and sorting cannot go astray on them.
int compareDepth(const FaceDepth& a, const FaceDepth& b);

// Render modes of a mesh. Any other value draws nothing.
enum RenderMode : int32_t {
    kRenderJitteredWire = -1, // faces revealed one by one, jittered edges
    kRenderWire = 0,
    kRenderFlat = 1,
    kRenderNothing = 2,
    kRenderTextured = 3,
    kRenderTexturedAlt = 4,
    kRenderSprites = 5,
    kRenderClippedWire = 16,
};

// Number of frustum planes a face is clipped against, in order.
constexpr int kClipStages = 6;
// Vertex slots of a clipped polygon: 3 corners plus one per plane.
constexpr int kClipStageSlots = 9;

// What the clipped modes work out for a transformed vertex once a frame:
// the frustum planes it lies inside of (bit k for plane k) and, when it is
// inside them all, the corner the fillers take: its projected point on the
// frame and its camera-space depth.
struct ClipVertex {
    float screenX = 0.0f;
    float screenY = 0.0f;
    float depth = 0.0f;
    int32_t inside = 0;
};

// One object of a scene: its vertices as loaded and as transformed this
// frame, its faces and texture coordinates, the per-vertex buffer of the
// clipping pipeline, and the switches and colours of its drawing.
//
// The vertex, face and texture-coordinate arrays are sized once by the
// alloc operations; appends beyond that size are refused, so the counts
// never exceed the arrays.
class Mesh {
public:
    std::vector<FaceDepth> sortList; // sortFaces only
    int32_t renderMode = kRenderFlat;
    // One entry per vertex slot, refilled by every draw of a clipped mode;
    // sized by Scene::prepareRenderBuffers. Faces are clipped one at a time
    // in scratch buffers the meshes share, so no per-face buffer is kept.
    std::vector<ClipVertex> clipVertices;
    uint8_t backFaceTest = 1;
    uint8_t lighting = 1;
    uint8_t depthTest = 1;
    uint8_t wobble = 0;
    uint8_t textured = 0;
    float time = 0.0f;   // animation time, drives the wobble
    const char* name = nullptr; // shared, never copied or freed
    std::vector<RenderVertex> vertices;    // model space, sized by allocVertices
    std::vector<RenderVertex> transformed; // this frame's, same size
    int32_t vertexCount = 0;
    std::vector<Face> faces; // sized by allocFaces
    int32_t faceCount = 0;
    std::vector<Vector2> texCoords; // one per vertex, sized by allocTexCoords
    int32_t texCoordCount = 0;
    Image* currentTexture = nullptr; // not owned
    uint32_t fillColour = 0x00ffff;
    uint32_t lineColour = 0xffffff;
    int32_t revealedFaces = 0;
    float revealFraction = 0.0f;
    float revealStep = 0.1f;

    // Building, in file order: vertices, faces, texture coordinates. Each
    // allocation gives a fresh array of default entries; a negative count
    // allocates nothing. The count is not reset, only cut to the new size.
    void allocVertices(int n);
    // Stores v after the last vertex; false (and nothing stored) when the
    // array is full.
    bool addVertex(RenderVertex v);
    void allocFaces(int n);
    bool addFace(Face f);
    void allocTexCoords(int n);
    bool addTexCoord(Vector2 uv);
    void setName(const char* p) { name = p; }
    const char* getName() const { return name; }

    // Entry i, or null when i is not below the entry's count.
    Face* getFace(int i);
    RenderVertex* getTransformedVertex(int i);
    RenderVertex* getVertex(int i);
    Vector2* getTexCoord(int i);
    RenderVertex* getVertices() { return vertices.data(); }
    int getFaceCount() const { return faceCount; }
    int getVertexCount() const { return vertexCount; }
    int getTexCoordCount() const { return texCoordCount; }

    // Per frame: transformed = vertices, then transformed moved by m and
    // projected anew (focal length 256). transformVertices works in place,
    // so twice without a reset applies m twice.
    void resetTransformed();
    void transformVertices(const Matrix4& m);
    // Like transformVertices, but reads the loaded vertices: the same as a
    // reset followed by transformVertices, without copying them first.
    void transformFromSource(const Matrix4& m);

    void setRenderMode(int mode) { renderMode = mode; }
    // which 1 sets the fill colour, 0 the line colour; others do nothing.
    void setColor(int which, uint32_t colour);
    void setTexture(Image* t) { currentTexture = t; }

    void growSortList();
    // One entry per face, depth = the sum of its corners' transformed z,
    // sorted ascending.
    void sortFaces();
    // An 8-vertex, 12-face cube of side 2 about the origin.
    void makeCube();
    // Each vertex position = b's + (a's - b's) * t, over the vertices all
    // three meshes have.
    void morph(const Mesh& a, const Mesh& b, float t);

    // Draws the transformed mesh into target (512 x 384) by its render
    // mode; defined with the renderer in render/, like the two below.
    void draw(Image* target, const MaterialList& materials);
    // White lines through the screen points of the loaded vertices, in
    // index order.
    void drawVertexPolyline(Image* target);
    // The faces clipped and textured with currentTexture, carried to the
    // screen by a projection matrix instead of the focal length.
    void drawTexturedProjected(Image* target, const Matrix4& projection);
};

// out = normalize((b - a) x (b - c)). Inline: the flat mode lights every
// triangle it draws by it.
inline void faceNormal(Vector3& out, Vector3 a, Vector3 b, Vector3 c)
{
    out = (b - a).cross(b - c);
    out.normalize();
}
// out = (x * focal / z + 256, 192 - focal * y / z, z).
void projectToScreen(Vector3& out, Vector3 p, float focal);
// The same after negating p.z in place.
void projectToScreenNegZ(Vector3& out, Vector3& p, float focal);
