#pragma once

#include <cstdint>

#include "model/vector.h"

// A camera of a scene as stored in the file; the keyframer animates it.
struct Camera {
    Vector3 position;
    Vector3 target;
    float bank = 0.0f;
    float lens = 0.0f;
    // Id of the keyframer node that animates this camera; -1 when none.
    int32_t nodeId = -1;
    // The object name; shared, never copied or freed.
    const char* name = nullptr;

    void setName(const char* p) { name = p; }
    const char* getName() const { return name; }
};
