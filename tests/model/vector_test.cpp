// Vector arithmetic, normalisation, projection and the fixed-point helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "model/vector.h"

namespace {

void expectXyz(const Vector3& v, float x, float y, float z)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

} // namespace

TEST(Vector3, NewVectorsHaveUnitWAndInPlaceOpsKeepWAndUv)
{
    Vector3 a(2, 3, 4, 7);
    Vector3 b(1, 1, 1, 5);
    const Vector3 d = a - b;
    expectXyz(d, 1, 2, 3);
    // The binary operators return w 1 whatever the operands' w (7 and 5 here).
    EXPECT_EQ(d.w, 1.0f);
    EXPECT_EQ((a + b).w, 1.0f);
    EXPECT_EQ((a * 2.0f).w, 1.0f);
    expectXyz(a * 0.5f, 1, 1.5f, 2);

    const Vector3 x(1, 0, 0);
    const Vector3 y(0, 1, 0);
    expectXyz(x.cross(y), 0, 0, 1);
    const Vector3 self = a.cross(a);
    expectXyz(self, 0, 0, 0);
    EXPECT_EQ(self.w, 1.0f);
    // Only x, y and z are used: 2 * 1 + 3 * 1 + 4 * 1 = 9.
    EXPECT_EQ(a.dot(b), 9.0f) << "w takes no part";

    Vector3 v(0, 0, 0);
    v.uv = Vector2(6, 7);
    v.w = 3;
    // lerp moves in place by t toward the target and leaves w and uv alone.
    v.lerp(Vector3(2, 4, 8), 0.0f);
    expectXyz(v, 0, 0, 0);
    v.lerp(Vector3(2, 4, 8), 0.5f);
    expectXyz(v, 1, 2, 4);
    EXPECT_EQ(v.uv.x, 6.0f);
    EXPECT_EQ(v.w, 3.0f);
    v.negate();
    expectXyz(v, -1, -2, -4);
    EXPECT_EQ(v.w, 3.0f);
}

TEST(Vector3, NormaliseAndItsZeroLengthNaN)
{
    Vector3 v(3, 0, 4);
    v.w = 2;
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, 2.0f);

    Vector3 zero(0, 0, 0);
    zero.uv = Vector2(1, 2);
    // A zero length makes 0 / 0, so x, y and z become NaN; w keeps its default of 1 and uv is
    // kept.
    zero.normalize();
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_TRUE(std::isnan(zero.z));
    EXPECT_EQ(zero.w, 1.0f);
    EXPECT_EQ(zero.uv.y, 2.0f);
}

TEST(Vector3, ProjectsOntoTheFrame)
{
    const Vector2 centre = Vector3(0, 0, -1).project();
    EXPECT_EQ(centre.x, 256.0f);
    EXPECT_EQ(centre.y, 192.0f);
    // This is the same projection as RenderVertex: 256 + 256 * 1 / -256 = 255 and 192 - 256 * 1 /
    // -256 = 193.
    const Vector2 p = Vector3(1, 1, -256).project();
    EXPECT_EQ(p.x, 255.0f);
    EXPECT_EQ(p.y, 193.0f);
    const Vector2 atEye = Vector3(1, 0, 0).project();
    EXPECT_TRUE(std::isinf(atEye.x));
}

TEST(Vector3, RotationsAndLength)
{
    Vector3 v(1, 0, 0);
    // rotateZ turns (1, 0, 0) to (0, -1, 0), the opposite sense to Matrix4::setRotationZ applied
    // to a row vector.
    v.rotateZ(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, -1.0f, 1e-6f);
    Vector3 u(0, 1, 0);
    u.rotateX(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(u.z, 1.0f, 1e-6f);
    Vector3 r(1, 0, 0);
    r.rotateY(static_cast<float>(M_PI / 2));
    EXPECT_NEAR(r.z, 1.0f, 1e-6f);
    EXPECT_EQ(Vector3(2, 3, 6).length(), 7.0f);
    EXPECT_EQ(Vector2(3, 4).length(), 5.0f);
    // 1 * 4 - 2 * 3 = -2.
    EXPECT_EQ(Vector2(1, 2).cross(Vector2(3, 4)), -2.0f);
}

TEST(FixedPoint, RoundsAndReportsOverflow)
{
    struct Case {
        int32_t a, b, mul, div;
    };
    // In 16.16 fixed point, 65536 is 1.0. Row two is 3 * 0.5 = 1.5 and 3 / 0.5 = 6. 1 * 0.5 is
    // half a raw unit, which rounds to 1.
    const Case cases[] = {
        {65536, 65536, 65536, 65536},
        {3 << 16, 1 << 15, 3 << 15, 6 << 16},
        {1, 32768, 1, 2},         // 0.5 rounds away from zero
        {-1, 32768, -1, -2},
        {0x7FFFFFFF, 0x7FFFFFFF, -1, 65536},
        {5, 0, 0, -1},            // division by zero
    };
    // The product of the two largest values comes out as -1, the same value that division by zero
    // gives, while max / max is exactly 1.0.
    for (const auto& c : cases) {
        EXPECT_EQ(fixedMul(c.a, c.b), c.mul) << c.a << " * " << c.b;
        EXPECT_EQ(fixedDiv(c.a, c.b), c.div) << c.a << " / " << c.b;
    }
    // floorFloat rounds toward minus infinity, so -1.5 gives -2.
    EXPECT_EQ(floorFloat(-1.5f), -2.0f);
    EXPECT_EQ(absFloat(-3.25f), 3.25f);
}
