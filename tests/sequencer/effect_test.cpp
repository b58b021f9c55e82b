// Effect parameters and their keys.
#include <gtest/gtest.h>

#include "sequencer/effect.h"
#include "support/fake_effect.h"

namespace {

// Runs one frame's key pass at time t.
void frameAt(Effect& e, float t)
{
    // isActive stores t as the current time even when it returns false, and applyKeys then
    // evaluates the keys at that time.
    e.isActive(t);
    e.applyKeys();
}

} // namespace

TEST(EffectRvp, DefaultsAndSetters)
{
    EffectRvp p;
    // The defaults are colour 0, amount 255 and vector w = 1.
    EXPECT_EQ(p.colour, 0);
    EXPECT_EQ(p.amount, 255);
    EXPECT_EQ(p.vecA.w, 1.0f);
    p.setInt(ParamKind::Colour, 0x123456);
    p.setInt(ParamKind::Param1, 7);
    p.setInt(ParamKind::Amount, 9);
    p.setInt(ParamKind::Flags, 4);
    p.setInt(ParamKind::Time, 99); // ignored
    p.setInt(ParamKind::VecB, 99); // ignored
    EXPECT_EQ(p.colour, 0x123456);
    EXPECT_EQ(p.param1, 7);
    EXPECT_EQ(p.amount, 9);
    EXPECT_EQ(p.flags, 4);
    EXPECT_EQ(p.time, 0.0f);
    p.setFloat(ParamKind::Time, 2.5f);
    p.setFloat(ParamKind::Param11, 1.5f);
    p.setFloat(ParamKind::Amount, 3.0f); // ignored
    EXPECT_EQ(p.time, 2.5f);
    EXPECT_EQ(p.param11, 1.5f);
    EXPECT_EQ(p.amount, 9);
    Vector3 v(1, 2, 3);
    v.uv = Vector2(4, 5);
    v.w = 7;
    p.setVector(ParamKind::VecB, v);
    p.setVector(ParamKind::Param6, Vector3(9, 9, 9)); // ignored
    EXPECT_EQ(p.vecB.uv.y, 5.0f);
    EXPECT_EQ(p.vecB.w, 7.0f);
    EXPECT_EQ(p.vecA.x, 0.0f);
}

TEST(Effect, ActiveWindowIsHalfOpen)
{
    FakeEffect e(4, 4, 0);
    // Until setTimes is called, start and end are both 0, which makes an empty window.
    EXPECT_FALSE(e.isActive(0.0f)) << "start = end = 0 is never active";
    e.setTimes(2.0f, 4.0f);
    EXPECT_TRUE(e.isActive(2.0f));
    EXPECT_TRUE(e.isActive(3.99f));
    EXPECT_FALSE(e.isActive(4.0f));
    // currentTime is updated even by a call that returns false.
    EXPECT_EQ(e.currentTime, 4.0f);
    EXPECT_FALSE(e.isActive(1.99f));
}

TEST(Effect, IntKeysInterpolateAndTruncate)
{
    FakeEffect e(1, 1, 0);
    e.addKeyInt(1.0f, 2.0f, ParamKind::Amount, 0, 255);
    // Amount ramps from 0 to 255 over [1, 2) and truncates: 127.5 gives 127 and 254.7 gives 254.
    // At 2.0 the key is no longer active, so the last value, 254, stays.
    const std::pair<float, int> frames[] = {{1.0f, 0}, {1.5f, 127}, {1.999f, 254}, {2.0f, 254}, {5.0f, 254}};
    for (const auto& [t, amount] : frames) {
        frameAt(e, t);
        EXPECT_EQ(e.amount, amount) << t;
    }

    FakeEffect c(1, 1, 0);
    c.addKeyInt(0.0f, 1.0f, ParamKind::Colour, 0xFF0000, 0x0000FF);
    frameAt(c, 0.5f);
    // Each channel is interpolated on its own: 0xFF * 0.5 = 127.5 truncates to 0x7F, for red
    // falling and blue rising.
    EXPECT_EQ(c.colour, 0x7F007F);
    c.addKeyInt(0.0f, 1.0f, ParamKind::Param1, 10, -10);
    frameAt(c, 0.75f);
    // 10 + 0.75 * (-10 - 10) = -5.
    EXPECT_EQ(c.param1, -5);
}

