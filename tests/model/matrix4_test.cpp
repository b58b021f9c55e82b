/*
 * Checks Matrix4 against expectations that are worked out independently: the identity start value,
 * row-vector transforms of points, axis and Euler rotations, products, the look-at view matrix,
 * the perspective matrix and the remaining setters. Element m[4 * i + j] is row i, column j, and a
 * point (x, y, z) is treated as the row (x, y, z, 1), so the translation lives in m[12..14].
 * expectPoint and expectMatrixNear compare with tolerances. referenceProduct recomputes a product
 * in double, so *= and multiply are checked against something other than themselves. Each test
 * builds its own matrices and shares no state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/matrix4.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Only x, y and z are compared. The default 1e-5 suits unit-sized coordinates, and callers whose
// coordinates grow pass a wider tolerance.
void expectPoint(Vector3 got, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, x, tolerance);
    EXPECT_NEAR(got.y, y, tolerance);
    EXPECT_NEAR(got.z, z, tolerance);
}

// The row-vector product a * b worked out in double, independently of
// Matrix4's own product.
Matrix4 referenceProduct(const Matrix4& a, const Matrix4& b)
{
    float r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                // Row i of a times column j of b is summed in double and rounded to float once, so
                // the reference carries less rounding error than a float product; the 1e-4 of
                // expectMatrixNear covers the gap.
                sum += static_cast<double>(a.m[4 * i + k]) * b.m[4 * k + j];
            }
            r[4 * i + j] = static_cast<float>(sum);
        }
    }
    Matrix4 out;
    out.set(r);
    return out;
}

void expectMatrixNear(const Matrix4& got, const Matrix4& want)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << "element " << i;
    }
}

// The last column (0.5, 0, 0.25, 1) is not that of an affine matrix and the translation row is (5,
// 6, -7), so products involve every element, and the transform check below can show that the last
// column is not used.
Matrix4 sample()
{
    Matrix4 m;
    m.set({1, 2, 3, 0.5f, -1, 0, 4, 0, 2, -3, 1, 0.25f, 5, 6, -7, 1});
    return m;
}

} // namespace

TEST(Matrix4, StartsAsIdentityAndTransformsPointsAsRowVectors)
{
    const Matrix4 identity;
    for (int i = 0; i < 16; ++i) {
        // The diagonal indices 0, 5, 10 and 15 are exactly those with i % 5 == 0.
        EXPECT_EQ(identity.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }
    Matrix4 t;
    t.setTranslation(Vector3(1, 2, 3));
    expectPoint(t.transform(Vector3(0, 0, 0)), 1, 2, 3);

    // w of the point is not read; the result is a new point with w 1.
    const Matrix4 m = sample();
    Vector3 p(1, 2, 3);
    Vector3 q = p;
    q.w = 5.0f;
    const Vector3 a = m.transform(p);
    const Vector3 b = m.transform(q);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(b.w, 1.0f);
    // The row is multiplied by the matrix and the translation row is added: x = 1 - 2 + 6 + 5 =
    // 10, y = 2 + 0 - 9 + 6 = -1, z = 3 + 8 + 3 - 7 = 7. The 0.5 and 0.25 in the last column play
    // no part, so there is no division by w.
    expectPoint(a, 1 * 1 + 2 * -1 + 3 * 2 + 5, 1 * 2 + 2 * 0 + 3 * -3 + 6, 1 * 3 + 2 * 4 + 3 * 1 - 7);
}

TEST(Matrix4, AxisRotationsTurnCounterClockwiseForRowVectors)
{
    const float a = 0.5f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // For row vectors, a turn by a moves the first of the other two axes toward the second: about
    // x, y goes toward z; about y, z goes toward x; about z, x goes toward y.
    struct Case {
        const char* axis;
        Vector3 in;
        Vector3 out;
    } cases[] = {
        {"x", Vector3(0, 1, 0), Vector3(0, c, s)},
        {"x", Vector3(0, 0, 1), Vector3(0, -s, c)},
        {"y", Vector3(1, 0, 0), Vector3(c, 0, -s)},
        {"y", Vector3(0, 0, 1), Vector3(s, 0, c)},
        {"z", Vector3(1, 0, 0), Vector3(c, s, 0)},
        {"z", Vector3(0, 1, 0), Vector3(-s, c, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.axis);
        Matrix4 m;
        m.setTranslation(Vector3(9, 9, 9)); // every element is rewritten
        if (k.axis[0] == 'x') {
            m.setRotationX(a);
        } else if (k.axis[0] == 'y') {
            m.setRotationY(a);
        } else {
            m.setRotationZ(a);
        }
        expectPoint(m.transform(k.in), k.out.x, k.out.y, k.out.z);
        EXPECT_EQ(m.m[15], 1.0f);
        EXPECT_EQ(m.m[12], 0.0f);
    }
}

TEST(Matrix4, EulerRotationTurnsAboutXThenYThenZ)
{
    Matrix4 zero;
    zero.setTranslation(Vector3(4, 5, 6));
    // Zero angles give the identity even after a translation was set, so setRotation also clears
    // the translation row.
    zero.setRotation(Vector3(0, 0, 0));
    expectMatrixNear(zero, Matrix4());

    const Vector3 angles(0.3f, -1.1f, 2.0f);
    Matrix4 rx;
    Matrix4 ry;
    Matrix4 rz;
    rx.setRotationX(angles.x);
    ry.setRotationY(angles.y);
    rz.setRotationZ(angles.z);
    Matrix4 euler;
    euler.setRotation(angles);
    // For row vectors, Rx * Ry * Rz applies the x turn first, then y, then z, and setRotation must
    // reproduce that order.
    expectMatrixNear(euler, referenceProduct(referenceProduct(rx, ry), rz));

    // (1, 0, 0) about x stays, about y by pi/2 goes to (0, 0, -1), about z
    // stays where it is.
    Matrix4 quarter;
    quarter.setRotation(Vector3(kPi / 2, kPi / 2, kPi / 2));
    expectPoint(quarter.transform(Vector3(1, 0, 0)), 0, 0, -1);
}

TEST(Matrix4, ProductWithItselfIsTheSquare)
{
    const Matrix4 a = sample();
    Matrix4 b;
    b.setRotation(Vector3(0.2f, 0.4f, -0.7f));
    b.m[12] = 3.0f;

    Matrix4 ab = a;
    // b adds a translation of 3 in x to a rotation, so the product mixes the rotation block, the
    // translation row and sample's non-affine column.
    ab *= b;
    expectMatrixNear(ab, referenceProduct(a, b));

    Matrix4 square = a;
    // The operand is the target itself. The result still has to equal a * a, which fails if
    // entries are overwritten while they are still being read.
    square *= square;
    expectMatrixNear(square, referenceProduct(a, a));

    Matrix4 out;
    // multiply writes this * b into its argument.
    a.multiply(out, b);
    expectMatrixNear(out, referenceProduct(a, b));
    expectMatrixNear(a, sample()); // multiply leaves this unchanged
}

TEST(Matrix4, LookAtPutsTheEyeAtTheOriginLookingDownNegativeZ)
{
    // The worked case: eye on +z looking at the origin.
    Matrix4 view;
    // The last argument is the roll in degrees, as the conversion further down shows. Here only
    // the translation row differs from the identity, and it holds the negated eye.
    view.lookAt(Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(0, 1, 0), 0.0f);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(view.m[i], expected[i]) << i;
    }
    expectPoint(view.transform(Vector3(0, 0, 0)), 0, 0, -10);
    expectPoint(view.transform(Vector3(1, 2, 0)), 1, 2, -10);

    // In general: the eye maps to the origin, the target to (0, 0, -d), and
    // the camera's up direction to (-sin roll, cos roll, 0).
    struct Case {
        Vector3 eye;
        Vector3 target;
        Vector3 up;
        float roll;
    } cases[] = {
        {Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(0, 1, 0), 90.0f},
        {Vector3(3, -4, 12), Vector3(1, 1, 1), Vector3(0, 0, -1), 0.0f},
        {Vector3(3, -4, 12), Vector3(1, 1, 1), Vector3(0, 0, -1), 30.0f},
        {Vector3(-50, 20, 5), Vector3(10, 0, -5), Vector3(0, 0, 1), -45.0f},
        {Vector3(100, 100, 100), Vector3(0, 0, 0), Vector3(0, 2, 0), 200.0f},
    };
    // The cases cover an up of length 2, ups that are not perpendicular to the view, a negative
    // roll and a roll beyond 180 degrees.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "roll " << k.roll);
        Matrix4 m;
        m.lookAt(k.eye, k.target, k.up, k.roll);
        const Vector3 d = k.target - k.eye;
        const float distance = d.length();
        // The tolerance grows with the eye-to-target distance: for the eye at (100, 100, 100)
        // looking at the origin, the distance is about 173.2 and the tolerance about 0.0173.
        const float tol = 1e-4f * distance;
        expectPoint(m.transform(k.eye), 0, 0, 0, tol);
        expectPoint(m.transform(k.target), 0, 0, -distance, tol);

        // The camera's up: up with its component along the view removed.
        Vector3 forward = d;
        forward.normalize();
        // Removing up's component along forward leaves the perpendicular part. Normalising it puts
        // eye + upPerp exactly one unit from the eye.
        Vector3 upPerp = k.up - forward * k.up.dot(forward);
        upPerp.normalize();
        const double roll = k.roll * 3.14159265358979 / 180.0;
        // Worked: a roll of 90 expects (-1, 0, 0), and a roll of 0 expects (0, 1, 0).
        expectPoint(m.transform(k.eye + upPerp), static_cast<float>(-std::sin(roll)),
                    static_cast<float>(std::cos(roll)), 0, 1e-4f);
    }
}

TEST(Matrix4, LookAtWithoutADirectionGivesNaN)
{
    struct Case {
        const char* what;
        Vector3 eye;
        Vector3 target;
        Vector3 up;
    } cases[] = {
        {"eye on target", Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0)},
        {"up along the view", Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(0, 0, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Matrix4 m;
        m.lookAt(k.eye, k.target, k.up, 0.0f);
        bool anyNan = false;
        for (float v : m.m) {
            anyNan = anyNan || std::isnan(v);
        }
        EXPECT_TRUE(anyNan);
    }
}

TEST(Matrix4, PerspectiveMapsTheFrustumOntoTheUnitCube)
{
    const float nearZ = 2.0f;
    const float farZ = 50.0f;
    const float aspect = 1.5f;
    const float fovX = 1.2f;
    const float fovY = 0.8f;
    Matrix4 m;
    m.setPerspective(nearZ, farZ, aspect, fovX, fovY);

    // Corners of the near and far planes land on the cube's faces.
    for (float depth : {nearZ, farZ}) {
        // The half extents are depth * tan(fovX / 2) * aspect across and depth * tan(fovY / 2) up,
        // so both the fovX and aspect arguments widen the frustum horizontally.
        const float halfW = depth * std::tan(fovX / 2) * aspect;
        const float halfH = depth * std::tan(fovY / 2);
        const Vector3 p = m.project(Vector3(halfW, -halfH, -depth));
        // The corner (halfW, -halfH, -depth) must reach x 1 and y -1, with z -1 on the near plane
        // and 1 on the far plane.
        expectPoint(p, 1.0f, -1.0f, depth == nearZ ? -1.0f : 1.0f, 1e-4f);
        // transform4 keeps w, which for a point at z = -depth equals depth, its distance in front
        // of the eye.
        EXPECT_FLOAT_EQ(m.transform4(Vector3(0, 0, -depth)).w, depth);
    }
}

TEST(Matrix4, AlsoProvidedSetters)
{
    Matrix4 s = sample();
    // setScale rewrites the whole matrix, so sample's translation row and last column are gone.
    s.setScale(Vector3(2, 3, 4));
    expectPoint(s.transform(Vector3(1, 1, 1)), 2, 3, 4);
    EXPECT_EQ(s.m[12], 0.0f);
    EXPECT_EQ(s.m[15], 1.0f);

    // The translation carried through the rotation part: a rotation by pi/2
    // about z turns (1, 0, 0) into (0, 1, 0).
    Matrix4 r;
    r.setRotationZ(kPi / 2);
    const Vector3 v(1, 0, 0);
    const Vector3 back = r.setTranslationRotated(v);
    // The returned vector is the argument as given; only the stored translation is rotated.
    EXPECT_EQ(back.x, 1.0f);
    expectPoint(Vector3(r.m[12], r.m[13], r.m[14]), 0, 1, 0);

    Matrix4 p;
    // The first two arguments land on the diagonal at m[0] and m[5] as the x and y scales.
    p.setProjection(2, 3, 1, 11);
    const float want[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1.1f, -1.1f, 0, 0, 1, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(p.m[i], want[i]) << i;
    }
}
