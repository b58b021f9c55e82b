// Which pixels each effect draws into: a buffer of its own only where its
// pixels outlast a frame; else the buffer the effects share, the screen
// itself (copy-composited effects) or an image's texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "effects/fx_2d_tunnel.h"
#include "effects/fx_blur.h"
#include "effects/fx_disco_mosaic.h"
#include "effects/fx_fill_color.h"
#include "effects/fx_fractal.h"
#include "effects/fx_grid_expander.h"
#include "effects/fx_image.h"
#include "effects/fx_lights.h"
#include "effects/fx_noise.h"
#include "effects/fx_screen.h"
#include "effects/fx_sticks.h"
#include "render/depth_buffer.h"
#include "render/frustum.h"
#include "render/fx_3ds.h"
#include "sequencer/effect_rvp.h"
#include "sequencer/effect_type.h"
#include "sequencer/shared_random.h"
#include "sequencer/timeline.h"
#include "support/pixels.h"

namespace {

constexpr int kW = 512;
constexpr int kH = 384;

// Textures with something different in every texel.
struct Textures {
    PixelArray frame{kW, kH};
    PixelArray frameToo{kW, kH};
    PixelArray square{256, 256};
    PixelArray small{16, 16};
    Textures()
    {
        std::mt19937 rng(5);
        for (PixelArray* p : {&frame, &frameToo, &square, &small}) {
            fillRandom(*p, rng);
        }
    }
};

enum class Where { Own, Shared, Screen, Texture };

struct Case {
    std::string what;
    int type;
    std::function<void(Effect&, Textures&)> setUp;
    int blend;
    Where where;
};

void textured(Effect& e, PixelArray& t) { e.setTexture(&t); }

std::vector<Case> cases()
{
    using namespace BlendMode;
    auto none = [](Effect&, Textures&) {};
    auto frame = [](Effect& e, Textures& t) { textured(e, t.frame); };
    auto square = [](Effect& e, Textures& t) { textured(e, t.square); };
    auto grid = [](int flags) {
        return [flags](Effect& e, Textures& t) {
            textured(e, t.square);
            e.setInt(ParamKind::Flags, flags);
        };
    };
    return {
        {"fill, copied", EffectType::FillColor, none, Copy, Where::Screen},
        {"fill, added", EffectType::FillColor, none, Add, Where::Shared},
        {"noise", EffectType::Noise, none, Add, Where::Shared},
        {"noise, copied", EffectType::Noise, none, Copy, Where::Screen},
        {"noise of modulus 0", EffectType::Noise, [](Effect& e, Textures&) { e.param1 = 0; }, Add, Where::Own},
        {"noise with a modulus key", EffectType::Noise,
         [](Effect& e, Textures&) { e.addKeyInt(2.0f, 3.0f, ParamKind::Param1, 0, 0); }, Add, Where::Own},
        {"image", EffectType::Image, frame, Alpha, Where::Texture},
        {"image, copied", EffectType::Image, frame, Copy, Where::Texture},
        {"image of a small texture", EffectType::Image, [](Effect& e, Textures& t) { textured(e, t.small); }, Alpha,
         Where::Own},
        {"image without a texture", EffectType::Image, none, Alpha, Where::Own},
        {"swirl grid", EffectType::GridExpander, grid(4), Add, Where::Shared},
        {"ray-cast grid, copied", EffectType::GridExpander, grid(2), Copy, Where::Screen},
        {"cylinder grid", EffectType::GridExpander, grid(1), Subtract, Where::Shared},
        {"tunnel, copied", EffectType::Tunnel, square, Copy, Where::Screen},
        {"tunnel without a texture", EffectType::Tunnel, none, Copy, Where::Own},
        {"scene", EffectType::Scene3ds, none, CopyNonZero, Where::Shared},
        {"scene, copied", EffectType::Scene3ds, none, Copy, Where::Screen},
        {"lights", EffectType::Lights, square, Add, Where::Shared},
        {"mosaic", EffectType::DiscoMosaic, none, Copy, Where::Shared},
        {"fractal", EffectType::Fractal, none, Copy, Where::Own},
        {"sticks", EffectType::Sticks, none, Add, Where::Own},
        {"screen", EffectType::Screen, none, Copy, Where::Own},
        {"blur", EffectType::Blur, none, Copy, Where::Own},
    };
}

// The effect as the factory makes it, set up.
Effect* addCase(Timeline& timeline, const Case& c, Textures& textures)
{
    timeline.addEffect(c.type, nullptr);
    Effect* e = timeline.getEffect(timeline.getEffectCount() - 1);
    c.setUp(*e, textures);
    e->setBlendMode(c.blend);
    return e;
}

// The classes' shared animation state as a fresh process has it.
void restartSharedState()
{
    seedSharedRand(1);
    lightsPhase = 0.0f;
    sticksPhase = 0.0f;
    fractalView = FractalView{};
}

void renderAt(Effect& e, float t)
{
    clearDepthBuffer();
    e.isActive(t);
    e.applyKeys();
    e.render();
}

} // namespace

