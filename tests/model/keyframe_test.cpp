#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/keyframer.h"

namespace {

struct KeySpec {
    int frame;
    Vector3 value;
    TcbParams tcb = TcbParams();
};

// A node with a complete position track, as the scene reader leaves it.
void fillTrack(KeyframeNode& node, const std::vector<KeySpec>& keys, int flags = 0)
{
    node.setTrackFlags(flags);
    for (const KeySpec& k : keys) {
        PositionKey* key = node.addPositionKey();
        key->frame = k.frame;
        key->value = k.value;
        key->tcb = k.tcb;
    }
    node.prepareTangents();
}

void expectVec(Vector3 got, Vector3 want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

void expectSameVec(Vector3 got, Vector3 want)
{
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

} // namespace

TEST(Keyframer, ListsGrowByOneAndAnswerNullOutOfRange)
{
    Keyframer k;
    EXPECT_EQ(k.startFrame + k.endFrame + k.hasNodes + k.getNodeCount(), 0);
    KeyframeNode* first = k.addNode();
    KeyframeNode* second = k.addNode();
    EXPECT_EQ(k.getNode(0), first);
    EXPECT_EQ(k.getNode(1), second);
    EXPECT_EQ(k.getNode(-1), nullptr);
    EXPECT_EQ(k.getNode(2), nullptr);

    KeyframeNode& n = *first;
    EXPECT_EQ(n.lastKeyIndex, -1);
    EXPECT_EQ(n.trackFlags, 0);
    EXPECT_EQ(n.cursor, 0);
    PositionKey* p = n.addPositionKey();
    EXPECT_EQ(p->tcb.tension, 0.5f);
    EXPECT_EQ(p->tcb.continuity, 0.5f);
    EXPECT_EQ(p->tcb.bias, 0.5f);
    EXPECT_EQ(p->tcb.easeFrom + p->tcb.easeTo, 0.0f);
    RollKey* r = n.addRollKey();
    EXPECT_EQ(r->angle, 0.0f);
    n.addRotationKey();
    n.addPositionKey();
    EXPECT_EQ(n.getPositionKey(0), p); // addresses stay put as tracks grow
    EXPECT_EQ(n.getRollKey(0), r);
    EXPECT_EQ(n.getPositionKeyCount(), 2);
    EXPECT_EQ(n.getRotationKeyCount(), 1);
    EXPECT_EQ(n.getRollKeyCount(), 1);
    EXPECT_EQ(n.getPositionKey(2), nullptr);
    EXPECT_EQ(n.getRotationKey(-1), nullptr);
    EXPECT_EQ(n.getRollKey(1), nullptr);
}

TEST(Keyframe, EaseCurve)
{
    struct Case {
        float t;
        float from;
        float to;
        float want;
    } cases[] = {
        {0.3f, 0.0f, 0.0f, 0.3f},  // no ease: t unchanged
        {0.5f, 0.5f, 0.5f, 0.5f},  // k = 1
        {1.0f, 0.5f, 0.5f, 0.0f},  // the remap is not monotone
        {0.0f, 0.5f, 0.5f, -0.5f},
        {0.5f, 0.4f, 0.0f, 0.375f}, // k = 1 / 1.6, first branch throughout
        {0.25f, 1.0f, 1.0f, 0.0f},  // a + b > 1 scales both to 0.5
        {0.75f, 1.0f, 1.0f, 0.375f},
        {0.9f, 0.0f, 0.2f, 0.9f * (2.0f - 0.9f * (1.0f / 1.8f / 0.2f))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.t << " " << k.from << " " << k.to);
        EXPECT_FLOAT_EQ(easeCurve(k.t, k.from, k.to), k.want);
    }
}

TEST(Keyframe, TwoKeyTrack)
{
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0)}, {10, Vector3(10, 0, 0)}});
    EXPECT_EQ(node.lastKeyIndex, 1);
    EXPECT_EQ(node.lastKeyFrame, 10);
    for (int i = 0; i < 2; ++i) {
        expectSameVec(node.getPositionKey(i)->tangentIn, Vector3(5, 0, 0));
        expectSameVec(node.getPositionKey(i)->tangentOut, Vector3(5, 0, 0));
    }
    struct Case {
        float frame;
        Vector3 want;
    } cases[] = {
        {-3.0f, Vector3(0, 0, 0)}, {0.0f, Vector3(0, 0, 0)},   {5.0f, Vector3(5, 0, 0)},
        {2.5f, Vector3(2.03125f, 0, 0)}, {10.0f, Vector3(10, 0, 0)}, {15.0f, Vector3(10, 0, 0)},
        {1e9f, Vector3(10, 0, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        expectVec(node.positionAt(k.frame), k.want);
    }
    EXPECT_EQ(node.positionAt(5.0f).w, 1.0f);
}

TEST(Keyframe, ThreeKeyTangentsWithDefaultTcb)
{
    // Worked by hand from the tangent rules, default tension, continuity and
    // bias 0.5, uneven spacing (10 then 20 frames).
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0)}, {10, Vector3(10, 0, 0)}, {30, Vector3(10, 20, 0)}});
    struct Case {
        int key;
        Vector3 in;
        Vector3 out;
    } cases[] = {
        {0, Vector3(7.109375f, -0.78125f, 0), Vector3(7.109375f, -0.78125f, 0)},
        {1, Vector3(1.5625f, 3.125f, 0), Vector3(6.5625f, 1.4583333f, 0)},
        {2, Vector3(-1.640625f, 14.635417f, 0), Vector3(-1.640625f, 14.635417f, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        expectVec(node.getPositionKey(k.key)->tangentIn, k.in, 1e-5f);
        expectVec(node.getPositionKey(k.key)->tangentOut, k.out, 1e-5f);
    }
    // which 2 is the key's own value; keys outside the track give nothing.
    expectSameVec(node.computeTangent(2, 2, 0), Vector3(10, 20, 0));
    expectSameVec(node.computeTangent(0, 3, 0), Vector3(0, 0, 0));
    expectSameVec(node.computeTangent(1, -1, 0), Vector3(0, 0, 0));
    // Segment ends land on the keys.
    expectVec(node.positionAt(10.0f), Vector3(10, 0, 0));
    expectVec(node.positionAt(30.0f), Vector3(10, 20, 0));
}

TEST(Keyframe, LoopTangentsTreatTheTrackAsClosed)
{
    // A closed track A B C A in loop mode: the end keys take their tangents
    // from the keys across the seam, exactly as the middle key A of the
    // unrolled track C A B does.
    const Vector3 a(0, 0, 0);
    const Vector3 b(10, 5, 0);
    const Vector3 c(4, 12, -3);
    TcbParams tcb;
    tcb.tension = 0.2f;
    tcb.continuity = -0.3f;
    tcb.bias = 0.1f;
    KeyframeNode closed;
    fillTrack(closed, {{0, a, tcb}, {10, b, tcb}, {25, c, tcb}, {40, a, tcb}}, kTrackLoop);
    KeyframeNode unrolled;
    fillTrack(unrolled, {{-15, c, tcb}, {0, a, tcb}, {10, b, tcb}});
    const PositionKey& mid = *unrolled.getPositionKey(1);
    for (int key : {0, 3}) {
        SCOPED_TRACE(key);
        expectVec(closed.getPositionKey(key)->tangentIn, mid.tangentIn);
        expectVec(closed.getPositionKey(key)->tangentOut, mid.tangentOut);
    }
    // Wrapping alone (flag 1) keeps the open-end rule.
    KeyframeNode wrapOnly;
    fillTrack(wrapOnly, {{0, a, tcb}, {10, b, tcb}, {25, c, tcb}, {40, a, tcb}}, 1);
    const PositionKey& end = *wrapOnly.getPositionKey(0);
    EXPECT_EQ(end.tangentIn.x, end.tangentOut.x);
    EXPECT_NE(end.tangentIn.x, mid.tangentIn.x);
}

TEST(Keyframe, PositionFollowsTheTextbookKochanekBartelsSpline)
{
    // Four keys, uneven spacing, continuity 0 (where the tangent rule and the
    // textbook formula coincide), tension and bias of every sign. Segment 1-2
    // uses only interior tangents. The reference below is written from the
    // textbook formulas in double precision.
    struct Key {
        int frame;
        double p[3];
        double t, c, b;
    };
    const Key keys[] = {
        {0, {0, 0, 0}, 0.0, 0.0, 0.0},
        {8, {10, 4, -2}, 0.3, 0.0, -0.4},
        {20, {14, 15, 3}, -0.25, 0.0, 0.6},
        {45, {30, 2, 8}, 0.1, 0.0, 0.2},
    };
    KeyframeNode node;
    std::vector<KeySpec> specs;
    for (const Key& k : keys) {
        TcbParams tcb;
        tcb.tension = static_cast<float>(k.t);
        tcb.continuity = static_cast<float>(k.c);
        tcb.bias = static_cast<float>(k.b);
        specs.push_back({k.frame, Vector3(static_cast<float>(k.p[0]), static_cast<float>(k.p[1]),
                                          static_cast<float>(k.p[2])),
                         tcb});
    }
    fillTrack(node, specs);

    // Source tangent of key i (leaving it) and destination tangent (arriving).
    auto tangent = [&](int i, bool source, int axis) {
        const Key& k = keys[i];
        const double in = k.p[axis] - keys[i - 1].p[axis];
        const double out = keys[i + 1].p[axis] - k.p[axis];
        const double nPrev = keys[i].frame - keys[i - 1].frame;
        const double nNext = keys[i + 1].frame - keys[i].frame;
        double ts;
        if (source) {
            ts = (1 - k.t) * (1 + k.c) * (1 + k.b) / 2 * in + (1 - k.t) * (1 - k.c) * (1 - k.b) / 2 * out;
            return ts * 2 * nNext / (nPrev + nNext);
        }
        ts = (1 - k.t) * (1 - k.c) * (1 + k.b) / 2 * in + (1 - k.t) * (1 + k.c) * (1 - k.b) / 2 * out;
        return ts * 2 * nPrev / (nPrev + nNext);
    };
    for (double frame = 8.0; frame < 20.0; frame += 0.75) {
        SCOPED_TRACE(frame);
        const double s = (frame - 8.0) / 12.0;
        const double h1 = 2 * s * s * s - 3 * s * s + 1;
        const double h2 = -2 * s * s * s + 3 * s * s;
        const double h3 = s * s * s - 2 * s * s + s;
        const double h4 = s * s * s - s * s;
        double want[3];
        for (int axis = 0; axis < 3; ++axis) {
            want[axis] = h1 * keys[1].p[axis] + h2 * keys[2].p[axis] + h3 * tangent(1, true, axis) +
                         h4 * tangent(2, false, axis);
        }
        const Vector3 got = node.positionAt(static_cast<float>(frame));
        EXPECT_NEAR(got.x, want[0], 1e-4);
        EXPECT_NEAR(got.y, want[1], 1e-4);
        EXPECT_NEAR(got.z, want[2], 1e-4);
    }
}

TEST(Keyframe, EaseRemapsTheSegmentParameterOfItsStartKey)
{
    TcbParams eased;
    eased.easeFrom = 0.5f;
    eased.easeTo = 0.5f;
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0), eased}, {10, Vector3(10, 0, 0)}});
    KeyframeNode plain;
    fillTrack(plain, {{0, Vector3(0, 0, 0)}, {10, Vector3(10, 0, 0)}});
    // t 0.25 becomes 0, t 0.5 stays, t 0.8 becomes 0.32.
    expectVec(node.positionAt(2.5f), plain.positionAt(0.0f));
    expectVec(node.positionAt(5.0f), plain.positionAt(5.0f));
    expectVec(node.positionAt(8.0f), plain.positionAt(3.2f), 1e-4f);
}

