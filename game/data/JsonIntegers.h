#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

// Integers read from documents the game does not control (save files, cloud copies, downloads).
// The library's own conversion is undefined for numbers outside the target type, so every read
// clamps: a float truncates toward zero and then saturates, an unsigned value above the range
// saturates. Values that are not numbers (booleans and strings included) give the fallback.
std::int64_t jsonToInt64(const nlohmann::json& value, std::int64_t fallback = 0);
int jsonToInt(const nlohmann::json& value, int fallback = 0);

// The same for a member of an object; a missing member or a document that is not an object
// gives the fallback.
std::int64_t jsonMemberInt64(const nlohmann::json& object, const std::string& key, std::int64_t fallback = 0);
int jsonMemberInt(const nlohmann::json& object, const std::string& key, int fallback = 0);
