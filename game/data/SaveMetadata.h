#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// The three values every slot document carries so that two copies of a slot can be ordered.
// Both counters only step forward: 0 means "never counted", the step skips 0, and passing the
// largest value wraps into the negatives, which the counter order still reads as forward.
class SaveMetadata {
public:
    std::int64_t lifetimeMatches = 0;
    std::int64_t saveChanges = 0;
    std::string saveDate;

    // Missing or mistyped values read as 0 or the empty string, each field on its own.
    void read(const nlohmann::json& document);
    // A null document becomes an object; any other document that is not an object is left alone.
    void write(nlohmann::json& document) const;
    void setSaveDate(const std::string& date);
    void addMatch();

    static std::int64_t stepCounter(std::int64_t value);
    // Positive when x is ahead of y, negative when y is ahead, 0 on a tie.
    static int compareCounters(std::int64_t x, std::int64_t y);
};
