/*
 * Keeps two steady-clock readings and prints the time between them.
 */
#include "game/popups/DebugStopwatch.h"

#include <iostream>

void DebugStopwatch::start()
{
    startPoint = Clock::now();
    endPoint = Clock::now();
}

void DebugStopwatch::stop()
{
    endPoint = Clock::now();
}

void DebugStopwatch::printElapsed(const std::string& name) const
{
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(endPoint - startPoint).count();
    // The division is done in floating point to keep the fraction: 1500000 nanoseconds give 1.5.
    const float milliseconds = static_cast<float>(nanoseconds) / 1000000.0f;
    std::cout << name << milliseconds << "ms" << std::endl;
}
