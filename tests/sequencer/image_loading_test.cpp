// PNG decoding checked against a second, independent decoder (stb_image) over
// the public PngSuite, plus the refusal of every corrupt or unusable file.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image_file.h"
#include "sequencer/pixel_array.h"
#include "support/png_write.h"
#include "sequencer/texture_list.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;

namespace {

// The suite path is fixed, and every test below reads from it; the first test names this path when
// fewer than 101 files turn up there.
const fs::path kSuite = "/usr/share/doc/libsixel-examples/examples/images/pngsuite";

// Walks the suite tree recursively and keeps each .png whose parent folder is, or is not, named
// "corrupted", as the flag asks; sorting fixes the order because directory iteration order is
// unspecified, so failures list the same way on every run.
std::vector<fs::path> suiteFiles(bool corrupted)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSuite)) {
        if (entry.path().extension() != ".png") {
            continue;
        }
        const bool inCorrupted = entry.path().parent_path().filename() == "corrupted";
        if (inCorrupted == corrupted) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector, not an
// error.
std::vector<char> readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites any earlier file of the same name in the temp directory; the stream closes when out
// leaves scope at return, so the bytes are on disk before the caller decodes them, and each caller
// removes the file itself.
fs::path writeScratch(const std::string& name, const std::vector<char>& bytes)
{
    const fs::path p = fs::temp_directory_path() / ("velmorra_image_test_" + name);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

} // namespace

// Every non-corrupt suite file, whatever its colour type or bit depth, is compared pixel by pixel
// with stb_image's decoding of it.
TEST(ImageLoading, EverySuiteImageMatchesTheReferenceDecoder)
{
    const auto files = suiteFiles(false);
    ASSERT_GT(files.size(), 100u) << "PngSuite not found under " << kSuite;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        int w = 0;
        int h = 0;
        int channels = 0;
        // Requesting 4 channels makes stb return 8-bit R, G, B, A bytes for every file; channels
        // receives the file's own count and is not used.
        unsigned char* ref = stbi_load(file.c_str(), &w, &h, &channels, 4);
        ASSERT_NE(ref, nullptr) << stbi_failure_reason();

        DecodedImage image;
        ASSERT_TRUE(decodeImageFile(file.c_str(), image));
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        // One packed pixel per position, row-major, so the pixel count must be exactly width times
        // height.
        ASSERT_EQ(image.pixels.size(), static_cast<size_t>(w) * h);
        size_t mismatches = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const unsigned char* rgba = ref + i * 4;
            // The decoder's pixels are packed as alpha, red, green, blue from the top byte down,
            // so the reference bytes are repacked: R 10, G 20, B 30, A 255 becomes 0xFF0A141E.
            const uint32_t expected = static_cast<uint32_t>(rgba[3]) << 24 | static_cast<uint32_t>(rgba[0]) << 16 |
                                      static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
            // Only the first three mismatches are reported one by one, so a wholly wrong image
            // does not flood the output; the post-increment still counts every mismatch for the
            // check below.
            if (image.pixels[i] != expected && mismatches++ < 3) {
                ADD_FAILURE() << "pixel " << i << ": got " << std::hex << image.pixels[i] << ", expected " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0u);
        stbi_image_free(ref);
    }
}

TEST(ImageLoading, LoadsIntoAPixelArrayRowByRow)
{
    // 32 x 32, RGB without alpha: every pixel opaque, pixel (x, y) at y * 32 + x.
    PixelArray pixels;
    // The PixelArray path and the plain decoder read the same file, so the loaded data must equal
    // the decoded pixels position for position.
    pixels.loadImage((kSuite / "basic/basn2c08.png").c_str());
    ASSERT_EQ(pixels.width, 32);
    ASSERT_EQ(pixels.height, 32);
    ASSERT_EQ(pixels.count, 1024);
    DecodedImage image;
    ASSERT_TRUE(decodeImageFile((kSuite / "basic/basn2c08.png").c_str(), image));
    for (int i = 0; i < pixels.count; ++i) {
        // The file has no alpha channel, so the top byte of each pixel must be 255.
        ASSERT_EQ(pixels.data[i] >> 24, 255u);
        ASSERT_EQ(pixels.data[i], image.pixels[static_cast<size_t>(i)]);
    }
}

