/*
 * Reads a tempo document from JSON text and answers a run's questions about levels, zone seconds
 * and heart goals. fromText replaces bad values with defaults or limits instead of failing, and
 * note collects the messages about them. Text that is too large, unreadable or empty of content
 * gets the whole built-in document, while a readable one is repaired section by section. The
 * finished object then serves buildLevelQueue and the two getters, which leave it unchanged.
 */
#include "game/modes/tempo/TempoFile.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/data/JsonIntegers.h"

namespace {

// The zones of the built-in document. They were authored as single-precision values, so the
// fractions are the float values widened, as a run on any file reads them.
constexpr float kBuiltInZones[] = {12.0f, 10.0f, 8.0f, 7.0f, 6.0f, 5.0f, 4.5f, 4.0f, 3.5f, 3.0f, 2.75f, 2.5f,
    2.25f, 2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 0.8f, 0.6f, 0.5f, 0.4f};

// An integer the format can hold: a JSON integer, or a float with no fraction, brought into
// 64 bits. False for anything else.
bool readInteger(const nlohmann::json& value, std::int64_t& out)
{
    // 5 and 5.0 pass, while 5.5, "5", true and null do not. On false, out is left as it was, so
    // callers must test the result before using it.
    if (!value.is_number())
        return false;
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v)
            return false;
    }
    out = jsonToInt64(value);
    return true;
}

// The elements of "levels": an array's, an object's values in key order, a single value as
// one element; null gives none.
std::vector<const nlohmann::json*> levelElements(const nlohmann::json& levels)
{
    // The pointers refer into the caller's document, which must outlive them. If "levels" is
    // itself {"speed": 3, "matches": 8}, its two values become two elements; neither is an object,
    // so each later reads as a level with default speed and matches.
    std::vector<const nlohmann::json*> elements;
    if (levels.is_null())
        return elements;
    if (levels.is_array() || levels.is_object()) {
        for (const nlohmann::json& element : levels)
            elements.push_back(&element);
        return elements;
    }
    elements.push_back(&levels);
    return elements;
}

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    // A missing key and a parent that is not an object both give nullptr, but a key holding null
    // gives a valid pointer. That is why "speedZones": null is noted as not a list while an absent
    // one passes silently. The pointer is borrowed from the document.
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

std::string TempoFile::pathFor(const std::string& trackKey, bool finiteFile)
{
    return "tempo/" + trackKey + (finiteFile ? "-finite" : "-infinite") + ".tempo";
}

const char* TempoFile::fallbackPath()
{
    return "tempo/vesk1-infinite.tempo";
}

std::string TempoFile::choosePath(const std::string& trackKey, bool finiteFile,
    const std::function<bool(const std::string&)>& exists)
{
    std::string path = pathFor(trackKey, finiteFile);
    // The fallback path is returned without asking exists about it, so the caller still has to
    // handle a failed open.
    return exists(path) ? path : fallbackPath();
}

TempoFile TempoFile::builtIn(const std::string& name)
{
    TempoFile file;
    file._name = name;
    file.useBuiltInDefaults();
    return file;
}

TempoFile TempoFile::tooLarge(const std::string& name)
{
    // builtIn comes first because it sets the name that note puts in front of the message.
    TempoFile file = builtIn(name);
    file.note("larger than 64 KiB, not read; playing the built-in levels");
    return file;
}

void TempoFile::useBuiltInDefaults()
{
    // Replaces all three tables but leaves the corrections alone, so a note made before this call
    // survives it.
    _builtIn = true;
    _levels.assign(1, RawLevel{kDefaultSpeed, kBuiltInMatches});
    _zones.assign(std::begin(kBuiltInZones), std::end(kBuiltInZones));
    _heartGoals.assign(kHeartCount, kDefaultHeartGoal);
}

void TempoFile::note(const std::string& problem)
{
    _corrections.push_back(_name + ": " + problem);
}

