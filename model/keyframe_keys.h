#pragma once

#include <cstdint>

#include "model/vector.h"

// Tension, continuity and bias of a spline key, and the ease into and out of
// it. A key keeps these defaults for every value its file entry lacks.
struct TcbParams {
    float tension = 0.5f;
    float continuity = 0.5f;
    float bias = 0.5f;
    float easeFrom = 0.0f;
    float easeTo = 0.0f;
};

// A key of a position track; the tangents are filled by
// KeyframeNode::prepareTangents.
struct PositionKey {
    int32_t frame = 0;
    TcbParams tcb;
    Vector3 value;
    Vector3 tangentIn;
    Vector3 tangentOut;
};

// A key of a rotation track; stored, not evaluated.
struct RotationKey {
    int32_t frame = 0;
    Vector3 axis;
};

// A key of a camera roll track, angle in degrees.
struct RollKey {
    int32_t frame = 0;
    float angle = 0.0f;
};
