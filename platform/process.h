#pragma once

#include <cstdint>

// Ends the process with the given status after flushing standard streams.
[[noreturn]] void exitProcess(int status);

// Suspends the calling thread for the given number of milliseconds.
void sleepMilliseconds(int ms);

// A monotonic high-resolution counter and its ticks per second.
int64_t performanceCounter();
int64_t performanceFrequency();
