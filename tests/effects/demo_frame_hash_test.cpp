// Every frame of the whole demo, drawn in order at 60 frames per second of
// demo time, against a hash of that frame recorded in the file beside this
// test. Speed work must leave each of them as it is.
//
// To record the hashes afresh (only with a reason, given in the commit):
//   VELMORRA_WRITE_FRAME_HASHES=1 build/tests/effects_tests --gtest_filter='DemoFrameHashes*'
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_frames.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoDir = fs::path(VELMORRA_BINARY_DIR) / "demo";
const fs::path kHashFile = fs::path(VELMORRA_SOURCE_DIR) / "tests/effects/golden/demo_frame_hashes.txt";

// The effects whose windows hold time t, by list position.
std::string activeAt(const Timeline& timeline, float t)
{
    std::string out;
    for (int i = 0; i < timeline.getEffectCount(); ++i) {
        const Effect* e = timeline.getEffect(i);
        if (e != nullptr && e->start <= t && t < e->end) {
            if (!out.empty()) {
                out += ' ';
            }
            out += std::to_string(i);
        }
    }
    return out;
}

} // namespace

TEST(DemoFrameHashes, EveryFrameOfTheDemoMatchesItsRecordedHash)
{
    ASSERT_TRUE(fs::exists(kDemoDir / "data")) << "the build generates the demo's data into " << kDemoDir;
    fixture::DemoFrames demo(kDemoDir);
    std::vector<uint64_t> hashes;
    demo.forEach([&](int, float, const PixelArray& screen) { hashes.push_back(fixture::frameHash(screen)); });

    if (std::getenv("VELMORRA_WRITE_FRAME_HASHES") != nullptr) {
        std::ofstream out(kHashFile);
        out << "# frame time hash (FNV-1a 64 over the 512 x 384 screen, a word at a time)\n";
        for (size_t i = 0; i < hashes.size(); ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%zu %.4f %016" PRIx64 "\n", i,
                          static_cast<double>(fixture::demoFrameTime(static_cast<int>(i))), hashes[i]);
            out << line;
        }
        ASSERT_TRUE(out.good()) << kHashFile;
        return;
    }

    std::ifstream in(kHashFile);
    ASSERT_TRUE(in.good()) << "missing " << kHashFile;
    std::vector<uint64_t> want;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        size_t index = 0;
        double time = 0.0;
        std::string hex;
        fields >> index >> time >> hex;
        ASSERT_EQ(index, want.size()) << "hash file out of order at: " << line;
        want.push_back(std::stoull(hex, nullptr, 16));
    }
    ASSERT_EQ(hashes.size(), want.size()) << "frames drawn against frames recorded";

    int differing = 0;
    std::string report;
    for (size_t i = 0; i < hashes.size(); ++i) {
        if (hashes[i] == want[i]) {
            continue;
        }
        if (++differing <= 10) {
            const float t = fixture::demoFrameTime(static_cast<int>(i));
            report += "\n  frame " + std::to_string(i) + " at " + std::to_string(t) + " s, effects " +
                      activeAt(demo.timeline, t);
        }
    }
    EXPECT_EQ(differing, 0) << "frames that differ from their recorded hash, the first of them:" << report;
}