TEST(Keyframe, WrappingFoldsFramesIntoTheTrackSpan)
{
    struct Case {
        int flags;
        float frame;
        float same; // the frame it must equal
    } cases[] = {
        {1, 150.0f, 50.0f}, {1, 230.0f, 30.0f}, {3, 150.0f, 50.0f}, {2, 375.0f, 75.0f},
        {0, 150.0f, 100.0f}, // no wrapping: past the end stays on the last key
        {1, -30.0f, 0.0f},   // the remainder keeps the sign: before the first key
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << k.flags << " frame " << k.frame);
        KeyframeNode node;
        fillTrack(node, {{0, Vector3(0, 0, 0)}, {40, Vector3(5, 8, 1)}, {100, Vector3(20, 0, -4)}}, k.flags);
        KeyframeNode fresh;
        fillTrack(fresh, {{0, Vector3(0, 0, 0)}, {40, Vector3(5, 8, 1)}, {100, Vector3(20, 0, -4)}}, k.flags);
        expectVec(node.positionAt(k.frame), fresh.positionAt(k.same));
    }
}

TEST(Keyframe, CursorMovesBackWhenTheFrameDoes)
{
    const std::vector<KeySpec> keys = {{0, Vector3(0, 0, 0)}, {4, Vector3(4, 2, 0)}, {10, Vector3(1, 9, 3)}};
    KeyframeNode node;
    fillTrack(node, keys);
    const Vector3 at8 = node.positionAt(8.0f);
    EXPECT_EQ(node.cursor, 1);
    const Vector3 at2 = node.positionAt(2.0f);
    EXPECT_EQ(node.cursor, 0);
    for (float frame : {8.0f, 2.0f}) {
        KeyframeNode fresh;
        fillTrack(fresh, keys);
        expectSameVec(frame == 8.0f ? at8 : at2, fresh.positionAt(frame));
    }
    // Monotone frames walk forward through every segment.
    float previousY = -1.0f;
    for (float frame = 0.5f; frame < 4.0f; frame += 0.5f) {
        const float y = node.positionAt(frame).y;
        EXPECT_GT(y, previousY) << frame;
        previousY = y;
    }
}

