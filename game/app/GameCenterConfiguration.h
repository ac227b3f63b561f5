#pragma once

#include <string>
#include <vector>

// The leaderboards and achievements the local Game Center knows, as the resource file
// "gamecenter.json" registers them: full identifiers (prefix + name) with their English titles.
// The service refuses every identifier that is not listed here, as the real one refuses what
// was never configured.
class GameCenterConfiguration {
public:
    struct Entry {
        std::string identifier;
        std::string title;
    };

    // Parses the file's text; false with `error` set when it is not a valid configuration, in
    // which case nothing is kept.
    bool parse(const std::string& text, std::string& error);
    // Reads the resource "gamecenter.json"; a missing or broken file gives a clear line and an
    // empty configuration, under which every identifier fails.
    static GameCenterConfiguration loadResource();

    const std::string& getPrefix() const { return _prefix; }
    const std::vector<Entry>& getLeaderboards() const { return _leaderboards; }
    const std::vector<Entry>& getAchievements() const { return _achievements; }
    const Entry* findLeaderboard(const std::string& identifier) const;
    const Entry* findAchievement(const std::string& identifier) const;

private:
    std::string _prefix;
    std::vector<Entry> _leaderboards;
    std::vector<Entry> _achievements;
};
