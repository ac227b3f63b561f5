/*
 * Turns a folder of text files, a key list and one file per language, into a checked table in
 * memory, and renders one language of it as JSON. The passes of readSourceTable have a fixed
 * order: the keys first, because language lines are checked against them, then every language
 * file, then the filling from base languages, which needs all files read. They share one problem
 * string, and the first fault fills it and ends the reading. The JSON step relies on that
 * completion, as it expects a text for each key.
 */
#include "LocSource.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace loc {

namespace {

const char* const kKeyFile = "keys.txt";
const char* const kGlossaryFile = "glossary.txt";
const char* const kEnglish = "en";

std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // A blank text ends here, since substr throws for a start past the end.
    if (first == std::string::npos)
        return "";
    const size_t last = text.find_last_not_of(" \t\r");
    // For "  a b " first is 2 and last is 4, so 4 - 2 + 1 = 3 characters remain and the inner
    // space stays.
    return text.substr(first, last - first + 1);
}

std::vector<std::string> splitOn(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(trim(part));
    // getline gives no empty part after a final separator, so it is added here: "k | [x] | plural
    // |" still has four columns, the last one empty. An empty text has no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// readLanguage cuts a line at its first space and a key at its first '#', so a key must hold
// neither.
bool isKeyName(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool fail(std::string* problem, const fs::path& file, int line, const std::string& what)
{
    *problem = file.string() + ":" + std::to_string(line) + ": " + what;
    return false;
}

// Lines that carry content: comments (#) and blank lines are skipped, numbers kept for messages.
std::vector<std::pair<int, std::string>> contentLines(const fs::path& file)
{
    std::vector<std::pair<int, std::string>> lines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The binary stream keeps the '\r' of a CRLF line end, so it is taken off by hand.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a '#' in the first column makes a comment; an indented one counts as content.
        if (trim(line).empty() || line[0] == '#')
            continue;
        lines.emplace_back(number, line);
    }
    return lines;
}

bool readKeys(const fs::path& file, SourceTable* table, std::string* problem)
{
    if (!fs::is_regular_file(file))
        return fail(problem, file, 0, "missing");
    std::set<std::string> seen;
    for (const auto& [number, line] : contentLines(file)) {
        const std::vector<std::string> columns = splitOn(line, '|');
        // The count is exact, so a '|' inside a note makes a fifth column and is refused.
        if (columns.size() != 4 || !isKeyName(columns[0]))
            return fail(problem, file, number, "expected: key | markers | flags | note");
        KeyInfo info;
        info.key = columns[0];
        std::istringstream markers(columns[1]);
        for (std::string marker; markers >> marker;)
            info.markers.push_back(marker);
        // Flags are separated by commas. An empty column gives no parts, and an empty part between
        // two commas is passed over.
        for (const std::string& flag : splitOn(columns[2], ',')) {
            if (flag == "name")
                info.name = true;
            else if (flag == "logo")
                info.logo = true;
            else if (flag == "rich")
                info.rich = true;
            else if (flag == "plural")
                info.plural = true;
            else if (!flag.empty())
                return fail(problem, file, number, "unknown flag \"" + flag + "\"");
        }
        info.note = columns[3];
        // The set takes a copy of the key, which leaves info whole for the move below.
        if (!seen.insert(info.key).second)
            return fail(problem, file, number, "\"" + info.key + "\" is listed twice");
        table->keys.push_back(std::move(info));
    }
    return true;
}

// A language while it is being read. The base and the path serve completion and its messages, and
// only the Language goes into the table.
struct LanguageFile {
    Language language;
    // Code of the language that fills the gaps, empty when there is none.
    std::string base;
    fs::path path;
};

bool readLanguage(const fs::path& file, const SourceTable& table, LanguageFile* out, std::string* problem)
{
    out->path = file;
    // The file name is the code: fr-CA.txt gives "fr-CA".
    out->language.code = file.stem().string();
    for (const auto& [number, line] : contentLines(file)) {
        if (line.rfind("@base ", 0) == 0) {
            out->base = trim(line.substr(6));
            continue;
        }
        // "key = text", or "key ~ text" for a text kept as the English one on purpose.
        const size_t space = line.find(' ');
        // In "title = A = B" the first space is at 5, so the key is "title" and the text starts at
        // 5 + 3 = 8; later equals signs belong to the text.
        const std::string key = line.substr(0, space);
        const bool keep = space != std::string::npos && line.compare(space, 3, " ~ ") == 0;
        // The npos test has to come first, because compare throws for a start past the end.
        if (space == std::string::npos || (!keep && line.compare(space, 3, " = ") != 0))
            return fail(problem, file, number, "expected: key = text");
        // "key#form": a further plural form of a counting key.
        const size_t hash = key.find('#');
        // Without a '#', hash is npos and substr gives the whole key.
        const KeyInfo* info = table.keyInfo(key.substr(0, hash));
        if (info == nullptr)
            return fail(problem, file, number, "\"" + key.substr(0, hash) + "\" is not in " + kKeyFile);
        if (hash != std::string::npos) {
            const std::string form = key.substr(hash + 1);
            if (!info->plural)
                return fail(problem, file, number, "\"" + info->key + "\" has no plural forms (flag plural in " + kKeyFile + ")");
            if (std::find(std::begin(kPluralForms), std::end(kPluralForms), form) == std::end(kPluralForms))
                return fail(problem, file, number, "\"" + form + "\" is no plural form (zero, one, two, few, many; the key's own line is other)");
        }
        const std::string text = trim(line.substr(space + 3));
        if (text.empty())
            return fail(problem, file, number, "\"" + key + "\" has no text");
        // emplace leaves an existing text alone and reports it, which shows the duplicate. "key"
        // and "key#one" are separate entries.
        if (!out->language.texts.emplace(key, text).second)
            return fail(problem, file, number, "\"" + key + "\" is given twice");
        if (keep)
            out->language.keepsEnglish[key] = true;
    }
    return true;
}

// Fills a language's gaps from its base (en-GB from en, fr-CA from fr), then checks that no
// key is left without a text.
bool completeLanguage(LanguageFile& file, const std::vector<LanguageFile>& all, const SourceTable& table,
                      std::string* problem)
{
    if (!file.base.empty()) {
        const auto base = std::find_if(all.begin(), all.end(),
                                       [&](const LanguageFile& other) { return other.language.code == file.base; });
        // A base may not have a base of its own, which also refuses a file that names itself.
        // Bases are therefore never filled themselves, and the order in which languages are
        // completed does not matter.
        if (base == all.end() || !base->base.empty())
            return fail(problem, file.path, 0, "base \"" + file.base + "\" is not a language without a base");
        for (const auto& [key, text] : base->language.texts) {
            // The language's own text wins over the base's. The mark for a kept English text is
            // taken over only together with the text it belongs to.
            if (file.language.texts.emplace(key, text).second && base->language.keepsEnglish.count(key) != 0)
                file.language.keepsEnglish[key] = true;
        }
    }
    // Czech needs "one" and "few" for whole numbers, while "many" serves its fractions: a file may
    // give that form but need not.
    const std::vector<std::string> needed = pluralFormsOf(file.language.code, true);
    const std::vector<std::string> allowed = pluralFormsOf(file.language.code, false);
    for (const KeyInfo& info : table.keys) {
        if (file.language.texts.count(info.key) == 0)
            return fail(problem, file.path, 0, "no text for \"" + info.key + "\"");
        if (!info.plural)
            continue;
        for (const std::string& form : needed) {
            if (file.language.texts.count(pluralName(info.key, form)) == 0)
                return fail(problem, file.path, 0, "no \"" + form + "\" form for \"" + info.key + "\"");
        }
        // This runs after the filling, so forms taken from the base are checked against this
        // language's rules too.
        for (const char* form : kPluralForms) {
            if (file.language.texts.count(pluralName(info.key, form)) != 0 &&
                std::find(allowed.begin(), allowed.end(), form) == allowed.end())
                return fail(problem, file.path, 0,
                            "\"" + info.key + "\": the language has no \"" + form + "\" form");
        }
    }
    return true;
}

} // namespace

