#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// Members of documents the game does not control (save files, cloud copies): a missing member,
// a member of another type or a document that is not an object gives the fallback, never a
// throw. Integers are read by JsonIntegers.h.
bool jsonMemberBool(const nlohmann::json& object, const std::string& key, bool fallback);
// A number a float can hold; anything past its range reads as unreadable.
float jsonMemberFloat(const nlohmann::json& object, const std::string& key, float fallback);
std::string jsonMemberString(const nlohmann::json& object, const std::string& key,
                             const std::string& fallback = "");
