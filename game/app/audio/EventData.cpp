/*
 * Converts an event's times from seconds to frames at the mixer's rate and answers lookups on its
 * data. takeSample puts a sound wherever the event names its file, and resolve comes after that,
 * since the event's length may depend on the sounds. amountFor stands apart from this path and
 * turns a parameter's value into an amount along its curve.
 */
#include "game/app/audio/EventData.h"

#include "game/app/audio/Sample.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
std::int64_t toFrames(double seconds, int rate)
{
    return std::llround(std::max(0.0, seconds) * rate);
}
}  // namespace

// Run it after takeSample: with no sound and no length set, the positions clamp to frame 0 and
// loop is cleared, and nothing here sets it again.
void EventData::resolve(int rate)
{
    // The longest of the sample and its variants gives the default length; layers do not count.
    std::int64_t sampleFrames = sample ? sample->frameCount() : 0;
    for (const auto& variant : variants)
        sampleFrames = std::max(sampleFrames, variant ? variant->frameCount() : 0);
    lengthFrames = lengthSeconds > 0 ? toFrames(lengthSeconds, rate) : sampleFrames;
    loopStartFrame = std::min(toFrames(loopStartSeconds, rate), lengthFrames);
    loopEndFrame = loopEndSeconds > 0 ? std::min(toFrames(loopEndSeconds, rate), lengthFrames)
                                      : lengthFrames;
    if (loopEndFrame <= loopStartFrame)
        loop = false;  // an empty region would spin forever without advancing
    fadeOutFrames = toFrames(fadeOutSeconds, rate);
    // At 48000 frames a second and tempo 120 a beat is 24000 frames. It stays a double because
    // other tempos give fractions.
    beatFrames = tempo > 0 ? rate * 60.0 / tempo : 0;
    for (MarkerData& marker : markers)
        marker.frame = std::min(toFrames(marker.seconds, rate), lengthFrames);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const MarkerData& a, const MarkerData& b) { return a.frame < b.frame; });
}

float ParameterData::amountFor(float value) const
{
    if (curve.empty())
        return effect == ParameterEffect::Volume ? value : 0.0f;
    if (value <= curve.front().first)
        return curve.front().second;
    // Earlier points have been passed, so value lies above x0. Between {0, 0} and {0.5, 1}, a
    // value of 0.25 gives 1 * 0.25 / 0.5 = 0.5.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const auto [x0, y0] = curve[i - 1];
        const auto [x1, y1] = curve[i];
        if (value <= x1)
            return x1 > x0 ? y0 + (y1 - y0) * (value - x0) / (x1 - x0) : y1;
    }
    return curve.back().second;
}

bool EventData::names(const std::string& file) const
{
    return sampleFile == file || std::find(variantFiles.begin(), variantFiles.end(), file) != variantFiles.end() ||
           std::any_of(layers.begin(), layers.end(), [&](const LayerData& layer) { return layer.sampleFile == file; });
}

void EventData::takeSample(const std::string& file, const std::shared_ptr<const Sample>& taken)
{
    if (sampleFile == file)
        sample = taken;
    // Keeps variants lined up with variantFiles; a slot whose file has not been taken yet stays
    // null.
    variants.resize(variantFiles.size());
    for (std::size_t i = 0; i < variantFiles.size(); ++i)
        if (variantFiles[i] == file)
            variants[i] = taken;
    for (LayerData& layer : layers)
        if (layer.sampleFile == file)
            layer.sample = taken;
}

bool EventData::changesPitch() const
{
    return std::any_of(parameters.begin(), parameters.end(),
                       [](const ParameterData& parameter) { return parameter.effect == ParameterEffect::Pitch; });
}

const ParameterData* EventData::findParameter(const std::string& name) const
{
    for (const ParameterData& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

}  // namespace audio
