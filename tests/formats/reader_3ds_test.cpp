// The reader over a small complete scene: the dump text, and what each
// handler builds in the scene.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/reader_3ds.h"
#include "model/scene.h"
#include "support/read_3ds.h"
#include "support/small_scene_3ds.h"

namespace {

using fixture::Chunk;

// The dump text the reader writes for fixture::smallScene(), compared whole. Each length counts
// the 6-byte chunk header plus everything inside it, sub-chunks included: the material name is 6 +
// 4 for "Red" and its zero, the vertex list 6 + 2 for the count + 4 × 12 = 56, and the faces
// chunk's 54 is its own 6 + 2 + 2 × 8 = 24 plus the 16-byte material list and the 14-byte
// smoothing list. The last line tells where the walk stopped: 0x2E8 is 744, the main chunk's
// length.
const char* const kSmallSceneDump =
    "Chunk: 0x4D4D (Main chunk) with length: 744 bytes\n"
    "Filesize: 744\n"
    "Chunk: 0x0002 (3DS-Version) with length: 10 bytes\n"
    "3DS-Version: 0003\n"
    "Chunk: 0x3D3D (3D-Editor chunk) with length: 417 bytes\n"
    "Chunk: 0x3D3E (Mesh version) with length: 10 bytes\n"
    "Mesh version: 0003\n"
    "Chunk: 0x0100 (One unit) with length: 10 bytes\n"
    "One unit: 1.000000\n"
    "Chunk: 0x2100 (Ambient color) with length: 24 bytes\n"
    "Chunk: 0x0010 (Rgb color float) with length: 18 bytes\n"
    "Rgb color (float): 0.10, 0.20, 0.30\n"
    "Chunk: 0xAFFF (Material block) with length: 53 bytes\n"
    "Chunk: 0xA000 (Material name) with length: 10 bytes\n"
    "Name: Red\n"
    "Chunk: 0xA020 (Material diffuse color) with length: 15 bytes\n"
    "Chunk: 0x0011 (Rgb color byte) with length: 9 bytes\n"
    "Rgb color (byte): 255, 0, 0\n"
    "Chunk: 0xA040 (Material shininess percent) with length: 14 bytes\n"
    "Chunk: 0x0030 (Percent int) with length: 8 bytes\n"
    "Percent Int: 50\n"
    "Chunk: 0xA100 (Render type) with length: 8 bytes\n"
    "Rendertype: GOURAUD\n"
    "Chunk: 0x4000 (Object block) with length: 227 bytes\n"
    "Name: Box\n"
    "Chunk: 0x4100 (Triangular mesh) with length: 217 bytes\n"
    "Chunk: 0x4110 (Vertices List) with length: 56 bytes\n"
    "Number of vertices: 4\n"
    "Vertex 0: [0.00, 0.00, -4.00]\n"
    "Vertex 1: [1.00, 0.00, -4.00]\n"
    "Vertex 2: [1.00, 1.00, -4.00]\n"
    "Vertex 3: [0.00, 1.00, -4.00]\n"
    "Chunk: 0x4140 (Mapping coordinates list) with length: 40 bytes\n"
    "Number of vertices: 4\n"
    "Vertex 0: [0.00, 0.00]\n"
    "Vertex 1: [1.00, 0.00]\n"
    "Vertex 2: [1.00, 1.00]\n"
    "Vertex 3: [0.25, 0.75]\n"
    "Chunk: 0x4160 (Local coordinate system) with length: 54 bytes\n"
    "Vector X1: [1.00, 0.00, 0.00]\n"
    "Vector X2: [0.00, 1.00, 0.00]\n"
    "Vector X3: [0.00, 0.00, 1.00]\n"
    "Vector O: [0.50, 0.25, 0.00]\n"
    "Chunk: 0x4165 (Object color in 3D Editor) with length: 7 bytes\n"
    "Color: 3\n"
    "Chunk: 0x4120 (Faces description) with length: 54 bytes\n"
    "Number of faces: 2\n"
    "Face 0: [0, 1, 2] Flag: [1, 1, 1]\n"
    "Face 1: [2, 3, 0] Flag: [1, 0, 1]\n"
    "Chunk: 0x4130 (Faces material list) with length: 16 bytes\n"
    "Name: Red\n"
    "Number of faces: 2\n"
    "Face 0: 0\n"
    "Face 1: 1\n"
    "Chunk: 0x4150 (Smoothing groups list) with length: 14 bytes\n"
    "Chunk: 0x4000 (Object block) with length: 39 bytes\n"
    "Name: Lamp\n"
    "Chunk: 0x4600 (Light) with length: 28 bytes\n"
    "Position: [10.00, 20.00, 30.00]\n"
    "Chunk: 0x4659 (Range start) with length: 10 bytes\n"
    "Chunk: 0x4000 (Object block) with length: 48 bytes\n"
    "Name: Cam\n"
    "Chunk: 0x4700 (Camera) with length: 38 bytes\n"
    " Position: [0.00, -100.00, 50.00]\n"
    " Target: [0.00, 0.00, 0.00]\n"
    " Bank: 0.00\n"
    " Lens: 35.00\n"
    "Chunk: 0xB000 (Keyframer) with length: 311 bytes\n"
    "Chunk: 0xB008 (Frames) with length: 14 bytes\n"
    " Start: 0\n"
    " End: 100\n"
    "Chunk: 0xB003 (Information Block: Camera) with length: 124 bytes\n"
    "Chunk: 0xB030 (Hierarchy position) with length: 8 bytes\n"
    "Hierarchy: 0\n"
    "Chunk: 0xB010 (Object information) with length: 16 bytes\n"
    "Name: Cam\n"
    " Hidden: no\n"
    " Show path: no\n"
    " Animate smoothing: no\n"
    " Object motion blur: no\n"
    " Motph materials: no\n"
    "Hierarchy father: -1\n"
    "Chunk: 0xB020 (Position Track) with length: 64 bytes\n"
    " Flag: 0\n"
    " Number of keys: 2\n"
    "  Frame number: 0\n"
    "   Acceleration data present: 0\n"
    "    Position: [0.00, -100.00, 50.00]\n"
    "  Frame number: 100\n"
    "   Acceleration data present: 24\n"
    "    Position: [0.00, -50.00, 50.00]\n"
    "Chunk: 0xB024 (Roll Track) with length: 30 bytes\n"
    "Flag: 0\n"
    "Number of keys: 1\n"
    "Key number: 0\n"
    "Acceleration data present: 0\n"
    "Angle: 15.00\n"
    "Chunk: 0xB005 (Information Block: Omni) with length: 167 bytes\n"
    "Chunk: 0xB030 (Hierarchy position) with length: 8 bytes\n"
    "Hierarchy: 1\n"
    "Chunk: 0xB010 (Object information) with length: 17 bytes\n"
    "Name: Lamp\n"
    " Hidden: yes\n"
    " Show path: yes\n"
    " Animate smoothing: yes\n"
    " Object motion blur: yes\n"
    " Motph materials: no\n"
    "Hierarchy father: -1\n"
    "Chunk: 0xB013 (Object pivot point) with length: 18 bytes\n"
    "Position: [1.00, 2.00, 3.00]\n"
    "Chunk: 0xB020 (Position Track) with length: 38 bytes\n"
    " Flag: 3\n"
    " Number of keys: 1\n"
    "  Frame number: 10\n"
    "   Acceleration data present: 0\n"
    "    Position: [10.00, 20.00, 30.00]\n"
    "Chunk: 0xB021 (Rotation Track) with length: 42 bytes\n"
    "Flag: 0\n"
    "Number of keys: 1\n"
    "Key number: 0\n"
    "Acceleration data present: 0\n"
    "Angle: 1.50\n"
    "Axis: [0.00, 0.00, 1.00]\n"
    "Chunk: 0xB022 (Scale Track) with length: 38 bytes\n"
    "Flag: 0\n"
    "Number of keys: 1\n"
    "Key number: 0\n"
    "Acceleration data present: 0\n"
    "Size: [1.00, 1.00, 1.00]\n"
    "\n"
    "File pointer: 000002E8\n"
    ;

// Each test gets its own directory and a fresh read of the small scene. Members are destroyed in
// reverse order of declaration, so the loaded scene goes before its directory.
class SmallScene : public ::testing::Test {
protected:
    // gtest calls SetUp before each TEST_F body below, so every test starts from the same newly
    // read scene and dump.
    void SetUp() override { loaded = fixture::read3ds(dir, fixture::smallScene()); }

