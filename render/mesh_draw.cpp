// The mesh pipeline that Mesh::draw runs on the vertices that Scene::render
// transformed and projected. The clipped modes take their triangles from the
// front end (face_triangles.h) and hand them to the fillers or the line
// drawer; the wireframe and sprite modes draw straight from the projected
// vertices. Nothing here allocates: the per-vertex buffer is the mesh's own,
// sized once after loading, and the clip scratch is made at start-up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <xmmintrin.h>

#include "model/mesh.h"
#include "render/face_triangles.h"
#include "render/frustum.h"
#include "render/line_draw.h"
#include "render/mesh_draw.h"
#include "render/polygon_clip.h"
#include "render/screen_reach.h"
#include "render/triangle_fillers.h"
#include "render/value_lines.h"
#include "sequencer/colour.h"
#include "sequencer/shared_random.h"
#include "sequencer/truncate.h"

namespace {

// The pipeline draws into the 512 x 384 render target only: the fillers
// and the sprite blit address it (and the depth buffer) with that pitch.
bool isRenderTarget(const Image* target)
{
    return target != nullptr && target->pixels != nullptr && target->width == kRenderWidth &&
           target->height == kRenderHeight;
}

// A texture the fillers can wrap into: pixels and a size of at least one.
bool isDrawable(const Image* texture)
{
    return texture != nullptr && texture->pixels != nullptr && texture->width > 0 && texture->height > 0;
}

// The texture of the material of the mesh's last face, which the textured
// and sprite modes use for the whole mesh; null when there is none.
Image* textureOfLastFace(const Mesh& mesh, const MaterialList& materials)
{
    if (mesh.faceCount <= 0) {
        return nullptr;
    }
    const Material* material = entryOrNull(materials, mesh.faces[static_cast<size_t>(mesh.faceCount - 1)].material);
    if (material == nullptr) {
        return nullptr;
    }
    Image* texture = material->getTexture(material->currentTexture);
    return isDrawable(texture) ? texture : nullptr;
}

// The line drawer forces far ends onto the border of the frame itself and
// draws nothing for an end that is not a number (a vertex at the eye).
void drawLine(Image* target, Vector2 from, Vector2 to, uint32_t colour)
{
    drawLineAA(target->pixels, from.x, from.y, to.x, to.y, target->width, target->height, colour);
}

Vector2 screenOf(const RenderVertex& corner) { return Vector2(corner.position.x, corner.position.y); }

// The shade of a lit triangle: intensity clamped to 0..1 (a degenerate
// triangle, whose normal is not a number, is black) times each channel.
uint32_t shade(float intensity, int r, int g, int b)
{
    float i = intensity;
    if (i >= 1.0f) {
        i = 1.0f;
    } else if (!(i >= 0.0f)) {
        i = 0.0f;
    }
    return static_cast<uint32_t>(truncToInt(i * static_cast<float>(r))) << 16 |
           static_cast<uint32_t>(truncToInt(i * static_cast<float>(g))) << 8 |
           static_cast<uint32_t>(truncToInt(i * static_cast<float>(b)));
}

// Mode 0: every flagged edge of every face, anti-aliased, where its integer
// segment touches the frame. An edge shared by two faces is drawn twice.
void drawWire(Mesh& mesh, Image* target)
{
    auto edge = [&](int from, int to, uint8_t flag) {
        if (flag != 1) {
            return;
        }
        const Vector2 p = mesh.transformed[static_cast<size_t>(from)].screen;
        const Vector2 q = mesh.transformed[static_cast<size_t>(to)].screen;
        int x0 = truncToInt(p.x);
        int y0 = truncToInt(p.y);
        int x1 = truncToInt(q.x);
        int y1 = truncToInt(q.y);
        // The clipped ends only decide whether the edge is drawn; the line
        // itself runs between the float points, however far off the frame.
        if (clipLineInt(x0, y0, x1, y1) != 0) {
            drawLine(target, p, q, mesh.lineColour);
        }
    };
    for (int i = 0; i < mesh.faceCount; ++i) {
        const Face& f = mesh.faces[static_cast<size_t>(i)];
        if (cornersValid(f, mesh.vertexCount)) {
            edge(f.a, f.b, f.edgeAB);
            edge(f.b, f.c, f.edgeBC);
            edge(f.c, f.a, f.edgeCA);
        }
    }
}

// Mode -1: the faces appear one per cycle of the reveal fraction, each
// jittered by a pixel; the newest face's edges grow out of their end
// vertices.
void drawJitteredWire(Mesh& mesh, Image* target)
{
    mesh.revealFraction += mesh.revealStep;
    if (mesh.revealFraction >= 1.0f) {
        mesh.revealFraction -= 1.0f;
        mesh.revealedFaces += 1;
    }
    if (mesh.revealFraction <= 0.0f) {
        mesh.revealFraction = 0.0f;
    }
    mesh.revealedFaces = std::min(mesh.revealedFaces, mesh.faceCount);
    const float grown = 1.0f - mesh.revealFraction;
    for (int k = 0; k < mesh.revealedFaces; ++k) {
        // The draws come from the generator the noise effect shares, three
        // per face whatever the face holds, so the sequence stays the same.
        const float dx = static_cast<float>(sharedRand() % 3 - 1);
        const float dy = static_cast<float>(sharedRand() % 3 - 1);
        sharedRand();
        const Face& f = mesh.faces[static_cast<size_t>(k)];
        if (!cornersValid(f, mesh.vertexCount)) {
            continue;
        }
        for (int corner : {f.a, f.b, f.c}) {
            Vector2& s = mesh.transformed[static_cast<size_t>(corner)].screen;
            s.x += dx;
            s.y += dy;
        }
        const bool newest = k == mesh.revealedFaces - 1;
        auto edge = [&](int from, int to, uint8_t flag) {
            if (flag != 1) {
                return;
            }
            const Vector2 x = mesh.transformed[static_cast<size_t>(from)].screen;
            const Vector2 y = mesh.transformed[static_cast<size_t>(to)].screen;
            if (newest) {
                Vector2 q = x;
                q.lerp(y, grown);
                drawLine(target, y, q, mesh.lineColour);
            } else {
                drawLine(target, x, y, mesh.lineColour);
            }
        };
        edge(f.a, f.b, f.edgeAB);
        edge(f.b, f.c, f.edgeBC);
        edge(f.c, f.a, f.edgeCA);
    }
}

// Mode 16: the faces clipped to the frustum, their edges drawn where a
// face has them (the wire clip carries each edge's flag through).
void drawClippedWire(Mesh& mesh, Image* target)
{
    forEachFaceTriangle<CornerCarry::kEdgeFlags>(mesh, [&](const RenderVertex* corners) {
        for (int e = 0; e < 3; ++e) {
            if (corners[e].edgeFlag == 1) {
                drawLine(target, screenOf(corners[e]), screenOf(corners[(e + 1) % 3]), mesh.lineColour);
            }
        }
    });
}

// Mode 1: flat polygons in the fill colour, lit from the eye's side when
// lighting is on.
void drawFlat(Mesh& mesh, uint32_t* pixels)
{
    const uint32_t fill = mesh.fillColour;
    const int r = redOf(fill);
    const int g = greenOf(fill);
    const int b = blueOf(fill);
    const uint32_t unlit = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    forEachFaceTriangle<CornerCarry::kNothing>(mesh, [&](const RenderVertex* corners) {
        float facing = 1.0f;
        uint32_t colour = unlit;
        if (mesh.lighting == 1) {
            Vector3 normal;
            faceNormal(normal, corners[0].position, corners[1].position, corners[2].position);
            // Without the back-face test the light comes from behind, so
            // only the triangles it reaches are drawn.
            const bool testBack = mesh.backFaceTest == 1;
            const Vector3 light = testBack ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 0.0f, -1.0f);
            const float intensity = light.dot(normal);
            if (!testBack) {
                facing = intensity;
            }
            colour = shade(intensity, r, g, b);
        }
        if (!(facing > 0.0f)) {
            return;
        }
        if (mesh.depthTest == 1) {
            fillTriangleDepth(pixels, kRenderWidth, kRenderHeight, corners, colour);
        } else {
            fillTriangleFlat(pixels, kRenderWidth, kRenderHeight, truncToInt(corners[0].position.x),
                             truncToInt(corners[0].position.y), truncToInt(corners[1].position.x),
                             truncToInt(corners[1].position.y), truncToInt(corners[2].position.x),
                             truncToInt(corners[2].position.y), colour);
        }
    });
}