TEST(Effect, TimeAndFloatParametersResetWithoutAnActiveKey)
{
    FakeEffect e(1, 1, 0);
    e.setFloat(ParamKind::Param8, 3.0f);
    e.setFloat(ParamKind::Time, 42.0f);
    frameAt(e, 7.0f);
    EXPECT_EQ(e.time, 7.0f);
    // With no key active, time follows the frame and float parameters return to 0.
    EXPECT_EQ(e.param8, 0.0f) << "a value set once lasts until a frame without keys";

    e.addKeyInt(10.0f, 11.0f, ParamKind::Amount, 0, 100);
    e.addKeyFloat(10.0f, 10.5f, ParamKind::Param9, 1.0f, 2.0f);
    frameAt(e, 9.5f);
    EXPECT_EQ(e.time, 9.5f);
    frameAt(e, 10.25f);
    EXPECT_EQ(e.time, 9.5f) << "time holds while a key of another kind is active";
    EXPECT_EQ(e.param9, 1.5f);
    frameAt(e, 10.75f);
    EXPECT_EQ(e.param9, 1.5f) << "undriven float parameters keep their value";
    frameAt(e, 11.0f);
    EXPECT_EQ(e.time, 11.0f);
    EXPECT_EQ(e.param9, 0.0f);
    // At 11.0 both keys are over, so time follows the frame again and param9 resets, while amount
    // keeps 75 from the 10.75 frame.
    EXPECT_EQ(e.amount, 75);
}

TEST(Effect, LaterKeysWinAndUnknownKindsStillCount)
{
    FakeEffect e(1, 1, 0);
    e.addKeyFloat(0.0f, 2.0f, ParamKind::Param8, 0.0f, 2.0f);
    e.addKeyFloat(0.0f, 2.0f, ParamKind::Param8, 10.0f, 12.0f);
    frameAt(e, 1.0f);
    // Both keys are active and the later one is applied last: 10 + 0.5 * 2 = 11.
    EXPECT_EQ(e.param8, 11.0f);

    FakeEffect f(1, 1, 0);
    EffectKey* k = f.newKey();
    k->kind = ParamKind::Flags;
    k->start = 0.0f;
    k->end = 1.0f;
    f.setFloat(ParamKind::Param6, 5.0f);
    frameAt(f, 0.5f);
    EXPECT_EQ(f.param6, 5.0f) << "a key of a kind without a rule still suppresses the reset";
    // Because a key was active, time is not set to the frame time and stays at its default.
    EXPECT_EQ(f.time, 0.0f);

    FakeEffect g(1, 1, 0);
    g.addKeyInt(1.0f, 1.0f, ParamKind::Amount, 0, 9); // empty window: never active
    frameAt(g, 1.0f);
    EXPECT_EQ(g.amount, 255);
    EXPECT_EQ(g.time, 1.0f);
}

TEST(Effect, VectorKeysMoveXyzAndKeepTheFromVectorsExtras)
{
    FakeEffect e(1, 1, 0);
    Vector3 from(0, 0, 0);
    from.uv = Vector2(3, 4);
    from.w = 9;
    e.addKeyVector(0.0f, 1.0f, ParamKind::VecA, from, Vector3(2, 4, 8));
    frameAt(e, 0.5f);
    EXPECT_EQ(e.vecA.x, 1.0f);
    EXPECT_EQ(e.vecA.y, 2.0f);
    EXPECT_EQ(e.vecA.z, 4.0f);
    EXPECT_EQ(e.vecA.uv.x, 3.0f);
    EXPECT_EQ(e.vecA.w, 9.0f);

    e.setKeyVector(10.0f, ParamKind::VecB, Vector3(5, 6, 7));
    const EffectKey& k = *e.keys.back();
    EXPECT_EQ(k.start, 10.0f);
    // setKeyVector opens a window 0.25 long at the given time.
    EXPECT_EQ(k.end, 10.25f);
    frameAt(e, 10.2f);
    // The value is already the target partway through the window, so it does not ramp.
    EXPECT_EQ(e.vecB.y, 6.0f);
    frameAt(e, 10.25f);
    EXPECT_EQ(e.vecB.y, 6.0f);
    e.setKeyInt(20.0f, ParamKind::Amount, 17);
    frameAt(e, 20.1f);
    // setKeyInt likewise sets the amount to 17 inside its short window.
    EXPECT_EQ(e.amount, 17);
}