    fixture::TempDir dir;
    std::unique_ptr<fixture::LoadedScene> loaded;
};

// The whole string is matched. A change to any handler's printed text, to the order chunks are
// visited in, or to where the walk ends fails here.
TEST_F(SmallScene, DumpsEveryChunkCharacterForCharacter) { EXPECT_EQ(loaded->dump, kSmallSceneDump); }

// Checks the editor side of the read: object block Box becomes the only mesh, holding what its
// vertex, face and mapping lists give.
TEST_F(SmallScene, BuildsMeshWithVerticesFacesAndCoordinates)
{
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getMeshCount(), 1);
    Mesh* mesh = scene.getMesh(0);
    EXPECT_STREQ(mesh->getName(), "Box");
    ASSERT_EQ(mesh->getVertexCount(), 4);
    // Stored as read and projected at once: (1, 1, -4) lands at (192, 256).
    const RenderVertex* v = mesh->getVertex(2);
    // Exact float comparisons hold because the file's values are small whole numbers, kept as
    // read.
    EXPECT_EQ(v->position.x, 1.0f);
    EXPECT_EQ(v->position.y, 1.0f);
    EXPECT_EQ(v->position.z, -4.0f);
    EXPECT_EQ(v->screen.x, 192.0f);
    EXPECT_EQ(v->screen.y, 256.0f);