// The ground for sharing: an effect drawn into a buffer of its own that
// holds one set of pixels, and the same effect drawn into one holding
// others, come out the same exactly when it does not keep its own. The
// mosaic is left out: it draws nothing, and its compositing reads the screen
// alone.
TEST(EffectBuffers, WhatIsSharedDoesNotDependOnThePixelsLeftInTheBuffer)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    Textures textures;
    for (const Case& c : cases()) {
        if (c.type == EffectType::DiscoMosaic || c.type == EffectType::Fractal) {
            continue;
        }
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> drawn[2];
        for (int k = 0; k < 2; ++k) {
            // Made and set up as the factory and the script do, then given a
            // buffer of its own full of one value or the other.
            Timeline timeline;
            timeline.setSize(kW, kH);
            Effect* e = addCase(timeline, c, textures);
            e->setTimes(0.0f, 10.0f);
            e->ownPixels();
            const uint32_t left = k == 0 ? 0xDEADBEEFu : 0x01234567u;
            fillWith(*e, left);
            if (FX_3ds* scene = asFx3ds(e)) {
                std::fill_n(scene->target->pixels, scene->target->size, left);
            }
            restartSharedState();
            renderAt(*e, 2.5f);
            drawn[k].assign(e->data, e->data + e->count);
        }
        EXPECT_EQ(drawn[0] == drawn[1], c.where != Where::Own);
    }
}

// The fractal keeps its own buffer although the views the demo could reach
// leave no pixel undrawn: a point far enough right of the set keeps its
// pixel.
TEST(EffectBuffers, TheFractalLeavesPointsOutsideItsRangeUndrawn)
{
    FX_Fractal fractal(4, 2);
    fillWith(fractal, 0xDEADBEEFu);
    fractalView = FractalView{};
    fractalView.halfWidth = -10.0;
    fractal.render();
    EXPECT_EQ(fractal.data[0], 0xDEADBEEFu) << "cx >= 4 at the left edge of the turned view";
    fractalView = FractalView{};
}

TEST(EffectBuffers, EachEffectDrawsWhereItsClassAndSettingsAllow)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    Textures textures;
    Timeline timeline;
    timeline.setSize(kW, kH);
    timeline.useExternalTime();
    const std::vector<Case> all = cases();
    std::vector<Effect*> made;
    for (const Case& c : all) {
        made.push_back(addCase(timeline, c, textures));
    }
    // Nothing is active; the first frame assigns the buffers all the same.
    timeline.render(1.0f);

    const uint32_t* shared = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].what);
        const Effect* e = made[i];
        ASSERT_NE(e->data, nullptr);
        switch (all[i].where) {
        case Where::Screen: EXPECT_EQ(e->data, timeline.screen.data); break;
        case Where::Texture: EXPECT_EQ(e->data, e->texture->data); break;
        case Where::Shared:
            if (shared == nullptr) {
                shared = e->data;
            }
            EXPECT_EQ(e->data, shared);
            EXPECT_NE(e->data, timeline.screen.data);
            break;
        case Where::Own:
            for (size_t j = 0; j < made.size(); ++j) {
                if (j != i) {
                    EXPECT_NE(e->data, made[j]->data) << "shares with " << all[j].what;
                }
            }
            EXPECT_NE(e->data, timeline.screen.data);
            break;
        }
        if (const FX_3ds* scene = asFx3ds(made[i])) {
            EXPECT_EQ(scene->target->getPixels(), e->data) << "the target is the output";
        }
    }
}

