// Files as exporters write them: chunks the reader's table lacks, where
// exporters put them, must leave the scene as it is without them; lists of
// more than 32767 entries must read whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "support/exporter_scenes_3ds.h"
#include "support/read_3ds.h"

namespace {

using fixture::Bytes;
using fixture::Chunk;

const char* nameOf(const char* name) { return name != nullptr ? name : "(none)"; }

// Everything the renderer takes from a scene, as text, so two scenes
// compare in one assertion that shows where they part.
std::string describe(const Scene& scene)
{
    std::ostringstream out;
    for (int i = 0; i < scene.getMeshCount(); ++i) {
        Mesh* mesh = scene.getMesh(i);
        out << "mesh " << nameOf(mesh->getName()) << ": " << mesh->getVertexCount() << " vertices, "
            << mesh->getTexCoordCount() << " coordinates, render mode " << mesh->renderMode << "\n";
        for (int v = 0; v < mesh->getVertexCount(); ++v) {
            const Vector3& p = mesh->getVertex(v)->position;
            out << "  vertex " << p.x << " " << p.y << " " << p.z << "\n";
        }
        for (int f = 0; f < mesh->getFaceCount(); ++f) {
            const Face* face = mesh->getFace(f);
            out << "  face " << face->getA() << " " << face->getB() << " " << face->getC() << " material "
                << face->getMaterial() << "\n";
        }
    }
    for (int i = 0; i < scene.getMaterialCount(); ++i) {
        const Material* material = scene.getMaterial(i);
        out << "material " << nameOf(material->getName()) << ": shading " << material->shading << ", "
            << material->getTextureCount() << " textures\n";
    }
    for (int i = 0; i < scene.getLightCount(); ++i) {
        const Light* light = scene.getLight(i);
        out << "light " << nameOf(light->getName()) << " at " << light->position.x << " " << light->position.y << " "
            << light->position.z << "\n";
    }
    for (int i = 0; i < scene.getCameraCount(); ++i) {
        const Camera* camera = scene.getCamera(i);
        out << "camera " << nameOf(camera->getName()) << " at " << camera->position.x << " " << camera->position.y
            << " " << camera->position.z << ", lens " << camera->lens << ", node " << camera->nodeId << "\n";
    }
    for (int k = 0; k < scene.getKeyframerCount(); ++k) {
        const Keyframer* keyframer = scene.getKeyframer(k);
        out << "keyframer " << keyframer->startFrame << " to " << keyframer->endFrame << "\n";
        for (int n = 0; n < keyframer->getNodeCount(); ++n) {
            KeyframeNode* node = keyframer->getNode(n);
            out << "  node " << nameOf(node->getName()) << ": type " << node->getType() << ", "
                << node->getPositionKeyCount() << " position keys, " << node->getRotationKeyCount()
                << " rotation keys\n";
        }
    }
    return out.str();
}

std::string unknownLine(const Chunk& chunk)
{
    char line[96];
    std::snprintf(line, sizeof line, "Chunk: 0x%.4X (Unknown) with length: %i bytes\n", fixture::chunkId(chunk),
                  static_cast<int32_t>(fixture::chunkLength(chunk)));
    return line;
}

// A dump with the numbers that follow from chunk and file sizes blanked,
// which an added chunk changes in every chunk around it.
std::string withoutSizes(const std::string& dump)
{
    static const std::regex sizes("(with length: |Filesize: |File pointer: )[-0-9A-F]+");
    return std::regex_replace(dump, sizes, "$1#");
}

TEST(ExporterScenes, PlainSceneReadsWhole)
{
    fixture::TempDir dir;
    ASSERT_TRUE(fixture::writeExporterTexture(dir.path().string()));
    auto loaded = fixture::read3ds(dir, fixture::exporterScene());
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getMeshCount(), 2);
    EXPECT_STREQ(scene.getMesh(0)->getName(), "Box");
    EXPECT_EQ(scene.getMesh(0)->getFaceCount(), 2);
    EXPECT_EQ(scene.getMesh(0)->getFace(1)->getMaterial(), 1);
    EXPECT_EQ(scene.getMesh(1)->getVertexCount(), 3);
    ASSERT_EQ(scene.getMaterialCount(), 2);
    EXPECT_EQ(scene.getMaterial(1)->getTextureCount(), 1);
    EXPECT_EQ(scene.getLightCount(), 3);
    EXPECT_EQ(scene.getCameraCount(), 1);
    ASSERT_EQ(scene.getKeyframerCount(), 1);
    EXPECT_EQ(scene.getKeyframer(0)->getNodeCount(), 3);
    EXPECT_EQ(loaded->dump.find("(Unknown)"), std::string::npos);
}

