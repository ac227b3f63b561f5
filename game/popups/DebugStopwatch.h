// Times a stretch of code for the developer's console: start, the work, stop, printElapsed.
#pragma once

#include <chrono>
#include <string>

class DebugStopwatch {
public:
    using Clock = std::chrono::steady_clock;

    // Two readings, so a stopwatch that is never stopped prints the moment between them.
    void start();
    void stop();
    // "<name><milliseconds>ms" and a newline on standard output; only reads, so it can repeat.
    void printElapsed(const std::string& name) const;

    Clock::time_point startPoint{};
    Clock::time_point endPoint{};
};
