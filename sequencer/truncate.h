#pragma once

#include <climits>

// Float to int conversion, truncating toward zero, defined for every input.
// Values that do not fit (NaN, infinities, |v| >= 2^31) give INT_MIN, which
// is what the x86 conversion instruction produces for them; the demo's maths
// reaches such values (vertices at z = 0, empty tracks) and must not invoke
// undefined behaviour when it does. Every truncation in the project goes
// through here.
constexpr int truncToInt(double v)
{
    // The comparison is false for NaN as well.
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<int>(v);
    }
    return INT_MIN;
}

constexpr int truncToInt(float v)
{
    return truncToInt(static_cast<double>(v));
}
