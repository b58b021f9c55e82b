#pragma once

#include <vector>

#include "model/vector.h"

// A camera path read from a text file: one point per record.
struct CameraPath {
    std::vector<Vector3> samples;

    int getSampleCount() const { return static_cast<int>(samples.size()); }
};
