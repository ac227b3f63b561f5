/*
 * Turns the JSON text of a bank or strings document into event data or a map of paths to ids.
 * parseBank checks the document's header, then has readEvent fill one EventData per entry through
 * smaller readers, the later of which use what the earlier ones stored. A reader that meets bad
 * input leaves a message in the shared error string and answers false, which its callers pass
 * straight up. Positions leave here in seconds and sounds as file names; EventData turns them into
 * frames and samples.
 */
#include "game/app/audio/BankDescription.h"

#include "game/app/audio/EventData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

using nlohmann::json;

constexpr double kMaxSeconds = 3600;

// Answers false alike for a missing key, a value that is not a number and an object that is not a
// JSON object, so numbersWellFormed has to tell a wrong kind from an absent one.
bool readNumber(const json& object, const char* key, double& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return false;
    out = it->get<double>();
    return std::isfinite(out);
}

// Optional numbers may be absent, but a value of the wrong kind is a mistake worth reporting.
bool numbersWellFormed(const json& object, std::initializer_list<const char*> keys,
                       const std::string& context, std::string& error)
{
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && (!it->is_number() || !std::isfinite(it->get<double>())))
            return failWith(error, context + ": \"" + key + "\" must be a number");
    }
    return true;
}

// A position is given in beats on a timeline with a tempo, otherwise in seconds.
bool readPosition(const json& object, const char* beatKey, const char* secondsKey,
                  double tempo, double& seconds)
{
    double value = 0;
    // At tempo 120, beat 8 becomes 8 * 60 / 120 = 4 seconds. Without a tempo or a usable beat
    // value the seconds key decides, so when both are given on a timeline with a tempo the beat
    // wins.
    if (tempo > 0 && readNumber(object, beatKey, value))
        seconds = value * 60.0 / tempo;
    else if (readNumber(object, secondsKey, value))
        seconds = value;
    else
        return false;
    // The limit applies to the converted value: at tempo 60, beat 3600 is the highest accepted.
    return seconds >= 0 && seconds <= kMaxSeconds;
}

// Appends the points in document order, which amountFor relies on when it walks them from low to
// high. parameter.effect must already be set, since it decides whether a curve is allowed and how
// large an amount may be.
bool readCurve(const json& entry, ParameterData& parameter, std::string& error)
{
    const auto it = entry.find("curve");
    if (it == entry.end())
        return true;
    if (parameter.effect != ParameterEffect::Volume && parameter.effect != ParameterEffect::Pitch)
        return failWith(error, "parameter " + parameter.name + ": only volume and pitch take a curve");
    if (!it->is_array() || it->empty())
        return failWith(error, "parameter " + parameter.name + ": \"curve\" must be a list of [value, amount]");
    for (const json& point : *it) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
            return failWith(error, "parameter " + parameter.name + ": a curve point is [value, amount]");
        const auto x = point[0].get<double>();
        const auto y = point[1].get<double>();
        // Pitch amounts are semitones from -24 to 24 and volume amounts are gains from 0 to 4, so
        // -1 passes for pitch and fails for volume.
        const double limit = parameter.effect == ParameterEffect::Pitch ? 24 : 4;
        if (!std::isfinite(x) || !std::isfinite(y) || std::abs(y) > limit || (y < 0 && parameter.effect != ParameterEffect::Pitch))
            return failWith(error, "parameter " + parameter.name + ": curve amount out of range");
        if (!parameter.curve.empty() && x < parameter.curve.back().first)
            return failWith(error, "parameter " + parameter.name + ": curve values must rise");
        parameter.curve.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    return true;
}

bool readEffect(const std::string& text, ParameterEffect& effect)
{
    if (text == "none")
        effect = ParameterEffect::None;
    else if (text == "volume")
        effect = ParameterEffect::Volume;
    else if (text == "lowpass")
        effect = ParameterEffect::LowPass;
    else if (text == "pitch")
        effect = ParameterEffect::Pitch;
    else
        return false;
    return true;
}

// Absent numbers keep the defaults of ParameterData, a range of 0 to 1 starting at 0. Must run
// before readLayers, which looks its parameters up in the list filled here.
bool readParameters(const json& event, EventData& data, std::string& error)
{
    const auto it = event.find("parameters");
    if (it == event.end())
        return true;
    if (!it->is_array())
        return failWith(error, "event " + data.id + ": \"parameters\" must be an array");
    for (const json& entry : *it) {
        // The tests run in this order because operator[] on a const json needs the key to exist
        // and get on a value of the wrong type throws.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            return failWith(error, "event " + data.id + ": a parameter needs a name");
        ParameterData parameter;
        parameter.name = entry["name"].get<std::string>();
        if (!numbersWellFormed(entry, {"min", "max", "default"}, "parameter " + parameter.name, error))
            return false;
        double value = 0;
        if (readNumber(entry, "min", value))
            parameter.minimum = static_cast<float>(value);
        if (readNumber(entry, "max", value))
            parameter.maximum = static_cast<float>(value);
        if (readNumber(entry, "default", value))
            parameter.defaultValue = static_cast<float>(value);
        // The defaults count here: a min of 2 with no max fails against the default max of 1.
        // std::clamp below needs its bounds in order; with min 1, max 5 and no default, it moves
        // the starting value from 0 to 1.
        if (parameter.maximum < parameter.minimum)
            return failWith(error, "parameter " + parameter.name + ": max below min");
        // Set values are clamped to the range, so the starting one is too.
        parameter.defaultValue = std::clamp(parameter.defaultValue, parameter.minimum, parameter.maximum);
        const auto effect = entry.find("effect");
        if (effect != entry.end() &&
            (!effect->is_string() || !readEffect(effect->get<std::string>(), parameter.effect)))
            return failWith(error, "parameter " + parameter.name + ": unknown effect");
        if (!readCurve(entry, parameter, error))
            return false;
        data.parameters.push_back(std::move(parameter));
    }
    return true;
}

