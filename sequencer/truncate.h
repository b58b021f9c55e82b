#pragma once

#include <climits>
#include <type_traits>

// Float to int conversion, truncating toward zero, defined for every input.
// Values that do not fit (NaN, infinities, |v| >= 2^31) give INT_MIN, which
// is what the x86 conversion instruction produces for them; the demo's maths
// reaches such values (vertices at z = 0, empty tracks) and must not invoke
// undefined behaviour when it does. Every truncation in the project goes
// through here.
//
// At run time on x86 it is that one instruction. It is written as assembly
// because the compiler folds the intrinsic of a known argument as C's
// conversion would, which gives 0 for NaN and saturates the rest.
constexpr int truncToInt(double v)
{
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
    if (!std::is_constant_evaluated()) {
        int r;
        asm("cvttsd2si %1, %0" : "=r"(r) : "x"(v));
        return r;
    }
#endif
    // The comparison is false for NaN as well.
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<int>(v);
    }
    return INT_MIN;
}

// The hot one (every textured pixel truncates twice), with no detour through
// double at run time.
constexpr int truncToInt(float v)
{
#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
    if (!std::is_constant_evaluated()) {
        int r;
        asm("cvttss2si %1, %0" : "=r"(r) : "x"(v));
        return r;
    }
#endif
    return truncToInt(static_cast<double>(v));
}
