// What each handler reads, dumps and stores, chunk by chunk.
#include <gtest/gtest.h>

#include <vector>

#include "support/png_write.h"
#include "support/read_3ds.h"

namespace {

using fixture::Chunk;

// One table row: a label for failure traces, a chunk built on its own, and the dump text expected
// after that chunk's own header line.
struct DumpCase {
    const char* what;
    Chunk chunk;
    const char* lines; // after the chunk's own line
};

TEST(ChunkHandlers, DumpOnlyChunksPrintTheirFields)
{
    const DumpCase cases[] = {
        {"file version", Chunk(0x0002).u32(0x2A), "3DS-Version: 002a\n"},
        {"mesh version, wide", Chunk(0x3D3E).u32(0x12345), "Mesh version: 12345\n"},
        {"byte colour", Chunk(0x0011).u8(255).u8(128).u8(0), "Rgb color (byte): 255, 128, 0\n"},
        {"gamma byte colour", Chunk(0x0012).u8(1).u8(2).u8(3), "Rgb color (byte): 1, 2, 3\n"},
        {"float colour", Chunk(0x0010).vec(0.5f, 0.125f, 1), "Rgb color (float): 0.50, 0.12, 1.00\n"},
        {"gamma float colour", Chunk(0x0013).vec(-1, 0, 2.5f), "Rgb color (float): -1.00, 0.00, 2.50\n"},
        {"percent", Chunk(0x0030).u16(0xFFFE), "Percent Int: -2\n"},
        {"one unit", Chunk(0x0100).f32(0.1f), "One unit: 0.100000\n"},
        {"background bitmap", Chunk(0x1100).str("sky.png"), "Name: sky.png\n"},
        {"gradient position", Chunk(0x1300).f32(0.375f), "Position: 0.38\n"},
        {"shadow bias", Chunk(0x1400).f32(1.5f), "Shadow map bias: 1.500000\n"},
        {"shadow size", Chunk(0x1420).u16(512), "Shadow map size: 512\n"},
        {"shadow range", Chunk(0x1450).f32(3), "Shadow map sample range: 3.000000\n"},
        {"raytrace bias", Chunk(0x1460).f32(2), "Raytrace bias: 2.00\n"},
        {"local axes", Chunk(0x4160).vec(1, 2, 3).vec(4, 5, 6).vec(7, 8, 9).vec(-1, -2, -3),
         "Vector X1: [1.00, 2.00, 3.00]\nVector X2: [4.00, 5.00, 6.00]\nVector X3: [7.00, 8.00, 9.00]\n"
         "Vector O: [-1.00, -2.00, -3.00]\n"},
        {"object colour is a signed byte", Chunk(0x4165).u8(200), "Color: -56\n"},
        {"pivot", Chunk(0xB013).vec(1, -2, 0.5f), "Position: [1.00, -2.00, 0.50]\n"},
        {"hierarchy position", Chunk(0xB030).u16(0xFFFF), "Hierarchy: -1\n"},
    };
    // Each case gets its own temporary directory and its own read, so nothing carries over from
    // one case to the next.
    for (const DumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, fixture::mainChunk({c.chunk}));
        const std::string body = fixture::dumpBody(loaded->dump);
        // Guards the substr below, which would start at npos + 1 == 0 and compare the whole body
        // if no newline were found.
        ASSERT_NE(body.find('\n'), std::string::npos);
        EXPECT_EQ(body.substr(body.find('\n') + 1), c.lines);
    }
}

// One mesh "Box" of three vertices and the given faces chunk.
std::vector<uint8_t> meshWithFaces(const Chunk& faces, std::initializer_list<Chunk> materials = {})
{
    // The material blocks go into the editor chunk ahead of the object block, so the faces'
    // material list comes after every material it may name.
    Chunk editor(0x3D3D);
    for (const Chunk& m : materials) {
        editor.add(m);
    }
    Chunk mesh(0x4100);
    // Vertex list: a u16 count of 3, then three xyz vectors, all at z = -1. The caller's faces
    // chunk follows it inside the same mesh chunk.
    mesh.add(Chunk(0x4110).u16(3).vec(0, 0, -1).vec(1, 0, -1).vec(0, 1, -1)).add(faces);
    editor.add(Chunk(0x4000).str("Box").add(mesh));
    return fixture::mainChunk({editor});
}

