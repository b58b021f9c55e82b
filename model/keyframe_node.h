#pragma once

#include <cstddef>
#include <cstdint>

#include "model/keyframe_keys.h"
#include "model/owned_list.h"
#include "model/vector.h"

// Node types of a keyframer.
enum KeyframeNodeType : int32_t {
    kNodeCamera = 1,
    kNodeCameraTarget = 2,
    kNodeRoll = 3,
    kNodeOmniLight = 4,
    kNodeMesh = 5,
};

// Bits of KeyframeNode::trackFlags: any of them wraps frames into the
// position track's span; both together also make the end tangents loop.
constexpr int32_t kTrackWrapMask = 3;
constexpr int32_t kTrackLoop = 3;

// The key tracks of one animated object. Positions follow a
// Kochanek-Bartels (tension, continuity, bias) Hermite spline with an ease
// remap of each segment's parameter; roll is linear between its keys.
// Rotation keys are stored only.
class KeyframeNode {
public:
    const char* name = nullptr; // shared, never copied or freed
    OwnedList<PositionKey> positionKeys;
    OwnedList<RotationKey> rotationKeys;
    OwnedList<RollKey> rollKeys;
    int32_t type = 0;
    int32_t segment = 0;      // found by segmentParam
    int32_t cursor = 0;       // key starting the segment found last
    int32_t lastKeyIndex = -1; // last position key, -1 while there is none
    int32_t lastKeyFrame = 0;
    // Bits 0-1: wrapping and looping of the position track (set from the
    // track header's flags by the scene reader).
    int32_t trackFlags = 0;

    PositionKey* addPositionKey();
    RotationKey* addRotationKey();
    RollKey* addRollKey();
    // Key i, or null when i is out of range.
    PositionKey* getPositionKey(int i) const;
    RotationKey* getRotationKey(int i) const;
    RollKey* getRollKey(int i) const;
    int getPositionKeyCount() const { return static_cast<int>(positionKeys.size()); }
    int getRotationKeyCount() const { return static_cast<int>(rotationKeys.size()); }
    int getRollKeyCount() const { return static_cast<int>(rollKeys.size()); }

    void setName(const char* p) { name = p; }
    const char* getName() const { return name; }
    void setType(int32_t t) { type = t; }
    int32_t getType() const { return type; }
    void setTrackFlags(int32_t flags) { trackFlags = flags; }
    int32_t getTrackFlags() const { return trackFlags; }
    int32_t getSegment() const { return segment; }

    // Once the position track is complete: resets the cursor, records the
    // last key and, with two keys or more, fills every key's tangents.
    void prepareTangents();
    // Tangent of position key index: which 0 incoming, 1 outgoing, 2 the
    // key's own value. (0, 0, 0) for a key that does not exist, and for a
    // tangent of a track with fewer than two keys.
    Vector3 computeTangent(int which, int index, int mode) const;

    // Position at a frame; (0, 0, 0) without position keys.
    Vector3 positionAt(float frame);
    // Roll in degrees at a frame, not wrapped; past the last key the last
    // segment's line goes on. 0 without roll keys.
    float rollAt(float frame);

    // Linear interpolation between the keys around the frame, wrapped into
    // the track's span.
    Vector3 positionAtLinear(float frame) const;
    // Catmull-Rom over the keys around the frame, neighbours taken
    // cyclically at both ends of the track.
    Vector3 positionAtCyclic(float frame) const;
    // Stores in `segment` the key i with F(i) <= frame < F(i + 1) and returns
    // the frame's fraction of that segment. One key: segment -1, 1.0; past
    // the last key: segment n - 2, 1.0; before the first key: segment 0,
    // 0.0; no key: segment -1, -1.0.
    float segmentParam(float frame);

private:
    float keyFrame(int i) const { return static_cast<float>(positionKeys[static_cast<size_t>(i)]->frame); }
    Vector3 tcbTangent(bool incoming, int i, int prev, int next, int64_t dtPrev, int64_t dtNext) const;
    // The segment s (0 to n - 2) whose start key is the last at or before
    // the frame, the first segment for frames before the track.
    int findSegment(float frame) const;
    // The frame wrapped into the track's span, then its segment and its
    // fraction t of it (within [0, 1]). Needs two keys or more.
    int wrappedSegment(float frame, float& t) const;
    Vector3 firstValueOrOrigin() const;
};

// The ease remap of a segment parameter t by the key's easeFrom a and easeTo
// b. No ease (a + b = 0) leaves t as it is.
float easeCurve(float t, float a, float b);

// Hermite blend of p1 to p2 at t with the Catmull-Rom tangents
// 0.5 (p2 - p0) and 0.5 (p3 - p1).
Vector3 catmullRomSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
