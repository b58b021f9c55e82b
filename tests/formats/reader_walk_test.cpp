// The walk over whole files: where it ends, what it writes around the
// chunks, and how it holds up against files that are not what they claim.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/read_3ds.h"
#include "support/small_scene_3ds.h"

namespace {

using fixture::Bytes;
using fixture::Chunk;

// Takes a by value so b can be appended to it and the result returned. Used to put bytes after a
// whole file or to join two chunks.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Puts an empty 0xB000 chunk after the small scene's main chunk. The reader must stop where the
// main chunk ends, not at the end of the file.
TEST(ReaderWalk, EndsAtTheMainChunksEndWhateverFollows)
{
    const Bytes scene = fixture::smallScene();
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, concat(scene, Chunk(0xB000).bytes()));
    // This is the small scene's own keyframer; the appended one was never reached.
    EXPECT_EQ(loaded->scene.getKeyframerCount(), 1);
    const std::string tail = "\nFile pointer: 000002E8\n";
    // 0x2E8 is 744, the small scene's size. With the 6 appended bytes the file ends at 0x2EE, so a
    // pointer of 0x2E8 shows the trailing chunk unread.
    ASSERT_EQ(scene.size(), 0x2E8u);
    EXPECT_EQ(loaded->dump.substr(loaded->dump.size() - tail.size()), tail);
}

// The second read in the same directory must leave only its own text: a 6-byte empty main chunk,
// with the walk at 6.
TEST(ReaderWalk, ReadingAgainInTheSameDirectoryReplacesTheDump)
{
    fixture::TempDir dir;
    fixture::read3ds(dir, fixture::smallScene());
    auto second = fixture::read3ds(dir, fixture::mainChunk({}));
    EXPECT_EQ(second->dump, "Chunk: 0x4D4D (Main chunk) with length: 6 bytes\nFilesize: 6\n\nFile pointer: 00000006\n");
}

// Nothing is written at this path. An empty file still gets the file pointer line, but a file that
// cannot be opened leaves the dump empty.
TEST(ReaderWalk, MissingSceneFileLeavesTheSceneEmpty)
{
    fixture::TempDir dir;
    auto loaded = fixture::read3dsFile(dir.path().string(), dir.file("absent.3ds"));
    EXPECT_EQ(loaded->scene.getMeshCount(), 0);
    EXPECT_EQ(loaded->scene.getKeyframerCount(), 0);
    EXPECT_EQ(loaded->dump, "");
}

// The dump would go into a directory that does not exist, so it cannot be opened, yet the scene is
// read all the same.
TEST(ReaderWalk, SceneIsReadEvenWhenTheDumpCannotBeWritten)
{
    fixture::TempDir dir;
    const std::string path = dir.file("scene.3ds");
    ASSERT_TRUE(fixture::writeBytes(path, fixture::smallScene()));
    Scene scene;
    Reader3ds reader;
    reader.openInput(path.c_str());
    reader.setDirectory("");
    const std::string dumpPath = dir.file("no-such-dir/scene.txt");
    reader.openDump(dumpPath.c_str(), &scene);
    reader.read();
    EXPECT_EQ(scene.getMeshCount(), 1);
    EXPECT_EQ(scene.getKeyframerCount(), 1);
}

// A file that is not what it claims, and what must hold after reading it.
struct BadFile {
    // Label shown through SCOPED_TRACE when a check fails.
    const char* what;
    Bytes bytes;
    // Runs on what read3ds returns; its expectations decide the case.
    std::function<void(const fixture::LoadedScene&)> check;
};

// Records a failure unless there is exactly one mesh, and then returns nullptr instead of a mesh.
const Mesh* onlyMesh(const fixture::LoadedScene& s)
{
    EXPECT_EQ(s.scene.getMeshCount(), 1);
    return s.scene.getMeshCount() == 1 ? s.scene.getMesh(0) : nullptr;
}

// A mesh "M" holding the given chunks.
Bytes meshOf(std::initializer_list<Chunk> chunks)
{
    // Wrapped as main chunk, 3D editor, object block named M, then triangular mesh, so the given
    // chunks sit where the mesh handlers read them.
    Chunk mesh(0x4100);
    for (const Chunk& c : chunks) {
        mesh.add(c);
    }
    return fixture::mainChunk({Chunk(0x3D3D).add(Chunk(0x4000).str("M").add(mesh))});
}

