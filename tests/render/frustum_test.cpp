/*
 * Checks the six planes setupFrustum builds from a projection scale, the last screen column and
 * row, and the near and far depths. A point counts as kept only when it lies strictly in front of
 * every plane, and atScreen inverts the projection so cases can be placed at screen positions.
 */
#include <gtest/gtest.h>

#include "render/frustum.h"

namespace {

// Strictly greater: a point on a plane, such as the eye on the side planes whose distance is 0, is
// outside.
bool inside(const Plane& plane, const Vector3& p) { return plane.normal.dot(p) - plane.distance > 0.0f; }

bool insideAll(const Vector3& p)
{
    for (const Plane& plane : frustumPlanes) {
        if (!inside(plane, p)) {
            return false;
        }
    }
    return true;
}

// The camera-space point at depth z that projects to screen column sx, row sy.
Vector3 atScreen(float sx, float sy, float z)
{
    // Centre (256, 192), scale 256, camera looking down negative z: sx 0.6 at z -10 gives x = (0.6
    // - 256) * -10 / 256 ≈ 9.98.
    return Vector3((sx - 256.0f) * z / 256.0f, (192.0f - sy) * z / 256.0f, z);
}

TEST(Frustum, StartUpPlanesMatchTheScreenInsetByHalfAPixel)
{
    setupFrustum(256.0f, 511.0f, 383.0f, -1.0f, -10000.0f);
    EXPECT_EQ(projectionScale, 256.0f);
    struct Expected {
        float x, y, z, distance;
    };
    // The side planes pass through the eye and the half-pixel-inset edges: 256 / sqrt(256² +
    // 255.5²) ≈ 0.7078 and 255.5 over that root ≈ 0.7064; the vertical pair uses 191.5 instead,
    // giving 0.8008 and 0.5990.
    const Expected planes[kFrustumPlaneCount] = {
        {0.7077976f, 0.0f, -0.7064152f, 0.0f}, {-0.7077976f, 0.0f, -0.7064152f, 0.0f},
        {0.0f, 0.8007501f, -0.5989986f, 0.0f}, {0.0f, -0.8007501f, -0.5989986f, 0.0f},
        {0.0f, 0.0f, -1.0f, -1.0f},            {0.0f, 0.0f, 1.0f, -10000.0f},
    };
    for (int i = 0; i < kFrustumPlaneCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frustumPlanes[i].normal.x, planes[i].x, 1e-7f);
        EXPECT_NEAR(frustumPlanes[i].normal.y, planes[i].y, 1e-7f);
        EXPECT_NEAR(frustumPlanes[i].normal.z, planes[i].z, 1e-7f);
        EXPECT_EQ(frustumPlanes[i].distance, planes[i].distance);
    }

    struct Case {
        Vector3 point;
        bool kept;
    };
    const Case cases[] = {
        {atScreen(256.0f, 192.0f, -10.0f), true},
        {atScreen(0.6f, 0.6f, -10.0f), true},
        {atScreen(511.4f, 383.4f, -10.0f), true},
        {atScreen(0.4f, 192.0f, -10.0f), false},
        {atScreen(511.6f, 192.0f, -10.0f), false},
        {atScreen(256.0f, 0.4f, -10.0f), false},
        {atScreen(256.0f, 383.6f, -10.0f), false},
        // No near clipping: close to the eye is kept, level with or behind it is not.
        {atScreen(256.0f, 192.0f, -0.001f), true},
        {Vector3(0.0f, 0.0f, 0.0f), false},
        {Vector3(0.0f, 0.0f, 5.0f), false},
        {Vector3(0.0f, 0.0f, 0.5f), false},
        // The far plane.
        {atScreen(256.0f, 192.0f, -9999.0f), true},
        {atScreen(256.0f, 192.0f, -10001.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_EQ(insideAll(c.point), c.kept);
    }
    // The near plane lies behind the eye: it removes nothing the sides keep.
    EXPECT_TRUE(inside(frustumPlanes[4], Vector3(0.0f, 0.0f, 0.5f)));
    // The near plane keeps z < 1: 0.5 passes it, 1.5 does not.
    EXPECT_FALSE(inside(frustumPlanes[4], Vector3(0.0f, 0.0f, 1.5f)));
}

} // namespace