TEST(Keyframe, ShortAndBrokenTracks)
{
    // One key: its value everywhere, no tangents computed.
    KeyframeNode one;
    fillTrack(one, {{7, Vector3(1, 2, 3)}}, 1);
    EXPECT_EQ(one.lastKeyIndex, 0);
    EXPECT_EQ(one.lastKeyFrame, 7);
    expectSameVec(one.getPositionKey(0)->tangentOut, Vector3());
    for (float frame : {-100.0f, 7.0f, 1e6f}) {
        expectSameVec(one.positionAt(frame), Vector3(1, 2, 3));
    }

    // No keys: the origin.
    KeyframeNode none;
    none.prepareTangents();
    EXPECT_EQ(none.lastKeyIndex, -1);
    expectSameVec(none.positionAt(12.0f), Vector3(0, 0, 0));

    // Keys all on one frame wrap by a zero span; a NaN frame; keys added
    // after the tangents were prepared: none of them reads outside the track.
    KeyframeNode flat;
    fillTrack(flat, {{5, Vector3(1, 1, 1)}, {5, Vector3(2, 2, 2)}}, 1);
    expectSameVec(flat.positionAt(9.0f), Vector3(1, 1, 1));
    KeyframeNode track;
    fillTrack(track, {{0, Vector3(0, 0, 0)}, {10, Vector3(10, 0, 0)}});
    expectSameVec(track.positionAt(std::numeric_limits<float>::quiet_NaN()), Vector3(0, 0, 0));
    track.addPositionKey()->frame = 20;
    EXPECT_EQ(track.positionAt(15.0f).x, 10.0f);
    KeyframeNode unprepared;
    unprepared.addPositionKey()->frame = 0;
    unprepared.addPositionKey()->frame = 10;
    expectSameVec(unprepared.positionAt(20.0f), Vector3());

    // Frames from a damaged file, so far apart that their difference does
    // not fit in 32 bits, and wrapped over that span.
    KeyframeNode far;
    fillTrack(far, {{-2000000000, Vector3(0, 0, 0)}, {0, Vector3(1, 1, 1)}, {2000000000, Vector3(2, 2, 2)}}, 3);
    // 2e9 folds to F(0) + 2e9 = 0, the middle key.
    expectVec(far.positionAt(2.0e9f), Vector3(1, 1, 1));
    EXPECT_TRUE(std::isfinite(far.positionAt(1.0e9f).x));
    RollKey* low = far.addRollKey();
    low->frame = -2000000000;
    RollKey* high = far.addRollKey();
    high->frame = 2000000000;
    high->angle = 40.0f;
    EXPECT_FLOAT_EQ(far.rollAt(0.0f), 20.0f);
}