// Material block with a name chunk and a render-type chunk. Tests pick materials by the index they
// are added at, starting from 0.
Chunk material(const char* name, uint16_t renderType)
{
    return Chunk(0xAFFF).add(Chunk(0xA000).str(name)).add(Chunk(0xA100).u16(renderType));
}

// Render types 1 to 4 have names, and every other value dumps as UNKNOWN. The shading field keeps
// the word read as a signed 16-bit value: 0 and 7 stay as they are, and 0xFFFF becomes -1.
TEST(ChunkHandlers, RenderTypeNamesAndShading)
{
    const struct {
        uint16_t type;
        const char* name;
        int32_t shading;
    } cases[] = {
        {1, "FLAT", 1}, {2, "GOURAUD", 2}, {3, "PHONG", 3}, {4, "METAL", 4},
        {0, "UNKNOWN", 0}, {7, "UNKNOWN", 7}, {0xFFFF, "UNKNOWN", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, fixture::mainChunk({material("M", c.type)}));
        EXPECT_NE(loaded->dump.find(std::string("Rendertype: ") + c.name + "\n"), std::string::npos);
        ASSERT_EQ(loaded->scene.getMaterialCount(), 1);
        EXPECT_EQ(loaded->scene.getMaterial(0)->shading, c.shading);
    }
}

// Each face is three vertex indices and a flags word. Bit 0x4 gives edge AB, 0x2 gives BC and 0x1
// gives CA. For example, 0x0005 gives AB = 1, BC = 0 and CA = 1, and the dump lists them in the
// order AB, BC, CA.
TEST(ChunkHandlers, FaceFlagBitsGiveEdgeFlags)
{
    const struct {
        uint16_t flags;
        uint8_t ab, bc, ca;
        const char* dumped;
    } cases[] = {
        {0x0005, 1, 0, 1, "Flag: [1, 0, 1]"},
        {0x0002, 0, 1, 0, "Flag: [0, 1, 0]"},
        {0xFFF8, 0, 0, 0, "Flag: [0, 0, 0]"}, // only the low three bits count
        {0xFFFF, 1, 1, 1, "Flag: [1, 1, 1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        fixture::TempDir dir;
        // Faces chunk: a count of 1, then vertices 0, 1, 2, then the flags word under test.
        auto loaded = fixture::read3ds(dir, meshWithFaces(Chunk(0x4120).u16(1).u16(0).u16(1).u16(2).u16(c.flags)));
        EXPECT_NE(loaded->dump.find(std::string("Face 0: [0, 1, 2] ") + c.dumped + "\n"), std::string::npos);
        const Face* face = loaded->scene.getMesh(0)->getFace(0);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getEdgeFlagAB(), c.ab);
        EXPECT_EQ(face->getEdgeFlagBC(), c.bc);
        EXPECT_EQ(face->getEdgeFlagCA(), c.ca);
    }
}

// Materials A, B and A get indices 0, 1 and 2. The list names A and gives one face, face 1. That
// face takes index 2, the later A, and the mesh's render mode becomes that material's render type,
// 3.
TEST(ChunkHandlers, FaceMaterialListTakesTheLastMaterialOfItsName)
{
    Chunk faces(0x4120);
    // Two faces: (0, 1, 2) and (2, 1, 0), both with flags 0.
    faces.u16(2).u16(0).u16(1).u16(2).u16(0).u16(2).u16(1).u16(0).u16(0);
    // The material list chunk sits inside the faces chunk: a name, then a u16 count, then that
    // many face indices.
    faces.add(Chunk(0x4130).str("A").u16(1).u16(1));
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, meshWithFaces(faces, {material("A", 1), material("B", 4), material("A", 3)}));
    Mesh* mesh = loaded->scene.getMesh(0);
    EXPECT_EQ(mesh->getFace(1)->getMaterial(), 2);
    EXPECT_EQ(mesh->renderMode, 3);
    // A face no list names has no material.
    EXPECT_EQ(mesh->getFace(0)->getMaterial(), kNoMaterial);
    // kNoMaterial given back to getMaterial yields nullptr, not a material.
    EXPECT_EQ(loaded->scene.getMaterial(mesh->getFace(0)->getMaterial()), nullptr);
}

