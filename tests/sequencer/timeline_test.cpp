// Scheduling, key application and compositing of the timeline.
#include <gtest/gtest.h>

#include <memory>

#include "render/depth_buffer.h"
#include "sequencer/effect_type.h"
#include "sequencer/timeline.h"
#include "support/fake_effect.h"
#include "support/pixels.h"

namespace {

// Sizes the timeline 8 x 4 and switches to external time, so each render call's argument becomes
// the time.
struct Fixture {
    Timeline timeline;
    Fixture()
    {
        timeline.setSize(8, 4);
        timeline.setLength(300.0f);
        timeline.useExternalTime();
    }
    // The timeline owns each added effect; the raw pointer returned stays valid while the fixture
    // lives.
    FakeEffect* add(uint32_t fill, float start, float end, int blend = BlendMode::Copy, int amount = 255)
    {
        auto e = std::make_unique<FakeEffect>(timeline.width, timeline.height, fill);
        e->setTimes(start, end);
        e->setBlendMode(blend);
        e->amount = amount;
        FakeEffect* raw = e.get();
        timeline.effects.push_back(std::move(e));
        return raw;
    }
};

} // namespace

TEST(Timeline, StartsEmptyAndAnswersNullOutOfRange)
{
    Timeline t;
    EXPECT_EQ(t.getEffectCount(), 0);
    EXPECT_EQ(t.screen.data, nullptr);
    EXPECT_FALSE(t.externalTime);
    // An entry added with a null effect still counts toward the total, yet getEffect returns null
    // for it.
    t.addEffect(12, nullptr);
    EXPECT_EQ(t.getEffectCount(), 1);
    EXPECT_EQ(t.getEffect(0), nullptr);
    EXPECT_EQ(t.getEffect(-1), nullptr);
    EXPECT_EQ(t.getEffect(1), nullptr);
    // The screen has no pixels until the size is set.
    t.setSize(8, 4);
    t.render(1.0f); // a null entry is skipped
}

TEST(Timeline, ExternalTimeDrivesSchedulingAndTheClock)
{
    Fixture f;
    FakeEffect* e = f.add(argb(0, 1, 2, 3), 2.0f, 4.0f);
    // Each effect is active on [start, end): 2.0 renders and 4.0 does not.
    const std::pair<float, bool> frames[] = {{1.99f, false}, {2.0f, true}, {3.99f, true}, {4.0f, false}, {12.5f, false}};
    for (const auto& [t, rendered] : frames) {
        const int before = e->renders;
        f.timeline.render(t);
        EXPECT_EQ(f.timeline.getTime(), t);
        EXPECT_EQ(e->currentTime, t) << "the current time is updated even when inactive";
        EXPECT_EQ(e->renders - before, rendered ? 1 : 0) << t;
    }
}

TEST(Timeline, OwnClockAddsTheStartTimeButTheRunWindowDoesNot)
{
    Timeline t;
    t.setSize(2, 2);
    t.setLength(1.0f);
    t.setStartTime(3.0f);
    auto e = std::make_unique<FakeEffect>(2, 2, 0);
    e->setTimes(3.0f, 1000.0f);
    FakeEffect* raw = e.get();
    t.effects.push_back(std::move(e));
    // With its own clock the timeline ignores render's argument; the effect's time is the timer
    // plus the start time of 3.
    t.render(500.0f); // the argument is not used
    EXPECT_EQ(raw->renders, 1);
    EXPECT_GE(raw->currentTime, 3.0f);
    EXPECT_LT(raw->currentTime, 100.0f);
    EXPECT_EQ(raw->currentTime, t.getTime() + 3.0f);
    // isRunning compares the timer alone, without the start time, against [0, length).
    EXPECT_EQ(t.isRunning(), 1) << "the timer's time, without the start time, is inside [0, 1)";
    t.setTime(1.0f);
    EXPECT_EQ(t.isRunning(), 0);
    t.setTime(-0.01f);
    EXPECT_EQ(t.isRunning(), 0);
    // The test expects the switch to external time to return the start time set earlier.
    EXPECT_EQ(t.useExternalTime(), 3.0f);
}

TEST(Timeline, CompositesInListOrderAndKeepsUnwrittenPixels)
{
    Fixture f;
    f.add(argb(0, 100, 10, 200), 0.0f, 10.0f, BlendMode::Copy);
    FakeEffect* second = f.add(argb(0, 200, 10, 100), 0.0f, 10.0f, BlendMode::Add, 255);
    PixelArray* screen = f.timeline.render(1.0f);
    ASSERT_EQ(screen, &f.timeline.screen);
    // 200 * 255 >> 8 = 199 added with saturation.
    EXPECT_EQ(screen->data[0], argb(0, 255, 10 + 9, 255));

    // Nothing active: the screen keeps the last frame.
    f.timeline.render(20.0f);
    // Pixel 31 is the last of the 8 x 4 screen.
    EXPECT_EQ(screen->data[31], argb(0, 255, 19, 255));

    // The amount is read after the keys are applied.
    second->addKeyInt(0.0f, 10.0f, ParamKind::Amount, 0, 0);
    f.timeline.render(1.0f);
    EXPECT_EQ(screen->data[0], argb(0, 100, 10, 200));
}