TEST(ImageLoading, RefusesEveryCorruptSuiteFile)
{
    const auto files = suiteFiles(true);
    // Guards against the loop below passing vacuously if the corrupted folder is missing.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        DecodedImage image;
        EXPECT_FALSE(decodeImageFile(file.c_str(), image)) << file;
    }
}

// Each refusal names the file and its cause, in words a user can act on.
TEST(ImageLoading, RefusesMissingEmptyTruncatedForeignAndHugeFilesSayingWhy)
{
    // A valid file with alpha, cut or altered below to make each refusal; it must exceed 100 bytes
    // so the cuts at 5, 8 and 20 bytes fall inside it.
    const auto good = readBytes(kSuite / "basic/basn6a08.png");
    ASSERT_GT(good.size(), 100u);
    // name also suffixes the scratch file's name; cause is what the message must start with after
    // the path and ": ".
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"empty", {}, "empty"},
        {"signature_only", std::vector<char>(good.begin(), good.begin() + 8), "truncated"},
        {"cut_in_signature", std::vector<char>(good.begin(), good.begin() + 5), "truncated"},
        {"cut_in_header", std::vector<char>(good.begin(), good.begin() + 20), "truncated"},
        {"cut_in_pixels", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "truncated"},
        {"cut_before_end", std::vector<char>(good.begin(), good.end() - 12), "truncated"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, "not a PNG file"},
        {"gif_header", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG file"},
    };
    // One flipped bit in the middle of the compressed pixels: a bad checksum.
    // The decoder's own finding follows "damaged".
    Case flipped{"flipped_bit", good, "damaged: IDAT: "};
    // XOR with 0x10 flips exactly one bit of the byte halfway through the file.
    flipped.bytes[good.size() / 2] ^= 0x10;
    cases.push_back(flipped);

    for (const auto& c : cases) {
        const fs::path p = writeScratch(c.name, c.bytes);
        DecodedImage image;
        std::string failure;
        EXPECT_FALSE(decodeImageFile(p.c_str(), image, &failure)) << c.name;
        // Each message has the form "path: cause", so the test checks the prefix and leaves the
        // rest of the message free.
        EXPECT_TRUE(failure.starts_with(p.string() + ": " + c.cause)) << failure;
        fs::remove(p);
    }

    // Refused from its header alone, before anything is allocated: more
    // than 16384 a side or 2048 x 2048 in all. A header within both limits
    // is read on, and ends where the file does.
    const struct {
        uint32_t width;
        uint32_t height;
        bool tooLarge;
    } sizes[] = {{100000, 100000, true}, {16385, 1, true},   {1, 16385, true},     {4096, 4096, true},
                 {2049, 2048, true},     {2048, 2048, false}, {16384, 256, false}, {16384, 1, false}};
    // One scratch file is rewritten for every size; worked limits: 4096 x 4096 is within 16384 a
    // side but is 16777216 pixels, over 4194304; 2049 x 2048 is 4196352, over; 16384 x 256 is
    // exactly 4194304, so it is read on.
    const fs::path huge = fs::temp_directory_path() / "velmorra_image_test_huge.png";
    DecodedImage image;
    std::string failure;
    // image and failure are reused across sizes, so each expectation relies on failure being
    // rewritten on every refusal.
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        ASSERT_TRUE(writePngHeader(huge.c_str(), size.width, size.height));
        EXPECT_FALSE(decodeImageFile(huge.c_str(), image, &failure));
        const std::string tooLarge = huge.string() + ": too large: " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height) + " pixels (at most 16384 a side, 4194304 in all)";
        EXPECT_EQ(failure, size.tooLarge ? tooLarge : huge.string() + ": truncated");
    }
    fs::remove(huge);

    EXPECT_FALSE(decodeImageFile("/nonexistent/velmorra.png", image, &failure));
    // The cause ends with the system's error text for the failed open.
    EXPECT_EQ(failure, "/nonexistent/velmorra.png: cannot be opened: No such file or directory");
    const std::string folder = fs::temp_directory_path().string();
    // Opening a directory as the image also fails to open, with its own error text.
    EXPECT_FALSE(decodeImageFile(folder.c_str(), image, &failure)) << "a directory";
    EXPECT_EQ(failure, folder + ": cannot be opened: Is a directory");
    // A relative path is looked for in the working directory, so that is named.
    EXPECT_FALSE(decodeImageFile("velmorra_missing.png", image, &failure));
    EXPECT_EQ(failure, "velmorra_missing.png: cannot be opened: No such file or directory (working directory " +
                           fs::current_path().string() + ")");
}

