/*
 * Builds and applies 4 x 4 row-vector transforms. Each setter except setTranslationRotated
 * rewrites all 16 entries, starting from zero or the identity. setTranslationRotated rewrites only
 * the translation row, so it depends on the upper 3 x 3 part being set first. Compound transforms
 * are products of simple ones in the order they act, as in setRotation and lookAt.
 */
#include "model/matrix4.h"

#include <cmath>

namespace {

// Cosine and sine in double precision, each rounded to single.
void cosSin(float a, float& c, float& s)
{
    c = static_cast<float>(std::cos(static_cast<double>(a)));
    s = static_cast<float>(std::sin(static_cast<double>(a)));
}

void zero(float (&m)[16])
{
    for (float& v : m) {
        v = 0.0f;
    }
}

} // namespace

Matrix4::Matrix4() { setIdentity(); }

void Matrix4::set(const float (&values)[16])
{
    for (int i = 0; i < 16; ++i) {
        m[i] = values[i];
    }
}

void Matrix4::setIdentity()
{
    zero(m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::setTranslation(Vector3 t)
{
    setIdentity();
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
}

void Matrix4::setRotationX(float a)
{
    float c;
    float s;
    cosSin(a, c, s);
    zero(m);
    // With row vectors this takes (0, 1, 0) to (0, c, s), so a = pi/2 gives (0, 0, 1).
    m[0] = 1.0f;
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
    m[15] = 1.0f;
}

void Matrix4::setRotationY(float a)
{
    float c;
    float s;
    cosSin(a, c, s);
    zero(m);
    // A positive a takes (1, 0, 0) to (c, 0, -s), so a = pi/2 gives (0, 0, -1).
    m[0] = c;
    m[2] = -s;
    m[5] = 1.0f;
    m[8] = s;
    m[10] = c;
    m[15] = 1.0f;
}

void Matrix4::setRotationZ(float a)
{
    float c;
    float s;
    cosSin(a, c, s);
    zero(m);
    // A positive a takes (1, 0, 0) to (c, s, 0), so a = pi/2 gives (0, 1, 0).
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = 1.0f;
    m[15] = 1.0f;
}

void Matrix4::setRotation(Vector3 a)
{
    setRotationX(a.x);
    // r starts as the identity, and each one-axis setter below overwrites all of it. The products
    // must follow x, y, z because matrix products do not commute.
    Matrix4 r;
    r.setRotationY(a.y);
    *this *= r;
    r.setRotationZ(a.z);
    *this *= r;
}

void Matrix4::setScale(Vector3 s)
{
    zero(m);
    m[0] = s.x;
    m[5] = s.y;
    m[10] = s.z;
    m[15] = 1.0f;
}

Vector3 Matrix4::setTranslationRotated(const Vector3& v)
{
    // Row 3 becomes v times rows 0 to 2, so with an identity upper part the translation is v
    // itself.
    m[12] = v.x * m[0] + v.y * m[4] + v.z * m[8];
    m[13] = v.x * m[1] + v.y * m[5] + v.z * m[9];
    m[14] = v.x * m[2] + v.y * m[6] + v.z * m[10];
    return v;
}

void Matrix4::setPerspective(float near, float far, float aspect, float fovX, float fovY)
{
    const float halfX = fovX * 0.5f;
    const float halfY = fovY * 0.5f;
    const float tanX = static_cast<float>(std::tan(static_cast<double>(halfX)));
    const float tanY = static_cast<float>(std::tan(static_cast<double>(halfY)));
    zero(m);
    // fovX = pi/2 gives tanX = 1, so m[0] = 1 / aspect.
    m[0] = 1.0f / tanX / aspect;
    m[5] = 1.0f / tanY;
    m[10] = (near + far) / (near - far);
    m[11] = -1.0f;
    m[14] = 2.0f * near * far / (near - far);
}

void Matrix4::setProjection(float sx, float sy, float near, float far)
{
    zero(m);
    m[0] = sx;
    m[5] = sy;
    m[10] = far / (far - near);
    m[11] = -near * far / (far - near);
    m[14] = 1.0f;
}

void Matrix4::multiply(Matrix4& out, const Matrix4& b) const
{
    // Computed into a temporary so that out may be this matrix or b.
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[4 * i + j] =
                m[4 * i] * b.m[j] + m[4 * i + 1] * b.m[4 + j] + m[4 * i + 2] * b.m[8 + j] + m[4 * i + 3] * b.m[12 + j];
        }
    }
    out.set(r);
}

Matrix4& Matrix4::operator*=(const Matrix4& b)
{
    multiply(*this, b);
    return *this;
}

Vector3 Matrix4::transform4(Vector3 p) const
{
    return Vector3(p.x * m[0] + p.y * m[4] + p.z * m[8] + p.w * m[12],
                   p.x * m[1] + p.y * m[5] + p.z * m[9] + p.w * m[13],
                   p.x * m[2] + p.y * m[6] + p.z * m[10] + p.w * m[14],
                   p.x * m[3] + p.y * m[7] + p.z * m[11] + p.w * m[15]);
}

Vector3 Matrix4::project(Vector3 p) const
{
    const Vector3 h = transform4(p);
    // A w' of 0 gives non-finite components.
    return Vector3(h.x / h.w, h.y / h.w, h.z / h.w);
}

void Matrix4::lookAt(Vector3 eye, Vector3 target, Vector3 up, float roll)
{
    // f points from target back to eye, so the camera looks along -f and points in front of it get
    // negative z.
    Vector3 f = eye - target;
    f.normalize();
    Vector3 r = up.cross(f);
    // u is taken from r before r is normalised; its own normalisation makes
    // r's length irrelevant.
    Vector3 u = f.cross(r);
    u.normalize();
    r.normalize();

    // The basis vectors go into columns, so a point is carried into the camera's r, u, f frame.
    m[0] = r.x;
    m[4] = r.y;
    m[8] = r.z;
    m[1] = u.x;
    m[5] = u.y;
    m[9] = u.z;
    m[2] = f.x;
    m[6] = f.y;
    m[10] = f.z;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;

    // pi as a float, the division and product in double.
    const float angle = static_cast<float>(static_cast<double>(roll) / 180.0 * 3.1415927410125732);
    // The roll comes after the basis change, so it turns about the camera's own view axis.
    Matrix4 rot;
    rot.setRotation(Vector3(0.0f, 0.0f, angle));
    *this *= rot;

    Vector3 n = eye;
    n.negate();
    // The translation is -eye carried through the rotation R, so transform(eye) = eye * R - eye *
    // R = 0 and the eye lands at the origin.
    setTranslationRotated(n);
}
