/*
 * Covers the small scene records. It tests RenderVertex's projection at construction, the start
 * values of Face, Camera, Material and ClipPolygon, copying a Face, and Light's transform into
 * view space. It also tests names that are shared rather than copied. Material texture loading
 * reads PNG files that libpng's simplified API writes into the temp directory; these files are
 * removed afterwards. The death test runs addTexture in a child process and expects exit code 1
 * with its message.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "model/camera.h"
#include "model/clip_polygon.h"
#include "model/face.h"
#include "model/light.h"
#include "model/material.h"
#include "model/render_vertex.h"

namespace fs = std::filesystem;

TEST(RenderVertex, ProjectsWithFocalLength256AboutTheFrameCentre)
{
    struct Case {
        Vector3 p;
        float sx;
        float sy;
    } cases[] = {
        {Vector3(1, 2, -4), 192.0f, 320.0f},
        {Vector3(0, 0, -1), 256.0f, 192.0f},
        {Vector3(1, 1, -256), 255.0f, 193.0f},
        {Vector3(-3, 1.5f, 2), -128.0f, 0.0f}, // behind the eye: mirrored
    };
    // Screen x = 256 + 256 * x / z and y = 192 - 256 * y / z, so (1, 1, -256) gives 255 and 193.
    // With z positive the signs flip, so (-3, 1.5, 2) gives -128 and 0.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << ", " << k.p.y << ", " << k.p.z);
        Vector3 p = k.p;
        p.uv = Vector2(0.5f, 0.25f);
        const RenderVertex v(p);
        EXPECT_FLOAT_EQ(v.screen.x, k.sx);
        EXPECT_FLOAT_EQ(v.screen.y, k.sy);
        EXPECT_EQ(v.position.x, k.p.x);
        EXPECT_EQ(v.position.y, k.p.y);
        EXPECT_EQ(v.position.z, k.p.z);
        // Only the coordinates are taken: uv and w keep their defaults.
        EXPECT_EQ(v.position.uv.x, 0.0f);
        EXPECT_EQ(v.position.w, 0.0f);
        EXPECT_EQ(v.edgeFlag, 0);
    }
    // A z of 0 divides by zero and leaves non-finite screen coordinates.
    const RenderVertex atEye(Vector3(1, 1, 0));
    EXPECT_FALSE(std::isfinite(atEye.screen.x));
    EXPECT_FALSE(std::isfinite(atEye.screen.y));
}

TEST(SceneRecords, StartValues)
{
    const RenderVertex v;
    EXPECT_EQ(v.edgeFlag, 0);

    const Face plain;
    EXPECT_EQ(plain.edgeAB + plain.edgeBC + plain.edgeCA, 0);
    EXPECT_EQ(plain.getMaterial(), 0);
    // A face from a file has no material until a material list names it, and
    // no scene has a material at that index.
    const Face read(4, 5, 6);
    EXPECT_EQ(read.getA(), 4);
    EXPECT_EQ(read.getB(), 5);
    EXPECT_EQ(read.getC(), 6);
    EXPECT_EQ(read.getMaterial(), kNoMaterial);
    EXPECT_LT(read.getMaterial(), 0);

    const Camera camera;
    EXPECT_EQ(camera.nodeId, -1);
    const Material material;
    EXPECT_EQ(material.shading, 0);
    EXPECT_EQ(material.currentTexture, 0);
    EXPECT_EQ(material.getTextureCount(), 0);
    const ClipPolygon none;
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_EQ(none.vertexCount, 0);
    // A ClipPolygon's capacity comes from its constructor argument; its vertex count starts at
    // zero either way.
    const ClipPolygon stage(9);
    EXPECT_EQ(stage.capacity(), 9);
    EXPECT_EQ(stage.vertexCount, 0);
}

TEST(SceneRecords, FaceKeepsFlagsMaterialAndCornerCoordinates)
{
    Face f(0, 1, 2);
    f.setEdgeFlags(1, 0, 1);
    f.setMaterial(3);
    f.setTexCoords(Vector2(0.1f, 0.2f), Vector2(0.3f, 0.4f), Vector2(0.5f, 0.6f));
    EXPECT_EQ(f.getEdgeFlagAB(), 1);
    EXPECT_EQ(f.getEdgeFlagBC(), 0);
    EXPECT_EQ(f.getEdgeFlagCA(), 1);
    EXPECT_EQ(f.getMaterial(), 3);
    EXPECT_EQ(f.getTexCoordB().x, 0.3f);
    EXPECT_EQ(f.getTexCoordC().y, 0.6f);
    const Face copy = f; // faces are copied into arrays by value
    EXPECT_EQ(copy.getTexCoordA().y, 0.2f);
    EXPECT_EQ(copy.getEdgeFlagCA(), 1);
}

TEST(SceneRecords, LightTransformsItsPositionIntoViewSpace)
{
    Light light;
    light.position = Vector3(1, 2, 3);
    Matrix4 m;
    m.setTranslation(Vector3(10, 20, 30));
    // viewPosition receives the transformed position, while position keeps its loaded value.
    light.transform(m);
    EXPECT_EQ(light.viewPosition.x, 11.0f);
    EXPECT_EQ(light.viewPosition.y, 22.0f);
    EXPECT_EQ(light.viewPosition.z, 33.0f);
    EXPECT_EQ(light.position.x, 1.0f);
}

TEST(SceneRecords, NamesAreSharedNotCopied)
{
    char buffer[] = "Camera01";
    Camera camera;
    Light light;
    Material material;
    camera.setName(buffer);
    light.setName(buffer);
    material.setName(buffer);
    // The records keep the pointer they were given, so rewriting the buffer changes all three
    // names.
    std::strcpy(buffer, "Omni02!");
    EXPECT_STREQ(camera.getName(), "Omni02!");
    EXPECT_STREQ(light.getName(), "Omni02!");
    EXPECT_EQ(material.getName(), buffer);
}

TEST(SceneRecords, MaterialLoadsTexturesInOrderAndAnswersNullOutOfRange)
{
    const fs::path dir = fs::temp_directory_path();
    std::vector<fs::path> files;
    for (int w : {2, 5}) {
        // The process id in the name keeps concurrent runs from sharing files.
        const fs::path p = dir / ("velmorra_material_" + std::to_string(getpid()) + "_" + std::to_string(w) + ".png");
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = 1;
        image.format = PNG_FORMAT_RGBA;
        // Every byte is 200 (0xC8), so each pixel packs to 0xC8C8C8C8 whatever the channel order.
        const std::vector<uint8_t> rgba(static_cast<size_t>(w) * 4, 200);
        ASSERT_NE(png_image_write_to_file(&image, p.c_str(), 0, rgba.data(), 0, nullptr), 0);
        files.push_back(p);
    }
    Material material;
    EXPECT_EQ(material.getTexture(0), nullptr);
    for (const fs::path& p : files) {
        material.addTexture(p.c_str());
    }
    ASSERT_EQ(material.getTextureCount(), 2);
    const int indices[] = {-1, 0, 1, 2};
    // A width of -1 marks an index expected to give null; the others are the width of the texture
    // added at that position.
    const int widths[] = {-1, 2, 5, -1};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(indices[k]);
        const Image* t = material.getTexture(indices[k]);
        if (widths[k] < 0) {
            EXPECT_EQ(t, nullptr);
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->getWidth(), widths[k]);
            EXPECT_EQ(t->pixels[0], 0xC8C8C8C8u);
        }
    }
    for (const fs::path& p : files) {
        fs::remove(p);
    }
}

TEST(SceneRecordsDeathTest, MissingTextureEndsTheProgram)
{
    // The threadsafe style re-runs the test binary for the death test, so the exit inside
    // addTexture ends only that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Material material;
    EXPECT_EXIT(material.addTexture("/nonexistent/velmorra/texture.png"), testing::ExitedWithCode(1),
                "Texture file not found!");
}