// "other" is left out because the key's own line holds it, so a line for "key#other" is refused.
const char* const kPluralForms[5] = {"zero", "one", "two", "few", "many"};

std::string pluralName(const std::string& key, const std::string& form)
{
    return key + "#" + form;
}

std::vector<std::string> pluralFormsOf(const std::string& code, bool needed)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(code, status);
    std::unique_ptr<icu::PluralRules> rules(U_SUCCESS(status) ? icu::PluralRules::forLocale(locale, status) : nullptr);
    std::set<std::string> used;
    // Without rules the list is empty: completeLanguage then requires no further form and refuses
    // any that is given.
    if (rules == nullptr || U_FAILURE(status))
        return {};
    if (needed) {
        // Counts of levels, moves and shapes are small whole numbers.
        for (int count = 0; count < 1000; ++count) {
            // toUTF8String appends, so each count needs a fresh string.
            std::string form;
            rules->select(count).toUTF8String(form);
            used.insert(form);
        }
    } else {
        std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
        for (const char* each = keywords ? keywords->next(nullptr, status) : nullptr; each != nullptr && U_SUCCESS(status);
             each = keywords->next(nullptr, status))
            used.insert(each);
    }
    // The set is in alphabetical order and may hold "other"; going through kPluralForms restores
    // the table order and drops it.
    std::vector<std::string> forms;
    for (const char* form : kPluralForms)
        if (used.count(form) != 0)
            forms.emplace_back(form);
    return forms;
}

