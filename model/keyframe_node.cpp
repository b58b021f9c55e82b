/*
 * Evaluates a keyframer node's tracks. prepareTangents must run once a position track is complete:
 * it fills every key's tangents through computeTangent and tcbTangent, and positionAt then blends
 * them by Hermite curves. positionAt and rollAt share a cursor, the segment start found last. When
 * frames grow from call to call, each search resumes from that cursor instead of from key 0.
 * positionAtLinear, positionAtCyclic and segmentParam read only the key values and frames, through
 * findSegment and wrappedSegment. None of those three needs tangents, and the first two leave the
 * cursor alone.
 */
#include "model/keyframe_node.h"

#include <algorithm>
#include <cmath>

namespace {

// Frame differences are taken in integers, wide enough for any two int32
// frames, then converted to float.
int64_t frameDelta(int32_t later, int32_t earlier) { return static_cast<int64_t>(later) - earlier; }

// These are the cubic Hermite basis functions, giving p1 at t = 0 and p2 at t = 1. At t = 0.5 they
// are h1 = 0.5, h2 = 0.5, h3 = 0.125 and h4 = -0.125.
Vector3 hermite(Vector3 p1, Vector3 p2, Vector3 m1, Vector3 m2, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float h1 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h2 = 3.0f * t2 - 2.0f * t3;
    const float h3 = t3 - 2.0f * t2 + t;
    const float h4 = t3 - t2;
    return p1 * h1 + p2 * h2 + m1 * h3 + m2 * h4;
}

} // namespace

PositionKey* KeyframeNode::addPositionKey() { return appendNew(positionKeys); }
RotationKey* KeyframeNode::addRotationKey() { return appendNew(rotationKeys); }
RollKey* KeyframeNode::addRollKey() { return appendNew(rollKeys); }
PositionKey* KeyframeNode::getPositionKey(int i) const { return entryOrNull(positionKeys, i); }
RotationKey* KeyframeNode::getRotationKey(int i) const { return entryOrNull(rotationKeys, i); }
RollKey* KeyframeNode::getRollKey(int i) const { return entryOrNull(rollKeys, i); }

void KeyframeNode::prepareTangents()
{
    const int n = getPositionKeyCount();
    // The cursor is reset so the next evaluation searches from key 0.
    cursor = 0;
    lastKeyIndex = n - 1;
    if (n >= 1) {
        lastKeyFrame = positionKeys.back()->frame;
    }
    // With fewer than two keys, the tangents stay at whatever values the keys already hold.
    if (n < 2) {
        return;
    }
    const int mode = trackFlags & kTrackWrapMask;
    for (int i = 0; i < n; ++i) {
        PositionKey& key = *positionKeys[static_cast<size_t>(i)];
        key.tangentIn = computeTangent(0, i, mode);
        key.tangentOut = computeTangent(1, i, mode);
    }
}

// Blends the chord into the key with the chord out of it, weighted by bias and continuity.
// Continuity enters with its sign flipped for the outgoing tangent. adjust weights by the frame
// gaps, and equal gaps give 0.5. With the default 0.5 for tension, continuity and bias and equal
// gaps, the incoming tangent comes to 0.1875 times (pNext - pPrev).
Vector3 KeyframeNode::tcbTangent(bool incoming, int i, int prev, int next, int64_t dtPrev, int64_t dtNext) const
{
    const PositionKey& key = *positionKeys[static_cast<size_t>(i)];
    const Vector3 p = key.value;
    const Vector3 pPrev = positionKeys[static_cast<size_t>(prev)]->value;
    const Vector3 pNext = positionKeys[static_cast<size_t>(next)]->value;
    const float tension = key.tcb.tension;
    const float bias = key.tcb.bias;
    const float c = incoming ? key.tcb.continuity : -key.tcb.continuity;
    // Each gap becomes a float before they are added, so far-apart frames
    // round as single-precision arithmetic does.
    const float prevGap = static_cast<float>(dtPrev);
    const float nextGap = static_cast<float>(dtNext);
    const float ratio = (incoming ? prevGap : nextGap) / (prevGap + nextGap);
    const float adjust = (1.0f - std::fabs(c)) * (ratio - 0.5f) + 0.5f;
    const Vector3 sum = (p - pPrev) * ((1.0f + bias) * (1.0f - c)) + (pNext - p) * ((1.0f + c) * (1.0f - bias));
    return sum * (1.0f - tension) * adjust;
}

