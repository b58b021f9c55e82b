// The span loops of every instruction set against the plain ones, bit for
// bit: random runs built to take every path of the eight-wide stepping
// (values that stay in one binade, cross binades or zero, rounding ties,
// NaN and infinities, runs of every length around multiples of eight), and
// whole triangles drawn through each table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "render/depth_buffer.h"
#include "render/span_kernels.h"
#include "render/triangle_fillers.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tables to check against the plain loops; empty when the processor
// runs none but those.
std::vector<const SpanKernels*> wideKernels()
{
    std::vector<const SpanKernels*> k;
    if (avx2SpanKernels() != nullptr) {
        k.push_back(avx2SpanKernels());
    }
    return k;
}

class Inputs {
public:
    explicit Inputs(unsigned seed) : rng_(seed) {}

    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    uint32_t word() { return static_cast<uint32_t>(rng_()); }

    // A start and a per-pixel step for one of q, u, v.
    void stepped(float& start, float& step)
    {
        switch (pick(10)) {
        case 0: // crosses zero and many binades on the way
            start = uniform(-1.0f, 1.0f);
            step = uniform(-0.1f, 0.1f);
            break;
        case 1: { // every step a rounding tie: half a unit in the last place
            start = std::ldexp(uniform(1.0f, 2.0f), static_cast<int>(pick(20)) - 10);
            const float ulp = std::nextafter(start, kInf) - start;
            step = (pick(2) ? 0.5f : 1.5f) * ulp * (pick(2) ? 1.0f : -1.0f);
            break;
        }
        case 2: // just below a power of two, stepping up across it
            start = std::nextafter(std::ldexp(1.0f, static_cast<int>(pick(10))), 0.0f);
            step = std::ldexp(1.0f, -static_cast<int>(pick(30)));
            break;
        case 3:
            start = special();
            step = pick(2) ? special() : uniform(-1.0f, 1.0f);
            break;
        case 4:
            start = uniform(-3.0f, 3.0f);
            step = pick(2) ? 0.0f : -0.0f;
            break;
        case 5: // huge steps
            start = uniform(-1e30f, 1e30f);
            step = uniform(-1e30f, 1e30f);
            break;
        default: // as a receding plane gives them
            start = uniform(-2.0f, -1e-3f);
            step = start * uniform(-0.02f, 0.02f);
            break;
        }
    }

    float special()
    {
        const float values[] = {kNaN, kInf, -kInf, 0.0f, -0.0f, 1e-40f, -1e-40f, 3.4e38f};
        return values[pick(sizeof values / sizeof values[0])];
    }

    int length()
    {
        const int lengths[] = {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 100, 250};
        return pick(3) ? static_cast<int>(pick(20)) : lengths[pick(sizeof lengths / sizeof lengths[0])];
    }

private:
    std::mt19937 rng_;
};

// Rows of pixels and depth cells with room to spare at both ends: a run
// starts a few cells in and the cells past its end must stay as they were.
constexpr int kRowCells = 320;
constexpr int kRows = 12;

struct Buffers {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(kRowCells * kRows);
    std::vector<float> depth = std::vector<float>(kRowCells * kRows);

    bool operator==(const Buffers& o) const
    {
        return pixels == o.pixels && std::memcmp(depth.data(), o.depth.data(), depth.size() * sizeof(float)) == 0;
    }
};

// The q values the plain loop gives a run, to put equal depths in its way.
std::vector<float> steppedValues(float q, float dq, int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(q);
        q += dq;
    }
    return v;
}

// Random runs, one per row, over depth cells that are empty, nearer,
// farther, equal to the run's own or not a number, or all nearer than any
// but one.
std::vector<SpanRun> randomRuns(Inputs& in, Buffers& b)
{
    for (uint32_t& p : b.pixels) {
        p = in.word();
    }
    std::vector<SpanRun> runs;
    for (int r = 0; r < kRows; ++r) {
        SpanRun run{};
        const int offset = static_cast<int>(in.pick(5));
        run.line = b.pixels.data() + r * kRowCells + offset;
        run.depth = b.depth.data() + r * kRowCells + offset;
        run.count = in.length();
        in.stepped(run.at.q, run.step.q);
        in.stepped(run.at.u, run.step.u);
        in.stepped(run.at.v, run.step.v);
        const std::vector<float> own = steppedValues(run.at.q, run.step.q, kRowCells - offset);
        for (int x = 0; x < kRowCells - offset; ++x) {
            float& d = run.depth[x];
            switch (in.pick(6)) {
            case 0:
                d = own[x];
                break;
            case 1:
                d = kNaN;
                break;
            case 2:
                d = in.uniform(-3.0f, 3.0f);
                break;
            default:
                d = kDepthEmpty;
                break;
            }
        }
        if (run.count > 0 && in.pick(4) == 0) {
            // Every cell nearer than anything but one, just behind the
            // run's own value there: that pixel alone is drawn, wherever it
            // lies.
            std::fill(run.depth, run.depth + (kRowCells - offset), -kInf);
            const int k = static_cast<int>(in.pick(static_cast<unsigned>(run.count)));
            run.depth[k] = std::nextafter(own[k], kInf);
        }
        runs.push_back(run);
    }
    return runs;
}

