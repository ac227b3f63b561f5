/*
 * Remembers each topic and key pair for the life of the process, with one mutex guarding the set.
 */
#include "game/app/FirstReport.h"

#include <mutex>
#include <set>
#include <utility>

bool isFirstReport(const char* topic, const std::string& key)
{
    static std::mutex guard;
    static std::set<std::pair<std::string, std::string>> reported;
    const std::lock_guard<std::mutex> lock(guard);
    return reported.emplace(topic, key).second;
}
