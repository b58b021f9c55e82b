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

// Rotates in by the angles a, b and c in radians, as EulerRotation (a, b, c)
// does, into x, y and z of out; out may be in. For one vector; many vectors
// turned the same way share one EulerRotation.
void rotateEuler(Vector3& out, const Vector3& in, float a, float b, float c);
