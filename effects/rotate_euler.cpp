/*
 * The constructor works out the nine matrix entries once from the three angles' sines and cosines.
 * apply multiplies a vector by them row by row, and rotateEuler builds a one-off rotation for a
 * single vector.
 */
#include "effects/rotate_euler.h"

#include <cmath>

EulerRotation::EulerRotation(float a, float b, float c)
{
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    const float cb = std::cos(b);
    const float sb = std::sin(b);
    const float cc = std::cos(c);
    const float sc = std::sin(c);
    xx = cb * cc;
    xy = cb * sc;
    xz = -sb;
    yx = sa * sb * cc - ca * sc;
    yy = ca * cc + sa * sb * sc;
    yz = sa * cb;
    zx = sa * sc + ca * sb * cc;
    zy = ca * sb * sc - sa * cc;
    zz = ca * cb;
}

void EulerRotation::apply(Vector3& out, const Vector3& in) const
{
    // Read everything first: out may be in.
    const float x = in.x;
    const float y = in.y;
    const float z = in.z;
    // With all angles 0 the matrix is the identity: xx, yy and zz are 1 and the rest are 0.
    out.x = x * xx + y * xy + z * xz;
    out.y = x * yx + y * yy + z * yz;
    out.z = x * zx + y * zy + z * zz;
}

void rotateEuler(Vector3& out, const Vector3& in, float a, float b, float c) { EulerRotation(a, b, c).apply(out, in); }
