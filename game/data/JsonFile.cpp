#include "game/data/JsonFile.h"

#include "engine/base/ResizableBufferAdapter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// The library parses iteratively but copies, compares and serialises recursively; the game's
// own documents stay within a handful of levels.
constexpr int maximumNesting = 512;

} // namespace

// Looks only as far as the end of the first value, as the parser does.
bool jsonNestsTooDeeply(const std::string& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // the parser skips a byte-order mark
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumNesting)
                return true;
        } else if (c == ']' || c == '}') {
            if (--depth <= 0)
                return false;
        } else if (depth == 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;  // the first value is a scalar
        }
    }
    return false;
}

nlohmann::json loadJsonFile(const std::string& path)
{
    JsonFileState ignored;
    return loadJsonFile(path, ignored);
}

nlohmann::json loadJsonFile(const std::string& path, JsonFileState& state)
{
    nlohmann::json result = nlohmann::json::object();
    std::string bytes;
    engine::ResizableBufferAdapter<std::string> buffer(&bytes);
    if (engine::FileUtils::getInstance()->getContents(path, &buffer) != engine::FileUtils::Status::OK) {
        state = JsonFileState::Missing;
        return result;
    }
    if (jsonNestsTooDeeply(bytes)) {
        engine::printLog("Error loading json from file: nested deeper than %d levels", maximumNesting);
        state = JsonFileState::Unparsable;
        return result;
    }
    state = JsonFileState::Parsed;
    std::istringstream in(bytes);
    try {
        in >> result;
    } catch (const nlohmann::json::exception& error) {
        engine::printLog("Error loading json from file: %s", error.what());
        state = JsonFileState::Unparsable;
    }
    if (result.is_null())
        result = nlohmann::json::object();
    return result;
}