Vector3 KeyframeNode::computeTangent(int which, int index, int mode) const
{
    const int n = getPositionKeyCount();
    if (index < 0 || index >= n) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    auto key = [this](int k) -> const PositionKey& { return *positionKeys[static_cast<size_t>(k)]; };
    // which 2 is answered even for a lone key.
    if (which == 2) {
        return key(index).value;
    }
    if (n < 2) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    const bool incoming = which == 0;
    const bool loop = mode == kTrackLoop;
    const int last = n - 1;
    // With two keys, both tangents of both keys are the chord times (1 - tension). Keys (0,0,0)
    // and (10,0,0) at tension 0.5 give (5,0,0).
    if (index == 0) {
        const float t = 1.0f - key(0).tcb.tension;
        if (n == 2) {
            return (key(1).value - key(0).value) * t;
        }
        if (!loop) {
            // This is the open-track end condition. Key 1 is an interior key when n is 3 or more,
            // so the recursion stops there at tcbTangent.
            return ((key(1).value - key(0).value) * 1.5f - computeTangent(0, 1, mode) * 0.5f) * t;
        }
        // A looping track treats the first and last keys as one point. Its neighbours are key n -
        // 2 and key 1, with the gaps last-to-(n-2) and 1-to-0. The last key below uses the same
        // arguments.
        return tcbTangent(incoming, 0, n - 2, 1, frameDelta(key(last).frame, key(n - 2).frame),
                          frameDelta(key(1).frame, key(0).frame));
    }
    if (index == last) {
        const float t = 1.0f - key(last).tcb.tension;
        if (n == 2) {
            return (key(1).value - key(0).value) * t;
        }
        if (!loop) {
            // This mirrors the first key, using the outgoing tangent of key n - 2, itself an
            // interior key.
            return ((key(last).value - key(n - 2).value) * 1.5f - computeTangent(1, n - 2, mode) * 0.5f) * t;
        }
        return tcbTangent(incoming, last, n - 2, 1, frameDelta(key(last).frame, key(n - 2).frame),
                          frameDelta(key(1).frame, key(0).frame));
    }
    return tcbTangent(incoming, index, index - 1, index + 1, frameDelta(key(index).frame, key(index - 1).frame),
                      frameDelta(key(index + 1).frame, key(index).frame));
}

