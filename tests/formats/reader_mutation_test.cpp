// The reader over many damaged copies of a valid scene: flipped bytes,
// extreme length and count fields, cut files. Whatever it makes of them,
// it must come back (no crash, no hang; the sanitizer build watches memory)
// with a scene the renderer can use as it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "support/read_3ds.h"
#include "support/small_scene_3ds.h"

namespace {

using fixture::Bytes;

// Counts stay within their arrays and every face names existing vertices.
void expectUsableScene(const Scene& scene)
{
    for (int i = 0; i < scene.getMeshCount(); ++i) {
        const Mesh* mesh = scene.getMesh(i);
        ASSERT_LE(static_cast<size_t>(mesh->vertexCount), mesh->vertices.size());
        ASSERT_EQ(mesh->transformed.size(), mesh->vertices.size());
        ASSERT_LE(static_cast<size_t>(mesh->faceCount), mesh->faces.size());
        ASSERT_LE(static_cast<size_t>(mesh->texCoordCount), mesh->texCoords.size());
        for (int f = 0; f < mesh->faceCount; ++f) {
            const Face& face = mesh->faces[static_cast<size_t>(f)];
            for (const int32_t corner : {face.a, face.b, face.c}) {
                ASSERT_GE(corner, 0);
                ASSERT_LT(corner, mesh->vertexCount);
            }
        }
    }
}

Bytes mutate(const Bytes& original, std::mt19937& random)
{
    Bytes bytes = original;
    auto at = [&random](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(random); };
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
        switch (random() % 4) {
        case 0: // flip bits of one byte
            bytes[at(bytes.size())] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1: // an extreme 16-bit field: ids, counts, indices
        case 2: { // an extreme 32-bit field: lengths, key counts
            static const uint32_t extremes[] = {0, 1, 5, 6, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            const uint32_t value = extremes[random() % std::size(extremes)];
            const size_t width = random() % 4 == 1 ? 2 : 4;
            const size_t pos = at(bytes.size());
            for (size_t b = 0; b < width && pos + b < bytes.size(); ++b) {
                bytes[pos + b] = static_cast<uint8_t>(value >> (8 * b));
            }
            break;
        }
        default: // cut the file
            bytes.resize(at(bytes.size()));
            break;
        }
    }
    return bytes;
}

TEST(ReaderMutation, DamagedScenesNeverBreakTheReader)
{
    const Bytes original = fixture::smallScene();
    std::mt19937 random(20240611);
    fixture::TempDir dir;
    const std::string path = dir.file("scene.3ds");
    for (int round = 0; round < 3000; ++round) {
        const Bytes bytes = mutate(original, random);
        // A new file each round: rewriting one in place makes the file
        // system flush it at every close.
        std::remove(path.c_str());
        ASSERT_TRUE(fixture::writeBytes(path, bytes));
        Scene scene;
        Reader3ds reader;
        reader.openInput(path.c_str());
        reader.setDirectory("");
        reader.openDump("/dev/null", &scene);
        reader.read();
        SCOPED_TRACE(round);
        expectUsableScene(scene);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
