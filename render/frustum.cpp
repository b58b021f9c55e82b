/*
 * Builds the six camera-space clip planes and the projection scale from a focal length, a screen
 * size and near and far limits, and stores them in the globals the renderer reads. setupFrustum
 * must run before the planes or the scale are used.
 */
#include "render/frustum.h"

#include <cmath>

Plane frustumPlanes[kFrustumPlaneCount];
float projectionScale = 0.0f;

namespace {

// Single-precision results of the double-precision functions, so the planes
// do not depend on the accuracy of the float versions.
float atan2Single(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
float cosSingle(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float sinSingle(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

void setPlane(int i, float nx, float ny, float nz, float distance)
{
    frustumPlanes[i].normal.set(nx, ny, nz);
    frustumPlanes[i].distance = distance;
}

} // namespace

void setupFrustum(float focal, float width, float height, float nearZ, float farZ)
{
    projectionScale = focal;
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    // a is the angle whose tangent is half the width over the focal length, and b is the same for
    // the height.
    const float a = atan2Single(halfWidth, focal);
    const float b = atan2Single(halfHeight, focal);
    // The cosine and sine of -a make plane 0 keep x cos a - z sin a > 0, that is x > z tan a. At z
    // = -focal, that edge lies at x = -halfWidth.
    const float ca = cosSingle(-a);
    const float sa = sinSingle(-a);
    const float cb = cosSingle(-b);
    const float sb = sinSingle(-b);
    setPlane(0, ca, 0.0f, sa, 0.0f);
    setPlane(1, -ca, 0.0f, sa, 0.0f);
    setPlane(2, 0.0f, cb, sb, 0.0f);
    setPlane(3, 0.0f, -cb, sb, 0.0f);
    setPlane(4, 0.0f, 0.0f, -1.0f, nearZ);
    setPlane(5, 0.0f, 0.0f, 1.0f, farZ);
}
