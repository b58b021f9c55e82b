// Fill, noise, image and the effects that draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "effects/fx_blur.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_image.h"
#include "effects/fx_noise.h"
#include "effects/fx_screen.h"
#include "sequencer/blur.h"
#include "sequencer/colour.h"
#include "sequencer/shared_random.h"
#include "support/pixels.h"

namespace {

// A value no effect in these tests is expected to write, so a pixel holding it after render was
// left alone.
constexpr uint32_t kSentinel = 0xDEADBEEF;

} // namespace

TEST(FillColor, FillsWithWhiteUnlessTheColourIsSet)
{
    FX_FillColor fill(8, 4);
    fillWith(fill, kSentinel);
    fill.render();
    for (int i = 0; i < fill.count; ++i) {
        ASSERT_EQ(fill.data[i], 0x00FFFFFFu);
    }
    // A colour set after construction takes effect on the next render; the output keeps alpha 0.
    fill.colour = 0x2A2718;
    fill.render();
    EXPECT_EQ(fill.data[0], 0x002A2718u);
    EXPECT_EQ(fill.data[fill.count - 1], 0x002A2718u);
}

TEST(Noise, EachPixelMasksOneRandomValueLastPixelFirst)
{
    struct Case {
        int colour;
        int modulus;
    };
    // For a non-negative rand() the remainder takes the dividend's sign, so -100 behaves as 100,
    // and since rand() is below 2^31, rand() % INT_MIN is rand() itself.
    const Case cases[] = {{0xFFFFFF, 255}, {0x00FF00, 255}, {0xFF0000, 192},
                          {0x0F0F0F, 7},   {0xFFFFFF, -100}, {0x7F7F7F, INT_MIN}};
    for (const Case& c : cases) {
        FX_Noise noise(16, 8);
        noise.colour = c.colour;
        noise.param1 = c.modulus;
        std::srand(1); // the C library's own sequence from where a never seeded one starts
        std::vector<int> values(static_cast<size_t>(noise.count));
        // The draws are filled from the last index down, so values[i] is the draw the effect uses
        // for pixel i when it walks from the end.
        for (int i = noise.count - 1; i >= 0; --i) {
            values[static_cast<size_t>(i)] = std::rand() % c.modulus;
        }
        // Seeds the shared generator at 1 so that the effect's sequence lines up with the srand(1)
        // draws above.
        seedSharedRand(1);
        noise.render();
        for (int i = 0; i < noise.count; ++i) {
            const int r = values[static_cast<size_t>(i)];
            // Each channel is the draw ANDed with that channel of the colour: with 0x0F0F0F and
            // modulus 7, a draw of 5 gives 0x050505.
            const uint32_t want =
                static_cast<uint32_t>((r & (c.colour >> 16 & 255)) << 16 | (r & (c.colour >> 8 & 255)) << 8 |
                                      (r & (c.colour & 255)));
            ASSERT_EQ(noise.data[i], want) << "colour " << std::hex << c.colour << " pixel " << std::dec << i;
        }
    }
}

TEST(Noise, GreenMaskGivesOnlyGreenBelowTheModulus)
{
    FX_Noise noise(64, 64);
    noise.colour = 0x00FF00;
    // This test sets no seed, so the pixels depend on wherever the shared generator was left; only
    // the mask and the range are checked.
    noise.render();
    int largest = 0;
    for (int i = 0; i < noise.count; ++i) {
        // Red, blue and alpha must all be zero; only green may carry the draw.
        ASSERT_EQ(noise.data[i] & 0xFFFF00FFu, 0u);
        largest = std::max(largest, greenOf(noise.data[i]));
    }
    EXPECT_EQ(largest, 254) << "4096 draws reach the top of 0..254";
}

TEST(Noise, ModulusOneGivesBlackAndZeroDrawsNothing)
{
    FX_Noise noise(8, 4);
    // 255 is the default modulus, so the default draws fall in 0..254.
    EXPECT_EQ(noise.param1, 255);
    fillWith(noise, kSentinel);
    // Modulus 1 makes every draw 0, so every channel is masked to black.
    noise.param1 = 1;
    noise.render();
    for (int i = 0; i < noise.count; ++i) {
        ASSERT_EQ(noise.data[i], 0u);
    }
    fillWith(noise, kSentinel);
    // With modulus 0 the render writes nothing, and each pixel keeps the sentinel.
    noise.param1 = 0;
    noise.render();
    for (int i = 0; i < noise.count; ++i) {
        ASSERT_EQ(noise.data[i], kSentinel);
    }
}

TEST(Image, CopiesTheTextureWordForWord)
{
    FX_Image image(8, 4, nullptr);
    PixelArray texture(8, 4);
    for (int i = 0; i < texture.count; ++i) {
        // The index goes into the alpha byte too, so an exact match shows that alpha is copied
        // along with the colour.
        texture.data[i] = argb(static_cast<uint32_t>(i), 1, 2, static_cast<uint32_t>(i));
    }
    image.setTexture(&texture);
    image.render();
    for (int i = 0; i < image.count; ++i) {
        ASSERT_EQ(image.data[i], texture.data[i]);
    }
}

TEST(Image, CopiesOnlyThePixelsTheTextureHas)
{
    struct Case {
        int w;
        int h;
        int copied;
    };
    // Larger textures give their first pixels; smaller ones fill the start.
    const Case cases[] = {{16, 16, 32}, {3, 2, 6}, {0, 0, 0}};
    for (const Case& c : cases) {
        FX_Image image(8, 4, "ignored.png");
        fillWith(image, kSentinel);
        PixelArray texture(c.w, c.h);
        fillWith(texture, 0x11223344);
        image.setTexture(&texture);
        image.render();
        for (int i = 0; i < image.count; ++i) {
            ASSERT_EQ(image.data[i], i < c.copied ? 0x11223344u : kSentinel) << c.w << "x" << c.h << " pixel " << i;
        }
    }
    // Without setTexture the render draws nothing, even though the pixels were never set.
    FX_Image bare(8, 4, nullptr);
    fillWith(bare, kSentinel);
    bare.render();
    EXPECT_EQ(bare.data[0], kSentinel) << "no texture: nothing is drawn";
}

TEST(NothingDrawn, ScreenBlurAndMosaicLeaveTheirPixels)
{
    FX_Screen screen(8, 4);
    FX_Blur blur(8, 4);
    FX_DiscoMosaic mosaic(8, 4);
    // The three share Effect's render interface; for these, render must not touch the buffer.
    for (Effect* e : std::initializer_list<Effect*>{&screen, &blur, &mosaic}) {
        fillWith(*e, kSentinel);
        e->render();
        for (int i = 0; i < e->count; ++i) {
            ASSERT_EQ(e->data[i], kSentinel);
        }
    }
}

TEST(Blur, ConstructionBuildsTablesForItsSizeAndRadiusEight)
{
    {
        FX_Blur blur(40, 24);
        // The tables live outside the effect: construction installs them for its own width, height
        // and a radius of 8.
        const BlurTables* t = currentBlurTables();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->w, 40);
        EXPECT_EQ(t->h, 24);
        EXPECT_EQ(t->r, 8);
    }
    // Destroying the effect keeps the tables for whoever blurs next.
    ASSERT_NE(currentBlurTables(), nullptr);
    EXPECT_EQ(currentBlurTables()->w, 40);
    // A second construction replaces the tables with ones for 16 x 16.
    FX_Blur again(16, 16);
    EXPECT_EQ(currentBlurTables()->w, 16) << "each construction builds the tables afresh";
}
