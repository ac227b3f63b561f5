/*
 * Reads one typed member of a JSON object, checking the container, the key and the stored type in
 * that order before it converts.
 */
#include "game/data/JsonMembers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

bool jsonMemberBool(const nlohmann::json& object, const std::string& key, bool fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

std::string jsonMemberString(const nlohmann::json& object, const std::string& key, const std::string& fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

float jsonMemberFloat(const nlohmann::json& object, const std::string& key, float fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    // Integers count as numbers too, so a stored 1 reads as 1.0.
    if (found == object.end() || !found->is_number())
        return fallback;
    const double value = found->get<double>();
    // Written so that NaN, which fails the comparison, also gives the fallback, as 1e39 does.
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : fallback;
}
