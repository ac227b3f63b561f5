#pragma once

#include <cstddef>

namespace engine {

// What the kernel says about this process, for logs and measurements.
class ProcessStats {
public:
    // Milliseconds since the kernel started the process (its start is kept in clock ticks, so
    // the origin is good to 10 ms); -1 when /proc cannot be read.
    static double millisSinceStart();
    // Resident set size in bytes; 0 when /proc cannot be read.
    static std::size_t residentBytes();
    // CPU time the calling thread has used, in milliseconds: on a busy machine the part of a
    // wall-clock stretch that was this thread's own work.
    static double threadCpuMillis();
};

} // namespace engine
