#pragma once

#include "model/matrix4.h"
#include "model/vector.h"

// An omni light of a scene; light 0 drives the lens flare.
struct Light {
    Vector3 position;     // scene space
    Vector3 viewPosition; // after the current camera matrix
    // The object name; shared with whoever made it, never copied or freed.
    const char* name = nullptr;

    void transform(const Matrix4& m) { viewPosition = m.transform(position); }
    void setName(const char* p) { name = p; }
    const char* getName() const { return name; }
};