    ASSERT_EQ(mesh->getFaceCount(), 2);
    const Face* second = mesh->getFace(1);
    EXPECT_EQ(second->getA(), 2);
    EXPECT_EQ(second->getB(), 3);
    EXPECT_EQ(second->getC(), 0);
    // Flag word 0x0005: edges a-b and c-a.
    EXPECT_EQ(second->getEdgeFlagAB(), 1);
    EXPECT_EQ(second->getEdgeFlagBC(), 0);
    EXPECT_EQ(second->getEdgeFlagCA(), 1);
    // The face material list names Red for faces 0 and 1. Red is the only material, so both faces
    // get index 0.
    EXPECT_EQ(mesh->getFace(0)->getMaterial(), 0);
    EXPECT_EQ(second->getMaterial(), 0);
    // The face list's material brings its shading as the render mode.
    EXPECT_EQ(mesh->renderMode, 2);

    // (0.25, 0.75) in the file is stored with v flipped.
    ASSERT_EQ(mesh->getTexCoordCount(), 4);
    EXPECT_EQ(mesh->getTexCoord(3)->x, 0.25f);
    // v is stored as 1 - v, so 0.75 becomes 0.25, while u = 0.25 is kept as it is.
    EXPECT_EQ(mesh->getTexCoord(3)->y, 0.25f);
}

// Checks the other editor blocks: one material, one light and one camera, each named from its
// block.
TEST_F(SmallScene, BuildsMaterialLightAndCamera)
{
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getMaterialCount(), 1);
    EXPECT_STREQ(scene.getMaterial(0)->getName(), "Red");
    // The render type chunk's 2 is what the dump prints as GOURAUD. The same value became the
    // mesh's render mode above.
    EXPECT_EQ(scene.getMaterial(0)->shading, 2);
    EXPECT_EQ(scene.getMaterial(0)->getTextureCount(), 0);

    ASSERT_EQ(scene.getLightCount(), 1);
    EXPECT_STREQ(scene.getLight(0)->getName(), "Lamp");
    EXPECT_EQ(scene.getLight(0)->position.x, 10.0f);
    EXPECT_EQ(scene.getLight(0)->position.z, 30.0f);
    EXPECT_NE(scene.flareImages, nullptr);

    ASSERT_EQ(scene.getCameraCount(), 1);
    const Camera* camera = scene.getCamera(0);
    EXPECT_STREQ(camera->getName(), "Cam");
    // Only the position and the lens are checked here. They come from the 0x4700 chunk's position,
    // target, bank and lens.
    EXPECT_EQ(camera->position.y, -100.0f);
    EXPECT_EQ(camera->position.z, 50.0f);
    EXPECT_EQ(camera->lens, 35.0f);
    // Its node header came after hierarchy position 0.
    EXPECT_EQ(camera->nodeId, 0);
}

