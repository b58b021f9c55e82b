/*
 * Measures seconds elapsed since the counter reading taken at construction; getTime shows the
 * present only after update runs.
 */
#include "sequencer/timer.h"

#include "platform/process.h"

Timer::Timer() : frequency(performanceFrequency()), startCount(performanceCounter()), nowCount(startCount) {}

void Timer::update()
{
    nowCount = performanceCounter();
    time = static_cast<float>(static_cast<double>(nowCount - startCount) / static_cast<double>(frequency));
}
