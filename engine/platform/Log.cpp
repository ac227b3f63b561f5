#include "engine/platform/Log.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::atomic<LogSink> logSink{nullptr};

constexpr int kInitialBufferSize = 16 * 1024;
// Room kept behind the formatted text for the newline and the terminator.
constexpr int kReserve = 3;
// A formatter error (a bad conversion, an unencodable wide character) is not cured by a
// bigger buffer, so only a few larger attempts are made before the message is dropped
// instead of doubling towards gigabyte allocations.
constexpr int kMaxErrorRetries = 3;

// Formats into a fresh malloc'd buffer, or returns null when the message has to be dropped
// (no memory, or the formatter keeps failing).
char* formatMessage(const char* format, va_list args) {
    int size = kInitialBufferSize;
    int errorRetries = 0;
    for (;;) {
        char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
        if (buffer == nullptr) {
            return nullptr;
        }
        va_list attempt;
        va_copy(attempt, args);
        int written = std::vsnprintf(buffer, static_cast<std::size_t>(size - kReserve), format, attempt);
        va_end(attempt);
        if (written >= 0 && written < size - kReserve) {
            return buffer;
        }
        std::free(buffer);
        if (written >= 0) {
            // Too long: the formatter told us the exact size, so one more pass suffices.
            if (written > INT_MAX - 1 - kReserve) {
                return nullptr;
            }
            size = written + 1 + kReserve;
        } else {
            if (++errorRetries > kMaxErrorRetries || size > INT_MAX / 2) {
                return nullptr;
            }
            size *= 2;
        }
    }
}

} // namespace

LogSink setLogSink(LogSink sink) {
    return logSink.exchange(sink);
}

void printLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* line = formatMessage(format, args);
    va_end(args);
    if (line == nullptr) {
        return;
    }
    // A NUL inside the formatted text ends the line there; the newline goes right behind
    // the visible text so the next message never runs on into this one.
    std::size_t visible = std::strlen(line);
    line[visible] = '\n';
    line[visible + 1] = '\0';

    std::fwrite(line, 1, visible + 1, stdout);
    std::fflush(stdout);

    if (LogSink sink = logSink.load()) {
        sink(line);
    }
    std::free(line);
}

} // namespace engine
