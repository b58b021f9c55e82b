/*
 * Routes a parameter kind number to its field in the block. Each setter matches only its own
 * kinds, so a key whose value type does not fit its kind changes nothing.
 */
#include "sequencer/effect_rvp.h"

void EffectRvp::setInt(int kind, int value)
{
    switch (kind) {
    case ParamKind::Colour: colour = value; break;
    case ParamKind::Param1: param1 = value; break;
    case ParamKind::Amount: amount = value; break;
    case ParamKind::Flags: flags = value; break;
    default: break;
    }
}

void EffectRvp::setVector(int kind, Vector3 value)
{
    if (kind == ParamKind::VecA) {
        vecA = value;
    } else if (kind == ParamKind::VecB) {
        vecB = value;
    }
}

void EffectRvp::setFloat(int kind, float value)
{
    // Time is tested apart because floatParam covers only kinds 6 to 11.
    if (kind == ParamKind::Time) {
        time = value;
    } else if (float* p = floatParam(kind)) {
        *p = value;
    }
}

float* EffectRvp::floatParam(int kind)
{
    switch (kind) {
    case ParamKind::Param6: return &param6;
    case ParamKind::Param7: return &param7;
    case ParamKind::Param8: return &param8;
    case ParamKind::Param9: return &param9;
    case ParamKind::Param10: return &param10;
    case ParamKind::Param11: return &param11;
    default: return nullptr;
    }
}
