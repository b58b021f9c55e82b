/*
 * Tests Scene's lists of meshes, materials, cameras, keyframers, lights and camera paths, and the
 * flare images that come with the first light. It also covers per-face UV assignment, sizing of
 * the clipping buffers, loading camera paths from text files and morphing the first mesh.
 * writeFile puts each input file in the temp directory under a name tagged with the process id.
 * records builds camera path text with one numbered record per line. Every test makes its own
 * Scene and removes the files it wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "model/scene.h"

namespace fs = std::filesystem;

namespace {

fs::path writeFile(const std::string& name, const std::string& text)
{
    // The process id keeps concurrent runs apart, and binary mode writes the text byte for byte.
    const fs::path p = fs::temp_directory_path() / ("velmorra_path_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Each line holds the tag and four numbers; for i = 70 they are 11200, 70.5, 140 and -70.25. The
// separator argument picks what goes between fields.
std::string records(int count, const char* separator = "\t")
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "*CONTROL_POS_SAMPLE%s%d%s%d.5%s%d%s-%d.25\n", separator, i * 160, separator,
                      i, separator, 2 * i, separator, i);
        text += line;
    }
    return text;
}

} // namespace

TEST(Scene, StartValues)
{
    const Scene scene;
    EXPECT_EQ(scene.rotation.x + scene.rotation.y + scene.rotation.z, 0.0f);
    // rotation starts as (0, 0, 0, 1) and position has w 1.
    EXPECT_EQ(scene.rotation.w, 1.0f);
    EXPECT_EQ(scene.position.z, 0.0f);
    EXPECT_EQ(scene.position.w, 1.0f);
    EXPECT_EQ(scene.followPath, 0);
    EXPECT_EQ(scene.flareImages, nullptr);
    for (const Matrix4* m : {&scene.workMatrix, &scene.translationMatrix, &scene.cameraMatrix}) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(m->m[i], (i % 5 == 0) ? 1.0f : 0.0f);
        }
    }
    EXPECT_EQ(scene.getMeshCount() + scene.getMaterialCount() + scene.getCameraCount() + scene.getKeyframerCount() +
                  scene.getLightCount() + scene.getPathCount(),
              0);
}

TEST(Scene, ListsGrowByOneAndAnswerNullOutOfRange)
{
    Scene scene;
    // Each first pointer is taken before the second add of its kind and still matches afterwards,
    // so adding does not move earlier entries.
    Mesh* meshes[2] = {scene.addMesh(), scene.addMesh()};
    Material* materials[2] = {scene.addMaterial(), scene.addMaterial()};
    Camera* cameras[2] = {scene.addCamera(), scene.addCamera()};
    Keyframer* keyframers[2] = {scene.addKeyframer(), scene.addKeyframer()};
    Light* lights[2] = {scene.addLight(), scene.addLight()};
    EXPECT_EQ(cameras[1]->nodeId, -1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(scene.getMesh(i), meshes[i]);
        EXPECT_EQ(scene.getMaterial(i), materials[i]);
        EXPECT_EQ(scene.getCamera(i), cameras[i]);
        EXPECT_EQ(scene.getKeyframer(i), keyframers[i]);
        EXPECT_EQ(scene.getLight(i), lights[i]);
    }
    for (int i : {-1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scene.getMesh(i), nullptr);
        EXPECT_EQ(scene.getMaterial(i), nullptr);
        EXPECT_EQ(scene.getCamera(i), nullptr);
        EXPECT_EQ(scene.getKeyframer(i), nullptr);
        EXPECT_EQ(scene.getLight(i), nullptr);
        EXPECT_EQ(scene.getPath(i), nullptr);
    }
    // kNoMaterial is negative, so it falls in the out-of-range case.
    EXPECT_EQ(scene.getMaterial(kNoMaterial), nullptr);
    EXPECT_EQ(scene.getMeshCount(), 2);
    EXPECT_EQ(scene.getLightCount(), 2);

    // setRenderMode sets the mode on every mesh.
    scene.setRenderMode(5);
    EXPECT_EQ(meshes[0]->renderMode, 5);
    EXPECT_EQ(meshes[1]->renderMode, 5);
}

TEST(Scene, FirstLightBringsFiveEmptyFlareImages)
{
    Scene scene;
    // flareImages is null until the first light, which creates kFlareImageCount images without
    // pixels. The second light reuses the same array.
    scene.addLight();
    ASSERT_NE(scene.flareImages, nullptr);
    const Image* flares = scene.flareImages.get();
    for (int i = 0; i < kFlareImageCount; ++i) {
        EXPECT_EQ(flares[i].getPixels(), nullptr);
        EXPECT_EQ(flares[i].getWidth(), 0);
        EXPECT_EQ(flares[i].getHeight(), 0);
    }
    scene.addLight();
    EXPECT_EQ(scene.flareImages.get(), flares);
}

TEST(Scene, AssignFaceUVsGivesCornersTheirVertexCoordinates)
{
    struct Case {
        const char* what;
        int texCoords;
        Face face;
        Vector2 a;
        Vector2 b;
        Vector2 c;
    } cases[] = {
        {"every vertex mapped", 3, Face(2, 0, 1), Vector2(2, 0.5f), Vector2(0, 0.5f), Vector2(1, 0.5f)},
        {"fewer coordinates than vertices", 1, Face(2, 0, 1), Vector2(0, 0), Vector2(0, 0.5f), Vector2(0, 0)},
        {"no coordinates", 0, Face(0, 1, 2), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)},
        {"corners outside the vertices", 3, Face(-1, 3, 40000), Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)},
    };
    // A corner takes the mesh's texture coordinate at its vertex index when that index is below
    // the texture coordinate count, and (0, 0) otherwise. With one coordinate only vertex 0 is
    // covered, so corner B of face (2, 0, 1) gets (0, 0.5) while A and C get (0, 0).
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene;
        scene.addMesh(); // a mesh without faces is passed over
        Mesh* mesh = scene.addMesh();
        mesh->allocVertices(3);
        for (int i = 0; i < 3; ++i) {
            mesh->addVertex(RenderVertex(Vector3(static_cast<float>(i), 0, -1)));
        }
        mesh->allocTexCoords(k.texCoords);
        for (int i = 0; i < k.texCoords; ++i) {
            mesh->addTexCoord(Vector2(static_cast<float>(i), 0.5f));
        }
        mesh->allocFaces(1);
        Face face = k.face;
        // The 9s are overwritten in every case, so every corner is written even when no coordinate
        // is found.
        face.setTexCoords(Vector2(9, 9), Vector2(9, 9), Vector2(9, 9));
        mesh->addFace(face);
        scene.assignFaceUVs();
        const Face* f = mesh->getFace(0);
        const Vector2 got[3] = {f->getTexCoordA(), f->getTexCoordB(), f->getTexCoordC()};
        const Vector2 want[3] = {k.a, k.b, k.c};
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(got[corner].x, want[corner].x) << corner;
            EXPECT_EQ(got[corner].y, want[corner].y) << corner;
        }
    }
}

TEST(Scene, PrepareRenderBuffersSizesTheClippingPipeline)
{
    Scene scene;
    Mesh* cube = scene.addMesh();
    cube->makeCube();
    Mesh* bare = scene.addMesh();
    scene.prepareRenderBuffers();
    scene.prepareRenderBuffers(); // a second pass gives the same buffers

    // One entry per vertex, whatever the faces: they are clipped one at a
    // time in shared scratch.
    EXPECT_EQ(cube->clipVertices.size(), 8u);
    // The mesh without vertices gets an empty buffer.
    EXPECT_TRUE(bare->clipVertices.empty());
}

TEST(Scene, CameraPathRecordCounts)
{
    struct Case {
        const char* what;
        std::string text;
        int samples;
    } cases[] = {
        {"71 lines", records(71), 71},
        {"trailing blank lines and blanks", records(71) + "\n\n  \t \n   ", 71},
        {"no line end after the last line", records(3).substr(0, records(3).size() - 1), 3},
        {"blanks between fields, records over lines", "w 1 1 2 3 w\n2\n4 5 6\n", 2},
        {"third record has four fields", "a 1\t1\t2\t3\nb 2\t4\t5\t6\nc 3\t7\t8\nd 4\t9\t9\t9\n", 2},
        {"a word where the integer belongs", "a 1\t1\t2\t3\nb x\t4\t5\t6\n", 1},
        {"empty file", "", 0},
        {"a word longer than the field", records(2) + std::string(300, 'W') + " 1\t2\t3\t4\n" + records(2), 2},
    };
    // Fields are read separated by whitespace, whatever the line breaks: a tag word, an integer,
    // then three numbers per record. Reading stops at the first record that does not parse, so
    // later records are lost. The 300-character word also ends reading after the two records
    // before it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const fs::path file = writeFile("counts.ase", k.text);
        Scene scene;
        scene.loadCameraPath(file.c_str());
        // Each load adds one path, even an empty file with no samples.
        ASSERT_EQ(scene.getPathCount(), 1);
        EXPECT_EQ(scene.getPath(0)->getSampleCount(), k.samples);
        fs::remove(file);
    }
}

TEST(Scene, CameraPathKeepsTheThreeNumbersOfEachRecord)
{
    const fs::path file = writeFile("values.ase", records(71));
    Scene scene;
    scene.loadCameraPath(file.c_str());
    // The second load reads the same file again and adds a second path after the first.
    scene.loadCameraPath(file.c_str()); // a second path is appended
    ASSERT_EQ(scene.getPathCount(), 2);
    const CameraPath& path = *scene.getPath(1);
    ASSERT_EQ(path.getSampleCount(), 71);
    // Record 70 holds 11200, 70.5, 140 and -70.25. The integer is dropped, the three numbers
    // become x, y and z, and w is set to 1.
    const Vector3& s = path.samples[70];
    EXPECT_EQ(s.x, 70.5f);
    EXPECT_EQ(s.y, 140.0f);
    EXPECT_EQ(s.z, -70.25f);
    EXPECT_EQ(s.w, 1.0f);
    EXPECT_EQ(path.samples[0].x, 0.5f);
    fs::remove(file);
}

TEST(Scene, UnopenableCameraPathIsReportedAndAddsNoPath)
{
    const fs::path file = writeFile("kept.ase", records(4));
    Scene scene;
    scene.loadCameraPath(file.c_str());
    testing::internal::CaptureStderr();
    // A load that cannot open its file writes two lines to stderr and leaves the path list as it
    // was.
    scene.loadCameraPath("/nonexistent/velmorra/coaster.ase");
    // The message, then the file and the system's reason.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: The file could not be opened!\n"
              "/nonexistent/velmorra/coaster.ase: cannot be opened: No such file or directory\n");
    ASSERT_EQ(scene.getPathCount(), 1);
    EXPECT_EQ(scene.getPath(0)->getSampleCount(), 4);
    fs::remove(file);
}

TEST(Scene, MorphFirstMeshNeedsAllThreeMeshes)
{
    Scene self;
    Scene a;
    Scene b;
    // A first mesh is needed in all three scenes; with none, nothing is touched.
    self.morphFirstMesh(a, b, 0.5f); // no meshes: nothing happens
    self.addMesh()->makeCube();
    a.addMesh()->makeCube();
    b.addMesh()->makeCube();
    b.getMesh(0)->getVertex(0)->position.x = 3.0f;
    // At t 0.5, vertex 0's x is the midpoint of the cube's -1 and the changed 3, which is 1.
    self.morphFirstMesh(a, b, 0.5f);
    EXPECT_EQ(self.getMesh(0)->getVertex(0)->position.x, 1.0f);
}
