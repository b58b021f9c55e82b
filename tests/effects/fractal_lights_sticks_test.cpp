// The three effects that animate from program-wide state of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/fx_fractal.h"
#include "effects/fx_lights.h"
#include "effects/fx_sticks.h"
#include "support/pixels.h"

namespace {

// A value no effect in these tests is expected to write, so a pixel still holding it after a
// render was never touched.
constexpr uint32_t kSentinel = 0xDEADBEEF;
// After one render the test expects x0 to equal kCentreX + 0.85 while halfWidth is -0.85, so this
// is the x the view is centred on (x0 = kCentreX - halfWidth).
constexpr double kCentreX = -0.735245001047738;

// The shared state is never reset by the program; each test starts it where
// the program does and puts it back afterwards.
class SharedState : public ::testing::Test {
protected:
    // Saves the three globals and then resets them, so every test renders the first frame from the
    // same view and phases however earlier tests left them.
    void SetUp() override
    {
        savedView_ = fractalView;
        savedLights_ = lightsPhase;
        savedSticks_ = sticksPhase;
        fractalView = FractalView{};
        lightsPhase = 0.0f;
        sticksPhase = 0.0f;
    }
    // Puts the saved values back so that the renders made here do not shift the zoom or phases
    // seen by later tests in the same binary.
    void TearDown() override
    {
        fractalView = savedView_;
        lightsPhase = savedLights_;
        sticksPhase = savedSticks_;
    }

private:
    FractalView savedView_;
    float savedLights_ = 0.0f;
    float savedSticks_ = 0.0f;
};

using Fractal = SharedState;
using Lights = SharedState;
using Sticks = SharedState;

} // namespace

TEST(Mandelbrot, EscapeCountsStartingAtC)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double cx;
        double cy;
        int n;
    };
    // The count is the number of steps from z = c until |z|^2 reaches 4, with 192 as the cap: for
    // c = -2 one step gives z = 4 - 2 = 2 and |z|^2 = 4, so n is 1, and for c = 1 one step gives 1
    // + 1 = 2, also 1.
    const Case cases[] = {
        {0.0, 0.0, 192},  // the origin never escapes
        {0.25, 0.0, 192}, // the cusp, slowly
        {-2.0, 0.0, 1},   // |z|^2 reaches 4 exactly: that is an escape
        {1.0, 0.0, 1},
        {0.0, 1.0, 192},  // period two
        {0.3, 0.0, 11},
        {3.99, 0.0, 1},
        {4.0, 0.0, 0},    // cx >= 4: not iterated
        {100.0, 0.0, 0},
        {nan, 0.0, 1},    // a NaN escapes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mandelbrotIterations(c.cx, c.cy), c.n) << c.cx << "," << c.cy;
    }
}

TEST_F(Fractal, PaletteRampsAndTheDotBesideTheCentre)
{
    FX_Fractal fx(512, 384);
    EXPECT_EQ(fx.colour, 0xFFFFFF);
    // The palette is checked only after a render, so the table is read as it stands once a frame
    // has been drawn; the equal pairs (126/127, 190/191) are where a ramp holds its last colour.
    fx.render();
    struct Case {
        int entry;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0x223377},   {62, 0x9EAFF3},  {63, 0xA0A07E},  {126, 0xA0223F}, {127, 0xA0223F},
        {190, 0xDFDFFC}, {191, 0xDFDFFC}, {192, 0xDCDCF8}, {254, 0x222200}, {255, 0x000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fractalPalette[c.entry], c.colour) << "entry " << c.entry;
    }
    // Pixel (255, 192), one left of the centre of a 512 x 384 frame, is white on each of three
    // successive frames.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(fx.data[192 * 512 + 255], 0x00FFFFFFu) << "frame " << frame;
        fx.render();
    }
}

TEST_F(Fractal, EachRenderZoomsByOneOverPointEightFive)
{
    FX_Fractal fx(512, 384);
    fx.render();
    // The first render already multiplies the half-width by 0.85; being negative, it puts x0 to
    // the right of the centre and makes dx negative, so the image is mirrored.
    EXPECT_EQ(fractalView.halfWidth, -0.85);
    EXPECT_EQ(fractalView.x0, kCentreX + 0.85) << "the left edge, turned by half a turn";
    EXPECT_LT(fractalView.dx, 0.0);
    // Column 0 of each sampled row must match the palette at the count for (x0, y * dy + y0),
    // tying render to mandelbrotIterations and the shared palette.
    for (int y = 0; y < 384; y += 17) {
        const int n = mandelbrotIterations(fractalView.x0, y * fractalView.dy + fractalView.y0);
        ASSERT_EQ(fx.data[y * 512], fractalPalette[n]) << "row " << y;
    }
    fx.render();
    EXPECT_DOUBLE_EQ(fractalView.halfWidth, -0.85 * 0.85);
    // A new instance keeps zooming from the same global view rather than starting again: after its
    // render, three factors of 0.85 are expected.
    FX_Fractal other(512, 384);
    other.render();
    EXPECT_DOUBLE_EQ(fractalView.halfWidth, -0.85 * 0.85 * 0.85) << "one view for every instance";
}

