#include "engine/platform/ProcessStats.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Field 22 of /proc/self/stat, the start time in clock ticks after boot; the command name in
// field 2 may hold spaces and parentheses, so fields are counted after its closing parenthesis.
bool readStartTicks(unsigned long long& ticks)
{
    FILE* file = std::fopen("/proc/self/stat", "r");
    if (file == nullptr)
        return false;
    char text[1024];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    const char* at = std::strrchr(text, ')');
    if (at == nullptr)
        return false;
    // After ") " come fields 3, 4, ...: skip 19 of them to stand on field 22.
    at += 2;
    for (int field = 3; field < 22 && at != nullptr; ++field) {
        at = std::strchr(at, ' ');
        if (at != nullptr)
            ++at;
    }
    return at != nullptr && std::sscanf(at, "%llu", &ticks) == 1;
}

} // namespace

double ProcessStats::millisSinceStart()
{
    unsigned long long ticks = 0;
    timespec boot{};
    if (!readStartTicks(ticks) || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return -1.0;
    const double startSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowSeconds = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
    return (nowSeconds - startSeconds) * 1000.0;
}

// The frame-time log asks every frame: opening the file each time cost more than reading it,
// so it stays open and is read afresh from its start (procfs writes it anew for every read).
std::size_t ProcessStats::residentBytes()
{
    static const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0)
        return 0;
    char text[128];
    const ssize_t length = ::pread(statm, text, sizeof text - 1, 0);
    if (length <= 0)
        return 0;
    // Two numbers of pages, total and resident; read by hand, as sscanf cost more than the read.
    const char* const end = text + length;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const auto total = std::from_chars(text, end, size);
    if (total.ec != std::errc() || total.ptr == end || *total.ptr != ' ')
        return 0;
    if (std::from_chars(total.ptr + 1, end, resident).ec != std::errc())
        return 0;
    static const long pageSize = sysconf(_SC_PAGESIZE);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(pageSize);
}

double ProcessStats::threadCpuMillis()
{
    timespec used{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0)
        return 0.0;
    return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

} // namespace engine