// Moves every transformed vertex along its own slow loop over the mesh's
// time; the (1, 1, 1) offset is part of the motion.
void wobbleVertices(Mesh& mesh)
{
    const double t = mesh.time;
    for (int k = 0; k < mesh.vertexCount; ++k) {
        Vector3& p = mesh.transformed[static_cast<size_t>(k)].position;
        const double dk = k;
        p.x = static_cast<float>(p.x + (1.0 + 2.0 * std::cos(t + 0.2 + 0.8 * dk)));
        p.y = static_cast<float>(p.y + (1.0 + 2.0 * std::sin(t + 1.4 + 0.5 * dk)));
        p.z = static_cast<float>(p.z + (1.0 + 2.0 * std::sin(t + 1.0 + 1.2 * dk)));
    }
}

// Modes 3 and 4: perspective-textured polygons, all with the texture of
// the last face's material. A mesh whose material has no texture is drawn
// as flat lit polygons instead, so that it does not vanish.
void drawTextured(Mesh& mesh, uint32_t* pixels, const MaterialList& materials)
{
    if (mesh.wobble == 1) {
        wobbleVertices(mesh);
    }
    Image* texture = textureOfLastFace(mesh, materials);
    if (texture == nullptr) {
        mesh.currentTexture = nullptr;
        drawFlat(mesh, pixels);
        return;
    }
    mesh.textured = 1;
    forEachFaceTriangle<CornerCarry::kTexCoords>(mesh, [&](const RenderVertex* corners) {
        if (mesh.backFaceTest == 1) {
            const Vector3& p0 = corners[0].position;
            const Vector3& p1 = corners[1].position;
            const Vector3& p2 = corners[2].position;
            const float c = (p2.y - p1.y) * (p2.x - p0.x) - (p2.x - p1.x) * (p2.y - p0.y);
            if (!(c < 0.0f)) {
                return;
            }
        }
        mesh.currentTexture = texture;
        drawTexturedTriangle(pixels, kRenderWidth, kRenderHeight, corners, texture->pixels, texture->width,
                             texture->height);
    });
}