// The frames of a timeline whose effects share buffers and draw into the
// screen are those of the same effects each drawing into its own buffer
// (a timeline given ready-made effects leaves their buffers alone).
TEST(EffectBuffers, SharingChangesNoFrame)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    Textures textures;
    // Overlapping windows, and copies over earlier effects' pixels.
    struct Row {
        size_t caseIndex;
        float start;
        float end;
    };
    const std::vector<Case> all = cases();
    auto find = [&](const std::string& what) {
        return static_cast<size_t>(std::find_if(all.begin(), all.end(), [&](const Case& c) { return c.what == what; }) -
                                   all.begin());
    };
    const Row rows[] = {
        {find("fill, copied"), 0.0f, 2.0f},      {find("noise"), 0.5f, 3.0f},
        {find("tunnel, copied"), 1.0f, 4.0f},    {find("image"), 0.0f, 4.0f},
        {find("swirl grid"), 2.0f, 4.0f},        {find("scene"), 1.5f, 3.5f},
        {find("mosaic"), 2.5f, 3.0f},            {find("ray-cast grid, copied"), 3.0f, 4.0f},
        {find("fill, added"), 0.0f, 4.0f},       {find("noise of modulus 0"), 0.0f, 4.0f},
    };
    Timeline sharing;
    Timeline owning;
    std::vector<std::unique_ptr<Timeline>> makers; // a scene's target stays in its maker's buffer
    for (Timeline* t : {&sharing, &owning}) {
        t->setSize(kW, kH);
        t->useExternalTime();
    }
    for (const Row& r : rows) {
        ASSERT_LT(r.caseIndex, all.size());
        const Case& c = all[r.caseIndex];
        addCase(sharing, c, textures)->setTimes(r.start, r.end);
        // The same class, made directly with a buffer of its own.
        Timeline& maker = *makers.emplace_back(std::make_unique<Timeline>());
        maker.setSize(kW, kH);
        Effect* e = addCase(maker, c, textures);
        e->setTimes(r.start, r.end);
        e->ownPixels();
        owning.effects.push_back(std::move(maker.effects.back()));
        if (c.type == EffectType::DiscoMosaic) {
            for (Effect* mosaic : {sharing.getEffect(sharing.getEffectCount() - 1), e}) {
                for (int k = 0; k < 4; ++k) {
                    auto tile = std::make_unique<PixelArray>(16, 16);
                    fillWith(*tile, 0x00406080u * static_cast<uint32_t>(k + 1));
                    mosaic->textures.push_back(std::move(tile));
                }
            }
        }
    }
    for (float t = 0.0f; t < 4.0f; t += 0.25f) {
        seedSharedRand(1);
        const PixelArray* a = sharing.render(t);
        seedSharedRand(1);
        const PixelArray* b = owning.render(t);
        ASSERT_TRUE(std::equal(a->data, a->data + a->count, b->data)) << "at " << t;
    }
}

namespace {

// One effect of a timeline in the table below: what the factory makes, and
// how the script sets it up.
struct Made {
    int type;
    int blend;
    std::function<void(Effect&, Textures&)> setUp;
};

Effect* addMade(Timeline& timeline, const Made& m, Textures& textures)
{
    timeline.addEffect(m.type, nullptr);
    Effect* e = timeline.getEffect(timeline.getEffectCount() - 1);
    e->setTimes(0.0f, 10.0f);
    e->setBlendMode(m.blend);
    m.setUp(*e, textures);
    return e;
}

// A timeline of effects each made with a buffer of its own, which it
// leaves alone: the frames every effect drawing into its own buffer gives.
struct OwningTimeline {
    Timeline timeline;
    std::vector<std::unique_ptr<Timeline>> makers; // a scene's target stays in its maker's buffer

