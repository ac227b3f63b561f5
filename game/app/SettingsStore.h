#pragma once

#include <memory>
#include <string>

// The player's small settings (orientation, status bar, resolution, one-off flags): a JSON
// file of typed keys, read on first use and rewritten whole and atomically on every change,
// so a crash never leaves a torn file and nothing needs a flush at exit.
class SettingsStore {
public:
    static SettingsStore& getInstance();

    // A different path is read afresh on the next use.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const;
    // $XDG_CONFIG_HOME/tilvan/settings.json, ~/.config/tilvan/settings.json without it.
    static std::string defaultFilePath();
    // Reads the file again on the next use, as a new process would.
    void reload();

    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setBool(const std::string& key, bool value);
    float getFloat(const std::string& key, float defaultValue = 0.f) const;
    void setFloat(const std::string& key, float value);
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void removeKey(const std::string& key);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    SettingsStore();
    ~SettingsStore();

    struct State;
    std::unique_ptr<State> _state;
};