using ImageLoadingDeathTest = ::testing::Test;

TEST_F(ImageLoadingDeathTest, ARefusedImageEndsTheProgramWithStatusOne)
{
    // The threadsafe style re-executes the test binary for each death test instead of only
    // forking, so threads started earlier in the process cannot upset the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One missing file and two corrupt suite files, each expected to end the process with status
    // 1.
    const std::vector<std::string> paths = {"/nonexistent/velmorra.png",
                                            (kSuite / "corrupted/xcsn0g01.png").string(),
                                            (kSuite / "corrupted/xs1n0g01.png").string()};
    for (const auto& path : paths) {
        // The message, then the file and its cause on a line of their own.
        EXPECT_EXIT(PixelArray().loadImage(path.c_str()), ::testing::ExitedWithCode(1),
                    "Error: Texture file not found!\n" + path + ": ")
            << path;
    }
    // Every corrupt suite file added through a TextureList also ends the process with status 1.
    for (const auto& path : suiteFiles(true)) {
        EXPECT_EXIT(TextureList().add(path.c_str()), ::testing::ExitedWithCode(1), "Texture file not found!") << path;
    }
}

TEST(TextureList, KeepsLoadOrderAndAnswersNullOutOfRange)
{
    TextureList list;
    // The two files differ in width, 32 and 1, so the widths read back show the entries stayed in
    // load order.
    list.add((kSuite / "basic/basn0g08.png").c_str());
    list.add((kSuite / "odd/s01n3p01.png").c_str());
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.get(0)->width, 32);
    EXPECT_EQ(list.get(1)->width, 1);
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.get(2), nullptr);
}

namespace {

// Bytes the program holds from the heap now, mapped blocks included.
size_t heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the allocations go through its own allocator, so the sanitizer's
    // counter is read instead of malloc's.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks counts bytes in use in the heap arenas and hblkhd bytes in separately mapped
    // blocks, where large buffers such as these 1 MiB textures can be placed.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace

TEST(TextureList, ClearReleasesThePixelsAndKeepsTheEntries)
{
    // Each texture holds 512 x 512 x 4 = 1048576 bytes of pixels, 4194304 for all four.
    constexpr int kSide = 512;
    constexpr int kTextures = 4;
    const std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide, 0xFF336699u);
    const fs::path file = fs::temp_directory_path() / "velmorra_texture_list_clear.png";
    ASSERT_TRUE(writePng(file.c_str(), pixels.data(), kSide, kSide));

    TextureList list;
    for (int i = 0; i < kTextures; ++i) {
        list.add(file.c_str());
    }
    // The heap is sampled just before and just after clear, so only what clear releases falls
    // between the two samples.
    const size_t loaded = heapBytesInUse();
    list.clear();
    const size_t cleared = heapBytesInUse();
    fs::remove(file);

    const size_t pixelBytes = static_cast<size_t>(kTextures) * kSide * kSide * sizeof(uint32_t);
    // Both sides are turned signed so that a heap that grew shows as a negative difference instead
    // of wrapping to a huge unsigned value.
    EXPECT_GE(static_cast<long long>(loaded) - static_cast<long long>(cleared), static_cast<long long>(pixelBytes))
        << "held " << loaded << " bytes before, " << cleared << " after";
    // clear keeps every entry but zeroes it: no data, zero width, height and count.
    ASSERT_EQ(list.getCount(), kTextures);
    for (int i = 0; i < kTextures; ++i) {
        const Bitmap* entry = list.get(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->data, nullptr);
        EXPECT_EQ(entry->width, 0);
        EXPECT_EQ(entry->height, 0);
        EXPECT_EQ(entry->count, 0);
    }
}
