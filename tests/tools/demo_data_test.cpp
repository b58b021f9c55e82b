// The demo's data as the build leaves it in build/demo/: every file the
// program loads, the soundtrack, and that the generator repeats itself.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/image_file.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(VELMORRA_BINARY_DIR) / "demo";

enum class Alpha { Opaque, Shaped };

struct Picture {
    const char* path;
    int width, height;
    Alpha alpha;
};

// Every picture the program loads, with the size its readers need.
const Picture kPictures[] = {
    {"data/intro.png", 512, 384, Alpha::Opaque},
    {"data/tunnel_orngbrwn.png", 256, 256, Alpha::Opaque},
    {"data/overlay.png", 512, 384, Alpha::Shaped},
    {"data/overlay2.png", 512, 384, Alpha::Shaped},
    {"data/overlay5.png", 512, 384, Alpha::Shaped},
    {"data/overlay6.png", 512, 384, Alpha::Shaped},
    {"data/texture_orngblue.png", 256, 256, Alpha::Opaque},
    {"data/texture_redyell.png", 256, 256, Alpha::Opaque},
    {"data/texture_rose.png", 256, 256, Alpha::Opaque},
    {"data/texture_lghtyell.png", 256, 256, Alpha::Opaque},
    {"data/land_winter.png", 512, 384, Alpha::Opaque},
    {"data/leaf_back.png", 512, 384, Alpha::Opaque},
    {"data/land_back.png", 512, 384, Alpha::Opaque},
    {"data/tv_overlay.png", 512, 384, Alpha::Shaped},
    {"dot1.png", 16, 16, Alpha::Opaque},
    {"dot2.png", 16, 16, Alpha::Opaque},
    {"dot3.png", 16, 16, Alpha::Opaque},
    {"dot4.png", 16, 16, Alpha::Opaque},
};

std::string greeting(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "data/greets/greet%02d.png", i);
    return name;
}

DecodedImage load(const std::string& path)
{
    DecodedImage image;
    EXPECT_TRUE(decodeImageFile((kDemo / path).c_str(), image)) << path;
    return image;
}

uint32_t alphaOf(uint32_t p) { return p >> 24; }

TEST(DemoData, EveryPictureLoadsWithItsSizeAndAlpha)
{
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.path);
        DecodedImage image = load(p.path);
        EXPECT_EQ(image.width, p.width);
        EXPECT_EQ(image.height, p.height);
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(p.width) * p.height);
        auto [lo, hi] = std::minmax_element(image.pixels.begin(), image.pixels.end(),
                                            [](uint32_t a, uint32_t b) { return alphaOf(a) < alphaOf(b); });
        if (p.alpha == Alpha::Opaque) {
            EXPECT_EQ(alphaOf(*lo), 255u);
        } else {
            // The alpha is the shape: clear somewhere, solid somewhere.
            EXPECT_EQ(alphaOf(*lo), 0u);
            EXPECT_GE(alphaOf(*hi), 200u);
        }
    }
}

TEST(DemoData, FillerPictureLoadsInEveryUnusedSlot)
{
    DecodedImage image = load("data/none.png");
    EXPECT_GT(image.width, 0);
    EXPECT_LE(image.width * image.height, 64 * 64);
}

TEST(DemoData, NineteenGreetingsOverAClearGround)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kDemo / "data/greets")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (int i = 1; i <= 19; ++i) expected.push_back(fs::path(greeting(i)).filename());
    EXPECT_EQ(names, expected);
    for (int i = 1; i <= 19; ++i) {
        SCOPED_TRACE(greeting(i));
        DecodedImage image = load(greeting(i));
        EXPECT_EQ(image.width, 512);
        EXPECT_EQ(image.height, 384);
        size_t shown = std::count_if(image.pixels.begin(), image.pixels.end(),
                                     [](uint32_t p) { return alphaOf(p) > 128; });
        // Some lettering, most of the frame left to the scene below.
        EXPECT_GT(shown, 2000u);
        EXPECT_LT(shown, image.pixels.size() / 4);
    }
}