TEST(Timeline, EveryBlendModeAndTheMosaicType)
{
    struct Case {
        int blend;
        int type;
        uint32_t expected;
    };
    // Screen holds (a 9, 100, 50, 0); the effect fills (a 255, 20, 40, 60), amount 128.
    const Case cases[] = {
        {BlendMode::Copy, 0, argb(255, 20, 40, 60)},
        {BlendMode::Add, 0, argb(9, 110, 70, 30)},
        {BlendMode::Subtract, 0, argb(9, 90, 30, 0)},
        {BlendMode::Alpha, 0, argb(0, (20 * 128 + 100 * 127) >> 8, (40 * 128 + 50 * 127) >> 8, (60 * 128) >> 8)},
        {BlendMode::Difference, 0, argb(9, 28, 78, 128)},
        {BlendMode::CopyNonZero, 0, argb(255, 20, 40, 60)},
        {7, 0, argb(9, 100, 50, 0)},
        {-1, 0, argb(9, 100, 50, 0)},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case: the first effect copies the starting colour onto the
        // screen, the second then blends over it.
        Fixture f;
        FakeEffect* base = f.add(argb(9, 100, 50, 0), 0.0f, 1.0f);
        FakeEffect* e = f.add(argb(255, 20, 40, 60), 0.0f, 1.0f, c.blend, 128);
        e->setType(c.type);
        f.timeline.render(0.5f);
        EXPECT_EQ(f.timeline.screen.data[5], c.expected) << "blend " << c.blend;
        EXPECT_EQ(e->renders, 1) << "an effect that composites nothing still renders";
        EXPECT_EQ(base->renders, 1);
    }
}

TEST(Timeline, TypeElevenCompositesByTheMosaicWhateverItsBlendMode)
{
    Timeline t;
    t.setSize(512, 384);
    t.useExternalTime();
    auto base = std::make_unique<FakeEffect>(512, 384, argb(0, 255, 255, 255));
    base->setTimes(0.0f, 1.0f);
    auto mosaic = std::make_unique<FakeEffect>(512, 384, argb(0, 1, 2, 3));
    mosaic->setTimes(0.0f, 1.0f);
    mosaic->setType(EffectType::DiscoMosaic);
    for (int i = 0; i < 4; ++i) {
        auto tile = std::make_unique<PixelArray>(16, 16);
        // The four 16 x 16 tiles are filled with texel values 0, 64, 128 and 192.
        fillWith(*tile, static_cast<uint32_t>(64 * i));
        mosaic->textures.push_back(std::move(tile));
    }
    t.effects.push_back(std::move(base));
    t.effects.push_back(std::move(mosaic));
    t.render(0.5f);
    // White centres pick tile 3 (texel 192): 255 * 192 / 255 in every channel, alpha 0.
    EXPECT_EQ(t.screen.data[0], argb(0, 192, 192, 192));
    EXPECT_EQ(t.screen.data[511], argb(0, 255, 255, 255)) << "the right-hand strip is not covered";
}

// Every cell a 512 x 384 frame's writers can reach, the last row's last
// included.
TEST(Timeline, ClearsTheFramesDepthEveryFrame)
{
    Fixture f;
    // kDepthBufferSide is the row stride, so this is the last cell of row 383, the bottom row of a
    // 512 x 384 frame.
    const int lastOfFrame = 384 * kDepthBufferSide - 1;
    depthBuffer[0] = 1.0f;
    depthBuffer[lastOfFrame] = -5.0f;
    f.timeline.render(0.0f);
    // Each render resets the depth cells to 2147483648.0f.
    EXPECT_EQ(depthBuffer[0], 2147483648.0f);
    EXPECT_EQ(depthBuffer[lastOfFrame], 2147483648.0f);
}

// In the half second before an effect starts, the timeline reads through
// its memory a share a frame, as much as the time gone by; out of that
// window it reads none, and starts over when the window comes round again.
TEST(Timeline, ReadsAnEffectsMemoryInTheHalfSecondBeforeItStarts)
{
    Fixture f;
    PixelArray picture(100, 10);
    FakeEffect* e = f.add(argb(0, 1, 2, 3), 2.0f, 4.0f);
    e->setTexture(&picture);
    // The 100 x 10 picture holds 1000 pixels, 4000 bytes.
    const size_t bytes = 1000 * sizeof(uint32_t);
    // The window is 1.5 to 2.0: at 1.75, 0.25 of 0.5 seconds have passed, half the bytes; 1.625
    // goes back in time and reads no more; 2.0 and 3.0 lie outside the window and keep the count;
    // 0.5 resets it; 1.875 reads 0.375 of 0.5, three quarters.
    const std::pair<float, size_t> frames[] = {
        {1.0f, 0}, {1.75f, bytes / 2}, {1.625f, bytes / 2}, {2.0f, bytes / 2}, {3.0f, bytes / 2},
        {0.5f, 0}, {1.875f, bytes * 3 / 4},
    };
    for (const auto& [t, read] : frames) {
        f.timeline.render(t);
        EXPECT_EQ(e->warmedBytes, read) << t;
    }
}