TEST(ExporterScenes, UnknownChunksLeaveTheSceneAsWithoutThem)
{
    for (const fixture::UnknownChunkCase& c : fixture::unknownChunkCases()) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        ASSERT_TRUE(fixture::writeExporterTexture(dir.path().string()));
        auto with = fixture::read3ds(dir, c.with);
        auto without = fixture::read3ds(dir, c.without);
        EXPECT_EQ(describe(with->scene), describe(without->scene));

        // Each unknown chunk adds its one line; the rest of the dump is the
        // dump of the file without it, so nothing of a skipped payload shows.
        std::string dump = with->dump;
        for (const Chunk& unknown : c.unknown) {
            const std::string line = unknownLine(unknown);
            const std::size_t at = dump.find(line);
            if (at == std::string::npos) {
                ADD_FAILURE() << "no line " << line;
                continue;
            }
            dump.erase(at, line.size());
        }
        EXPECT_EQ(withoutSizes(dump), withoutSizes(without->dump));
    }
}

// An unknown chunk is walked into only when its payload is whole chunks
// that fill it exactly; the Keyframer inside tells which way it went.
TEST(ExporterScenes, UnknownChunkIsWalkedOnlyWhenItHoldsWholeChunks)
{
    const Chunk keyframer(0xB000);
    struct Row {
        const char* what;
        Chunk unknown;
        int keyframers;
    };
    const Row rows[] = {
        {"one whole chunk", Chunk(0x1234).add(keyframer), 1},
        {"nothing at all", Chunk(0x1234), 0},
        {"two chunks, the second unknown and holding one",
         Chunk(0x1234).add(keyframer).add(Chunk(0x5678).add(keyframer)), 2},
        {"a chunk and two stray bytes", Chunk(0x1234).add(keyframer).u16(0), 0},
        {"a chunk shorter than its header", Chunk(0x1234).add(Chunk(0xB000).length(5)).add(keyframer), 0},
        {"a chunk running past its parent", Chunk(0x1234).add(Chunk(0xB000).length(13)).add(keyframer), 0},
        // Skipping it would move back: the walk goes on right after its
        // header, as for any chunk of such a length.
        {"its own length below a header", Chunk(0x1234).add(keyframer).length(4), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture::TempDir dir;
        auto loaded = fixture::read3ds(dir, fixture::mainChunk({row.unknown}));
        EXPECT_EQ(loaded->scene.getKeyframerCount(), row.keyframers);
        EXPECT_NE(loaded->dump.find(unknownLine(row.unknown)), std::string::npos);
    }
}

TEST(ExporterScenes, ListsOfMoreThan32767EntriesReadWhole)
{
    fixture::TempDir dir;
    auto loaded = fixture::read3ds(dir, fixture::bigMeshScene());
    const Scene& scene = loaded->scene;
    ASSERT_EQ(scene.getMeshCount(), 1);
    Mesh* mesh = scene.getMesh(0);
    EXPECT_EQ(mesh->getVertexCount(), fixture::kBigMeshVertices);
    EXPECT_EQ(mesh->getTexCoordCount(), fixture::kBigMeshVertices);
    ASSERT_EQ(mesh->getFaceCount(), fixture::kBigMeshFaces);
    const Face* last = mesh->getFace(fixture::kBigMeshFaces - 1);
    EXPECT_EQ(last->getA(), 19999);
    EXPECT_EQ(last->getB(), 39999);
    EXPECT_EQ(last->getC(), 39998);
    int withMaterial = 0;
    for (int f = 0; f < mesh->getFaceCount(); ++f) {
        withMaterial += mesh->getFace(f)->getMaterial() == 0 ? 1 : 0;
    }
    EXPECT_EQ(withMaterial, fixture::kBigMeshFaces);
    EXPECT_EQ(mesh->renderMode, 1);
    // The walk goes on after the mesh.
    EXPECT_EQ(scene.getCameraCount(), 1);

    for (const char* line : {"Number of vertices: 40000\nVertex 0: [0.00, 0.00, -5.00]\n",
                             "Number of faces: 39998\nFace 0: [0, 1, 20000] Flag: [1, 1, 1]\n",
                             "Face 39997: [19999, 39999, 39998] Flag: [1, 1, 1]\n",
                             "Name: Strip\nNumber of faces: 39998\nFace 0: 39997\n"}) {
        EXPECT_NE(loaded->dump.find(line), std::string::npos) << line;
    }
}

} // namespace
