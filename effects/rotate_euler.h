#pragma once

#include "model/vector.h"

// The rotation by three angles in radians (single precision), its sines and
// cosines worked out once for any number of vectors.
struct EulerRotation {
    float xx, xy, xz; // out.x = in.x xx + in.y xy + in.z xz
    float yx, yy, yz;
    float zx, zy, zz;

    EulerRotation(float a, float b, float c);
    // Only x, y and z of out are written; out may be in.
    void apply(Vector3& out, const Vector3& in) const;
};