// The same runs moved onto another copy of the buffers.
std::vector<SpanRun> movedTo(std::vector<SpanRun> runs, const Buffers& from, Buffers& to)
{
    for (SpanRun& run : runs) {
        run.line = to.pixels.data() + (run.line - from.pixels.data());
        run.depth = to.depth.data() + (run.depth - from.depth.data());
    }
    return runs;
}

struct Texture {
    int width, height;
    std::vector<uint32_t> texels;

    SpanTexture forRuns() const
    {
        return SpanTexture{texels.data(), width, width - 1, height - 1, static_cast<float>(width),
                           static_cast<float>(height)};
    }
};

// Power-of-two sizes and others (whose masked indices scramble but stay
// inside), an eighth of the texels transparent.
std::vector<Texture> textures(Inputs& in)
{
    std::vector<Texture> t;
    for (auto [w, h] : {std::pair{256, 256}, std::pair{64, 8}, std::pair{1, 1}, std::pair{3, 5}, std::pair{1024, 2}}) {
        t.push_back({w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)});
        for (uint32_t& texel : t.back().texels) {
            texel = in.pick(8) == 0 ? kTransparentTexel : in.word();
        }
    }
    return t;
}

// Random runs drawn by each wide table and by the plain one, from the same
// buffers: draw(kernels, runs) draws them through one table, after
// prepare(inputs) has chosen what the trial draws with.
template <typename Prepare, typename Draw>
void compareWithPlainLoop(unsigned seed, Prepare&& prepare, Draw&& draw)
{
    const std::vector<const SpanKernels*> wide = wideKernels();
    if (wide.empty()) {
        GTEST_SKIP() << "the processor runs only the plain loops";
    }
    Inputs in(seed);
    for (int trial = 0; trial < 3000; ++trial) {
        Buffers start;
        const std::vector<SpanRun> runs = randomRuns(in, start);
        prepare(in);
        Buffers plain = start;
        draw(scalarSpanKernels(), movedTo(runs, start, plain).data());
        for (const SpanKernels* kernels : wide) {
            Buffers out = start;
            draw(*kernels, movedTo(runs, start, out).data());
            ASSERT_TRUE(out == plain) << kernels->name << ", trial " << trial;
        }
    }
}

} // namespace

TEST(SpanKernels, TexturedRunsMatchThePlainLoopBitForBit)
{
    Inputs texelSource(3);
    const std::vector<Texture> texs = textures(texelSource);
    const Texture* tex = nullptr;
    compareWithPlainLoop(
        3, [&](Inputs& in) { tex = &texs[in.pick(static_cast<unsigned>(texs.size()))]; },
        [&](const SpanKernels& kernels, const SpanRun* runs) { kernels.textured(runs, kRows, tex->forRuns()); });
}

TEST(SpanKernels, SolidRunsMatchThePlainLoopBitForBit)
{
    uint32_t colour = 0;
    compareWithPlainLoop(
        4, [&](Inputs& in) { colour = in.word(); },
        [&](const SpanKernels& kernels, const SpanRun* runs) { kernels.solid(runs, kRows, colour); });
}