TEST(Keyframe, RollIsLinearAndContinuesPastTheLastKey)
{
    KeyframeNode node;
    RollKey* a = node.addRollKey();
    a->frame = 0;
    a->angle = 0.0f;
    RollKey* b = node.addRollKey();
    b->frame = 10;
    b->angle = 90.0f;
    RollKey* c = node.addRollKey();
    c->frame = 20;
    c->angle = 30.0f;
    struct Case {
        float frame;
        float angle;
    } cases[] = {{5, 45}, {15, 60}, {25, 0}, {-4, 0}, {10, 90}, {2, 18}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        EXPECT_FLOAT_EQ(node.rollAt(k.frame), k.angle);
    }

    KeyframeNode two;
    RollKey* r0 = two.addRollKey();
    r0->angle = 0.0f;
    RollKey* r1 = two.addRollKey();
    r1->frame = 10;
    r1->angle = 90.0f;
    EXPECT_FLOAT_EQ(two.rollAt(5.0f), 45.0f);
    EXPECT_FLOAT_EQ(two.rollAt(15.0f), 135.0f);

    KeyframeNode single;
    single.addRollKey()->angle = 12.5f;
    EXPECT_EQ(single.rollAt(100.0f), 12.5f);
    KeyframeNode empty;
    EXPECT_EQ(empty.rollAt(3.0f), 0.0f);
}

