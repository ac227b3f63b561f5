#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

enum class JsonFileState {
    Missing,     // could not be opened or read: nothing was said
    Parsed,      // held a complete JSON value
    Unparsable,  // opened, but the parser stopped with an error (the error line was printed)
};

// The JSON document of the file at `path`: an empty object when there is nothing to read or
// the file holds null. A parse error prints "Error loading json from file: " and the parser's
// message and gives what the parser had built before it stopped. Anything after the first
// complete value is not looked at. Documents nested deeper than the serialiser can safely walk
// are refused the same way, as an empty object.
nlohmann::json loadJsonFile(const std::string& path);
nlohmann::json loadJsonFile(const std::string& path, JsonFileState& state);

// True when the first value of the text nests deeper than the serialiser can safely walk; such
// documents are refused rather than parsed.
bool jsonNestsTooDeeply(const std::string& text);