// No material is called "Nope", so face 0 stays without a material and the mesh keeps kRenderFlat.
TEST(ChunkHandlers, FaceMaterialListOfAnUnknownNameLeavesRenderMode)
{
    Chunk faces(0x4120);
    faces.u16(1).u16(0).u16(1).u16(2).u16(0);
    faces.add(Chunk(0x4130).str("Nope").u16(1).u16(0));
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, meshWithFaces(faces, {material("A", 3)}));
    Mesh* mesh = loaded->scene.getMesh(0);
    EXPECT_EQ(mesh->renderMode, kRenderFlat);
    EXPECT_EQ(mesh->getFace(0)->getMaterial(), kNoMaterial);
}

// The PNG is written only into the temporary directory, and the mapping chunk names it without a
// path. Its header line reads 15 bytes: a 6-byte chunk header plus the 9 bytes of "wall.png" and
// its terminator.
TEST(ChunkHandlers, MappingFileIsLoadedFromTheSceneDirectory)
{
    fixture::TempDir dir;
    const uint32_t pixels[6] = {};
    ASSERT_TRUE(writePng(dir.file("wall.png").c_str(), pixels, 3, 2));
    Chunk mat(0xAFFF);
    // The texture map chunk holds a percent chunk, then the mapping filename chunk.
    mat.add(Chunk(0xA000).str("Wall")).add(Chunk(0xA200).add(Chunk(0x0030).u16(100)).add(Chunk(0xA300).str("wall.png")));
    auto loaded = fixture::read3ds(dir, fixture::mainChunk({Chunk(0x3D3D).add(mat)}));
    EXPECT_NE(loaded->dump.find("Chunk: 0xA300 (Mapping filename) with length: 15 bytes\nName: wall.png\n"),
              std::string::npos);
    const Material* m = loaded->scene.getMaterial(0);
    ASSERT_EQ(m->getTextureCount(), 1);
    EXPECT_EQ(m->getTexture(0)->getWidth(), 3);
    EXPECT_EQ(m->getTexture(0)->getHeight(), 2);
}

// One object block holds a mesh, a light (a position vector) and a camera (position, target, then
// two floats, the last 50). All three objects get the block's name.
TEST(ChunkHandlers, ObjectBlockNameIsSharedByItsObjects)
{
    Chunk block(0x4000);
    block.str("Thing").add(Chunk(0x4100)).add(Chunk(0x4600).vec(1, 2, 3)).add(Chunk(0x4700).vec(0, 0, 0).vec(0, 0, -1).f32(0).f32(50));
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, fixture::mainChunk({Chunk(0x3D3D).add(block)}));
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getMeshCount(), 1);
    ASSERT_EQ(scene.getLightCount(), 1);
    ASSERT_EQ(scene.getCameraCount(), 1);
    EXPECT_STREQ(scene.getMesh(0)->getName(), "Thing");
    // EXPECT_EQ on the two name pointers compares addresses, so the light, camera and mesh share
    // one name buffer rather than copies.
    EXPECT_EQ(scene.getLight(0)->getName(), scene.getMesh(0)->getName());
    EXPECT_EQ(scene.getCamera(0)->getName(), scene.getMesh(0)->getName());
}

// Track header: a u16 flags word, two u32 words the reader must step over, and a u32 key count.
// That makes 14 bytes, or 20 with the chunk header, which is the length the dump shows for a track
// without keys.
Chunk trackHeader(uint16_t id, uint16_t flags, uint32_t keys)
{
    Chunk track(id);
    track.u16(flags).u32(0xDEADBEEF).u32(0xDEADBEEF).u32(keys);
    return track;
}

// Puts the given chunks in one camera node (0xB003) inside one keyframer (0xB000) under the main
// chunk, so the tests read keyframer 0, node 0.
std::vector<uint8_t> cameraNodeWith(std::initializer_list<Chunk> chunks)
{
    Chunk node(0xB003);
    for (const Chunk& c : chunks) {
        node.add(c);
    }
    return fixture::mainChunk({Chunk(0xB000).add(node)});
}

