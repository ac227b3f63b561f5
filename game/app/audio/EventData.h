// One event of a loaded bank: its sound, its timeline and its parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace audio {

class Sample;

struct MarkerData {
    std::string name;
    double seconds = 0;
    std::int64_t frame = 0;  // at the mixer's rate, set by EventData::resolve
};

enum class ParameterEffect { None, Volume, LowPass, Pitch };

struct ParameterData {
    std::string name;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    ParameterEffect effect = ParameterEffect::None;
    // Points {value, amount} sorted by value, joined by straight lines and flat beyond the ends:
    // the gain of a volume effect or the semitones of a pitch effect. Empty: the value itself
    // (a volume effect) or no change (a pitch effect).
    std::vector<std::pair<float, float>> curve;

    float amountFor(float value) const;
};

// A sound added to the event's own while a parameter is at least `from`; it repeats every its
// own length from the event's start, so a few bars of a layer run along a long timeline.
struct LayerData {
    std::string sampleFile;
    std::shared_ptr<const Sample> sample;
    std::string parameter;
    float from = 0;
};

struct EventData {
    std::string id;
    std::string sampleFile;  // entry of the bank archive; empty for a silent timeline
    std::shared_ptr<const Sample> sample;
    // Further sounds the event takes in turn with its own at every start, so a repeated sound
    // varies by itself.
    std::vector<std::string> variantFiles;
    std::vector<std::shared_ptr<const Sample>> variants;  // one per variant file
    std::vector<LayerData> layers;
    float volume = 1;
    double lengthSeconds = 0;  // 0: the sample's length
    bool loop = false;         // plays [loopStart, loopEnd) again and again once it gets there
    double loopStartSeconds = 0;
    double loopEndSeconds = 0;  // 0: the end of the event
    double tempo = 0;           // beats per minute; 0: no beats
    int timeSignatureUpper = 4;
    int timeSignatureLower = 4;
    double fadeOutSeconds = 0.1;
    std::vector<MarkerData> markers;  // sorted by position
    std::vector<ParameterData> parameters;
    mutable std::uint32_t nextVariant = 0;  // under the mixer's lock
    // Every sample is in and the positions below are set; under the mixer's lock once the bank
    // is loaded.
    bool ready = false;

    // Frame positions at the mixer's rate, set by resolve.
    std::int64_t lengthFrames = 0;
    std::int64_t loopStartFrame = 0;
    std::int64_t loopEndFrame = 0;
    std::int64_t fadeOutFrames = 0;
    double beatFrames = 0;  // 0 when the event has no tempo

    // Turns the positions in seconds into frames once the samples are in.
    void resolve(int rate);
    const ParameterData* findParameter(const std::string& name) const;
    // Whether `file` is the event's sound, one of its variants or a layer's.
    bool names(const std::string& file) const;
    // Puts `sample` wherever the event names `file`.
    void takeSample(const std::string& file, const std::shared_ptr<const Sample>& sample);
    // A parameter moves the pitch, so the sound is read faster or slower than its timeline.
    bool changesPitch() const;
};

}  // namespace audio
