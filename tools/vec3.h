#pragma once

#include <cmath>

// The generator's own small vector: the scenes are built in double
// precision and rounded to the file's floats only when written.
struct V3 {
    double x = 0, y = 0, z = 0;

    V3() = default;
    V3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator-() const { return {-x, -y, -z}; }
    V3 operator*(double k) const { return {x * k, y * k, z * k}; }
    V3 operator/(double k) const { return {x / k, y / k, z / k}; }
    V3& operator+=(const V3& o) { return *this = *this + o; }
    V3& operator-=(const V3& o) { return *this = *this - o; }
    bool operator==(const V3&) const = default;
};

inline V3 operator*(double k, const V3& v) { return v * k; }
inline double dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const V3& v) { return std::sqrt(dot(v, v)); }
// v scaled to length 1; the zero vector stays zero.
inline V3 normalized(const V3& v)
{
    double l = length(v);
    return l > 0 ? v / l : v;
}
inline V3 lerp(const V3& a, const V3& b, double t) { return a + (b - a) * t; }

// v turned by angle radians about the unit axis (right-handed).
inline V3 rotated(const V3& v, const V3& axis, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

struct V2 {
    double u = 0, v = 0;
};
