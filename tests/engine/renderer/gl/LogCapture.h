// Collects what the engine logs while it is alive, for tests of diagnostics.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Log.h"

namespace engine::test {

// Swaps itself in as the log sink and puts the previous sink back on destruction, so captures must
// end in reverse order.
class LogCapture {
public:
    LogCapture() { _previous = setLogSink(&LogCapture::collect); lines().clear(); }
    ~LogCapture() { setLogSink(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& getLines() const { return lines(); }
    std::string getText() const
    {
        std::string text;
        for (const std::string& line : lines())
            text += line;
        return text;
    }

private:
    // The sink is a static function without an object, so the lines live in one shared list.
    // Constructing another capture empties it.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> collected;
        return collected;
    }
    static void collect(const char* line) { lines().push_back(line); }

    LogSink _previous = nullptr;
};

}  // namespace engine::test