bool readLayers(const json& event, EventData& data, std::string& error)
{
    const auto it = event.find("layers");
    if (it == event.end())
        return true;
    if (!it->is_array())
        return failWith(error, "event " + data.id + ": \"layers\" must be an array");
    for (const json& entry : *it) {
        LayerData layer;
        double from = 0;
        if (!entry.is_object() || !entry.contains("sample") || !entry["sample"].is_string() ||
            !entry.contains("parameter") || !entry["parameter"].is_string() || !readNumber(entry, "from", from))
            return failWith(error, "event " + data.id + ": a layer needs a sample, a parameter and \"from\"");
        layer.sampleFile = entry["sample"].get<std::string>();
        layer.parameter = entry["parameter"].get<std::string>();
        layer.from = static_cast<float>(from);
        if (!data.findParameter(layer.parameter))
            return failWith(error, "event " + data.id + ": layer parameter " + layer.parameter + " is not the event's");
        data.layers.push_back(std::move(layer));
    }
    return true;
}

bool readVariants(const json& event, EventData& data, std::string& error)
{
    const auto it = event.find("variants");
    if (it == event.end())
        return true;
    // data.sampleFile must be set before this runs. An event with only a length cannot have
    // variants, not even an empty list, because they take turns with its own sample.
    if (!it->is_array() || data.sampleFile.empty())
        return failWith(error, "event " + data.id + ": \"variants\" must be an array of samples beside \"sample\"");
    for (const json& entry : *it) {
        if (!entry.is_string())
            return failWith(error, "event " + data.id + ": a variant must be a sample name");
        data.variantFiles.push_back(entry.get<std::string>());
    }
    return true;
}

// Runs after readTimeline, because without data.tempo a marker given only in beats is refused.
// Markers stay in document order here; EventData::resolve sorts them.
bool readMarkers(const json& event, EventData& data, std::string& error)
{
    const auto it = event.find("markers");
    if (it == event.end())
        return true;
    if (!it->is_array())
        return failWith(error, "event " + data.id + ": \"markers\" must be an array");
    for (const json& entry : *it) {
        MarkerData marker;
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !readPosition(entry, "beat", "seconds", data.tempo, marker.seconds))
            return failWith(error, "event " + data.id + ": a marker needs a name and a position");
        marker.name = entry["name"].get<std::string>();
        data.markers.push_back(std::move(marker));
    }
    return true;
}

bool readTimeline(const json& event, EventData& data, std::string& error)
{
    double value = 0;
    // The tempo is stored first because the length and loop region below may be given in beats.
    // readEvent has already refused a tempo of the wrong kind, so false here means there is none
    // and data.tempo stays 0.
    if (readNumber(event, "tempo", value)) {
        if (value <= 0 || value > 1000)
            return failWith(error, "event " + data.id + ": tempo out of range");
        data.tempo = value;
    }
    const auto signature = event.find("timeSignature");
    if (signature != event.end()) {
        // The JSON library types 4.0 as a floating-point number, so only whole literals such as 4
        // pass. Without the key the signature stays 4/4.
        if (!signature->is_array() || signature->size() != 2 || !(*signature)[0].is_number_integer() ||
            !(*signature)[1].is_number_integer())
            return failWith(error, "event " + data.id + ": \"timeSignature\" must be [upper, lower]");
        data.timeSignatureUpper = (*signature)[0].get<int>();
        data.timeSignatureLower = (*signature)[1].get<int>();
        if (data.timeSignatureUpper < 1 || data.timeSignatureUpper > 64 ||
            data.timeSignatureLower < 1 || data.timeSignatureLower > 64)
            return failWith(error, "event " + data.id + ": time signature out of range");
    }
    // The length has to be an object holding beats or seconds; a bare number has no keys to find
    // and is refused.
    if (event.contains("length") &&
        !readPosition(event["length"], "beats", "seconds", data.tempo, data.lengthSeconds))
        return failWith(error, "event " + data.id + ": bad \"length\"");
    const auto loop = event.find("loop");
    if (loop != event.end()) {
        if (loop->is_boolean()) {
            data.loop = loop->get<bool>();
        } else if (loop->is_object()) {
            // Giving a region switches looping on by itself. Start and end are both required, but
            // their order is not checked here: resolve switches the loop off when the region comes
            // out empty or reversed in frames.
            data.loop = true;
            if (!readPosition(*loop, "startBeat", "startSeconds", data.tempo, data.loopStartSeconds) ||
                !readPosition(*loop, "endBeat", "endSeconds", data.tempo, data.loopEndSeconds))
                return failWith(error, "event " + data.id + ": a loop region needs a start and an end");
        } else {
            return failWith(error, "event " + data.id + ": \"loop\" must be true, false or a region");
        }
    }
    return true;
}