TEST_F(Fractal, PointsNotIteratedKeepTheirPixels)
{
    // A wide view puts the left columns at cx >= 4.
    fractalView.halfWidth = -10.0 / 0.85;
    // Set to -10 / 0.85 so that after the render's factor of 0.85 both half-sizes are -10, which
    // is wide enough that some of the 512 columns land at cx >= 4.
    fractalView.halfHeight = -10.0 / 0.85;
    FX_Fractal fx(512, 384);
    fillWith(fx, kSentinel);
    fx.render();
    for (int x = 0; x < 512; ++x) {
        // The same formula the render uses for cx; columns with cx >= 4 get count 0 and are
        // skipped, so they keep the sentinel.
        const bool iterated = x * fractalView.dx + fractalView.x0 < 4.0;
        ASSERT_EQ(fx.data[100 * 512 + x] != kSentinel, iterated) << "column " << x;
    }
}

TEST_F(Fractal, BufferTooSmallForTheDotGetsNone)
{
    // With only 150 rows, the dot's row 192 lies outside the buffer, so no pixel may be the dot's
    // white.
    FX_Fractal fx(200, 150);
    fx.render();
    for (int i = 0; i < fx.count; ++i) {
        ASSERT_NE(fx.data[i], 0x00FFFFFFu) << "pixel " << i;
    }
}

TEST_F(Lights, ClearsThenDrawsTheGrowingRectangle)
{
    FX_Lights fx(512, 384);
    PixelArray texture(256, 256);
    fx.setTexture(&texture);
    fillWith(fx, kSentinel);
    fx.render();
    // The phase steps by 0.1 per render and is stored as a float, so the expected value is 0.1
    // rounded to float.
    EXPECT_EQ(lightsPhase, static_cast<float>(0.0 + 0.1));
    // Phase 0.1: z = 512 sin(0.1), so 262 x 262 pixels from (-10, -190).
    struct Case {
        int x;
        int y;
        uint32_t pixel;
    };
    // Both edges follow from the rectangle's size: -10 + 262 = 252, so column 251 is the last
    // drawn and 252 is cleared; -190 + 262 = 72 does the same for rows 71 and 72.
    const Case cases[] = {{0, 0, 255}, {251, 71, 255}, {252, 71, 0}, {251, 72, 0}, {511, 383, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(fx.data[c.y * 512 + c.x], c.pixel) << c.x << "," << c.y;
    }
    fx.render();
    // The second step adds 0.1 to the already rounded float, so the expected value is
    // float(float(0.1) + 0.1), which is not the float nearest 0.2.
    EXPECT_EQ(lightsPhase, static_cast<float>(static_cast<float>(0.1) + 0.1));
}

TEST_F(Lights, WithoutATextureOnlyClears)
{
    FX_Lights fx(64, 48);
    PixelArray empty;
    // A null pointer and a default, empty PixelArray are both treated as no texture: the buffer is
    // cleared to 0 and nothing else is drawn.
    for (PixelArray* t : {static_cast<PixelArray*>(nullptr), &empty}) {
        fx.setTexture(t);
        fillWith(fx, kSentinel);
        fx.render();
        for (int i = 0; i < fx.count; ++i) {
            ASSERT_EQ(fx.data[i], 0u);
        }
    }
}

TEST_F(Sticks, EndPointsFromThePhase)
{
    // Phase 0.005 is the value sticksPhase holds after one render, so these ends are the ones the
    // first frame of NeverClearAndLeaveTrails draws.
    const StickEnds first = stickEnds(0.005f, 0);
    EXPECT_EQ(first.x1, 256);
    EXPECT_EQ(first.y1, 191);
    // At phase 0.005 stick 0's second end: s2 = sin(0.505), s3 = sin(0.505).
    EXPECT_EQ(first.x2, static_cast<int>(std::cos(0.005f + 0.6) * std::sin(0.005f + 0.5) * 254.0 + 255.0));
    // Unlike x2, y2 uses cos of the bare phase, scaled by 190 around 191, the same centre row as
    // y1.
    EXPECT_EQ(first.y2, static_cast<int>(std::cos(0.005f) * std::sin(0.005f + 0.5) * 190.0 + 191.0));
}

TEST_F(Sticks, NeverClearAndLeaveTrails)
{
    FX_Sticks fx(512, 384);
    fillWith(fx, kSentinel);
    fx.render();
    // One render advances the phase by 0.005.
    EXPECT_EQ(sticksPhase, static_cast<float>(0.005));
    // Stick 0's first stamp, and the brush never reaches the last column.
    EXPECT_EQ(fx.data[191 * 512 + 256], 0x00CCFFu);
    EXPECT_EQ(fx.data[383 * 512 + 511], kSentinel);
    // Records which pixels the first frame reached; since nothing is cleared, twenty more frames
    // must leave each of them off the sentinel.
    std::vector<bool> drawn(static_cast<size_t>(fx.count));
    int drawnCount = 0;
    for (int i = 0; i < fx.count; ++i) {
        drawn[static_cast<size_t>(i)] = fx.data[i] != kSentinel;
        drawnCount += drawn[static_cast<size_t>(i)];
    }
    EXPECT_GT(drawnCount, 0);
    for (int frame = 0; frame < 20; ++frame) {
        fx.render();
    }
    for (int i = 0; i < fx.count; ++i) {
        ASSERT_TRUE(!drawn[static_cast<size_t>(i)] || fx.data[i] != kSentinel) << "pixel " << i;
    }
}
