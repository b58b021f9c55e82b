// Random and hostile input for every rasteriser: corners, ends and sizes
// that are huge, infinite, not a number or degenerate. Whatever they draw,
// nothing may land outside the target, the texture or the tables; the guard
// words show a stray write here, the address sanitizer in its build.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "model/clip_polygon.h"
#include "model/image.h"
#include "render/depth_buffer.h"
#include "render/int_depth_buffer.h"
#include "render/line_draw.h"
#include "render/polygon_clip.h"
#include "render/thick_lines.h"
#include "render/triangle_fillers.h"
#include "render/triangle_variants.h"
#include "render/value_lines.h"
#include "support/guarded_pixels.h"

namespace {

// Seeded random source that mixes ordinary values with NaN, infinities, huge, signed-zero and tiny
// ones. Each test builds its own with a fixed seed, so the iteration number an assertion prints is
// enough to replay a failure.
class Hostile {
public:
    explicit Hostile(unsigned seed) : rng_(seed) {}

    // Mostly on or near the screen, sometimes anything at all.
    float coordinate()
    {
        // pick(12) returns 0 to 11. Cases 0 to 5 each come up once in twelve draws; the default
        // takes half of all draws and covers a 512 x 384 frame plus margins on every side.
        switch (pick(12)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return pick(2) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 2:
            return uniform(-3e9f, 3e9f);
        case 3:
            return pick(2) ? 0.0f : -0.0f;
        case 4:
            return uniform(-1e-30f, 1e-30f);
        case 5:
            // pick(600) minus 40 gives whole values from -40 to 559, so corners sit exactly on
            // pixel boundaries where rounding ties.
            return static_cast<float>(pick(600)) - 40.0f; // whole pixels
        default:
            return uniform(-200.0f, 700.0f);
        }
    }
    float depth()
    {
        // One draw in eight is any coordinate and one lands right at the eye's plane, where a
        // division by z explodes. The other six are in front of the eye, with negative z from -500
        // to -0.01.
        switch (pick(8)) {
        case 0:
            return coordinate();
        case 1:
            return uniform(-1e-6f, 1e-6f);
        default:
            return uniform(-500.0f, -0.01f);
        }
    }
    int integer()
    {
        // INT_MIN and INT_MAX make differences and sums of ends overflow. A raw engine word cast
        // to int can be negative. The rest fall in -300 to 899, around the frame.
        switch (pick(8)) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        case 2:
            return static_cast<int>(rng_());
        default:
            return static_cast<int>(pick(1200)) - 300;
        }
    }
    // Returns 0 to n - 1. Every caller here passes n of at least 2.
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    // Full 32-bit engine output, used wherever a colour or packed value is taken.
    uint32_t word() { return static_cast<uint32_t>(rng_()); }

    // Writes three corners, so c must hold at least three. Three times in four, u lies in -3 to 3
    // to reach past the texture's edges; otherwise u is hostile. v is always hostile.
    void corners(RenderVertex* c)
    {
        for (int k = 0; k < 3; ++k) {
            c[k].position.set(coordinate(), coordinate(), depth());
            c[k].position.uv.set(pick(4) ? uniform(-3.0f, 3.0f) : coordinate(), coordinate());
        }
    }

private:
    std::mt19937 rng_;
};

struct Texture {
    int width, height;
    std::vector<uint32_t> texels;
};

// The sizes cover a power of two, a non-power-of-two 3 x 5, a single texel and a wide, flat 256 x
// 2. Each texture is one colour except texel 0.
std::vector<Texture> textures()
{
    std::vector<Texture> t;
    for (auto [w, h] : {std::pair{64, 64}, std::pair{3, 5}, std::pair{1, 1}, std::pair{256, 2}}) {
        t.push_back({w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xFF00FF00u)});
        t.back().texels[0] = 0xFF000000u;
    }
    return t;
}

class RasterFuzz : public testing::Test {
protected:
    // The depth buffer is shared by every test, so it is emptied first; the below-frame check then
    // sees only this test's writes.
    void SetUp() override { clearDepthBuffer(); }

