#include "game/data/JsonMembers.h"

#include <nlohmann/json.hpp>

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