// Mode 5: one sprite per vertex, shrinking with distance and fading with
// it. Only vertices in front of the eye are drawn: a sprite behind it
// would be mirrored and would grow without bound.
void drawSprites(Mesh& mesh, Image* target, const MaterialList& materials)
{
    Image* texture = textureOfLastFace(mesh, materials);
    if (texture == nullptr) {
        return;
    }
    for (int k = 0; k < mesh.vertexCount; ++k) {
        const Vector3& p = mesh.transformed[static_cast<size_t>(k)].position;
        mesh.currentTexture = texture;
        // Past 1e8 in front no sprite keeps a size, and its alpha would no
        // longer be an int.
        if (!(p.z < 0.0f && p.z > -1.0e8f)) {
            continue;
        }
        const Vector2 s = projectToFrame(p);
        if (withinScreenReach(s.x, s.y)) {
            target->drawSprite(texture, truncToInt(s.x), truncToInt(s.y), p.z, truncToInt(2.0f * p.z + 400.0f));
        }
    }
}

// The clip scratch: one face is clipped at a time, from one buffer to the
// other. Made at start-up, so drawing allocates nothing.
ClipPolygon clipScratch[2] = {ClipPolygon(kClipStageSlots), ClipPolygon(kClipStageSlots)};

} // namespace

bool classifyVertices(Mesh& mesh)
{
    if (mesh.clipVertices.size() < static_cast<size_t>(std::max(mesh.vertexCount, 0))) {
        return false;
    }
    // The clippers' own signed distance, (x nx + y ny + z nz) - distance,
    // so the short cuts agree with what the clips would do; worked out for
    // four planes at once, each lane rounding as the scalar form does.
    // Lanes 6 and 7 hold an all-zero plane, which nothing lies inside.
    alignas(16) float nx[8] = {};
    alignas(16) float ny[8] = {};
    alignas(16) float nz[8] = {};
    alignas(16) float distance[8] = {};
    for (int k = 0; k < kClipStages; ++k) {
        nx[k] = frustumPlanes[k].normal.x;
        ny[k] = frustumPlanes[k].normal.y;
        nz[k] = frustumPlanes[k].normal.z;
        distance[k] = frustumPlanes[k].distance;
    }
    const __m128 nxLow = _mm_load_ps(nx);
    const __m128 nyLow = _mm_load_ps(ny);
    const __m128 nzLow = _mm_load_ps(nz);
    const __m128 dLow = _mm_load_ps(distance);
    const __m128 nxHigh = _mm_load_ps(nx + 4);
    const __m128 nyHigh = _mm_load_ps(ny + 4);
    const __m128 nzHigh = _mm_load_ps(nz + 4);
    const __m128 dHigh = _mm_load_ps(distance + 4);
    const __m128 zero = _mm_setzero_ps();
    for (int i = 0; i < mesh.vertexCount; ++i) {
        const Vector3& p = mesh.transformed[static_cast<size_t>(i)].position;
        const __m128 x = _mm_set1_ps(p.x);
        const __m128 y = _mm_set1_ps(p.y);
        const __m128 z = _mm_set1_ps(p.z);
        const __m128 low = _mm_sub_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, nxLow), _mm_mul_ps(y, nyLow)), _mm_mul_ps(z, nzLow)), dLow);
        const __m128 high = _mm_sub_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, nxHigh), _mm_mul_ps(y, nyHigh)), _mm_mul_ps(z, nzHigh)), dHigh);
        int inside = _mm_movemask_ps(_mm_cmpgt_ps(low, zero)) | _mm_movemask_ps(_mm_cmpgt_ps(high, zero)) << 4;
        ClipVertex& clip = mesh.clipVertices[static_cast<size_t>(i)];
        if (inside == kInsideAllPlanes) {
            const Vector2 s = projectToFrame(p);
            clip.screenX = s.x;
            clip.screenY = s.y;
            clip.depth = p.z;
            if (withinScreenReach(s.x, s.y)) {
                inside |= kInsideOnScreen;
            }
        }
        clip.inside = inside;
    }
    return true;
}