// A key is a u32 frame and a u16 flags word. Then one float follows for each set bit, in bit
// order: 0x01 tension, 0x02 continuity, 0x04 bias, 0x08 ease-to, 0x10 ease-from. With 0x001F and
// the values 1 to 5, the stored order {tension, continuity, bias, easeFrom, easeTo} is {1, 2, 3,
// 5, 4}. Bits above 0x10 add no float, so the position vector comes right after the flags.
TEST(ChunkHandlers, PositionKeySplineFlagsSelectTheValuesThatFollow)
{
    const struct {
        uint16_t flags;
        std::vector<float> values;
        TcbParams expected;
    } cases[] = {
        {0x0000, {}, {}},
        {0x0018, {0.25f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.75f, 0.25f}}, // ease to, then ease from
        {0x0007, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f, 0.0f, 0.0f}},
        {0x001F, {1, 2, 3, 4, 5}, {1, 2, 3, 5, 4}},
        {0x0020, {}, {}}, // bits above 0x10 bring no value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Chunk track = trackHeader(0xB020, 0, 1);
        track.u32(7).u16(c.flags);
        for (float v : c.values) {
            track.f32(v);
        }
        track.vec(1, 2, 3);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, cameraNodeWith({track}));
        const KeyframeNode* node = loaded->scene.getKeyframer(0)->getNode(0);
        ASSERT_EQ(node->getPositionKeyCount(), 1);
        const PositionKey* key = node->getPositionKey(0);
        EXPECT_EQ(key->frame, 7);
        EXPECT_EQ(key->tcb.tension, c.expected.tension);
        EXPECT_EQ(key->tcb.continuity, c.expected.continuity);
        EXPECT_EQ(key->tcb.bias, c.expected.bias);
        EXPECT_EQ(key->tcb.easeFrom, c.expected.easeFrom);
        EXPECT_EQ(key->tcb.easeTo, c.expected.easeTo);
        // The x and z of the position show that the floats before it were taken in step.
        EXPECT_EQ(key->value.x, 1.0f);
        EXPECT_EQ(key->value.z, 3.0f);
    }
}

// Only the low two bits of the track flags are kept. 0x0040 gives 0, and 0xFFFE gives 2.
TEST(ChunkHandlers, PositionTrackFlagsSetWrapping)
{
    for (const uint16_t flags : {0x0000, 0x0001, 0x0002, 0x0003, 0x0040, 0xFFFE}) {
        SCOPED_TRACE(flags);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, cameraNodeWith({trackHeader(0xB020, flags, 0)}));
        // flags & 3 promotes to int, so the stored flags are compared as an int.
        EXPECT_EQ(loaded->scene.getKeyframer(0)->getNode(0)->getTrackFlags(), flags & 3);
    }
}

// Both tracks have zero keys, so each dumps only its flag and key count. The position track's flag
// 0xFFFF prints as -1, and its lines carry a leading space that the rotation track's lines do not.
TEST(ChunkHandlers, TrackWithoutKeysDumpsItsHeaderOnly)
{
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, cameraNodeWith({trackHeader(0xB020, 0xFFFF, 0), trackHeader(0xB021, 2, 0)}));
    EXPECT_NE(loaded->dump.find("with length: 20 bytes\n Flag: -1\n Number of keys: 0\n"
                                "Chunk: 0xB021 (Rotation Track) with length: 20 bytes\nFlag: 2\nNumber of keys: 0\n\n"),
              std::string::npos);
    EXPECT_EQ(loaded->scene.getKeyframer(0)->getNode(0)->getPositionKeyCount(), 0);
}

// A second position track in the same node appends its key after the first track's two keys,
// giving frames 0, 10, 20. lastKeyIndex ends at 2, the index of the last key.
TEST(ChunkHandlers, SecondPositionTrackOfANodeKeepsTheFirstTracksFrames)
{
    Chunk first = trackHeader(0xB020, 0, 2);
    first.u32(0).u16(0).vec(0, 0, 0).u32(10).u16(0).vec(10, 0, 0);
    Chunk second = trackHeader(0xB020, 0, 1);
    second.u32(20).u16(0).vec(20, 0, 0);
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, cameraNodeWith({first, second}));
    const KeyframeNode* node = loaded->scene.getKeyframer(0)->getNode(0);
    ASSERT_EQ(node->getPositionKeyCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(node->getPositionKey(k)->frame, 10 * k);
        EXPECT_EQ(node->getPositionKey(k)->value.x, 10.0f * k);
    }
    EXPECT_EQ(node->lastKeyIndex, 2);
}