TempoFile TempoFile::fromText(const std::string& text, const std::string& name)
{
    TempoFile file;
    file._name = name;
    // Tested before parsing, so the size of the input bounds the parser's work. Exactly 65536
    // bytes are still read.
    if (text.size() > kMaxBytes)
        return tooLarge(name);
    // The false turns parser exceptions off; bad text, an empty string included, comes back as a
    // discarded value instead.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        file.note("Error loading json from file: not a JSON document; playing the built-in levels");
        file.useBuiltInDefaults();
        return file;
    }
    // null, [] and {} count as deliberately empty and take the defaults without a correction. A
    // bare 7 or [1] goes on below instead: it gets the built-in level with a note, but no zones,
    // so its level lasts 10 s and usesBuiltInDefaults stays false.
    if (document.is_null() || ((document.is_array() || document.is_object()) && document.empty())) {
        file.useBuiltInDefaults();
        return file;
    }

    if (const nlohmann::json* levels = member(document, "levels")) {
        const std::vector<const nlohmann::json*> elements = levelElements(*levels);
        if (elements.size() > kMaxLevels)
            file.note("more than 1000 levels; the rest are not read");
        for (std::size_t i = 0; i < elements.size() && i < kMaxLevels; ++i) {
            const nlohmann::json& element = *elements[i];
            // Starts at speed 0 and 5 matches, so a key the element lacks keeps its default
            // without a note.
            RawLevel level;
            std::int64_t value = 0;
            if (const nlohmann::json* speed = member(element, "speed")) {
                // The clamp runs in 64 bits before the cast, so 5000000000 becomes 2147483647
                // instead of wrapping. The zone table is not consulted here, because
                // getSpeedZoneSeconds accepts an index of any size.
                if (readInteger(*speed, value))
                    level.speed = static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                        std::numeric_limits<int>::max()));
                else
                    file.note("level " + std::to_string(i) + ": \"speed\" is not an integer; using 0");
            }
            if (const nlohmann::json* matches = member(element, "matches")) {
                if (!readInteger(*matches, value)) {
                    file.note("level " + std::to_string(i) + ": \"matches\" is not an integer; using 5");
                } else if (value < kMinMatches || value > kMaxMatches) {
                    // 0 becomes 1 and 1500 becomes 999; the note gives both the value read and the
                    // one used.
                    level.matches = static_cast<int>(std::clamp<std::int64_t>(value, kMinMatches, kMaxMatches));
                    file.note("level " + std::to_string(i) + ": \"matches\" " + std::to_string(value)
                        + " is outside 1..999; using " + std::to_string(level.matches));
                } else {
                    level.matches = static_cast<int>(value);
                }
            }
            file._levels.push_back(level);
        }
    }
    if (file._levels.empty()) {
        // An empty queue would leave the run without a level in force.
        file.note("no levels; playing the built-in level of 16 matches");
        file._levels.push_back(RawLevel{kDefaultSpeed, kBuiltInMatches});
    }

    if (const nlohmann::json* zones = member(document, "speedZones")) {
        if (!zones->is_array())
            file.note("\"speedZones\" is not a list; every level takes 10 s");
        else
            for (std::size_t i = 0; i < zones->size(); ++i) {
                const nlohmann::json& zone = (*zones)[i];
                if (!zone.is_number()) {
                    file.note("zone " + std::to_string(i) + " is not a number; using 10 s");
                    // A bad zone still takes up its place. Dropping it would shift the later zones
                    // down one index and change the time of each speed that points at them.
                    file._zones.push_back(kDefaultZoneSeconds);
                    continue;
                }
                const double seconds = zone.get<double>();
                const double kept = std::clamp(seconds, static_cast<double>(kMinZoneSeconds),
                    static_cast<double>(kMaxZoneSeconds));
                // kept differs from seconds only after clamping, so it is one of the two limits,
                // and comparing it with 1.0 tells which one to name.
                if (kept != seconds)
                    file.note("zone " + std::to_string(i) + " is outside 0.1..600 s; using "
                        + (kept < 1.0 ? std::string("0.1") : std::string("600")) + " s");
                file._zones.push_back(static_cast<float>(kept));
            }
    }

    if (const nlohmann::json* hearts = member(document, "hearts")) {
        if (!hearts->is_array())
            file.note("\"hearts\" is not a list; every heart takes 200 tiles");
        // Runs for each heart whatever the list's length, so three goals are stored. [50, 0] gives
        // 50, then 200 with a note, then 200 without one because the third is merely absent;
        // entries past the third are ignored.
        for (int i = 0; i < kHeartCount; ++i) {
            int goal = kDefaultHeartGoal;
            std::int64_t value = 0;
            if (hearts->is_array() && static_cast<std::size_t>(i) < hearts->size()) {
                const nlohmann::json& heart = (*hearts)[static_cast<std::size_t>(i)];
                // Stricter than the level fields: 300.0 is refused for being a float, and a goal
                // out of range falls back to 200 instead of moving to the nearest limit.
                if (heart.is_number_integer() && readInteger(heart, value) && value >= kMinHeartGoal
                    && value <= kMaxHeartGoal)
                    goal = static_cast<int>(value);
                else
                    file.note("heart " + std::to_string(i) + " is not an integer in 1..100000; using 200");
            }
            file._heartGoals.push_back(goal);
        }
    } else {
        file._heartGoals.assign(kHeartCount, kDefaultHeartGoal);
    }
    return file;
}

std::deque<LevelEntry> TempoFile::buildLevelQueue(const QueueOptions& options) const
{
    std::deque<LevelEntry> queue;
    for (const RawLevel& level : _levels) {
        LevelEntry entry;
        entry.speed = options.steadySpeed ? 0 : level.speed;
        // Set before the zen step, so the two options combine: four matches become 5 in a zen run.
        // The built-in 16 become 20, and 5 become 6 as the cast drops the fraction of 6.25.
        entry.matches = options.fourMatchesPerLevel ? 4 : level.matches;
        // Zen runs have no timer pressing them, so every level asks a quarter more.
        if (options.zen)
            entry.matches = static_cast<int>(static_cast<float>(entry.matches) * 1.25f);
        entry.active = true;
        queue.push_back(entry);
    }
    return queue;
}

float TempoFile::getSpeedZoneSeconds(int speed) const
{
    // Must come first, since calling back() on an empty vector is undefined. A document without a
    // usable "speedZones" list ends here.
    if (_zones.empty())
        return kDefaultZoneSeconds;
    // The sign is tested before the cast, which would turn -1 into a huge index. With the 22
    // built-in zones, -1 and 22 both give 0.4 s.
    if (speed < 0 || static_cast<std::size_t>(speed) >= _zones.size())
        return _zones.back();
    return _zones[static_cast<std::size_t>(speed)];
}

int TempoFile::getHeartGoal(int heart) const
{
    // Any index outside the stored goals, such as -1 or 3, answers 200 instead of reading past the
    // vector.
    if (heart < 0 || static_cast<std::size_t>(heart) >= _heartGoals.size())
        return kDefaultHeartGoal;
    return _heartGoals[static_cast<std::size_t>(heart)];
}