    OwningTimeline(const std::vector<Made>& made, Textures& textures)
    {
        timeline.setSize(kW, kH);
        timeline.useExternalTime();
        for (const Made& m : made) {
            Timeline& maker = *makers.emplace_back(std::make_unique<Timeline>());
            maker.setSize(kW, kH);
            addMade(maker, m, textures)->ownPixels();
            timeline.effects.push_back(std::move(maker.effects.back()));
        }
    }
};

// A frame at t from the same point of the shared sequence.
const PixelArray& frameAt(Timeline& timeline, float t)
{
    seedSharedRand(1);
    return *timeline.render(t);
}

void expectSameFrames(const PixelArray& a, const PixelArray& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    const auto mismatch = std::mismatch(a.data, a.data + a.count, b.data);
    EXPECT_EQ(mismatch.first, a.data + a.count)
        << "first differing pixel " << (mismatch.first - a.data) << ": " << std::hex << *mismatch.first << " for "
        << *mismatch.second;
}

auto fillOf(uint32_t colour)
{
    return [colour](Effect& e, Textures&) { e.setInt(ParamKind::Colour, static_cast<int>(colour)); };
}

void giveTiles(Effect& e)
{
    for (int k = 0; k < 4; ++k) {
        auto tile = std::make_unique<PixelArray>(16, 16);
        fillWith(*tile, 0x00406080u * static_cast<uint32_t>(k + 1));
        e.textures.push_back(std::move(tile));
    }
}

} // namespace

