// Reference results over public sample scenes (the assimp test models that
// Debian ships): what each file reads into, and a checksum of its dump. The
// mesh, vertex, face and material counts agree with lib3ds's reading of the
// same files. Mapping files are stood in for by small PNGs under the names
// the scenes give.
#include <gtest/gtest.h>

#include <cinttypes>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_write.h"
#include "support/read_3ds.h"

namespace {

// Fixed install location; the test asserts that each sample exists there instead of skipping it.
const char* const kSampleDir = "/usr/share/assimp/models";

// One row of expected results. The counts are compared with the scene after reading, and dumpHash
// is compared with the FNV-1a hash of the reader's text dump.
struct Sample {
    const char* file; // under kSampleDir
    std::vector<const char*> textures;
    int meshes;
    int vertices;
    int faces;
    int materials;
    int cameras;
    // Zero when the scene has no keyframer 0, because the test counts a null keyframer as zero
    // nodes.
    int nodes; // of keyframer 0
    uint64_t dumpHash;
};

// The last row, an empty file, expects every count to be zero and still a fixed dump hash, so even
// an empty file reads into a dump.
const Sample kSamples[] = {
    {"3DS/CameraRollAnim.3ds", {}, 1, 26, 12, 0, 1, 4, 0x10bd21e9ab5c7c17},
    {"3DS/CameraRollAnimWithChildObject.3ds", {}, 2, 52, 24, 0, 1, 5, 0x079928ef187a0deb},
    {"3DS/TargetCameraAnim.3ds", {}, 1, 26, 12, 0, 1, 4, 0xc7ea43b6f56ea4ce},
    {"3DS/RotatingCube.3DS", {}, 1, 26, 12, 0, 0, 1, 0x374292aed9eb29d4},
    {"3DS/cube_with_diffuse_texture.3DS", {"TEST.PNG"}, 1, 32, 12, 1, 0, 1, 0x2c6eef79b149e6ff},
    {"3DS/cube_with_specular_texture.3DS", {"TEST.PNG"}, 1, 32, 12, 1, 0, 1, 0x199e2197cd95f831},
    {"3DS/cubes_with_alpha.3DS", {"BERETTA_.JPG"}, 5, 130, 60, 5, 0, 5, 0xb64fa7b877bbeaa2},
    {"3DS/fels.3ds", {}, 1, 386, 768, 1, 0, 0, 0xa6bfb08eb0bf7de9},
    {"3DS/test1.3ds", {"IMAGE1.JPG", "CWALL02.JPG", "IMAGE2.JPG"}, 9, 288, 108, 3, 0, 9, 0xe81206b2e7e64098},
    {"invalid/empty.3ds", {}, 0, 0, 0, 0, 0, 0, 0x37e23f970c39fe5a},
};

uint64_t fnv1a(const std::string& text)
{
    // The 64-bit FNV-1a offset basis and prime. Each byte is XORed in before the multiply, and the
    // multiply wraps modulo 2^64.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // The char is widened through uint8_t so that a negative char cannot sign-extend into the
        // high bits of the hash.
        hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
    }
    return hash;
}

TEST(SampleScenes, ReadAsRecorded)
{
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.file);
        const std::filesystem::path source = std::filesystem::path(kSampleDir) / sample.file;
        ASSERT_TRUE(std::filesystem::exists(source)) << "sample scenes come with assimp-testmodels (scripts/install-deps.sh)";
        // Each scene is copied into a fresh temporary directory, so the texture PNGs written
        // beside it carry the names the scene gives and nothing is written into the install tree.
        fixture::TempDir dir;
        const std::string copy = dir.file(source.filename().string());
        std::filesystem::copy_file(source, copy);
        const uint32_t pixel = 0xFF808080;
        for (const char* texture : sample.textures) {
            // One one-pixel PNG for each texture name the row lists; a row with no names writes
            // none.
            ASSERT_TRUE(writePng(dir.file(texture).c_str(), &pixel, 1, 1));
        }
        auto loaded = fixture::read3dsFile(dir.path().string(), copy);
        const Scene& scene = loaded->scene;

        int vertices = 0;
        int faces = 0;
        for (int m = 0; m < scene.getMeshCount(); ++m) {
            vertices += scene.getMesh(m)->getVertexCount();
            faces += scene.getMesh(m)->getFaceCount();
        }
        const Keyframer* keyframer = scene.getKeyframer(0);
        EXPECT_EQ(scene.getMeshCount(), sample.meshes);
        EXPECT_EQ(vertices, sample.vertices);
        EXPECT_EQ(faces, sample.faces);
        EXPECT_EQ(scene.getMaterialCount(), sample.materials);
        EXPECT_EQ(scene.getCameraCount(), sample.cameras);
        EXPECT_EQ(keyframer != nullptr ? keyframer->getNodeCount() : 0, sample.nodes);
        // On a mismatch the actual hash is printed in hex, next to the failing row's trace.
        EXPECT_EQ(fnv1a(loaded->dump), sample.dumpHash) << "0x" << std::hex << fnv1a(loaded->dump);
    }
}

} // namespace