// The plain loop's own rules, on runs long enough for every table's own
// loop: the depth test first, transparent texels skipped, equal depths kept,
// the texel index wrapped by the masks.
TEST(SpanKernels, EveryTableDrawsTheRulesOfThePixelStep)
{
    const uint32_t texels[4] = {0x11111111u, kTransparentTexel, 0x33333333u, 0x00000000u};
    const SpanTexture texture{texels, 4, 3, 0, 4.0f, 1.0f};
    std::vector<const SpanKernels*> all = wideKernels();
    all.push_back(&scalarSpanKernels());
    for (const SpanKernels* kernels : all) {
        SCOPED_TRACE(kernels->name);
        // z = -1 everywhere (q = -1); in the first run u steps a quarter of
        // the texture per pixel from 0, so pixel k samples texel k & 3; the
        // second run has u = -0.25, which wraps to texel 3.
        std::vector<uint32_t> line(17, 7u);
        std::vector<float> depth(17, kDepthEmpty);
        depth[2] = -1.0f;
        depth[3] = -2.0f;
        const SpanValues along{-0.25f, 0.0f, 0.0f, 0.0f};
        const SpanRun runs[2] = {{line.data(), depth.data(), 16, {-0.0f, 0.0f, 0.0f, -1.0f}, along},
                                 {line.data() + 16, depth.data() + 16, 1, {0.25f, 0.0f, 0.0f, -1.0f}, {}}};
        kernels->textured(runs, 2, texture);
        for (int k = 0; k < 17; ++k) {
            // Texel 1 is transparent, pixel 2 meets an equal depth and pixel
            // 3 a nearer one; texel 0x00000000 is drawn.
            const int texel = k < 16 ? k & 3 : 3;
            const bool drawn = texel != 1 && k != 2 && k != 3;
            EXPECT_EQ(line[k], drawn ? texels[texel] : 7u) << k;
            EXPECT_EQ(depth[k], drawn ? -1.0f : (k == 2 ? -1.0f : k == 3 ? -2.0f : kDepthEmpty)) << k;
        }
    }
}

// Whole triangles, on and off the frame, through each table: the same frame
// and the same depth buffer, also where the frame is its own texture.
TEST(SpanKernels, TrianglesDrawTheSameThroughEveryTable)
{
    const std::vector<const SpanKernels*> wide = wideKernels();
    if (wide.empty()) {
        GTEST_SKIP() << "the processor runs only the plain loops";
    }
    Inputs in(5);
    const std::vector<Texture> texs = textures(in);
    struct Triangle {
        RenderVertex c[3];
        size_t texture;
        uint32_t colour;
    };
    std::vector<Triangle> triangles(600);
    for (Triangle& t : triangles) {
        for (RenderVertex& v : t.c) {
            const bool far = in.pick(10) == 0;
            v.position.set(far ? in.uniform(-2000.0f, 2000.0f) : in.uniform(-20.0f, 530.0f),
                           far ? in.uniform(-2000.0f, 2000.0f) : in.uniform(-20.0f, 400.0f),
                           in.uniform(-300.0f, -0.05f));
            v.position.uv.set(in.uniform(-4.0f, 4.0f), in.uniform(-4.0f, 4.0f));
        }
        t.texture = in.pick(static_cast<unsigned>(texs.size()));
        t.colour = in.word();
    }
    const auto draw = [&](const SpanKernels& kernels, std::vector<uint32_t>& frame, std::vector<float>& depth) {
        useSpanKernels(kernels);
        clearDepthBuffer();
        frame.assign(512 * 384, 0x55555555u);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const Triangle& t = triangles[i];
            const Texture& tex = texs[t.texture];
            if (i % 3 == 0) {
                fillTriangleDepth(frame.data(), 512, 384, t.c, t.colour);
            } else if (i % 7 == 0) {
                // The frame as its own texture, read while it is drawn.
                drawTexturedTriangle(frame.data(), 512, 384, t.c, frame.data() + 512 * 64, 512, 256);
            } else {
                drawTexturedTriangle(frame.data(), 512, 384, t.c, tex.texels.data(), tex.width, tex.height);
            }
        }
        depth.assign(depthBuffer, depthBuffer + kDepthBufferSide * kDepthBufferSide);
    };
    // Seventh, so drawn with the frame as its texture: every pixel samples
    // the pixel left of it, drawn just before.
    Triangle smear{};
    const std::tuple<int, float, float> smearCorners[] = {
        {0, 100.0f, 200.0f}, {1, 300.0f, 210.0f}, {2, 120.0f, 260.0f}};
    for (auto [k, x, y] : smearCorners) {
        smear.c[k].position.set(x, y, -1.0f);
        smear.c[k].position.uv.set((x - 0.5f) / 512.0f, (y - 64.0f + 0.5f) / 256.0f);
    }
    triangles.insert(triangles.begin() + 7, smear);
    const SpanKernels& original = spanKernels();
    std::vector<uint32_t> plainFrame;
    std::vector<float> plainDepth;
    draw(scalarSpanKernels(), plainFrame, plainDepth);
    for (const SpanKernels* kernels : wide) {
        std::vector<uint32_t> frame;
        std::vector<float> depth;
        draw(*kernels, frame, depth);
        EXPECT_EQ(frame, plainFrame) << kernels->name;
        EXPECT_EQ(std::memcmp(depth.data(), plainDepth.data(), depth.size() * sizeof(float)), 0) << kernels->name;
    }
    useSpanKernels(original);
    EXPECT_NE(plainFrame, std::vector<uint32_t>(512 * 384, 0x55555555u));
}