    // The frame's fillers never reach depth rows 384 to 511.
    static bool depthRowsBelowFrameUntouched()
    {
        // Indexes row times kDepthBufferSide, from row 384 to the end of the square buffer. Any
        // cell that is not kDepthEmpty fails the check.
        for (int i = 384 * kDepthBufferSide; i < kDepthBufferSide * kDepthBufferSide; ++i) {
            if (depthBuffer[i] != kDepthEmpty) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(RasterFuzz, TriangleFillersStayInsideTargetTablesAndTextures)
{
    Hostile in(7);
    const std::vector<Texture> tex = textures();
    allocSpanIntDepthBuffer(512, 384);
    struct Size {
        int width, height;
    };
    // The sizes are the full frame, a small odd size, a full-width short strip and a target larger
    // than the frame both ways.
    const Size sizes[] = {{512, 384}, {37, 23}, {512, 100}, {700, 400}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        GuardedPixels p(size.width, size.height, 0);
        for (int n = 0; n < 400; ++n) {
            RenderVertex c[3];
            in.corners(c);
            // A random texture is chosen per triangle, so each size of texture meets hostile
            // corners.
            const Texture& t = tex[in.pick(static_cast<unsigned>(tex.size()))];
            fillTriangleDepth(p.data(), size.width, size.height, c, in.word());
            drawTexturedTriangle(p.data(), size.width, size.height, c, t.texels.data(), t.width, t.height);
            drawTexturedTriangleAffine(p.data(), size.width, size.height, c, t.texels.data(), t.width, t.height);
            drawTexturedTriangleClamped(p.data(), size.width, size.height, c, t.texels.data(), t.width, t.height);
            fillTriangleDepthFixed(p.data(), size.width, size.height, c, in.word());
            drawTexturedTriangleFixed(p.data(), size.width, size.height, c, t.texels.data(), t.width, t.height);
            fillTriangleFloat(c);
            // The flat fillers and the span drawers take integer ends straight from integer(),
            // extremes included.
            fillTriangleFlat(p.data(), size.width, size.height, in.integer(), in.integer(), in.integer(),
                             in.integer(), in.integer(), in.integer(), in.word());
            fillTriangleFlatFloat(p.data(), size.width, size.height, in.integer(), in.integer(), in.integer(),
                                  in.integer(), in.integer(), in.integer(), in.word());
            drawHLineClipped(p.data(), size.width, size.height, in.integer(), in.integer(), in.integer(), 1u);
            drawHLineDepth(p.data(), size.width, size.height, in.integer(), in.integer(), in.integer(),
                           in.coordinate(), in.coordinate(), 1u);
            // Both edge scanners write into the shared leftEdges and rightEdges tables, with edges
            // c0 to c1 and c1 to c2.
            scanEdge(leftEdges, rightEdges, &c[0], &c[1]);
            scanEdgeAffine(leftEdges, rightEdges, &c[1], &c[2]);
            ASSERT_TRUE(p.guardsIntact()) << n;
        }
        // Depth rows are checked only after 512-wide targets; the 700 x 400 target has rows past
        // 383.
        if (size.width == 512) {
            EXPECT_TRUE(depthRowsBelowFrameUntouched());
        }
    }
}

TEST_F(RasterFuzz, LinesStayInsideTheirBuffer)
{
    Hostile in(11);
    // On 9 x 4 and 1 x 1 targets, nearly every line starts or ends off the buffer.
    for (auto [w, h] : {std::pair{512, 384}, std::pair{9, 4}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        GuardedPixels p(w, h, 0xFF000000u);
        for (int n = 0; n < 3000; ++n) {
            drawLineAA(p.data(), in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate(), w, h,
                       in.word());
            drawLineValue(p.data(), in.integer(), in.integer(), in.integer(), in.integer(), in.word(), w, h);
            drawLineAdd(p.data(), in.integer(), in.integer(), in.integer(), in.integer(), in.word(), in.integer(),
                        w, h);
            drawThickLineClamped(p.data(), in.integer(), in.integer(), in.integer(), in.integer(), in.word(), w, h,
                                 static_cast<int>(in.pick(12)) - 2, static_cast<int>(in.pick(12)) - 2);
            drawThickLineDepth(p.data(), in.integer(), in.integer(), in.coordinate(), in.integer(), in.integer(),
                               in.coordinate(), in.word(), w, h, static_cast<int>(in.pick(12)) - 2,
                               static_cast<int>(in.pick(12)) - 2);
            ASSERT_TRUE(p.guardsIntact()) << n;
        }
    }
    // Clipping moves ends onto the window, never away from it.
    for (int n = 0; n < 20000; ++n) {
        int x0 = in.integer(), y0 = in.integer(), x1 = in.integer(), y1 = in.integer();
        // The ends are rewritten in place. Only a return of 1 is checked: both ends must then lie
        // inside. Other codes go unchecked.
        if (clipLineInt(x0, y0, x1, y1) == 1) {
            ASSERT_TRUE(insideInt(x0, y0) && insideInt(x1, y1));
        }
        float fx0 = in.coordinate(), fy0 = in.coordinate(), fx1 = in.coordinate(), fy1 = in.coordinate();
        // The result is not checked; the call must only survive NaN and infinite ends.
        clipLineFloat(fx0, fy0, fx1, fy1);
    }
}

TEST_F(RasterFuzz, SpritesAndFlaresStayInsideTheFrameAndTheirImage)
{
    Hostile in(13);
    for (auto [w, h] : {std::pair{512, 384}, std::pair{40, 30}, std::pair{600, 500}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        GuardedPixels p(w, h, 0);
        // target borrows the guarded pixels.
        Image target;
        target.setPixels(p.data());
        target.width = w;
        target.height = h;
        target.size = w * h;
        for (int n = 0; n < 1500; ++n) {
            // Each side is 1 to 70, so one-pixel sprites occur.
            Image sprite(static_cast<int>(in.pick(70)) + 1, static_cast<int>(in.pick(70)) + 1);
            for (int i = 0; i < sprite.size; ++i) {
                sprite.pixels[i] = in.word();
            }
            sprite.spriteMode = static_cast<int>(in.pick(3));
            // Two times in three, the position is -100 to 599 around the frame; otherwise it is a
            // hostile integer.
            const int x = in.pick(3) ? static_cast<int>(in.pick(700)) - 100 : in.integer();
            const int y = in.pick(3) ? static_cast<int>(in.pick(600)) - 100 : in.integer();
            // Half the time z lies from -400 to 40, which includes points behind the eye.
            const float z = in.pick(2) ? in.uniform(-400.0f, 40.0f) : in.coordinate();
            target.drawSprite(&sprite, x, y, z, in.integer());
            target.drawFlare(&sprite, x, y, in.coordinate(), in.integer());
            ASSERT_TRUE(p.guardsIntact()) << n;
        }
        // Detaches target from p's pixels before p goes out of scope.
        target.setPixels(nullptr);
        // A wider target's flare cells follow its own row pitch.
        if (w <= 512) {
            EXPECT_TRUE(depthRowsBelowFrameUntouched());
        }
    }
}

TEST_F(RasterFuzz, ClippersStayInsideTheirBuffers)
{
    Hostile in(17);
    for (int n = 0; n < 20000; ++n) {
        // Source capacity is 0 to 9. Every slot gets a hostile position, so capacity 0 gives an
        // empty polygon.
        ClipPolygon src(static_cast<int>(in.pick(10)));
        for (RenderVertex& v : src.vertices) {
            v.position.set(in.coordinate(), in.coordinate(), in.depth());
        }
        // Three times in four, the count matches capacity; otherwise it is any integer, negative
        // or far past the slots.
        src.vertexCount = in.pick(4) ? src.capacity() : in.integer();
        Plane plane;
        // The normal is not unit length, and one time in eight its z part is hostile.
        plane.normal.set(in.uniform(-1, 1), in.uniform(-1, 1), in.pick(8) ? in.uniform(-1, 1) : in.coordinate());
        plane.distance = in.pick(2) ? 0.0f : in.coordinate();
        // Output capacity is drawn apart from the input's, so it is often smaller than the clipped
        // result.
        ClipPolygon out(static_cast<int>(in.pick(10)));
        if (in.pick(2)) {
            clipPolygon(&out, &src, &plane);
        } else {
            clipPolygonWire(&out, &src, &plane);
        }
        // Only the count's range is asserted here; stray writes past the slots are left to the
        // address sanitizer.
        ASSERT_GE(out.vertexCount, 0);
        ASSERT_LE(out.vertexCount, out.capacity());
    }
}

} // namespace