// The frame over every picture must be solid wherever the dot mosaic leaves
// pixels untouched (its last 16 columns and rows) and clear in the middle.
TEST(DemoData, MonitorFrameCoversTheMosaicEdgeAndLeavesTheMiddleClear)
{
    DecodedImage tv = load("data/tv_overlay.png");
    ASSERT_EQ(tv.width, 512);
    for (int y = 0; y < 384; ++y)
        for (int x = 0; x < 512; ++x) {
            bool edge = x < 16 || y < 16 || x >= 496 || y >= 368;
            uint32_t a = alphaOf(tv.pixels[y * 512 + x]);
            if (edge) {
                ASSERT_EQ(a, 255u) << x << "," << y;
            }
        }
    for (int y = 150; y < 230; ++y)
        for (int x = 200; x < 310; ++x) ASSERT_LT(alphaOf(tv.pixels[y * 512 + x]), 64u) << x << "," << y;
}

// Wrapped textures: the step across the wrap (last column to first, last row
// to first) is no larger than the step across the middle, which lies at the
// same phase of any pattern that repeats a whole number of times per tile.
TEST(DemoData, WrappedTexturesHaveNoSeam)
{
    for (const char* path : {"data/tunnel_orngbrwn.png", "data/texture_orngblue.png", "data/texture_redyell.png",
                             "data/texture_rose.png", "data/texture_lghtyell.png"}) {
        SCOPED_TRACE(path);
        DecodedImage t = load(path);
        ASSERT_EQ(t.width, 256);
        auto diff = [&](int x0, int y0, int x1, int y1) {
            uint32_t a = t.pixels[y0 * 256 + x0], b = t.pixels[y1 * 256 + x1];
            int d = 0;
            for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 255) - int((b >> s) & 255));
            return d;
        };
        double middleX = 0, middleY = 0, acrossX = 0, acrossY = 0;
        for (int i = 0; i < 256; ++i) {
            middleX += diff(127, i, 128, i);
            middleY += diff(i, 127, i, 128);
            acrossX += diff(255, i, 0, i);
            acrossY += diff(i, 255, i, 0);
        }
        EXPECT_LE(acrossX, 2.0 * middleX + 4.0 * 256);
        EXPECT_LE(acrossY, 2.0 * middleY + 4.0 * 256);
    }
}

// The mosaic picks dot1 for the darkest cells and dot4 for the brightest and
// reads the blue channel: the dots must grow in that order.
TEST(DemoData, MosaicDotsGrowFromDarkToBright)
{
    long previous = -1;
    for (int i = 1; i <= 4; ++i) {
        DecodedImage dot = load("dot" + std::to_string(i) + ".png");
        ASSERT_EQ(dot.pixels.size(), 256u);
        long blue = 0;
        for (uint32_t p : dot.pixels) blue += p & 255;
        EXPECT_GT(blue, previous) << "dot" << i;
        previous = blue;
        EXPECT_GE(dot.pixels[8 * 16 + 8] & 255, 200u) << "dot" << i << " is lit in its middle";
        EXPECT_LE(dot.pixels[0] & 255, 40u) << "dot" << i << " is dark in its corner";
    }
}

struct Pcm {
    long rate = 0;
    int channels = 0;
    std::vector<short> samples; // interleaved
};

Pcm decodeMp3(const fs::path& file)
{
    Pcm pcm;
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    if (!h) return pcm;
    int encoding = 0;
    if (mpg123_open(h, file.c_str()) == MPG123_OK &&
        mpg123_getformat(h, &pcm.rate, &pcm.channels, &encoding) == MPG123_OK) {
        mpg123_format_none(h);
        mpg123_format(h, pcm.rate, pcm.channels, MPG123_ENC_SIGNED_16);
        std::vector<short> buffer(32768);
        size_t got = 0;
        int err;
        do {
            err = mpg123_read(h, buffer.data(), buffer.size() * sizeof(short), &got);
            pcm.samples.insert(pcm.samples.end(), buffer.begin(), buffer.begin() + got / sizeof(short));
        } while (err == MPG123_OK);
        EXPECT_EQ(err, MPG123_DONE);
    }
    mpg123_close(h);
    mpg123_delete(h);
    return pcm;
}

