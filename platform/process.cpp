/*
 * Wraps process exit, thread sleeping and a steady-clock counter; the counter is read in
 * nanoseconds, so its frequency is fixed at one billion ticks a second.
 */
#include "platform/process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

void exitProcess(int status)
{
    std::fflush(nullptr);
    std::exit(status);
}

void sleepMilliseconds(int ms)
{
    // Zero or negative durations return at once without sleeping.
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

int64_t performanceCounter()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t performanceFrequency() { return 1000000000; }