// Flag words with the top bit set dump differently: the header flag 0x8000 prints signed as
// -32768, and the key's 0x8000 prints unsigned as 32768. No spline float is read, so the key's own
// fields follow at once. The colour key dumps none of its three floats, and position lines are
// indented one space deeper at each level.
TEST(ChunkHandlers, TrackHeaderFlagsDumpSignedKeyFlagsAsTheirWord)
{
    // Flag words with the top bit set; the key's flags announce no value.
    const struct {
        uint16_t id;
        std::vector<float> values; // the key's own fields after its flags
        const char* lines;
    } cases[] = {
        {0xB020, {1, 2, 3},
         " Flag: -32768\n Number of keys: 1\n  Frame number: 1\n   Acceleration data present: 32768\n"
         "    Position: [1.00, 2.00, 3.00]\n"},
        {0xB021, {4, 0, 0, 1},
         "Flag: -32768\nNumber of keys: 1\nKey number: 1\nAcceleration data present: 32768\nAngle: 4.00\n"
         "Axis: [0.00, 0.00, 1.00]\n"},
        {0xB022, {2, 2, 2},
         "Flag: -32768\nNumber of keys: 1\nKey number: 1\nAcceleration data present: 32768\nSize: [2.00, 2.00, 2.00]\n"},
        {0xB025, {1, 0, 0}, "Flag: -32768\nNumber of keys: 1\nKey number: 1\nAcceleration data present: 32768\n"},
        {0xB024, {30}, "Flag: -32768\nNumber of keys: 1\nKey number: 1\nAcceleration data present: 32768\nAngle: 30.00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The tracks sit straight under the main chunk, with no node around them.
        Chunk track = trackHeader(c.id, 0x8000, 1);
        track.u32(1).u16(0x8000);
        for (float v : c.values) {
            track.f32(v);
        }
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, fixture::mainChunk({track}));
        const std::string body = fixture::dumpBody(loaded->dump);
        ASSERT_NE(body.find('\n'), std::string::npos);
        EXPECT_EQ(body.substr(body.find('\n') + 1), c.lines);
    }
}

// Rotation key 0 has flags 9 = 0x01 | 0x08, so tension 0.1 and ease-to 0.2 come first, then angle
// 0.5 and axis (0, 0, 1). The scale key's flag 0x01 and the colour key's flag 0x02 each bring one
// float, 0.9, before their vectors. The roll key's flag 0x10 brings 0.3 before its angle 30.
TEST(ChunkHandlers, RotationScaleColourAndRollKeysStayInStepOverSplineValues)
{
    // Flags 0x0009 announce tension and ease-to values before each key's own.
    Chunk rotation = trackHeader(0xB021, 0, 2);
    rotation.u32(0).u16(9).f32(0.1f).f32(0.2f).f32(0.5f).vec(0, 0, 1);
    rotation.u32(5).u16(0).f32(1.0f).vec(0, 1, 0);
    Chunk scale = trackHeader(0xB022, 0, 1);
    scale.u32(3).u16(1).f32(0.9f).vec(2, 2, 2);
    Chunk colour = trackHeader(0xB025, 0, 1);
    colour.u32(4).u16(2).f32(0.9f).vec(1, 0, 0);
    Chunk roll = trackHeader(0xB024, 0, 2);
    roll.u32(0).u16(0x10).f32(0.3f).f32(30).u32(8).u16(0).f32(-45);
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, cameraNodeWith({rotation, scale, colour, roll}));

    const Keyframer* keyframer = loaded->scene.getKeyframer(0);
    ASSERT_EQ(keyframer->getNodeCount(), 2);
    const KeyframeNode* node = keyframer->getNode(0);
    ASSERT_EQ(node->getRotationKeyCount(), 2);
    EXPECT_EQ(node->getRotationKey(0)->axis.z, 1.0f);
    EXPECT_EQ(node->getRotationKey(1)->frame, 5);
    EXPECT_EQ(node->getRotationKey(1)->axis.y, 1.0f);
    EXPECT_NE(loaded->dump.find("Angle: 0.50\nAxis: [0.00, 0.00, 1.00]\n"), std::string::npos);
    EXPECT_NE(loaded->dump.find("Size: [2.00, 2.00, 2.00]\n"), std::string::npos);
    // The colour key's frame, 4, is dumped as its key number.
    EXPECT_NE(loaded->dump.find("Key number: 4\n"), std::string::npos);

    // The roll track makes a node of its own, after the camera's.
    const KeyframeNode* rollNode = keyframer->getNode(1);
    // The roll keys belong to node 1, and the camera node holds none of them.
    EXPECT_EQ(rollNode->getType(), kNodeRoll);
    EXPECT_EQ(node->getRollKeyCount(), 0);
    ASSERT_EQ(rollNode->getRollKeyCount(), 2);
    EXPECT_EQ(rollNode->getRollKey(0)->angle, 30.0f);
    EXPECT_EQ(rollNode->getRollKey(1)->frame, 8);
    EXPECT_EQ(rollNode->getRollKey(1)->angle, -45.0f);
}

