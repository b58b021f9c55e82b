#include "effects/rotate_euler.h"

#include <cmath>

void rotateEuler(Vector3& out, const Vector3& in, float a, float b, float c)
{
    const float ca = std::cos(a);
    const float sa = std::sin(a);
    const float cb = std::cos(b);
    const float sb = std::sin(b);
    const float cc = std::cos(c);
    const float sc = std::sin(c);
    // Read everything first: out may be in.
    const float x = in.x;
    const float y = in.y;
    const float z = in.z;
    out.x = x * (cb * cc) + y * (cb * sc) + z * (-sb);
    out.y = x * (sa * sb * cc - ca * sc) + y * (ca * cc + sa * sb * sc) + z * (sa * cb);
    out.z = x * (sa * sc + ca * sb * cc) + y * (ca * sb * sc - sa * cc) + z * (ca * cb);
}
