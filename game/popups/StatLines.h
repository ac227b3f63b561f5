#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The statistics a results or save card lists, one rich-text line a value: every "[x]" of the
// localised text becomes the value in bold, so every card sets its figures alike.
class StatLines {
public:
    static std::string line(const std::string& text, const std::string& value);

    void add(const std::string& text, const std::string& value);
    void add(const std::string& text, std::int64_t value);
    std::vector<std::string> take() { return std::move(_lines); }

private:
    std::vector<std::string> _lines;
};