// Node headers give a name, two flag words and a father index. In the camera node, flags2 0x40
// dumps "Motph materials: yes" and father 0xFFFF dumps -1. In the target node, flags1 0x0800 dumps
// "Hidden: yes", flags2 0x0C sets none of the listed flags, and the father is 4. Each node's
// 0xB030 chunk comes before its header.
TEST(ChunkHandlers, NodeHeaderNamesNodeAndGivesTheCameraItsId)
{
    Chunk editor(0x3D3D);
    editor.add(Chunk(0x4000).str("Cam").add(Chunk(0x4700).vec(0, 0, 0).vec(0, 0, -1).f32(0).f32(50)));
    Chunk cameraNode(0xB003);
    cameraNode.add(Chunk(0xB030).u16(4)).add(Chunk(0xB010).str("Cam").u16(0).u16(0x40).u16(0xFFFF));
    Chunk targetNode(0xB004);
    targetNode.add(Chunk(0xB030).u16(5)).add(Chunk(0xB010).str("Cam").u16(0x0800).u16(0x0C).u16(4));
    Chunk meshNode(0xB002);
    meshNode.add(Chunk(0xB030).u16(6)).add(Chunk(0xB010).str("Other").u16(0).u16(0).u16(0xFFFF));
    Chunk keyframer(0xB000);
    keyframer.add(cameraNode).add(targetNode).add(meshNode);
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, fixture::mainChunk({editor, keyframer}));

    // The target node shares the camera's name and comes later: its id wins.
    EXPECT_EQ(loaded->scene.getCamera(0)->nodeId, 5);
    const Keyframer* k = loaded->scene.getKeyframer(0);
    ASSERT_EQ(k->getNodeCount(), 3);
    EXPECT_EQ(k->getNode(1)->getType(), kNodeCameraTarget);
    EXPECT_EQ(k->getNode(2)->getType(), kNodeMesh);
    EXPECT_STREQ(k->getNode(2)->getName(), "Other");
    EXPECT_NE(loaded->dump.find("Name: Cam\n Hidden: no\n Show path: no\n Animate smoothing: no\n"
                                " Object motion blur: no\n Motph materials: yes\nHierarchy father: -1\n"),
              std::string::npos);
    EXPECT_NE(loaded->dump.find("Name: Cam\n Hidden: yes\n Show path: no\n Animate smoothing: no\n"
                                " Object motion blur: no\n Motph materials: no\nHierarchy father: 4\n"),
              std::string::npos);
}

// The first keyframer's only node has no header chunk. The header inside the second keyframer
// names node 0 of keyframer 0, and the second keyframer's own node stays unnamed.
TEST(ChunkHandlers, NodeHeaderNamesTheLastNodeOfTheFirstKeyframer)
{
    Chunk first(0xB000);
    first.add(Chunk(0xB002));
    Chunk second(0xB000);
    second.add(Chunk(0xB002).add(Chunk(0xB010).str("Late").u16(0).u16(0).u16(0)));
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, fixture::mainChunk({first, second}));
    EXPECT_STREQ(loaded->scene.getKeyframer(0)->getNode(0)->getName(), "Late");
    EXPECT_EQ(loaded->scene.getKeyframer(1)->getNode(0)->getName(), nullptr);
}

} // namespace