const ClipPolygon& clipFace(const Mesh& mesh, const Face& face, CornerCarry carry, int firstPlane)
{
    ClipPolygon* in = &clipScratch[0];
    ClipPolygon* out = &clipScratch[1];
    const int index[3] = {face.a, face.b, face.c};
    const Vector2 uv[3] = {face.uvA, face.uvB, face.uvC};
    const uint8_t flag[3] = {face.edgeAB, face.edgeBC, face.edgeCA};
    for (int k = 0; k < 3; ++k) {
        const int from = (k + firstPlane) % 3;
        RenderVertex& slot = in->vertices[static_cast<size_t>(k)];
        const Vector3& p = mesh.transformed[static_cast<size_t>(index[from])].position;
        slot.position.set(p.x, p.y, p.z);
        slot.position.uv = carry == CornerCarry::kTexCoords ? uv[from] : Vector2(0.0f, 0.0f);
        slot.edgeFlag = carry == CornerCarry::kEdgeFlags ? flag[from] : 0;
    }
    in->vertexCount = 3;
    const auto clip = carry == CornerCarry::kEdgeFlags ? clipPolygonWire : clipPolygon;
    for (int k = firstPlane; k < kClipStages; ++k) {
        clip(out, in, &frustumPlanes[k]);
        std::swap(in, out);
    }
    return *in;
}

float fmodFloat(float x, float y) { return std::fmod(x, y); }

void Mesh::draw(Image* target, const MaterialList& materials)
{
    if (!isRenderTarget(target)) {
        return;
    }
    switch (renderMode) {
    case kRenderWire: drawWire(*this, target); break;
    case kRenderJitteredWire: drawJitteredWire(*this, target); break;
    case kRenderClippedWire: drawClippedWire(*this, target); break;
    case kRenderFlat: drawFlat(*this, target->pixels); break;
    case kRenderTextured:
    case kRenderTexturedAlt: drawTextured(*this, target->pixels, materials); break;
    case kRenderSprites: drawSprites(*this, target, materials); break;
    default: break;
    }
}

void Mesh::drawVertexPolyline(Image* target)
{
    if (target == nullptr || target->pixels == nullptr) {
        return;
    }
    for (int i = 0; i + 1 < vertexCount; ++i) {
        const Vector2 from = vertices[static_cast<size_t>(i)].screen;
        const Vector2 to = vertices[static_cast<size_t>(i + 1)].screen;
        drawLineValue(target->pixels, truncToInt(from.x), truncToInt(from.y), truncToInt(to.x), truncToInt(to.y),
                      0xFFFFFF, target->width, target->height);
    }
}

void Mesh::drawTexturedProjected(Image* target, const Matrix4& projection)
{
    if (!isRenderTarget(target) || !isDrawable(currentTexture)) {
        return;
    }
    RenderVertex corners[3];
    for (int f = 0; f < faceCount; ++f) {
        const Face& face = faces[static_cast<size_t>(f)];
        if (!cornersValid(face, vertexCount)) {
            continue;
        }
        const ClipPolygon& polygon = clipFace(*this, face, CornerCarry::kTexCoords, 0);
        const int n = std::min(polygon.vertexCount, polygon.capacity());
        for (int j = 0; j + 2 < n; ++j) {
            bool usable = true;
            const int fan[3] = {0, j + 1, j + 2};
            for (int i = 0; i < 3; ++i) {
                const Vector3& entry = polygon.vertices[static_cast<size_t>(fan[i])].position;
                const Vector3 p = projection.project(entry);
                const float sx = 256.0f - p.x * 0.5f * static_cast<float>(kRenderWidth);
                const float sy = p.y * 0.5f * static_cast<float>(kRenderHeight) + 192.0f;
                usable = usable && withinScreenReach(sx, sy) && std::isfinite(p.z);
                corners[i].position.set(sx, sy, p.z);
                corners[i].position.uv = entry.uv;
            }
            if (usable) {
                drawTexturedTriangle(target->pixels, kRenderWidth, kRenderHeight, corners, currentTexture->pixels,
                                     currentTexture->width, currentTexture->height);
            }
        }
    }
}
