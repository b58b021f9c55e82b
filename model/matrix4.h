#pragma once

#include "model/vector.h"

// A 4 x 4 single-precision transform for row vectors: a point (x, y, z, 1) is
// multiplied on the right by the matrix, so row i is m[4i] to m[4i+3], the
// translation sits in m[12..14], and A * B applies A first, then B.
struct Matrix4 {
    float m[16];

    // The identity.
    Matrix4();

    // The 16 values in storage order.
    void set(const float (&values)[16]);
    void setIdentity();
    // Identity with the translation t.
    void setTranslation(Vector3 t);
    // Rotations about one axis, angles in radians.
    void setRotationX(float a);
    void setRotationY(float a);
    void setRotationZ(float a);
    // RotX(a.x) * RotY(a.y) * RotZ(a.z): turns about x first, then y, then z.
    void setRotation(Vector3 a);
    // Diagonal s.x, s.y, s.z, 1.
    void setScale(Vector3 s);
    // Translation = v carried through the upper 3 x 3 part; returns v.
    Vector3 setTranslationRotated(const Vector3& v);
    // A projection for column-style clip coordinates (no path of the demo
    // draws with these two).
    void setPerspective(float near, float far, float aspect, float fovX, float fovY);
    void setProjection(float sx, float sy, float near, float far);

    // this = this * b. Safe when b is this matrix itself.
    Matrix4& operator*=(const Matrix4& b);
    // out = this * b; this is left unchanged.
    void multiply(Matrix4& out, const Matrix4& b) const;

    // The point p moved by the matrix; p's w is not read and the result has
    // w = 1.
    Vector3 transform(Vector3 p) const
    {
        return Vector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                       p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
    }
    // The full product of (x, y, z, w) with the matrix, w' included.
    Vector3 transform4(Vector3 p) const;
    // transform4, then divided by w'.
    Vector3 project(Vector3 p) const;

    // The view matrix of a camera at eye looking at target, with up giving
    // the vertical and a roll about the view axis in degrees. Points in
    // front of the camera get negative z. eye == target, or up parallel to
    // the view direction, give NaN elements.
    void lookAt(Vector3 eye, Vector3 target, Vector3 up, float roll);
};
