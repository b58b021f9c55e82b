/*
 * Tests the Image class: an empty default state, create, fill and free over a pixel buffer,
 * refusal of negative or overflowing sizes, loading a PNG into 32-bit words with alpha, red, green
 * and blue from high byte to low, and ending the process with code 1 when a file cannot be loaded.
 * PNG fixtures are written to the temp directory with libpng's simplified API, and the loading
 * test removes its file afterwards.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/image.h"

namespace fs = std::filesystem;

namespace {

// Per process, so that test runs side by side do not share files.
fs::path scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("velmorra_model_image_" + std::to_string(getpid()) + "_" + name);
}

// Writes an 8-bit RGBA PNG from bytes in R, G, B, A order.
fs::path writePng(const std::string& name, int w, int h, const std::vector<uint8_t>& rgba)
{
    const fs::path p = scratch(name);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 makes libpng use width times 4 bytes per row, so rgba must hold w * h * 4
    // bytes. EXPECT rather than ASSERT lets the helper still return the path.
    EXPECT_NE(png_image_write_to_file(&image, p.c_str(), 0, rgba.data(), 0, nullptr), 0);
    return p;
}

} // namespace

TEST(Image, NewImageIsEmptyAndFillWritesNothing)
{
    Image image;
    EXPECT_EQ(image.getPixels(), nullptr);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getHeight(), 0);
    EXPECT_EQ(image.getSize(), 0);
    EXPECT_EQ(image.spriteMode, 0);
    image.fill(0x12345678u);
    EXPECT_EQ(image.getPixels(), nullptr);
}

TEST(Image, CreateThenFillCoversEveryPixel)
{
    Image image;
    image.create(512, 384);
    EXPECT_EQ(image.getWidth(), 512);
    EXPECT_EQ(image.getHeight(), 384);
    // Size counts pixels, not bytes: 512 * 384 = 196608.
    ASSERT_EQ(image.getSize(), 196608);
    image.fill(7u);
    for (int i = 0; i < image.getSize(); ++i) {
        ASSERT_EQ(image.pixels[i], 7u) << i;
    }
    image.free();
    EXPECT_EQ(image.getPixels(), nullptr);
    EXPECT_EQ(image.getSize(), 0);
    image.fill(1u); // nothing left to write
}

TEST(Image, CreateRefusesSizesThatDoNotFit)
{
    struct Case {
        int w;
        int h;
    } cases[] = {{-1, 10}, {10, -1}, {65536, 65536}, {INT_MAX, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << " x " << k.h);
        // Each case must leave no buffer and a size of 0, and fill must then write nothing. 65536
        // * 65536 is 2^32 pixels, and INT_MAX * 2 is also past INT_MAX, so neither product fits an
        // int.
        Image image(k.w, k.h);
        EXPECT_EQ(image.getPixels(), nullptr);
        EXPECT_EQ(image.getSize(), 0);
        image.fill(0u);
    }
}

TEST(Image, LoadGivesPixelsAsStoredInArgbWords)
{
    // 3 x 2, rows top to bottom: red, green, blue / half-transparent grey,
    // white, transparent black.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                                       128, 128, 128, 128, 255, 255, 255, 255, 0, 0, 0, 0};
    const fs::path file = writePng("3x2.png", 3, 2, rgba);
    Image image;
    image.load(file.c_str());
    ASSERT_EQ(image.getWidth(), 3);
    ASSERT_EQ(image.getHeight(), 2);
    ASSERT_EQ(image.getSize(), 6);
    // Pixels are stored row by row from the top. Red bytes 255, 0, 0, 255 become 0xFFFF0000, and
    // the grey bytes 128, 128, 128, 128 become 0x80808080.
    const uint32_t expected[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80808080u, 0xFFFFFFFFu, 0x00000000u};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(image.pixels[i], expected[i]) << i;
    }
    // In memory each pixel is blue, green, red, alpha.
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels);
    // The byte indexes assume little-endian storage. 0xFFFF0000 lies in memory as 00 00 FF FF, and
    // byte 8 is the first byte of pixel 2, because each pixel takes 4 bytes.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(bytes[8], 255); // blue pixel's blue byte
    fs::remove(file);
}

TEST(ImageDeathTest, UnloadableFileEndsTheProgram)
{
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Missing, a bad signature, a bad checksum (public PngSuite files).
    const fs::path suite = "/usr/share/doc/libsixel-examples/examples/images/pngsuite/corrupted";
    const std::string paths[] = {"/nonexistent/velmorra/missing.png", (suite / "xs1n0g01.png").string(),
                                 (suite / "xcsn0g01.png").string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // ExitedWithCode(1) needs a normal exit with status 1, not a signal. The message is
        // matched as a regular expression against the child's stderr.
        EXPECT_EXIT(
            {
                Image image;
                image.load(path.c_str());
            },
            testing::ExitedWithCode(1), "Error: Texture file not found!\n" + path + ": ");
    }
}
