/*
 * Out-of-line vector maths: lengths, normalising, the frame projection, in-place one-axis
 * rotations, and float and fixed-point scalar helpers. Trigonometry and floor run in double and
 * are rounded back to float.
 */
#include "model/vector.h"

#include <cmath>
#include <cstdlib>

float Vector2::length() const { return std::sqrt(lengthSq()); }

void Vector2::normalize()
{
    const float len = length();
    // A zero-length vector gives non-finite components.
    const float k = 1.0f / len;
    x = x * k;
    y = y * k;
}

Vector2 Vector3::project() const
{
    const float k = 1.0f / z;
    // The same projection as RenderVertex, focal length 256 about (256, 192); z = 0 gives
    // non-finite values.
    return Vector2(x * 256.0f * k + 256.0f, 192.0f - y * 256.0f * k);
}

void Vector3::rotateX(float a)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    // a = pi/2 takes (0, 1, 0) to (0, 0, 1).
    const float ny = y * c - z * s;
    const float nz = y * s + z * c;
    y = ny;
    z = nz;
}

void Vector3::rotateY(float a)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    const float nx = x * c - z * s;
    const float nz = x * s + z * c;
    x = nx;
    z = nz;
}

void Vector3::rotateZ(float a)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    // a = pi/2 takes (1, 0, 0) to (0, -1, 0).
    const float nx = x * c + y * s;
    const float ny = y * c - x * s;
    x = nx;
    y = ny;
}

float Vector3::length() const { return std::sqrt(lengthSq()); }

float floorFloat(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }

float absFloat(float x) { return std::fabs(x); }

namespace {

// MulDiv: a * b / c with a 64-bit intermediate, rounded to nearest (halves
// away from zero), -1 when c is 0 or the result does not fit.
int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t absC = c < 0 ? -static_cast<int64_t>(c) : c;
    int64_t absP = product < 0 ? -product : product;
    // Adding half of |c| before dividing makes halves round away from zero: mulDiv(3, 1, 2) gives
    // 2 and mulDiv(-3, 1, 2) gives -2.
    int64_t q = (absP + absC / 2) / absC;
    const bool negative = (product < 0) != (c < 0);
    if (negative) {
        q = -q;
    }
    if (q > INT32_MAX || q < INT32_MIN) {
        return -1;
    }
    return static_cast<int32_t>(q);
}

} // namespace

// Multiplies values scaled by 65536: 1.5 (98304) times 2.0 (131072) gives 196608, which is 3.0.
int32_t fixedMul(int32_t a, int32_t b) { return mulDiv(a, b, 65536); }

int32_t fixedDiv(int32_t a, int32_t b) { return mulDiv(a, 65536, b); }