// Fills data in order of dependency: sample before variants, tempo before markers, parameters
// before layers. On false, data may be half filled, and parseBank drops it.
bool readEvent(const json& event, EventData& data, std::string& error)
{
    if (!event.is_object() || !event.contains("id") || !event["id"].is_string() ||
        event["id"].get<std::string>().empty())
        return failWith(error, "every event needs a non-empty \"id\"");
    data.id = event["id"].get<std::string>();
    const auto sample = event.find("sample");
    if (sample != event.end()) {
        if (!sample->is_string())
            return failWith(error, "event " + data.id + ": \"sample\" must be a string");
        data.sampleFile = sample->get<std::string>();
    }
    if (!numbersWellFormed(event, {"volume", "fadeOut", "tempo"}, "event " + data.id, error))
        return false;
    double value = 0;
    // Volume and fade are pulled into range instead of refused: a volume of 9 becomes 4 and a fade
    // of -1 becomes 0.
    if (readNumber(event, "volume", value))
        data.volume = static_cast<float>(std::clamp(value, 0.0, 4.0));
    if (readNumber(event, "fadeOut", value))
        data.fadeOutSeconds = std::clamp(value, 0.0, 60.0);
    if (!readTimeline(event, data, error) || !readMarkers(event, data, error) ||
        !readParameters(event, data, error) || !readLayers(event, data, error) || !readVariants(event, data, error))
        return false;
    // Has to wait until readTimeline has set the length. Layers alone are not enough: an event
    // without its own sample needs a length above zero.
    if (data.sampleFile.empty() && data.lengthSeconds <= 0)
        return failWith(error, "event " + data.id + ": needs a sample or a length");
    return true;
}

bool parseDocument(const std::string& text, const char* format, json& document, std::string& error)
{
    // With false as the last argument the parser reports broken text as a discarded value instead
    // of throwing, and the next test picks that up.
    document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return failWith(error, "not a JSON object");
    const auto it = document.find("format");
    if (it == document.end() || *it != format)
        return failWith(error, std::string("\"format\" is not \"") + format + "\"");
    const auto version = document.find("version");
    if (version == document.end() || *version != 1)
        return failWith(error, "unsupported \"version\"");
    return true;
}

}  // namespace

// Events keep their document order. The list is cleared only once the header and the array have
// passed, so an early failure leaves its old contents; a bad event leaves the ones read before it.
bool BankDescription::parseBank(const std::string& text, std::string& bankName,
                                std::vector<std::shared_ptr<EventData>>& events, std::string& error)
{
    json document;
    if (!parseDocument(text, "tilvan-bank", document, error))
        return false;
    const auto name = document.find("name");
    // A missing name, or one that is not a string, is no error and gives an empty name.
    bankName = name != document.end() && name->is_string() ? name->get<std::string>() : "";
    const auto list = document.find("events");
    if (list == document.end() || !list->is_array())
        return failWith(error, "\"events\" must be an array");
    events.clear();
    for (const json& event : *list) {
        auto data = std::make_shared<EventData>();
        if (!readEvent(event, *data, error))
            return false;
        const bool duplicate = std::any_of(events.begin(), events.end(),
                                           [&](const auto& e) { return e->id == data->id; });
        if (duplicate)
            return failWith(error, "event id " + data->id + " is used twice");
        events.push_back(std::move(data));
    }
    return true;
}

bool BankDescription::parseStrings(const std::string& text, std::map<std::string, std::string>& paths,
                                   std::string& error)
{
    json document;
    if (!parseDocument(text, "tilvan-strings", document, error))
        return false;
    const auto list = document.find("events");
    if (list == document.end() || !list->is_object())
        return failWith(error, "\"events\" must be an object of path to id");
    // Cleared only after the document checks; a bad entry below returns false with the earlier
    // ones still in the map.
    paths.clear();
    for (const auto& [path, id] : list->items()) {
        // rfind from position 0 can only match at the start, so this is a prefix test. The ids are
        // not compared with those of a bank here.
        if (!id.is_string() || path.rfind("event:/", 0) != 0)
            return failWith(error, "bad entry " + path);
        paths[path] = id.get<std::string>();
    }
    return true;
}

}  // namespace audio
