/*
 * Reads the loudness table from JSON into memory and finds the kind of sound an event belongs to.
 * load() has to return true before the accessors are worth asking, and a reload replaces the lists
 * instead of adding to them. Lookups hand out pointers into the loaded list.
 */
#include "LoudnessTable.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace audiotool {

bool LoudnessTable::load(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    // With exceptions off, a missing file gives a discarded value just as bad JSON does, so one
    // test covers both.
    const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        error = path + ": missing or not JSON";
        return false;
    }
    // at() and get() throw on an absent key or a wrong type; the catch turns either into the error
    // text.
    try {
        tolerance_ = table.at("tolerance").get<double>();
        kinds_.clear();
        for (const auto& entry : table.at("kinds")) {
            Kind kind;
            kind.name = entry.at("name").get<std::string>();
            const std::string measure = entry.at("measure").get<std::string>();
            if (measure != "momentary" && measure != "integrated")
                throw std::invalid_argument("unknown measure \"" + measure + "\"");
            kind.measure =
                measure == "momentary" ? LoudnessMeter::Measure::Momentary : LoudnessMeter::Measure::Integrated;
            kind.target = entry.at("target").get<double>();
            kind.sounds = entry.at("sounds").get<std::vector<std::string>>();
            kinds_.push_back(std::move(kind));
        }
        layerRises_.clear();
        for (const auto& entry : table.at("levelLayers"))
            layerRises_.push_back({entry.at("level").get<int>(), entry.at("rise").get<double>()});
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

// The first match in table order wins. The pointer is good only until the next load().
const LoudnessTable::Kind* LoudnessTable::kindOf(const std::string& name) const
{
    for (const Kind& kind : kinds_)
        for (const std::string& sound : kind.sounds)
            if (sound == name)
                return &kind;
    return nullptr;
}

}  // namespace audiotool
