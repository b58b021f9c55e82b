// The dump's own number formatting against printf, value by value.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "formats/dump_writer.h"

namespace {

// The format attribute makes the compiler check each call's arguments against its printf format
// string.
std::string printfOf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 1024-byte buffer with vsnprintf, which cuts longer output short. That is enough
// for the widest value tested, FLT_MAX under %f.
std::string printfOf(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The values cover exact halves (0.125, 0.375, 2.5), decimals with no exact binary form (0.005,
// 2.675, 0.995), signed zero, a subnormal, FLT_MAX, both infinities and NaNs of both signs. Each
// passes through float-to-double promotion exactly as printf gets it.
TEST(DumpWriter, FloatsReadAsPrintfWritesThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f,     -0.0f,   0.005f,    0.015f,   0.025f,  1.005f,   2.675f,   0.125f,
                            0.375f,   -0.375f, -0.004f,   1e-7f,    0.5f,    1.5f,     2.5f,     123456.789f,
                            FLT_MAX,  -FLT_MAX, FLT_MIN,  1e-45f,   16777217.0f, 0.995f, 99.995f,
                            INFINITY, -INFINITY, nan,     -nan};
    for (const float v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(DumpWriter::formatted("[%.2f]", v), printfOf("[%.2f]", v));
        EXPECT_EQ(DumpWriter::formatted("%f", v), printfOf("%f", v));
    }
}

// Precision pads hex to four or eight digits, and %x takes a negative int as unsigned, so -1
// prints as ffffffff. INT_MIN and INT_MAX check the ends of the range.
TEST(DumpWriter, IntegersAndHexReadAsPrintfWritesThem)
{
    const int values[] = {0, 1, -1, 3, 255, -56, 32767, -32768, 65535, 0x2E8, INT_MAX, INT_MIN};
    for (const int v : values) {
        SCOPED_TRACE(v);
        EXPECT_EQ(DumpWriter::formatted("%i|%.4x|%.8X|%.4X", v, v, v, v), printfOf("%i|%.4x|%.8X|%.4X", v, v, v, v));
    }
}

// A uint16_t and an int16_t are promoted to int, so -1 stays -1. "%%" gives one percent sign, and
// the unknown "%q" passes through unchanged.
TEST(DumpWriter, WholeLinesOfTheDump)
{
    EXPECT_EQ(DumpWriter::formatted("Chunk: 0x%.4X (%s) with length: %i bytes\n", uint16_t{0xAFFF}, "Material block", 53),
              "Chunk: 0xAFFF (Material block) with length: 53 bytes\n");
    EXPECT_EQ(DumpWriter::formatted("Face %i: [%i, %i, %i] Flag: [%i, %i, %i]\n", 7, int16_t{-1}, 2, 3, 1, 0, 1),
              "Face 7: [-1, 2, 3] Flag: [1, 0, 1]\n");
    EXPECT_EQ(DumpWriter::formatted("100%% %s%q", "done"), "100% done%q");
}

} // namespace
