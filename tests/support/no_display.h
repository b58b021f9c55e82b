#pragma once

// For death tests that end in a message box: with no display to show it on,
// the box only writes its text to standard error, so the test never waits
// for a person to dismiss it, even when run from a desktop session.

#include <cstdlib>

namespace fixture {

inline void forgetDisplay()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

} // namespace fixture