// An ease sum of 0 leaves t unchanged. A sum over 1 is scaled down to 1, keeping the ratio of a to
// b. With a = 0 and b = 0.5, k is 1 / 1.5. Then t = 0.25 lies at or before 1 - b, so the line
// gives 0.667 x 0.5 = 0.333.
float easeCurve(float t, float a, float b)
{
    const float s = a + b;
    if (s == 0.0f) {
        return t;
    }
    if (s > 1.0f) {
        a = a / s;
        b = b / s;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (t <= 1.0f - b) {
        return k * (2.0f * t - a);
    }
    return t * (2.0f - t * (k / b));
}

Vector3 KeyframeNode::positionAt(float frame)
{
    const int n = getPositionKeyCount();
    if (n == 0) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    // A track extended after prepareTangents still never reads past its
    // end.
    const int last = lastKeyIndex >= 0 && lastKeyIndex < n ? lastKeyIndex : n - 1;
    // Either wrap bit folds the frame by its remainder over the span. With keys at 0 and 100,
    // frame 250 becomes 50. The remainder is taken of the frame itself, not of its distance from
    // the first key.
    if ((trackFlags & kTrackWrapMask) != 0) {
        const float span = static_cast<float>(frameDelta(positionKeys[static_cast<size_t>(last)]->frame,
                                                         positionKeys[0]->frame));
        frame = keyFrame(0) + std::fmod(frame, span);
    }
    // Written so that a NaN frame (a zero span, a wrap of infinity) lands on
    // the first key instead of an index before it.
    if (n == 1 || !(frame > keyFrame(0))) {
        return positionKeys[0]->value;
    }
    // The cursor is shared with rollAt, whose track may be longer.
    if (cursor < 0 || cursor >= n || frame < keyFrame(cursor)) {
        cursor = 0;
    }
    int i = cursor;
    // Here the frame is past key 0, so i ends at 1 or more and s is never negative.
    while (i < n && keyFrame(i) <= frame) {
        ++i;
    }
    const int s = i - 1;
    cursor = s;
    const PositionKey& k0 = *positionKeys[static_cast<size_t>(s)];
    // At or after the last key, the position holds that key's value.
    if (s == last || s >= n - 1) {
        return k0.value;
    }
    const PositionKey& k1 = *positionKeys[static_cast<size_t>(s + 1)];
    // Keys at frames 10 and 20 with frame 15 give t = 0.5 before the ease.
    float t = (frame - static_cast<float>(k0.frame)) / static_cast<float>(frameDelta(k1.frame, k0.frame));
    t = easeCurve(t, k0.tcb.easeFrom, k0.tcb.easeTo);
    // The segment uses k0's outgoing tangent and k1's incoming tangent.
    return hermite(k0.value, k1.value, k0.tangentOut, k1.tangentIn, t);
}

float KeyframeNode::rollAt(float frame)
{
    const int m = getRollKeyCount();
    if (m == 0) {
        return 0.0f;
    }
    auto rollFrame = [this](int k) { return static_cast<float>(rollKeys[static_cast<size_t>(k)]->frame); };
    // A single key, or a frame at or before the first key, gives the first angle.
    if (m == 1 || !(frame > rollFrame(0))) {
        return rollKeys[0]->angle;
    }
    if (cursor < 0 || cursor >= m || frame < rollFrame(cursor)) {
        cursor = 0;
    }
    int i = cursor;
    while (i < m && rollFrame(i) <= frame) {
        ++i;
    }
    // Clamping to the last segment extrapolates past the end. With keys of 0 degrees at frame 0
    // and 90 degrees at frame 10, frame 20 gives c = 0 and u = 2, so 180 degrees.
    const int c = std::min(std::max(i - 1, 0), m - 2);
    cursor = c;
    const RollKey& r0 = *rollKeys[static_cast<size_t>(c)];
    const RollKey& r1 = *rollKeys[static_cast<size_t>(c + 1)];
    const float u = (frame - static_cast<float>(r0.frame)) / static_cast<float>(frameDelta(r1.frame, r0.frame));
    return (1.0f - u) * r0.angle + u * r1.angle;
}

int KeyframeNode::findSegment(float frame) const
{
    const int n = getPositionKeyCount();
    int s = 0;
    // The scan stops at n - 2, so s + 1 is always a valid key when n is 2 or more.
    while (s + 1 < n - 1 && keyFrame(s + 1) <= frame) {
        ++s;
    }
    return s;
}

int KeyframeNode::wrappedSegment(float frame, float& t) const
{
    const PositionKey& first = *positionKeys.front();
    const int64_t span = frameDelta(positionKeys.back()->frame, first.frame);
    // A zero span or a non-finite frame is left unwrapped, and findSegment then clamps it to the
    // first or last segment.
    if (span > 0 && std::isfinite(frame)) {
        const float spanF = static_cast<float>(span);
        float r = std::fmod(frame - keyFrame(0), spanF);
        // fmod keeps the sign of its first argument. With keys from 10 to 110, frame 5 gives r =
        // -5, then 95, so frame 105.
        if (r < 0.0f) {
            r += spanF;
        }
        frame = keyFrame(0) + r;
    }
    const int s = findSegment(frame);
    const PositionKey& a = *positionKeys[static_cast<size_t>(s)];
    const int64_t length = frameDelta(positionKeys[static_cast<size_t>(s + 1)]->frame, a.frame);
    // A segment of zero frames gives t = 0 rather than a division by zero.
    t = length > 0 ? std::clamp((frame - static_cast<float>(a.frame)) / static_cast<float>(length), 0.0f, 1.0f) : 0.0f;
    return s;
}

Vector3 KeyframeNode::firstValueOrOrigin() const
{
    return positionKeys.empty() ? Vector3(0.0f, 0.0f, 0.0f) : positionKeys[0]->value;
}

Vector3 KeyframeNode::positionAtLinear(float frame) const
{
    if (getPositionKeyCount() < 2) {
        return firstValueOrOrigin();
    }
    float t;
    const int s = wrappedSegment(frame, t);
    const Vector3 a = positionKeys[static_cast<size_t>(s)]->value;
    const Vector3 b = positionKeys[static_cast<size_t>(s + 1)]->value;
    return a + (b - a) * t;
}

Vector3 KeyframeNode::positionAtCyclic(float frame) const
{
    const int n = getPositionKeyCount();
    if (n < 2) {
        return firstValueOrOrigin();
    }
    float t;
    const int s = wrappedSegment(frame, t);
    // The index is wrapped into 0 to n - 1 even when negative. With n = 4 and s = 0, the points
    // are keys 3, 0, 1 and 2.
    auto value = [this, n](int k) { return positionKeys[static_cast<size_t>((k % n + n) % n)]->value; };
    return catmullRomSegment(value(s - 1), value(s), value(s + 1), value(s + 2), t);
}

float KeyframeNode::segmentParam(float frame)
{
    const int n = getPositionKeyCount();
    if (n == 0) {
        segment = -1;
        return -1.0f;
    }
    if (n == 1) {
        segment = -1;
        return 1.0f;
    }
    // The past-the-end test comes first, so a frame equal to the last key reports segment n - 2
    // with 1.0.
    if (frame >= keyFrame(n - 1)) {
        segment = n - 2;
        return 1.0f;
    }
    if (frame < keyFrame(0)) {
        segment = 0;
        return 0.0f;
    }
    segment = findSegment(frame);
    const PositionKey& a = *positionKeys[static_cast<size_t>(segment)];
    const PositionKey& b = *positionKeys[static_cast<size_t>(segment + 1)];
    return (frame - static_cast<float>(a.frame)) / static_cast<float>(frameDelta(b.frame, a.frame));
}

Vector3 catmullRomSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    return hermite(p1, p2, (p2 - p0) * 0.5f, (p3 - p1) * 0.5f, t);
}