// Checks the keyframer side: the single 0xB000 chunk, its frame range from the 0xB008 chunk, and
// the nodes its information blocks make.
TEST_F(SmallScene, BuildsKeyframerNodesAndTracks)
{
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getKeyframerCount(), 1);
    const Keyframer* keyframer = scene.getKeyframer(0);
    EXPECT_EQ(keyframer->startFrame, 0);
    EXPECT_EQ(keyframer->endFrame, 100);
    EXPECT_EQ(keyframer->hasNodes, 1);
    // Camera node, the roll node its roll track makes, then the omni node.
    ASSERT_EQ(keyframer->getNodeCount(), 3);
    KeyframeNode* camera = keyframer->getNode(0);
    KeyframeNode* roll = keyframer->getNode(1);
    KeyframeNode* omni = keyframer->getNode(2);
    EXPECT_EQ(camera->getType(), kNodeCamera);
    EXPECT_EQ(roll->getType(), kNodeRoll);
    EXPECT_EQ(omni->getType(), kNodeOmniLight);
    EXPECT_STREQ(camera->getName(), "Cam");
    EXPECT_STREQ(omni->getName(), "Lamp");

    ASSERT_EQ(camera->getPositionKeyCount(), 2);
    EXPECT_EQ(camera->getRollKeyCount(), 0);
    // The second key is 8 bytes longer in the file. Its flags 0x18, printed as 24, add two floats,
    // so the track is 6 + 14 header + 18 + 26 = 64 bytes.
    const PositionKey* last = camera->getPositionKey(1);
    EXPECT_EQ(last->frame, 100);
    EXPECT_EQ(last->value.y, -50.0f);
    // Spline flags 0x18: ease to, then ease from; the rest keep defaults.
    EXPECT_EQ(last->tcb.easeTo, 0.25f);
    EXPECT_EQ(last->tcb.easeFrom, 0.5f);
    EXPECT_EQ(last->tcb.tension, 0.5f);
    // Tangents were prepared after the track: (P1 - P0) (1 - T).
    EXPECT_EQ(camera->lastKeyIndex, 1);
    // Worked through: P1 - P0 in y is -50 - (-100) = 50, and 50 × (1 - 0.5) = 25 for the first
    // key's outgoing tangent.
    EXPECT_EQ(camera->getPositionKey(0)->tangentOut.y, 25.0f);
    EXPECT_EQ(camera->getTrackFlags(), 0);

    // The roll track's one key went to this roll node, which is why the camera node above holds no
    // roll keys.
    ASSERT_EQ(roll->getRollKeyCount(), 1);
    EXPECT_EQ(roll->getRollKey(0)->angle, 15.0f);

    // The omni track's header flags 3: wrap and loop.
    EXPECT_EQ(omni->getTrackFlags(), 3);
    ASSERT_EQ(omni->getPositionKeyCount(), 1);
    // Frame 10 and the position (10, 20, 30) come from the omni's one position key. Its rotation
    // key gives angle 1.5 about the z axis.
    EXPECT_EQ(omni->getPositionKey(0)->frame, 10);
    ASSERT_EQ(omni->getRotationKeyCount(), 1);
    EXPECT_EQ(omni->getRotationKey(0)->axis.z, 1.0f);
}

// The input path does not exist. The reader names the path and the system's reason on stderr, and
// it leaves the given scene untouched.
TEST(Reader3ds, MissingSceneFileIsNamedWithItsCauseAndLeavesTheSceneEmpty)
{
    Scene scene;
    Reader3ds reader;
    reader.openInput("/nonexistent/velmorra/missing.3ds");
    // The dump path is null. The scene is still handed over, and the test looks only at stderr and
    // the scene.
    reader.openDump(nullptr, &scene);
    // Capture must start before read so the message is caught. The whole captured text is
    // compared, so any other stderr output also fails the test.
    testing::internal::CaptureStderr();
    reader.read();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "/nonexistent/velmorra/missing.3ds: cannot be opened: No such file or directory; its scene stays "
              "empty\n");
    EXPECT_EQ(scene.getMeshCount(), 0);
}

} // namespace
