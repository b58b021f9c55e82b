#pragma once

#include "model/vector.h"

// out = in rotated by three angles in radians (single precision); only x, y
// and z of out are written.
void rotateEuler(Vector3& out, const Vector3& in, float a, float b, float c);
