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
    // The text counts something ([x] is the count): besides its own text, which is the form
    // for "other" counts, a language gives "key#one", "key#few" and so on, one line for each
    // further form its plural rules use for whole numbers.
    bool plural = false;
    std::string note;
};

// The plural categories besides "other", in the order the tables list them.
extern const char* const kPluralForms[5];
// The name under which a form of a plural key is kept: "key#one".
std::string pluralName(const std::string& key, const std::string& form);
// The forms besides "other" that the language's plural rules give to some count from 0 to
// 999 (needed), or to any number at all (allowed), by ICU's rules for the code.
std::vector<std::string> pluralFormsOf(const std::string& code, bool needed);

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
// base is filled in, a base that does not exist, or plural forms that are not the language's.
bool readSourceTable(const std::string& folder, SourceTable* table, std::string* problem);

// The table of one language as the game reads it: a JSON object of the keys in key order, each
// plural key followed by its further forms.
std::string localisationJson(const SourceTable& table, const Language& language);

} // namespace loc
