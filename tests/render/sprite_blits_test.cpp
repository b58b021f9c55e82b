/*
 * Exercises drawSprite and drawFlare by drawing into an Image whose pixels are borrowed from a
 * GuardedPixels buffer, so writes outside the image break its guards. Each check clears the shared
 * global depthBuffer, draws, then reads results back through the buffer (changedBox,
 * countOtherThan, at) and the depth cells. The tests cover sprite shrinking with distance, texel
 * stepping for sprites hanging off an edge, alpha blending, depth order, sprite modes, clipping
 * and the additive, depth-tested flare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "model/image.h"
#include "render/depth_buffer.h"
#include "support/guarded_pixels.h"

namespace {

// Opaque black. changedBox and countOtherThan treat any other value as drawn, so expected colours
// must differ from it.
constexpr uint32_t kBackground = 0xFF000000u;

// An image over a guarded buffer, so blits that stray show.
struct Target {
    GuardedPixels buffer;
    Image image;

    // The image borrows the buffer's memory instead of allocating its own, and size is set by hand
    // to w * h to match it.
    Target(int w, int h, uint32_t fill = kBackground) : buffer(w, h, fill)
    {
        image.setPixels(buffer.data());
        image.width = w;
        image.height = h;
        image.size = w * h;
    }
    // The borrowed pointer is cleared before image is destroyed; image is declared after buffer,
    // so it is destroyed first.
    ~Target() { image.setPixels(nullptr); }
};

void fillImage(Image& image, int w, int h, uint32_t texel)
{
    image.create(w, h);
    image.fill(texel);
}

// The start values let the first changed pixel set every bound. With count 0 the bounds keep these
// values, so callers check count alone in that case.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

// Scans every pixel and returns the bounding box and number of pixels that differ from background.
Box changedBox(const GuardedPixels& p, uint32_t background)
{
    Box b;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            if (p.at(x, y) != background) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
        }
    }
    return b;
}

class SpriteBlits : public testing::Test {
protected:
    void SetUp() override { clearDepthBuffer(); }
};

TEST_F(SpriteBlits, SpriteShrinksByATenthOfItsDistance)
{
    struct Case {
        float z;
        int first, last; // rows and columns covered, last < first for none
    };
    // The sprite loses a tenth of the negated z in pixels. At z = 0 the 32 columns run 84..115,
    // i.e. 100 - 16 to 100 + 15; at z = -320 all 32 are lost.
    const Case cases[] = {
        {-100.0f, 89, 110}, // 32 - 10 = 22 pixels, centred
        {0.0f, 84, 115},    // full size
        {-50.0f, 86, 112},  // 27 rows: 32 - 5, shifted by trunc(2.5)
        {-320.0f, 0, -1},   // no rows left
        {-400.0f, 0, -1},
    };
    Image sprite;
    fillImage(sprite, 32, 32, 0xFF0000FFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        // Reset per case so depths written by one draw cannot hide the next.
        clearDepthBuffer();
        Target t(512, 384);
        t.image.drawSprite(&sprite, 100, 100, c.z, 255);
        const Box b = changedBox(t.buffer, kBackground);
        if (c.last < c.first) {
            EXPECT_EQ(b.count, 0);
            continue;
        }
        EXPECT_EQ(b.left, c.first);
        EXPECT_EQ(b.top, c.first);
        EXPECT_EQ(b.right, c.last);
        EXPECT_EQ(b.bottom, c.last);
        // A count equal to the box's area shows the drawn region is a solid square with no gaps.
        EXPECT_EQ(b.count, (c.last - c.first + 1) * (c.last - c.first + 1));
    }
}

// A sprite hanging far off the left or top edge: each visible pixel shows
// the source texel reached by stepping from the sprite's first column (or
// row) once per destination column (or row), the hidden ones included.
TEST_F(SpriteBlits, SpriteOffTheEdgeSamplesAsIfStepsFromItsFirstTexel)
{
    struct Case {
        bool acrossColumns;
        int w, h, x, y;
    };
    // 640 texels shrunk to 540 columns, 270 of them hidden; 640 rows shrunk
    // to 630, 315 of them hidden.
    const Case cases[] = {{true, 640, 64, 0, 192}, {false, 64, 640, 256, 0}};
    const float z = -100.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acrossColumns ? "columns" : "rows");
        Image sprite;
        sprite.create(c.w, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // The texel's green byte holds its column or row index. Indices above 255 spill
                // into the red byte, which want below also handles per channel.
                const int n = c.acrossColumns ? x : y; // every texel of a column (or row) alike
                sprite.pixels[y * c.w + x] = 0xFF0000FFu | static_cast<uint32_t>(n) << 8;
            }
        }
        clearDepthBuffer();
        // A zero target makes the blend result depend on the sprite's contribution alone.
        Target t(512, 384, 0);
        t.image.drawSprite(&sprite, c.x, c.y, z, 255);

        const int length = c.acrossColumns ? c.w : c.h;
        const int other = c.acrossColumns ? c.h : c.w;
        // At z = -100 the sprite loses 10 rows (s = -10), keeps its aspect
        // ratio and is shifted right and down by the centring shifts.
        const float s = -10.0f;
        const float size = static_cast<float>(length);
        // Columns case: 640 + 640 * -10 / 64 = 540. Rows case: 640 - 10 = 630.
        const float scaled = c.acrossColumns ? size + size * s / static_cast<float>(other) : size + s;
        // About 1.185 source texels per destination column for 640 over 540.
        const float step = size / scaled;
        const int centre = c.acrossColumns ? c.x : c.y;
        // Columns case: trunc(640 * 5 / 64) = 50. Rows case: 5.
        const int shift = c.acrossColumns ? static_cast<int>(static_cast<float>(c.w) * 5.0f / static_cast<float>(c.h)) : 5;
        // Columns: -(0 - 320 + 50) = 270 hidden. Rows: -(0 - 320 + 5) = 315.
        const int hidden = -(centre - length / 2 + shift);
        // Ensures the hidden run is long enough for green to wrap past 255 before the visible part
        // starts.
        ASSERT_GT(hidden, 256);
        // The step is added once per hidden pixel rather than multiplied, so float rounding
        // matches a per-pixel stepper.
        float source = 0.0f;
        for (int i = 0; i < hidden; ++i) {
            source += step;
        }
        // Checks the first 260 visible pixels along the row (or column) through the sprite's
        // anchor.
        for (int d = 0; d < 260; ++d) {
            const int n = static_cast<int>(source);
            const uint32_t texel = 0xFF0000FFu | static_cast<uint32_t>(n) << 8;
            // Full sprite weight over black: each channel * 255 >> 8.
            const uint32_t want = ((texel >> 16 & 255u) * 255u >> 8) << 16 | ((texel >> 8 & 255u) * 255u >> 8) << 8 |
                                  ((texel & 255u) * 255u >> 8);
            const uint32_t got = c.acrossColumns ? t.buffer.at(d, c.y) : t.buffer.at(c.x, d);
            ASSERT_EQ(got, want) << "pixel " << d << ", source " << n;
            source += step;
        }
    }
}

TEST_F(SpriteBlits, SpriteBlendWeighsTargetByTexelAlphaAndAlphaArgument)
{
    struct Case {
        uint32_t texel;
        int alpha;
        uint32_t target;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFFFu, 255, 0xFF000000u, 0x00FEFEFEu},  // opaque white, full alpha
        {0xFFFFFFFFu, 300, 0xFF000000u, 0x00FEFEFEu},  // clamped to 255
        {0x80FFFFFFu, 255, 0xFF000000u, 0x007F7F7Fu},  // target keeps 127, sprite 128
        {0xFF1020FFu, -20, 0xFF808080u, 0x007F7F7Fu},  // target weight 255: target * 255 >> 8
        {0xFF1020FFu, INT_MIN, 0xFF808080u, 0x007F7F7Fu},
        {0x00FFFFFFu, 255, 0xFF404040u, 0x003F3F3Fu},  // transparent texel: target only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.texel << " alpha " << std::dec << c.alpha);
        clearDepthBuffer();
        Image sprite;
        fillImage(sprite, 40, 40, c.texel);
        Target t(512, 384, c.target);
        // At z = -10 the sprite loses one pixel, so (100, 100) is still well inside it.
        t.image.drawSprite(&sprite, 100, 100, -10.0f, c.alpha);
        EXPECT_EQ(t.buffer.at(100, 100), c.expected);
        // The depth is written whatever the weights: 10 - blue / 255.
        EXPECT_FLOAT_EQ(depthBuffer[100 * 512 + 100], 10.0f - static_cast<float>(c.texel & 255u) / 255.0f);
    }
}

TEST_F(SpriteBlits, SpriteTexelWithoutBlueIsNotDrawn)
{
    Image sprite;
    // Blue byte zero; the check is that neither the pixel nor its depth cell is touched.
    fillImage(sprite, 40, 40, 0xFFFFFF00u);
    Target t(512, 384);
    t.image.drawSprite(&sprite, 100, 100, -10.0f, 255);
    EXPECT_EQ(t.buffer.countOtherThan(kBackground), 0);
    EXPECT_EQ(depthBuffer[100 * 512 + 100], kDepthEmpty);
}

TEST_F(SpriteBlits, OfTwoSpritesOnAPixelTheNearerOrBluerStays)
{
    struct Case {
        float z1;
        uint32_t blue1;
        float z2;
        uint32_t blue2;
        bool secondStays;
    };
    // Stored depth grows with distance and falls with blue; the smaller value wins, and an exact
    // tie keeps the first sprite.
    const Case cases[] = {
        {-10.0f, 100, -20.0f, 100, false},
        {-20.0f, 100, -10.0f, 100, true},
        {-10.0f, 100, -10.0f, 200, true},
        {-10.0f, 200, -10.0f, 100, false},
        {-10.0f, 100, -10.0f, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.z1 << "/" << c.blue1 << " then " << c.z2 << "/" << c.blue2);
        clearDepthBuffer();
        Image first;
        Image second;
        // The red bytes 0x10 and 0x20 become 0x0F and 0x1F after the * 255 >> 8 blend, which
        // identifies the surviving sprite.
        fillImage(first, 64, 64, 0xFF100000u | c.blue1);
        fillImage(second, 64, 64, 0xFF200000u | c.blue2);
        Target t(512, 384);
        t.image.drawSprite(&first, 100, 100, c.z1, 255);
        t.image.drawSprite(&second, 100, 100, c.z2, 255);
        EXPECT_EQ(t.buffer.at(100, 100) >> 16, c.secondStays ? 0x1Fu : 0x0Fu);
    }
}

// Mode 1 draws the sprite at full size whatever z is, ignores both blue and the depth test, and
// writes no depth; mode 2 draws nothing.
TEST_F(SpriteBlits, SpriteModesOneUnscaledWithoutDepthOtherNothing)
{
    Image sprite;
    fillImage(sprite, 32, 32, 0xFFFFFF00u); // no blue: mode 1 draws it anyway
    sprite.spriteMode = 1;
    Target t(512, 384);
    // A near value that would block any depth-tested draw at the centre pixel.
    depthBuffer[100 * 512 + 100] = -1e30f;
    t.image.drawSprite(&sprite, 100, 100, -100.0f, 255);
    const Box b = changedBox(t.buffer, kBackground);
    EXPECT_EQ(b.left, 84);
    EXPECT_EQ(b.right, 115);
    EXPECT_EQ(b.count, 32 * 32);
    EXPECT_EQ(t.buffer.at(100, 100), 0x00FEFE00u);
    EXPECT_EQ(depthBuffer[100 * 512 + 100], -1e30f);
    EXPECT_EQ(depthBuffer[90 * 512 + 90], kDepthEmpty);

    sprite.spriteMode = 2;
    Target other(512, 384);
    other.image.drawSprite(&sprite, 100, 100, -100.0f, 255);
    EXPECT_EQ(other.buffer.countOtherThan(kBackground), 0);
}

TEST_F(SpriteBlits, BlitsAreClippedToTheFrameAndTheTarget)
{
    Image sprite;
    fillImage(sprite, 16, 16, 0xFFFFFFFFu);
    Image flare;
    fillImage(flare, 8, 8, 0x00010101u);
    struct Case {
        int width, height, x, y;
    };
    // The cases cover the corners, a partly negative x, a target smaller than the frame, a target
    // larger than it, and extreme coordinates that would overflow naive offset arithmetic.
    const Case cases[] = {{512, 384, 0, 0}, {512, 384, 511, 383}, {512, 384, -7, 200}, {100, 50, 95, 45},
                          {600, 400, 590, 395}, {512, 384, INT_MIN, INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.x << ", " << c.y);
        clearDepthBuffer();
        // Both sprite paths are run, since mode 1 skips scaling and depth and so has its own
        // clipping.
        for (int mode : {0, 1}) {
            sprite.spriteMode = mode;
            Target t(c.width, c.height);
            t.image.drawSprite(&sprite, c.x, c.y, -1.0f, 255);
            t.image.drawFlare(&flare, c.x, c.y, -1.0f, 255);
            EXPECT_TRUE(t.buffer.guardsIntact());
            // Nothing beyond the 512 x 384 frame, whatever the target's size.
            const Box b = changedBox(t.buffer, kBackground);
            EXPECT_LT(b.right, 512);
            EXPECT_LT(b.bottom, 384);
        }
    }
}

TEST_F(SpriteBlits, FlareAddsItsColourScaledByBrightness)
{
    struct Case {
        int brightness;
        uint32_t expected;
    };
    // Brightness is clamped: 300 acts like 255, and -5 adds nothing. At 128 each channel is
    // halved, e.g. 0xFF to 0x80.
    const Case cases[] = {{255, 0xAAFF8040u}, {128, 0xAA804020u}, {300, 0xAAFF8040u}, {-5, 0xAA000000u}};
    Image flare;
    fillImage(flare, 8, 8, 0x00FF8040u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        clearDepthBuffer();
        Target t(512, 384, 0xAA000000u);
        t.image.drawFlare(&flare, 100, 100, -0.25f, c.brightness);
        EXPECT_EQ(t.buffer.at(100, 100), c.expected);
        // Even a flare that adds nothing writes its depth.
        EXPECT_EQ(depthBuffer[100 * 512 + 100], -0.25f);
    }
    // The add saturates per byte and leaves the target's alpha byte.
    Target t(512, 384, 0x12F0F0F0u);
    Image white;
    fillImage(white, 4, 4, 0x00202020u);
    t.image.drawFlare(&white, 50, 50, -0.25f, 255);
    EXPECT_EQ(t.buffer.at(50, 50), 0x12FFFFFFu);
}

TEST_F(SpriteBlits, FlareSkipsBlackTexelsAndHidesBehindNearerDepths)
{
    Image black;
    // Colour bytes are all zero. The alpha byte is 0xFF, so it is not what makes the texel
    // skipped.
    fillImage(black, 8, 8, 0xFF000000u);
    Target t(512, 384);
    t.image.drawFlare(&black, 100, 100, -0.25f, 255);
    EXPECT_EQ(t.buffer.countOtherThan(kBackground), 0);
    EXPECT_EQ(depthBuffer[100 * 512 + 100], kDepthEmpty);

    struct Case {
        float stored, z;
        bool drawn;
    };
    // The flare draws only where its z is strictly below the stored value. An equal value hides
    // it, and a drawn flare replaces the stored depth.
    const Case cases[] = {{-0.5f, -0.5f, false}, {-0.5f, -0.6f, true}, {-0.5f, -0.4f, false}};
    Image flare;
    fillImage(flare, 1, 1, 0x00102030u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.z);
        Target s(512, 384);
        depthBuffer[100 * 512 + 100] = c.stored;
        s.image.drawFlare(&flare, 100, 100, c.z, 255);
        EXPECT_EQ(s.buffer.at(100, 100), c.drawn ? 0xFF102030u : kBackground);
        EXPECT_EQ(depthBuffer[100 * 512 + 100], c.drawn ? c.z : c.stored);
    }
}

TEST_F(SpriteBlits, FlareReachesEveryBorderOfTheFrame)
{
    Image flare;
    fillImage(flare, 8, 8, 0x00404040u);
    struct Case {
        int x, y;
        int left, top, right, bottom;
    };
    // An 8 x 8 flare covers x - 4 to x + 3 and y - 4 to y + 3, clipped to the frame. At (511, 383)
    // that leaves 5 x 5 pixels.
    const Case cases[] = {{0, 0, 0, 0, 3, 3}, {511, 383, 507, 379, 511, 383}, {256, 192, 252, 188, 259, 195}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        clearDepthBuffer();
        Target t(512, 384);
        t.image.drawFlare(&flare, c.x, c.y, -0.25f, 255);
        const Box b = changedBox(t.buffer, kBackground);
        EXPECT_EQ(b.left, c.left);
        EXPECT_EQ(b.top, c.top);
        EXPECT_EQ(b.right, c.right);
        EXPECT_EQ(b.bottom, c.bottom);
        EXPECT_EQ(b.count, (c.right - c.left + 1) * (c.bottom - c.top + 1));
    }
}

TEST_F(SpriteBlits, EmptyImagesDrawNothing)
{
    Image empty;
    Image sprite;
    fillImage(sprite, 8, 8, 0xFFFFFFFFu);
    Target t(512, 384);
    // Empty and null sources must leave the target untouched.
    t.image.drawSprite(&empty, 100, 100, -1.0f, 255);
    t.image.drawFlare(&empty, 100, 100, -1.0f, 255);
    t.image.drawSprite(nullptr, 100, 100, -1.0f, 255);
    t.image.drawFlare(nullptr, 100, 100, -1.0f, 255);
    EXPECT_EQ(t.buffer.countOtherThan(kBackground), 0);
    // A target without pixels takes nothing.
    empty.drawSprite(&sprite, 0, 0, -1.0f, 255);
    empty.drawFlare(&sprite, 0, 0, -1.0f, 255);
}

} // namespace
