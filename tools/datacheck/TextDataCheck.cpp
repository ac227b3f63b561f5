#include "TextDataCheck.h"

#include <nlohmann/json.hpp>

#include "game/modes/tempo/TempoFile.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace datacheck {

namespace {

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

int lineAtByte(const std::string& text, size_t byte)
{
    byte = std::min(byte, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
}

bool checkJson(const std::string& text, int* line, std::string* problem)
{
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        (void)parsed;
        return true;
    } catch (const nlohmann::json::parse_error& error) {
        // The parser counts bytes read; the error is at the last of them.
        *line = lineAtByte(text, error.byte > 0 ? error.byte - 1 : 0);
        *problem = error.what();
        return false;
    }
}

// Board files need the board parser, which arrives with the board core; until then any text
// passes, and the parser is called here once it exists.
bool checkBoard(const std::string&, int*, std::string*)
{
    return true;
}

// Read as the game reads it: a shipped file must need no correction.
bool checkTempo(const std::string& text, int* line, std::string* problem)
{
    if (!checkJson(text, line, problem))
        return false;
    const TempoFile file = TempoFile::fromText(text, "tempo file");
    if (file.getCorrections().empty() && !file.usesBuiltInDefaults())
        return true;
    *line = 1;
    // An empty document is read as the built-in levels without a correction; shipped, it is a slip.
    *problem = file.getCorrections().empty() ? "tempo file: empty; the run would play the built-in levels"
                                             : file.getCorrections().front();
    return false;
}

using Check = std::function<bool(const std::string& text, int* line, std::string* problem)>;

struct Kind {
    const char* extension;
    Check check;
};

// One row per kind of text resource: the tempo files go through the game's tempo loader; the
// localisation tables are JSON, read by their own parser once it exists.
const Kind kKinds[] = {
    {".json", checkJson},
    {".tempo", checkTempo},
    {".tilvan", checkBoard},
};

const Kind* kindOf(const std::string& name)
{
    for (const Kind& kind : kKinds)
        if (endsWith(name, kind.extension))
            return &kind;
    return nullptr;
}

} // namespace

bool isCheckedKind(const std::string& name)
{
    return kindOf(name) != nullptr;
}

bool checkTextData(const std::string& name, const std::string& text, int* line, std::string* problem)
{
    *line = 0;
    problem->clear();
    const Kind* kind = kindOf(name);
    return kind == nullptr || kind->check(text, line, problem);
}

} // namespace datacheck
