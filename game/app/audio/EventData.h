// One event of a loaded bank: its sound, its timeline and its parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Sample;

struct MarkerData {
    std::string name;
    double seconds = 0;
    std::int64_t frame = 0;  // at the mixer's rate, set by EventData::resolve
};

enum class ParameterEffect { None, Volume, LowPass };

struct ParameterData {
    std::string name;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
    ParameterEffect effect = ParameterEffect::None;
};

struct EventData {
    std::string id;
    std::string sampleFile;  // entry of the bank archive; empty for a silent timeline
    std::shared_ptr<const Sample> sample;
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

    // Frame positions at the mixer's rate, set by resolve.
    std::int64_t lengthFrames = 0;
    std::int64_t loopStartFrame = 0;
    std::int64_t loopEndFrame = 0;
    std::int64_t fadeOutFrames = 0;
    double beatFrames = 0;  // 0 when the event has no tempo

    // Turns the positions in seconds into frames once the sample is decoded.
    void resolve(int rate);
    const ParameterData* findParameter(const std::string& name) const;
};

}  // namespace audio
