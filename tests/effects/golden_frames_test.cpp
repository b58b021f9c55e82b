// Frames of the demo script's timeline with the demo's own data, compared bit
// for bit with reference frames checked in beside this file.
//
// To write the references afresh (only with a reason, given in the commit):
//   VELMORRA_WRITE_GOLDEN=1 build/tests/effects_tests --gtest_filter='GoldenFrames*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image_file.h"
#include "sequencer/texture_list.h"
#include "sequencer/timeline.h"
#include "support/demo_timeline.h"
#include "support/png_write.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoDir = fs::path(VELMORRA_BINARY_DIR) / "demo";
const fs::path kGoldenDir = fs::path(VELMORRA_SOURCE_DIR) / "tests/effects/golden";

// Only the colour reaches the screen; the frames are kept opaque so that
// they can be looked at.
constexpr uint32_t kColour = 0x00FFFFFFu;

// Moments where every pixel comes from this frame's effects, so a frame does
// not depend on which frames came before it. None falls in the noise's
// window, whose pixels hang on the state of the shared random generator.
struct Moment {
    float time;
    const char* what;
};
constexpr Moment kMoments[] = {
    {5.0f, "plane in the tunnel under the screen frame"},
    {12.0f, "plane in the tunnel, end of the flash"},
    {20.0f, "swirl grid in the mosaic, overlay fading in"},
    {28.0f, "second swirl grid in the mosaic, overlay fading in"},
    {32.75f, "white flash rising over the grid"},
    {40.0f, "foil rings over the leaf backdrop"},
    {80.0f, "plane cast in the mosaic, swirls added over it"},
};

std::string fileFor(float time)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06.2f.png", static_cast<double>(time));
    return name;
}


} // namespace

TEST(GoldenFrames, ScriptFramesMatchTheReferences)
{
    ASSERT_TRUE(fs::exists(kDemoDir / "data")) << "the build generates the demo's data into " << kDemoDir;
    const bool write = std::getenv("VELMORRA_WRITE_GOLDEN") != nullptr;
    TextureList textures;
    Timeline timeline;
    fixture::buildDemoTimeline(kDemoDir, timeline, textures);
    for (const Moment& m : kMoments) {
        const PixelArray* screen = timeline.render(m.time);
        std::vector<uint32_t> frame(screen->data, screen->data + screen->count);
        for (uint32_t& p : frame) {
            p = (p & kColour) | 0xFF000000u;
        }
        const fs::path golden = kGoldenDir / fileFor(m.time);
        if (write) {
            fs::create_directories(kGoldenDir);
            ASSERT_TRUE(writePng(golden.c_str(), frame.data(), 512, 384)) << golden;
            continue;
        }
        DecodedImage want;
        ASSERT_TRUE(decodeImageFile(golden.c_str(), want)) << "missing reference " << golden;
        ASSERT_EQ(want.width, 512);
        ASSERT_EQ(want.height, 384);
        int differing = 0;
        int first = -1;
        for (size_t i = 0; i < frame.size(); ++i) {
            if (frame[i] != want.pixels[i]) {
                differing += 1;
                first = first < 0 ? static_cast<int>(i) : first;
            }
        }
        EXPECT_EQ(differing, 0) << "at " << m.time << " s (" << m.what << "), first at x " << first % 512 << " y "
                                << first / 512;
    }
}
