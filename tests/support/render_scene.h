#pragma once

// A scene to draw by hand in renderer tests: the start-up frustum, a cleared
// depth buffer, a 512 x 384 target, and meshes built from camera-space
// points (usually placed by their screen position with atScreen).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/image.h"
#include "model/scene.h"
#include "render/depth_buffer.h"
#include "render/frustum.h"

namespace render_test {

constexpr int kWidth = 512;
constexpr int kHeight = 384;

// The camera-space point at depth z (negative) that projects to screen
// column sx, row sy with the start-up focal length.
inline Vector3 atScreen(float sx, float sy, float z)
{
    return Vector3((sx - 256.0f) * z / 256.0f, (192.0f - sy) * z / 256.0f, z);
}

struct Tri {
    int a, b, c;
    uint8_t ab = 1, bc = 1, ca = 1;
    int material = 0;
};

class SceneFixture {
public:
    Scene scene;
    Image target{kWidth, kHeight};

    explicit SceneFixture(uint32_t background = 0)
    {
        setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
        clearDepthBuffer();
        target.fill(background);
    }

    // A mesh of the given points and faces, texture coordinates uvs (one per
    // point, or none), added to the scene in render mode `mode`.
    Mesh& addMesh(const std::vector<Vector3>& points, const std::vector<Tri>& faces, int mode,
                  const std::vector<Vector2>& uvs = {})
    {
        Mesh& mesh = *scene.addMesh();
        mesh.allocVertices(static_cast<int>(points.size()));
        for (const Vector3& p : points) {
            mesh.addVertex(RenderVertex(p));
        }
        mesh.allocFaces(static_cast<int>(faces.size()));
        for (const Tri& t : faces) {
            Face f(t.a, t.b, t.c);
            f.setEdgeFlags(t.ab, t.bc, t.ca);
            f.setMaterial(t.material);
            mesh.addFace(f);
        }
        mesh.allocTexCoords(static_cast<int>(uvs.size()));
        for (const Vector2& uv : uvs) {
            mesh.addTexCoord(uv);
        }
        mesh.setRenderMode(mode);
        return mesh;
    }

    // A material whose texture is w x h texels made by texel(x, y).
    template <typename Texel>
    Material& addTexturedMaterial(int w, int h, Texel texel)
    {
        Material& material = *scene.addMaterial();
        material.textures.push_back(std::make_unique<Image>(w, h));
        Image& image = *material.textures.back();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                image.pixels[y * w + x] = texel(x, y);
            }
        }
        return material;
    }

    // What the effect's constructor does once the file is read.
    void prepare()
    {
        scene.assignFaceUVs();
        scene.prepareRenderBuffers();
    }

    // Draws a mesh whose points are already in camera space.
    void draw(Mesh& mesh)
    {
        mesh.resetTransformed();
        mesh.transformVertices(Matrix4());
        mesh.draw(&target, scene.materials);
    }

    uint32_t at(int x, int y) const { return target.pixels[y * kWidth + x]; }
    float depthAt(int x, int y) const { return depthBuffer[y * kDepthBufferSide + x]; }

    int countNot(uint32_t background) const
    {
        int n = 0;
        for (int i = 0; i < target.size; ++i) {
            n += target.pixels[i] != background;
        }
        return n;
    }
};

} // namespace render_test
