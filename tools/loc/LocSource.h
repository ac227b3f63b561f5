#pragma once

#include <map>
#include <string>
#include <vector>

namespace loc {

// One text key of keys.txt.
struct KeyInfo {
    std::string key;
    // The value markers every language's text holds, as written ("[x]", "[y]", ...).
    std::vector<std::string> markers;
    // A name or a sign that a language may keep as the English text.
    bool name = false;
    // The text may open with "[logoFirst]".
    bool logo = false;
    // Shown as rich text, so <b> and <c> runs are expected.
    bool rich = false;
    std::string note;
};

// The texts of one language after its base language is filled in.
struct Language {
    std::string code;
    std::map<std::string, std::string> texts;
    // Keys whose text the file marks as deliberately the English one ("key ~ text").
    std::map<std::string, bool> keepsEnglish;
};

// The whole source table: the key list and every language, English first.
struct SourceTable {
    std::vector<KeyInfo> keys;
    std::vector<Language> languages;

    const KeyInfo* keyInfo(const std::string& key) const;
    const Language* language(const std::string& code) const;
};

// Reads resources-src/loc. False with *problem ("file:line: what") on the first fault: a line
// that is not a key line, an unknown or repeated key, an empty text, a missing key once the
// base is filled in, or a base that does not exist.
bool readSourceTable(const std::string& folder, SourceTable* table, std::string* problem);

// The table of one language as the game reads it: a JSON object of the keys in key order.
std::string localisationJson(const SourceTable& table, const Language& language);

} // namespace loc
