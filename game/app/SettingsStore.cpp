/*
 * Holds the settings as one JSON object in memory, shared by every getter and setter behind a
 * single mutex. The public methods take that lock and then work through State, whose helpers do no
 * locking of their own. The first access loads the file. A getter copies its value out before the
 * lock goes, and a setter changes the object and writes the whole of it back. Changing the path or
 * reloading merely marks the object stale, so the disk is read at the next access.
 */
#include "game/app/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/FileUtilsLinux.h"
#include "game/app/DamagedFileCopy.h"

namespace {

// False means the file could not be opened or a read failed part way; an empty file still gives
// true.
bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A damaged settings file is kept for whoever wants to recover it; the settings start afresh.
void setAside(const std::string& path, const std::string& bytes)
{
    const std::string aside = DamagedFileCopy::keep(path, bytes);
    if (aside.empty())
        std::fprintf(stderr, "tilvan: the settings file %s could not be read, and keeping a copy of it "
                             "failed; the settings start from their defaults\n",
                     path.c_str());
    else
        std::fprintf(stderr, "tilvan: the settings file %s could not be read; its bytes are kept in %s "
                             "and the settings start from their defaults\n",
                     path.c_str(), aside.c_str());
}

} // namespace

// The mutex is not recursive, so a State method that locked it again would deadlock under the
// public methods.
struct SettingsStore::State {
    mutable std::mutex mutex;
    std::string path;
    mutable bool loaded = false;
    mutable nlohmann::json values = nlohmann::json::object();

    // Callers hold the mutex.
    nlohmann::json& loadedValues() const
    {
        if (!loaded) {
            // Set before the read, so a missing or damaged file is looked at once and not again at
            // each get.
            loaded = true;
            values = readFile(path);
        }
        return values;
    }

    // The pointer leads into values and holds only until that object changes, so callers read
    // through it while they still have the mutex.
    const nlohmann::json* find(const std::string& key) const
    {
        const nlohmann::json& all = loadedValues();
        auto it = all.find(key);
        return it == all.end() ? nullptr : &*it;
    }

    void store(const std::string& key, nlohmann::json value)
    {
        // Loads first because save() writes the whole object: storing into an unloaded one would
        // drop the other keys from the file.
        loadedValues();
        values[key] = std::move(value);
        save();
    }

    // The value stays in memory when the disk refuses it, so the running game still sees it.
    void save() const
    {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        // The replace handler swaps invalid UTF-8 in a string for the replacement character, where
        // the default handler would throw.
        const std::string text = values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        if (!engine::AtomicFileWriter::write(path, text.data(), text.size()))
            std::fprintf(stderr, "tilvan: could not write the settings file %s\n", path.c_str());
    }

    static nlohmann::json readFile(const std::string& path)
    {
        std::string bytes;
        if (!readWholeFile(path, bytes) || bytes.empty())
            return nlohmann::json::object();
        // With exceptions off, broken text parses to a discarded value. That fails is_object()
        // just as valid JSON of another shape does, such as [1], so both are set aside.
        nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
        if (parsed.is_object())
            return parsed;
        setAside(path, bytes);
        return nlohmann::json::object();
    }
};

SettingsStore::SettingsStore() : _state(std::make_unique<State>())
{
    _state->path = defaultFilePath();
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::getInstance()
{
    static SettingsStore store;
    return store;
}

std::string SettingsStore::defaultFilePath()
{
    // "/data/cfg" gives "/data/cfg/tilvan/settings.json"; "cfg" or an empty value falls back to
    // .config under the home directory.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, the same as an unset one.
    const bool usable = configHome != nullptr && configHome[0] == '/';
    std::string base = usable ? configHome : engine::FileUtilsLinux::homeDirectory() + "/.config";
    return base + "/tilvan/settings.json";
}

void SettingsStore::setFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    // The same path keeps the loaded values, including any the disk refused.
    if (path == _state->path)
        return;
    _state->path = path;
    _state->loaded = false;
}

const std::string& SettingsStore::getFilePath() const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    return _state->path;
}

void SettingsStore::reload()
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    // Values that never reached the disk are lost at the next access, which replaces the object
    // with what the file holds.
    _state->loaded = false;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    const nlohmann::json* value = _state->find(key);
    // A value of another type counts as absent, so a hand-edited "yes" yields the default.
    return value != nullptr && value->is_boolean() ? value->get<bool>() : defaultValue;
}

void SettingsStore::setBool(const std::string& key, bool value)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->store(key, value);
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    const nlohmann::json* value = _state->find(key);
    // Any JSON number will do, so a 1 written without a decimal point reads as 1.0.
    return value != nullptr && value->is_number() ? value->get<float>() : defaultValue;
}

void SettingsStore::setFloat(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->store(key, value);
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    const nlohmann::json* value = _state->find(key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : defaultValue;
}

void SettingsStore::setString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    _state->store(key, value);
}

bool SettingsStore::hasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    // True whatever the value's type, so a typed getter can still return its default for a key
    // reported here.
    return _state->find(key) != nullptr;
}

void SettingsStore::removeKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(_state->mutex);
    // Removing a key that is not there leaves the file untouched.
    if (_state->loadedValues().erase(key) > 0)
        _state->save();
}
