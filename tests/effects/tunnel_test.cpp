// The tunnel's tables and its lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/fx_2d_tunnel.h"
#include "support/pixels.h"

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEF;

inline uint32_t texelName(int col, int row) { return static_cast<uint32_t>(row << 12 | col); }

// A texture whose every texel names its own position.
struct NamedTexture : PixelArray {
    NamedTexture(int w, int h) : PixelArray(w, h)
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                data[y * w + x] = texelName(x, y);
            }
        }
    }
};

} // namespace

TEST(Tunnel, TableBytesAroundTheCentreAndAtTheCorner)
{
    FX_2DTunnel tunnel(512, 384);
    struct Case {
        int x; // from the centre
        int y;
        int angle;
        int depth;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       // centre
        {1, 0, 0, 222},     // right
        {0, 1, 255, 222},   // below: 255.99999 truncates
        {-1, 0, 255, 222},  // left: 511 wraps
        {0, -1, 1, 222},    // above: -255 wraps
        {-256, -192, 105, 140}, // top-left corner: angle -407, depth 396
    };
    for (const Case& c : cases) {
        const size_t k = static_cast<size_t>((c.y + 192) * 512 + (c.x + 256));
        EXPECT_EQ(tunnel.angleTable[k], c.angle) << "at " << c.x << "," << c.y;
        EXPECT_EQ(tunnel.depthTable[k], c.depth) << "at " << c.x << "," << c.y;
    }
}

TEST(Tunnel, TurnsTheTextureWithTime)
{
    FX_2DTunnel tunnel(512, 384);
    NamedTexture texture(256, 256);
    tunnel.setTexture(&texture);
    struct Case {
        float time;
        int turn; // trunc(time * 180)
    };
    const Case cases[] = {{0.0f, 0}, {1.0f, 180}, {2.5f, 450}, {-0.5f, -90}};
    const int centre = 192 * 512 + 256;
    for (const Case& c : cases) {
        tunnel.time = c.time;
        tunnel.render();
        EXPECT_EQ(tunnel.data[centre], texelName(c.turn & 255, 42)) << "time " << c.time;
        EXPECT_EQ(tunnel.data[centre + 1], texelName(c.turn & 255, 8)) << "time " << c.time;
        EXPECT_EQ(tunnel.data[centre + 512], texelName((255 + c.turn) & 255, 8)) << "time " << c.time;
        EXPECT_EQ(tunnel.data[0], texelName((105 + c.turn) & 255, (140 + 42) & 255)) << "time " << c.time;
    }
}

TEST(Tunnel, OddSizesFillEveryTableEntryWithinBounds)
{
    // The far column and row of an odd size continue the pattern.
    FX_2DTunnel tunnel(5, 3);
    ASSERT_EQ(tunnel.angleTable.size(), 15u);
    // Width 5: x runs -2..2; height 3: y runs -1..1. Entry (x = 2, y = 0):
    // angle 0, distance 2. Entry (x = 0, y = 1): straight down.
    EXPECT_EQ(tunnel.angleTable[1 * 5 + 4], 0);
    EXPECT_EQ(tunnel.depthTable[1 * 5 + 4], static_cast<uint8_t>(std::trunc(64.0 * std::pow(2.0 * 262144.0, 0.1))));
    EXPECT_EQ(tunnel.angleTable[2 * 5 + 2], 255);
    EXPECT_EQ(tunnel.depthTable[2 * 5 + 2], 222);
}

TEST(Tunnel, SmallOrMissingTexturesAreNeverReadOutside)
{
    FX_2DTunnel tunnel(64, 48);
    fillWith(tunnel, kSentinel);
    tunnel.render();
    EXPECT_EQ(tunnel.data[0], kSentinel) << "no texture: nothing is drawn";

    // A 16 x 8 texture repeats within itself.
    NamedTexture small(16, 8);
    tunnel.setTexture(&small);
    tunnel.time = 0.0f;
    tunnel.render();
    const int centre = 24 * 64 + 32;
    EXPECT_EQ(tunnel.data[centre], texelName(0, 42 % 8));
    EXPECT_EQ(tunnel.data[centre + 64], texelName(255 % 16, 8 % 8));
    for (int i = 0; i < tunnel.count; ++i) {
        ASSERT_LT(tunnel.data[i] & 0xFFF, 16u);
        ASSERT_LT(tunnel.data[i] >> 12, 8u);
    }
}