class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pcm_ = new Pcm(decodeMp3(kDemo / "discoravu-03.mp3")); }
    static void TearDownTestSuite()
    {
        delete pcm_;
        pcm_ = nullptr;
    }
    static double seconds() { return pcm_->samples.size() / 2.0 / pcm_->rate; }
    // RMS of the mono mix over [from, to) seconds, in dB below full scale.
    static double level(double from, double to)
    {
        size_t a = static_cast<size_t>(from * pcm_->rate) * 2, b = static_cast<size_t>(to * pcm_->rate) * 2;
        double e = 0;
        for (size_t i = a; i < b && i < pcm_->samples.size(); i += 2) {
            double m = (pcm_->samples[i] + pcm_->samples[i + 1]) / 65536.0;
            e += m * m;
        }
        return 10 * std::log10(e / ((b - a) / 2.0) + 1e-12);
    }
    static Pcm* pcm_;
};
Pcm* Soundtrack::pcm_ = nullptr;

TEST_F(Soundtrack, IsAtLeast115SecondsOfCdQualityStereo)
{
    EXPECT_EQ(pcm_->rate, 44100);
    EXPECT_EQ(pcm_->channels, 2);
    EXPECT_GE(seconds(), 115.0);
}

TEST_F(Soundtrack, NeverClipsAndPlaysAtANormalLevel)
{
    auto [lo, hi] = std::minmax_element(pcm_->samples.begin(), pcm_->samples.end());
    EXPECT_GT(*lo, -32767);
    EXPECT_LT(*hi, 32767);
    // The body of the track, loud but not squashed.
    double body = level(4.0, 110.0);
    EXPECT_GT(body, -20.0);
    EXPECT_LT(body, -10.0);
}

// The music position is the demo's clock, so the beat must land where the
// pictures cut: the drums enter exactly at 3.7 s when the tunnel starts, and
// every white flash of the script has its accent (a hit on the beat, louder
// than the moment before it).
TEST_F(Soundtrack, AccentsLandOnTheCutsAndFlashes)
{
    EXPECT_GT(level(3.70, 3.76) - level(3.62, 3.68), 6.0);
    // Before the drop: the countdown is audible, not silence.
    EXPECT_GT(level(0.0, 3.6), -40.0);
    for (double flash : {10.1, 18.25, 25.75, 33.0, 55.25, 70.2, 77.5, 81.2, 92.0})
        EXPECT_GT(level(flash, flash + 0.06) - level(flash - 0.06, flash), 2.5) << "at " << flash << " s";
}

TEST(DemoData, GeneratorRepeatsItselfByteForByte)
{
    fs::path again = fs::temp_directory_path() / ("velmorra_assetgen_" + std::to_string(::getpid()));
    fs::remove_all(again);
    std::string command = std::string("\"") + VELMORRA_BINARY_DIR + "/tools/assetgen\" \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto listing = [](const fs::path& root) {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
        std::sort(files.begin(), files.end());
        return files;
    };
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The demo folder may also hold what the program writes there when it is
    // played (time marks, scene dumps): only the generator's own files count.
    std::vector<std::string> built = listing(kDemo), fresh = listing(again);
    ASSERT_FALSE(fresh.empty());
    for (const std::string& f : fresh) {
        ASSERT_TRUE(std::find(built.begin(), built.end(), f) != built.end()) << f << " missing from the build";
        EXPECT_TRUE(read(kDemo / f) == read(again / f)) << f << " differs between two runs";
    }
    fs::remove_all(again);
}

} // namespace