TEST(Keyframe, RollAndPositionShareTheCursorSafely)
{
    // A node holding both tracks: a late roll frame leaves the cursor beyond
    // the shorter position track.
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0)}, {100, Vector3(100, 0, 0)}});
    for (int i = 0; i < 6; ++i) {
        RollKey* r = node.addRollKey();
        r->frame = i * 10;
        r->angle = static_cast<float>(i);
    }
    EXPECT_FLOAT_EQ(node.rollAt(45.0f), 4.5f);
    EXPECT_EQ(node.cursor, 4);
    KeyframeNode fresh;
    fillTrack(fresh, {{0, Vector3(0, 0, 0)}, {100, Vector3(100, 0, 0)}});
    expectSameVec(node.positionAt(50.0f), fresh.positionAt(50.0f));
    EXPECT_FLOAT_EQ(node.rollAt(15.0f), 1.5f);
}

TEST(Keyframe, AlsoProvidedEvaluators)
{
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0)}, {10, Vector3(10, 0, 0)}, {30, Vector3(10, 20, 0)}});
    struct Case {
        float frame;
        int segment;
        float fraction;
        Vector3 linear;
    } cases[] = {
        {5, 0, 0.5f, Vector3(5, 0, 0)},
        {20, 1, 0.5f, Vector3(10, 10, 0)},
        {30, 1, 1.0f, Vector3(0, 0, 0)},  // wraps to the start
        {35, 1, 1.0f, Vector3(5, 0, 0)},  // past the last key
        {-5, 0, 0.0f, Vector3(10, 15, 0)}, // wraps back from the end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        EXPECT_FLOAT_EQ(node.segmentParam(k.frame), k.fraction);
        EXPECT_EQ(node.getSegment(), k.segment);
        expectVec(node.positionAtLinear(k.frame), k.linear);
    }
    KeyframeNode none;
    EXPECT_EQ(none.segmentParam(1.0f), -1.0f);
    KeyframeNode one;
    fillTrack(one, {{3, Vector3(1, 1, 1)}});
    EXPECT_EQ(one.segmentParam(1.0f), 1.0f);
    EXPECT_EQ(one.getSegment(), -1);

    // Catmull-Rom through evenly spaced points on a line stays on it.
    expectVec(catmullRomSegment(Vector3(0, 0, 0), Vector3(1, 1, 0), Vector3(2, 2, 0), Vector3(3, 3, 0), 0.25f),
              Vector3(1.25f, 1.25f, 0));
    // The cyclic evaluator passes through every key, also across the seam.
    expectVec(node.positionAtCyclic(10.0f), Vector3(10, 0, 0));
    expectVec(node.positionAtCyclic(30.0f), Vector3(0, 0, 0));
    expectVec(node.positionAtCyclic(40.0f), Vector3(10, 0, 0));
}

TEST(Keyframe, TangentRatioAddsTheFrameGapsAsFloats)
{
    // Gaps of 2^24 + 1 and 1 frames: as floats they are 2^24 and 1, whose
    // float sum rounds back to 2^24, so the incoming ratio is exactly 1.
    // Added as integers first, the sum 2^24 + 2 would give a ratio just
    // below 1.
    TcbParams plain;
    plain.tension = 0.0f;
    plain.continuity = 0.0f;
    plain.bias = 0.0f;
    KeyframeNode node;
    fillTrack(node, {{0, Vector3(0, 0, 0)}, {16777217, Vector3(1, 0, 0), plain}, {16777218, Vector3(1, 0, 0)}});
    // sum = (P1 - P0) + (P2 - P1) = (1, 0, 0); adjust = ratio.
    EXPECT_EQ(node.getPositionKey(1)->tangentIn.x, 1.0f);
}
