#pragma once

#include <cmath>
#include <cstdint>

// A texture or screen coordinate pair. The default constructor leaves the
// components undefined, as for a plain struct; here they start at zero.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float ax, float ay) : x(ax), y(ay) {}

    void set(float a, float b)
    {
        x = a;
        y = b;
    }
    // In place: moves t of the way towards target.
    void lerp(Vector2 target, float t)
    {
        x = x + (target.x - x) * t;
        y = y + (target.y - y) * t;
    }
    float lengthSq() const { return x * x + y * y; }
    float length() const;
    // In place, without a zero guard.
    void normalize();
    float cross(Vector2 b) const { return x * b.y - y * b.x; }
};

// A point or direction with the texture coordinates of its vertex and a
// homogeneous w. Operations that build a new vector give w = 1 and leave uv
// at zero; in-place operations change only x, y and z.
struct Vector3 {
    Vector2 uv;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vector3() = default;
    Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az), w(1.0f) {}
    Vector3(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    Vector3 operator-(Vector3 b) const { return Vector3(x - b.x, y - b.y, z - b.z); }
    Vector3 operator+(Vector3 b) const { return Vector3(x + b.x, y + b.y, z + b.z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 cross(Vector3 b) const { return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    float dot(Vector3 b) const { return x * b.x + y * b.y + z * b.z; }

    void set(float ax, float ay, float az)
    {
        x = ax;
        y = ay;
        z = az;
    }
    // In place: scales to unit length; a zero vector becomes NaN.
    void normalize()
    {
        const float k = 1.0f / std::sqrt(x * x + y * y + z * z);
        x = x * k;
        y = y * k;
        z = z * k;
    }
    void negate()
    {
        x = -x;
        y = -y;
        z = -z;
    }
    // In place: moves x, y and z t of the way towards b.
    void lerp(Vector3 b, float t)
    {
        x = x + (b.x - x) * t;
        y = y + (b.y - y) * t;
        z = z + (b.z - z) * t;
    }
    // The screen point on the 512 x 384 frame, focal length 256; a point at
    // z = 0 projects to infinity or NaN.
    Vector2 project() const;

    // In place, angles in radians.
    void rotateX(float a);
    void rotateY(float a);
    void rotateZ(float a);
    float lengthSq() const { return x * x + y * y + z * z; }
    float length() const;
    void setCross(Vector3 a, Vector3 b)
    {
        const Vector3 c = a.cross(b);
        x = c.x;
        y = c.y;
        z = c.z;
    }
};

// A clip plane: signed distance of p is dot(normal, p) - distance, positive
// on the kept side.
struct Plane {
    Vector3 normal;
    float distance = 0.0f;
};

float floorFloat(float x);
float absFloat(float x);
// 16.16 fixed point: a * b / 65536 and a * 65536 / b, rounded to nearest,
// -1 when the result does not fit in 32 bits or b is 0.
int32_t fixedMul(int32_t a, int32_t b);
int32_t fixedDiv(int32_t a, int32_t b);
