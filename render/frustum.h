#pragma once

#include "model/vector.h"

// The view volume of the 3D renderer in camera space (eye at the origin,
// visible points at z < 0): 0 and 1 bound x, 2 and 3 bound y, 4 is the near
// plane, 5 the far plane. A point is inside plane i when
// dot(normal, p) - distance > 0. All zero, accepting nothing, until
// setupFrustum runs.
constexpr int kFrustumPlaneCount = 6;
extern Plane frustumPlanes[kFrustumPlaneCount];

// The focal length in pixels: screen column = x * S / z + 256, row =
// 192 - y * S / z. 0 until setupFrustum runs.
extern float projectionScale;

// Sets the projection scale to `focal` and the planes to the pyramid whose
// side planes keep |column - 256| < width / 2 and |row - 192| < height / 2,
// with the near plane keeping z < -nearZ and the far plane z > farZ.
void setupFrustum(float focal, float width, float height, float nearZ, float farZ);
