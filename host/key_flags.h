#pragma once

#include <cstdint>

// Set to 1 by the window procedure when its arrow key goes down (again on
// every auto-repeat), cleared to 0 by its reader: the music player reads the
// seek flags, the main loop the time-mark flag. All on the program's one
// thread.
extern int32_t seekBackFlag;    // Left
extern int32_t syncMarkFlag;    // Up
extern int32_t seekForwardFlag; // Right
