#pragma once

#include <cstdint>

// A clock on the high-resolution counter, in seconds since construction,
// unless set directly.
class Timer {
public:
    float time = 0.0f;
    int64_t frequency = 0;
    int64_t startCount = 0;
    int64_t nowCount = 0;

    Timer();
    // time = (counter now - counter at construction) / frequency.
    void update();
    void setTime(float t) { time = t; }
    float getTime() const { return time; }
};