// A vertex list of three corners: 6 + 2 + 3 × 12 = 44 bytes.
Chunk threeVertices() { return Chunk(0x4110).u16(3).vec(0, 0, -1).vec(1, 0, -1).vec(0, 1, -1); }

// Only the track header: flags 0, two zero words and the key count, 20 bytes with the chunk
// header. Callers append the keys, if any.
Chunk track(uint16_t id, uint32_t keys)
{
    Chunk t(id);
    t.u16(0).u32(0).u32(0).u32(keys);
    return t;
}

Bytes cut(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

std::vector<BadFile> badFiles()
{
    const Bytes scene = fixture::smallScene();
    return {
        {"empty file", {}, [](const auto& s) { EXPECT_EQ(s.dump, "\nFile pointer: 00000000\n"); }},
        {"header cut short", {0x4D, 0x4D, 0x10, 0x00},
         [](const auto& s) { EXPECT_EQ(s.dump, "\nFile pointer: 00000004\n"); }},
        {"not a scene file", concat(Chunk(0x4100).bytes(), Chunk(0xB000).bytes()),
         [](const auto& s) {
             // The file opens with a mesh chunk instead of a main chunk. It is dumped and nothing
             // is built, and the walk ends after its 6 bytes, so the keyframer after it is never
             // read.
             EXPECT_EQ(s.dump, "Chunk: 0x4100 (Triangular mesh) with length: 6 bytes\n\nFile pointer: 00000006\n");
             EXPECT_EQ(s.scene.getMeshCount(), 0);
         }},
        {"main chunk of length 0", Chunk(0x4D4D).add(Chunk(0xB000)).length(0).bytes(),
         [](const auto& s) {
             // A length of 0 is reported as it stands. The walk ends just past the 6-byte header,
             // so the keyframer inside is not read.
             EXPECT_EQ(s.dump, "Chunk: 0x4D4D (Main chunk) with length: 0 bytes\nFilesize: 0\n\nFile pointer: 00000006\n");
         }},
        {"main chunk longer than the file", Chunk(0x4D4D).add(Chunk(0xB000)).length(0x7FFFFFFF).bytes(),
         [](const auto& s) {
             // The keyframer inside is still read, and the walk stops at the file's end: 6 + 6 =
             // 12.
             EXPECT_EQ(s.scene.getKeyframerCount(), 1);
             EXPECT_NE(s.dump.find("\nFile pointer: 0000000C\n"), std::string::npos);
         }},
        {"main chunk length beyond the signed range", Chunk(0x4D4D).add(Chunk(0xB000)).length(0x80000000).bytes(),
         [](const auto& s) {
             // 0x80000000 is printed as -2147483648, so the length is taken as a signed 32-bit
             // value. With it negative, nothing inside is read and the walk stops past the header.
             EXPECT_EQ(s.dump, "Chunk: 0x4D4D (Main chunk) with length: -2147483648 bytes\nFilesize: -2147483648\n"
                               "\nFile pointer: 00000006\n");
             EXPECT_EQ(s.scene.getKeyframerCount(), 0);
         }},
        {"skipped chunk of length 0 moves nothing back",
         fixture::mainChunk({Chunk(0xB009).length(0), Chunk(0xB000)}),
         [](const auto& s) { EXPECT_EQ(s.scene.getKeyframerCount(), 1); }},
        {"skipped chunk running past the file", fixture::mainChunk({Chunk(0xB009).length(0x7FFFFFF0), Chunk(0xB000)}),
         [](const auto& s) { EXPECT_EQ(s.scene.getKeyframerCount(), 0); }},
        {"skipped chunk running past its parent",
         fixture::mainChunk({Chunk(0x3D3D).add(Chunk(0x4111).length(6 + 6)), Chunk(0xB000), Chunk(0xB000)}),
         [](const auto& s) { EXPECT_EQ(s.scene.getKeyframerCount(), 1); }},
        {"handled chunk shorter than its fields",
         fixture::mainChunk({Chunk(0x3D3D).add(Chunk(0x4700).f32(1).f32(2)), Chunk(0xB000)}),
         [](const auto& s) {
             // The camera gets what its chunk holds; the walk goes on after it.
             ASSERT_EQ(s.scene.getCameraCount(), 1);
             // Worked through: the two floats fill x = 1 and y = 2, and z finds no bytes left, so
             // it reads as 0.
             EXPECT_EQ(s.scene.getCamera(0)->position.y, 2.0f);
             EXPECT_EQ(s.scene.getCamera(0)->position.z, 0.0f);
             EXPECT_EQ(s.scene.getKeyframerCount(), 1);
         }},
        {"vertex count beyond the chunk", meshOf({Chunk(0x4110).u16(32767).vec(1, 2, -3).vec(4, 5, -6)}),
         [](const auto& s) {
             // 32767 vertices are announced, but the chunk holds two: 6 + 2 + 2 × 12 = 32 bytes.
             // Only those two are stored and the array is sized to them, while the dump keeps the
             // announced count.
             const Mesh* m = onlyMesh(s);
             EXPECT_EQ(m->getVertexCount(), 2);
             EXPECT_EQ(m->vertices.size(), 2u);
             EXPECT_NE(s.dump.find("Number of vertices: 32767\nVertex 0: [1.00, 2.00, -3.00]\n"), std::string::npos);
         }},
        {"count of 65535 beyond the chunk", meshOf({Chunk(0x4110).u16(0xFFFF).vec(1, 2, 3)}),
         [](const auto& s) {
             // 0xFFFF is printed as 65535, so the count is read unsigned. Again only the one
             // vertex present is kept.
             const Mesh* m = onlyMesh(s);
             EXPECT_EQ(m->getVertexCount(), 1);
             EXPECT_EQ(m->vertices.size(), 1u);
             EXPECT_NE(s.dump.find("Number of vertices: 65535\nVertex 0: [1.00, 2.00, 3.00]\n"), std::string::npos);
         }},
        {"file cut inside a vertex list", cut(meshOf({threeVertices()}), 6 * 5 + 2 + 2 + 12 + 7),
         [](const auto& s) {
             // The cut leaves 53 bytes. Five 6-byte headers (main, editor, object, mesh, vertex
             // list), "M" and its zero, the 2-byte count and vertex 0's 12 bytes come to 46 =
             // 0x2E. Then come 7 bytes of vertex 1.
             const Mesh* m = onlyMesh(s);
             EXPECT_EQ(m->getVertexCount(), 1);
             // The walk stops there: the next whole vertex would end at 0x3A.
             EXPECT_NE(s.dump.find("Vertex 0: [0.00, 0.00, -1.00]\n\nFile pointer: 0000002E\n"), std::string::npos);
         }},
        {"file cut inside the small scene", cut(scene, scene.size() / 2),
         [](const auto& s) { EXPECT_EQ(s.scene.getMeshCount(), 1); }},
        {"name without its zero at the end of the file",
         Chunk(0x4D4D).add(Chunk(0x3D3D).add(Chunk(0x4000).raw({'B', 'o', 'x'}))).bytes(),
         [](const auto& s) { EXPECT_NE(s.dump.find("Name: Box\n\nFile pointer: 00000015\n"), std::string::npos); }},
        {"name without its zero at the end of its chunk",
         fixture::mainChunk({Chunk(0x3D3D).add(Chunk(0xAFFF).add(Chunk(0xA000).raw({'R', 'e', 'd'})).add(Chunk(0xA100).u16(3)))}),
         [](const auto& s) {
             // "Red" runs to its chunk's end with no zero. It still reads as Red, and the walk
             // goes on to the render type chunk after it, which gives shading 3.
             ASSERT_EQ(s.scene.getMaterialCount(), 1);
             EXPECT_STREQ(s.scene.getMaterial(0)->getName(), "Red");
             EXPECT_EQ(s.scene.getMaterial(0)->shading, 3);
         }},
        {"face corners naming no vertex are dropped",
         meshOf({threeVertices(),
                 Chunk(0x4120)
                     .u16(4)
                     .u16(0).u16(1).u16(2).u16(0)
                     .u16(0).u16(1).u16(3).u16(0)
                     .u16(0xFFFF).u16(0).u16(1).u16(0)
                     .u16(2).u16(1).u16(0).u16(7)
                     .add(Chunk(0x4130).str("X").u16(2).u16(3).u16(9))}),
         [](const auto& s) {
             // Of the four faces, [0, 1, 3] names vertex 3 and [0xFFFF, 0, 1] names 65535, and
             // neither is among the three vertices. Both are dropped, so two faces remain.
             const Mesh* m = onlyMesh(s);
             ASSERT_EQ(m->getFaceCount(), 2);
             EXPECT_EQ(m->faces[0].getC(), 2);
             // The last face keeps what was given to it as face 3.
             EXPECT_EQ(m->faces[1].getA(), 2);
             // Face 3's flag word 7 has bit 0 set, the a-b edge, as 0x0005 did in the small scene.
             EXPECT_EQ(m->faces[1].getEdgeFlagAB(), 1);
             // The list gives material X to faces 3 and 9, and the file holds no material at all.
             // Face 3, now the second face, still names no material.
             EXPECT_EQ(m->faces[1].getMaterial(), kNoMaterial);
         }},
        {"faces before any vertex are dropped", meshOf({Chunk(0x4120).u16(1).u16(0).u16(0).u16(0).u16(0)}),
         [](const auto& s) { EXPECT_EQ(onlyMesh(s)->getFaceCount(), 0); }},
        {"track with no keys", fixture::mainChunk({Chunk(0xB000).add(Chunk(0xB005).add(track(0xB020, 0)))}),
         [](const auto& s) { EXPECT_EQ(s.scene.getKeyframer(0)->getNode(0)->getPositionKeyCount(), 0); }},
        {"track announcing billions of keys",
         fixture::mainChunk({Chunk(0xB000).add(Chunk(0xB005).add(track(0xB020, 0x7FFFFFFF).u32(3).u16(0).vec(1, 1, 1)))}),
         [](const auto& s) {
             // Node 0 is the omni node. 0x7FFFFFFF keys are announced, but only the one present
             // (frame 3, flags 0, position (1, 1, 1)) is stored. The dump keeps the announced
             // count.
             const KeyframeNode* n = s.scene.getKeyframer(0)->getNode(0);
             ASSERT_EQ(n->getPositionKeyCount(), 1);
             EXPECT_EQ(n->getPositionKey(0)->frame, 3);
             EXPECT_NE(s.dump.find(" Number of keys: 2147483647\n"), std::string::npos);
         }},
        {"track of a negative key count",
         fixture::mainChunk({Chunk(0xB000).add(Chunk(0xB003).add(track(0xB024, 0xFFFFFFFF).u32(3).u16(0).f32(1)))}),
         [](const auto& s) {
             // Node 1 is the roll node the camera's roll track makes. A count of 0xFFFFFFFF is
             // printed as -1, and no key is stored even though one key follows.
             EXPECT_EQ(s.scene.getKeyframer(0)->getNode(1)->getRollKeyCount(), 0);
             EXPECT_NE(s.dump.find("Number of keys: -1\n"), std::string::npos);
         }},
        {"chunks outside their usual place store nothing",
         fixture::mainChunk({threeVertices(), Chunk(0x4120).u16(1).u16(0).u16(1).u16(2).u16(0),
                             Chunk(0x4140).u16(1).f32(0).f32(0), Chunk(0x4130).str("A").u16(1).u16(0),
                             Chunk(0xA000).str("A"), Chunk(0xA100).u16(1), Chunk(0xA300).str("missing.png"),
                             Chunk(0xB008).u32(1).u32(2), Chunk(0xB002), Chunk(0xB024).add(track(0xB024, 0)),
                             Chunk(0xB010).str("N").u16(0).u16(0).u16(0), track(0xB020, 1).u32(0).u16(0).vec(0, 0, 0),
                             track(0xB021, 0)}),
         [](const auto& s) {
             // Each chunk sits directly in the main chunk, away from the blocks the small scene
             // nests such chunks in. No mesh, material or keyframer results, yet the dump shows
             // the 0xA300 chunk's name, so these chunks are still read.
             EXPECT_EQ(s.scene.getMeshCount(), 0);
             EXPECT_EQ(s.scene.getMaterialCount(), 0);
             EXPECT_EQ(s.scene.getKeyframerCount(), 0);
             EXPECT_NE(s.dump.find("Name: missing.png\n"), std::string::npos);
         }},
        {"main chunk inside the main chunk", fixture::mainChunk({Chunk(0x4D4D).length(6), Chunk(0xB000)}),
         [](const auto& s) { EXPECT_EQ(s.scene.getKeyframerCount(), 0); }},
    };
}

// Each case reads in its own directory. A failing ASSERT inside a check returns only from that
// lambda, so the loop goes on to the next file.
TEST(ReaderWalk, HoldsUpAgainstBadFiles)
{
    for (const BadFile& bad : badFiles()) {
        SCOPED_TRACE(bad.what);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, bad.bytes);
        bad.check(*loaded);
    }
}

} // namespace