// Null for an unknown key. The pointer leads into the vector, so it holds only until keys changes.
const KeyInfo* SourceTable::keyInfo(const std::string& key) const
{
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const KeyInfo& info) { return info.key == key; });
    return found == keys.end() ? nullptr : &*found;
}

const Language* SourceTable::language(const std::string& code) const
{
    const auto found =
        std::find_if(languages.begin(), languages.end(), [&](const Language& language) { return language.code == code; });
    return found == languages.end() ? nullptr : &*found;
}

// The table is emptied first and gets its languages only at the very end, so after a failure it
// may hold keys but no languages.
bool readSourceTable(const std::string& folder, SourceTable* table, std::string* problem)
{
    *table = SourceTable();
    if (!readKeys(fs::path(folder) / kKeyFile, table, problem))
        return false;
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && it->path().extension() == ".txt" && name != kKeyFile && name != kGlossaryFile)
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes the language order, and which fault is met
    // first, the same on each run.
    std::sort(files.begin(), files.end());
    std::vector<LanguageFile> languages(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (!readLanguage(files[i], *table, &languages[i], problem))
            return false;
    }
    for (LanguageFile& file : languages) {
        if (!completeLanguage(file, languages, *table, problem))
            return false;
    }
    // English moves to the front and the others stay in path order.
    std::stable_partition(languages.begin(), languages.end(),
                          [](const LanguageFile& file) { return file.language.code == kEnglish; });
    if (languages.empty() || languages.front().language.code != kEnglish)
        return fail(problem, fs::path(folder) / "en.txt", 0, "missing");
    for (LanguageFile& file : languages)
        table->languages.push_back(std::move(file.language));
    return true;
}

std::string localisationJson(const SourceTable& table, const Language& language)
{
    // An ordered object keeps the keys in the order of keys.txt, so a change reads as a small diff.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const KeyInfo& info : table.keys) {
        // at throws for a missing key, so the language must have been completed against this same
        // key list.
        json[info.key] = language.texts.at(info.key);
        for (const char* form : kPluralForms) {
            const auto found = language.texts.find(pluralName(info.key, form));
            if (found != language.texts.end())
                json[found->first] = found->second;
        }
    }
    return json.dump(2, ' ', false) + "\n";
}

} // namespace loc