// Settings changed after the first frame. The next frames are those of the
// same calls on effects that each keep a buffer of their own; for an effect
// that keeps nothing from frame to frame but whose own buffer would have
// kept an earlier picture (an image given a smaller texture, a tunnel
// without one), those of effects set up that way from the start. No effect
// writes into pixels it does not own (the sanitizer build catches a write
// into a freed screen), and once a change is followed, later frames move no
// effect's pixels.
TEST(EffectBuffers, SettingsChangedAfterTheFirstFrameAreFollowed)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    using namespace BlendMode;
    enum Reference { SameCalls, SetUpSo };
    struct Row {
        std::string what;
        std::vector<Made> made;
        std::function<void(Timeline&, Textures&)> change; // made alike on every timeline
        Reference reference;
        std::function<void(const PixelArray&, const Textures&)> check; // of the frame after the change
    };
    const auto nothing = [](Effect&, Textures&) {};
    const auto second = [](Timeline& t) { return t.getEffect(1); };
    const auto unchanged = [](const PixelArray& texture, const std::vector<uint32_t>& before) {
        return std::equal(texture.data, texture.data + texture.count, before.begin(), before.end());
    };
    const std::vector<Row> rows = {
        {"a second setSize, to a larger size",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Scene3ds, Copy, nothing},
          {EffectType::FillColor, Add, fillOf(0x304050)}},
         [](Timeline& t, Textures&) { t.setSize(640, 480); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.count, 640 * 480); }},
        {"the same size set again",
         {{EffectType::FillColor, Copy, fillOf(0x101010)}, {EffectType::FillColor, Add, fillOf(0x304050)}},
         [](Timeline& t, Textures&) { t.setSize(kW, kH); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.data[1000], 0x3F4F5Fu); }},
        {"an image's texture swapped",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Image, Copy, [](Effect& e, Textures& t) { e.setTexture(&t.frame); }}},
         [&](Timeline& t, Textures& tx) { second(t)->setTexture(&tx.frameToo); }, SameCalls,
         [](const PixelArray& frame, const Textures& tx) {
             EXPECT_TRUE(std::equal(frame.data, frame.data + frame.count, tx.frameToo.data));
         }},
        {"an image's texture swapped for a smaller one",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Image, Alpha, [](Effect& e, Textures& t) { e.setTexture(&t.frame); }}},
         [&](Timeline& t, Textures& tx) { second(t)->setTexture(&tx.small); }, SetUpSo, nullptr},
        {"copy to add",
         {{EffectType::FillColor, Copy, fillOf(0x101010)}, {EffectType::FillColor, Copy, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) { second(t)->setBlendMode(Add); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.data[0], 0x3F4F5Fu); }},
        {"add to copy",
         {{EffectType::FillColor, Copy, fillOf(0x101010)}, {EffectType::FillColor, Add, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) { second(t)->setBlendMode(Copy); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.data[0], 0x304050u); }},
        {"type 11 given to a fill",
         {{EffectType::FillColor, Copy, fillOf(0x101010)}, {EffectType::FillColor, Copy, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) {
             second(t)->setType(EffectType::DiscoMosaic);
             giveTiles(*second(t));
         },
         SameCalls,
         [](const PixelArray& frame, const Textures&) {
             EXPECT_EQ(frame.data[kW * kH - 1], 0x101010u) << "outside the mosaic's cells";
         }},
        {"another type given to the mosaic",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::DiscoMosaic, Add, [](Effect& e, Textures&) { giveTiles(e); }},
          {EffectType::FillColor, Add, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) { second(t)->setType(EffectType::Screen); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.data[0], 0x3F4F5Fu); }},
        {"a copied noise's modulus set to 0",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Noise, Copy, nothing},
          {EffectType::FillColor, Add, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) { second(t)->setInt(ParamKind::Param1, 0); }, SameCalls, nullptr},
        {"an added noise's modulus set to 0",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Noise, Add, [](Effect& e, Textures&) { e.setInt(ParamKind::Colour, 0x00FF00); }},
          {EffectType::FillColor, Add, fillOf(0x304050)}},
         [&](Timeline& t, Textures&) { second(t)->setInt(ParamKind::Param1, 0); }, SameCalls, nullptr},
        {"a key of modulus 0 added to a noise",
         {{EffectType::FillColor, Copy, fillOf(0x101010)}, {EffectType::Noise, Copy, nothing}},
         [&](Timeline& t, Textures&) { second(t)->addKeyInt(2.0f, 3.0f, ParamKind::Param1, 0, 0); }, SameCalls,
         nullptr},
        {"a copied tunnel given the screen as its texture",
         {{EffectType::Image, Copy, [](Effect& e, Textures& t) { e.setTexture(&t.frame); }},
          {EffectType::Tunnel, Copy, [](Effect& e, Textures& t) { e.setTexture(&t.square); }}},
         [&](Timeline& t, Textures&) { second(t)->setTexture(&t.screen); }, SameCalls, nullptr},
        {"an image given another effect's pixels as its texture",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::FillColor, Add, fillOf(0x304050)},
          {EffectType::FillColor, Add, fillOf(0x000080)},
          {EffectType::Image, Copy, [](Effect& e, Textures& t) { e.setTexture(&t.frame); }}},
         [&](Timeline& t, Textures&) { t.getEffect(3)->setTexture(t.getEffect(1)); }, SameCalls,
         [](const PixelArray& frame, const Textures&) { EXPECT_EQ(frame.data[0], 0x304050u); }},
        {"a tunnel's texture taken away",
         {{EffectType::FillColor, Copy, fillOf(0x101010)},
          {EffectType::Tunnel, Copy, [](Effect& e, Textures& t) { e.setTexture(&t.square); }}},
         [&](Timeline& t, Textures&) { second(t)->setTexture(nullptr); }, SetUpSo, nullptr},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Textures textures;
        const std::vector<uint32_t> frameTexture(textures.frame.data, textures.frame.data + textures.frame.count);
        Timeline placing;
        placing.setSize(kW, kH);
        placing.useExternalTime();
        for (const Made& m : row.made) {
            addMade(placing, m, textures);
        }
        OwningTimeline sameCalls(row.made, textures);
        OwningTimeline setUpSo(row.made, textures);
        Timeline& reference = row.reference == SameCalls ? sameCalls.timeline : setUpSo.timeline;
        row.change(setUpSo.timeline, textures);

        {
            SCOPED_TRACE("first frame");
            expectSameFrames(frameAt(placing, 1.0f), frameAt(sameCalls.timeline, 1.0f));
        }
        row.change(placing, textures);
        row.change(sameCalls.timeline, textures);
        {
            SCOPED_TRACE("after the change");
            const PixelArray& frame = frameAt(placing, 2.0f);
            frameAt(sameCalls.timeline, 2.0f);
            frameAt(setUpSo.timeline, 2.0f);
            expectSameFrames(frame, reference.screen);
            if (row.check) {
                row.check(frame, textures);
            }
            EXPECT_TRUE(unchanged(textures.frame, frameTexture)) << "a texture was written over";
        }

        std::vector<const uint32_t*> placed;
        for (int i = 0; i < placing.getEffectCount(); ++i) {
            placed.push_back(placing.getEffect(i)->data);
        }
        {
            SCOPED_TRACE("a frame later");
            const PixelArray& frame = frameAt(placing, 2.5f);
            frameAt(sameCalls.timeline, 2.5f);
            frameAt(setUpSo.timeline, 2.5f);
            expectSameFrames(frame, reference.screen);
        }
        for (int i = 0; i < placing.getEffectCount(); ++i) {
            EXPECT_EQ(placing.getEffect(i)->data, placed[static_cast<size_t>(i)]) << "effect " << i << " moved";
        }
    }
}
