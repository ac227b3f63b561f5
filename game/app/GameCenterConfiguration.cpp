/*
 * Turns the resource's JSON text into two lists of identifiers with titles and looks entries up in
 * them. parse() fills a separate object through readEntries() and replaces the current one only
 * when everything was accepted; loadResource() adds the reading and the logging. The lookups
 * return pointers into the stored lists, so a later successful parse() on the same object makes
 * earlier pointers invalid.
 */
#include "game/app/GameCenterConfiguration.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace {

const char* const kResourceName = "gamecenter.json";

bool readEntries(const nlohmann::json& document, const char* key, const std::string& prefix,
                 std::vector<GameCenterConfiguration::Entry>& entries, std::string& error)
{
    const auto list = document.find(key);
    if (list == document.end() || !list->is_array()) {
        error = std::string("\"") + key + "\" must be a list";
        return false;
    }
    for (const nlohmann::json& item : *list) {
        // find() on a value that is not an object returns its end, so it may run before the
        // is_object() test. The is_string() tests have to come before get(), which throws on
        // another type. An empty title is accepted.
        const auto name = item.find("name");
        const auto title = item.find("title");
        if (!item.is_object() || name == item.end() || !name->is_string() || name->get<std::string>().empty() ||
            title == item.end() || !title->is_string()) {
            error = std::string("every entry of \"") + key + "\" needs a non-empty \"name\" and a \"title\"";
            return false;
        }
        GameCenterConfiguration::Entry entry{prefix + name->get<std::string>(), title->get<std::string>()};
        // Duplicates are looked for within this list only, by full identifier; a leaderboard and
        // an achievement may share one.
        const bool taken = std::any_of(entries.begin(), entries.end(),
                                       [&](const auto& other) { return other.identifier == entry.identifier; });
        if (taken) {
            error = std::string("\"") + key + "\" lists " + entry.identifier + " twice";
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

const GameCenterConfiguration::Entry* findIn(const std::vector<GameCenterConfiguration::Entry>& entries,
                                             const std::string& identifier)
{
    // readEntries() refuses empty names, so no entry could match an empty identifier.
    if (identifier.empty())
        return nullptr;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return entry.identifier == identifier; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

bool GameCenterConfiguration::parse(const std::string& text, std::string& error)
{
    // The last argument turns exceptions off: malformed text gives a discarded value instead.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        error = "not a JSON object";
        return false;
    }
    const auto prefix = document.find("prefix");
    if (prefix == document.end() || !prefix->is_string()) {
        error = "\"prefix\" must be a string";
        return false;
    }
    // readEntries() may stop with its list half filled, so the lists are built here and not in
    // this object.
    GameCenterConfiguration parsed;
    parsed._prefix = prefix->get<std::string>();
    if (!readEntries(document, "leaderboards", parsed._prefix, parsed._leaderboards, error) ||
        !readEntries(document, "achievements", parsed._prefix, parsed._achievements, error))
        return false;
    *this = std::move(parsed);
    return true;
}

GameCenterConfiguration GameCenterConfiguration::loadResource()
{
    GameCenterConfiguration configuration;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(kResourceName);
    std::string error = text.empty() ? "missing or empty" : "";
    // The returned bool can be ignored: each failure in parse() writes a non-empty error, and
    // success leaves it empty.
    if (error.empty())
        configuration.parse(text, error);
    if (!error.empty())
        engine::printLog("Game Center: the configuration %s could not be used (%s); no leaderboard or "
                         "achievement is available",
                         kResourceName, error.c_str());
    return configuration;
}

const GameCenterConfiguration::Entry* GameCenterConfiguration::findLeaderboard(const std::string& identifier) const
{
    return findIn(_leaderboards, identifier);
}

const GameCenterConfiguration::Entry* GameCenterConfiguration::findAchievement(const std::string& identifier) const
{
    return findIn(_achievements, identifier);
}
