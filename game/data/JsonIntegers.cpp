/*
 * Converts JSON values of uncertain type into integers without an out-of-range cast. The 64-bit
 * reader chooses a path by how the number is stored, and the int reader narrows that result. The
 * member readers find the key first and then pass the value on, with the caller's fallback handed
 * down through each step.
 */
#include "game/data/JsonIntegers.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t clampedFromDouble(double number, std::int64_t fallback)
{
    // Tested first because NaN fails both range comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(number))
        return fallback;
    const double truncated = std::trunc(number);
    // 2^63 is exact as a double while int64Max is not, so the bounds are written as powers of two.
    if (truncated >= 9223372036854775808.0)
        return int64Max;
    // Strictly less, since -2^63 itself fits and may go on to the cast.
    if (truncated < -9223372036854775808.0)
        return int64Min;
    return static_cast<std::int64_t>(truncated);
}

} // namespace

std::int64_t jsonToInt64(const nlohmann::json& value, std::int64_t fallback)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const std::uint64_t number = value.get<std::uint64_t>();
        // Compared as unsigned before the cast, so 2^63 gives int64Max and not a negative number.
        return number > static_cast<std::uint64_t>(int64Max) ? int64Max : static_cast<std::int64_t>(number);
    }
    case nlohmann::json::value_t::number_float:
        return clampedFromDouble(value.get<double>(), fallback);
    default:
        return fallback;
    }
}

int jsonToInt(const nlohmann::json& value, int fallback)
{
    if (!value.is_number())
        return fallback;
    const std::int64_t wide = jsonToInt64(value, fallback);
    // Clamped while still 64 bits wide: with a 32-bit int, 3000000000 gives 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(wide, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::int64_t jsonMemberInt64(const nlohmann::json& object, const std::string& key, std::int64_t fallback)
{
    if (!object.is_object())
        return fallback;
    const auto member = object.find(key);
    return member == object.end() ? fallback : jsonToInt64(*member, fallback);
}

int jsonMemberInt(const nlohmann::json& object, const std::string& key, int fallback)
{
    if (!object.is_object())
        return fallback;
    const auto member = object.find(key);
    return member == object.end() ? fallback : jsonToInt(*member, fallback);
}
