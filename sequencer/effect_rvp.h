#pragma once

#include "model/vector.h"

// Which parameter of an EffectRvp a setter or key addresses: plain ints, as
// the demo script passes them.
namespace ParamKind {
enum : int {
    Colour = 0,
    Param1 = 1,
    Amount = 2,
    Time = 3,
    VecA = 4,
    VecB = 5,
    Param6 = 6,
    Param7 = 7,
    Param8 = 8,
    Param9 = 9,
    Param10 = 10,
    Param11 = 11,
    Flags = 12,
};
} // namespace ParamKind

// How the timeline composites an effect onto the screen; any other value
// composites nothing.
namespace BlendMode {
enum : int {
    Copy = 0,
    Add = 1,
    Subtract = 2,
    Alpha = 3,
    Difference = 4,
    CopyNonZero = 5,
    Blur = 6,
};
} // namespace BlendMode

// The animated parameter block of an effect. What each parameter means is up
// to the effect class; the timeline reads only `amount`.
class EffectRvp {
public:
    int colour = 0;   // 0x00RRGGBB
    int param1 = 0;
    int amount = 255; // blend amount
    int flags = 0;
    float time = 0.0f;
    Vector3 vecA{0.0f, 0.0f, 0.0f};
    Vector3 vecB{0.0f, 0.0f, 0.0f};
    float param6 = 0.0f;
    float param7 = 0.0f;
    float param8 = 0.0f;
    float param9 = 0.0f;
    float param10 = 0.0f;
    float param11 = 0.0f;

    EffectRvp() = default;

    // Kinds 0, 1, 2 and 12; any other kind is ignored.
    void setInt(int kind, int value);
    // Kinds 4 and 5, the whole vector; any other kind is ignored.
    void setVector(int kind, Vector3 value);
    // Kinds 3 and 6 to 11; any other kind is ignored.
    void setFloat(int kind, float value);

    // The float parameter of kind 6 to 11, or null for other kinds.
    float* floatParam(int kind);
};
