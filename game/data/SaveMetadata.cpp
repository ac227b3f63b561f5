/*
 * Carries a slot's two counters and its date between the JSON document and memory, and decides
 * which of two counter values is ahead. Between read and write, setSaveDate and addMatch each
 * advance one counter through stepCounter, and compareCounters relies on that way of stepping.
 */
#include "game/data/SaveMetadata.h"

#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"

#include <nlohmann/json.hpp>

namespace {

// Above this a counter is close enough to the top that a negative rival has wrapped past it.
constexpr std::int64_t wrapThreshold = 7378697629483821056;  // 0x6666666666666800

} // namespace

void SaveMetadata::read(const nlohmann::json& document)
{
    lifetimeMatches = jsonMemberInt64(document, SaveKeys::lifetimeMatches);
    saveChanges = jsonMemberInt64(document, SaveKeys::saveChanges);
    saveDate.clear();
    if (document.is_object()) {
        const auto date = document.find(SaveKeys::saveDate);
        if (date != document.end() && date->is_string())
            saveDate = date->get<std::string>();
    }
}

void SaveMetadata::write(nlohmann::json& document) const
{
    if (document.is_null())
        document = nlohmann::json::object();
    // Indexing an array or a string by key would throw in nlohmann::json.
    if (!document.is_object())
        return;
    document[SaveKeys::lifetimeMatches] = lifetimeMatches;
    document[SaveKeys::saveChanges] = saveChanges;
    document[SaveKeys::saveDate] = saveDate;
}

void SaveMetadata::setSaveDate(const std::string& date)
{
    saveDate = date;
    saveChanges = stepCounter(saveChanges);
}

void SaveMetadata::addMatch()
{
    lifetimeMatches = stepCounter(lifetimeMatches);
}

std::int64_t SaveMetadata::stepCounter(std::int64_t value)
{
    if (value == -1)
        return 1;
    // Unsigned arithmetic wraps where signed overflow would be undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) + 1u);
}

int SaveMetadata::compareCounters(std::int64_t x, std::int64_t y)
{
    // Zero is settled before the wrap tests, so a copy that never counted loses even to a negative
    // counter: x = 0 and y = -5 give -1.
    if (x != 0 && y == 0)
        return 1;
    if (x == 0 && y != 0)
        return -1;
    // The largest value steps to the smallest, so with x at the maximum and y at the minimum, y is
    // one step ahead and the result is -1.
    if (x > wrapThreshold && y < 0)
        return -1;
    if (x < 0 && y > wrapThreshold)
        return 1;
    return x > y ? 1 : (x < y ? -1 : 0);
}
