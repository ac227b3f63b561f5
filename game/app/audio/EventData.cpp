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

void EventData::resolve(int rate)
{
    const std::int64_t sampleFrames = sample ? sample->frameCount() : 0;
    lengthFrames = lengthSeconds > 0 ? toFrames(lengthSeconds, rate) : sampleFrames;
    loopStartFrame = std::min(toFrames(loopStartSeconds, rate), lengthFrames);
    loopEndFrame = loopEndSeconds > 0 ? std::min(toFrames(loopEndSeconds, rate), lengthFrames)
                                      : lengthFrames;
    if (loopEndFrame <= loopStartFrame)
        loop = false;  // an empty region would spin forever without advancing
    fadeOutFrames = toFrames(fadeOutSeconds, rate);
    beatFrames = tempo > 0 ? rate * 60.0 / tempo : 0;
    for (MarkerData& marker : markers)
        marker.frame = std::min(toFrames(marker.seconds, rate), lengthFrames);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const MarkerData& a, const MarkerData& b) { return a.frame < b.frame; });
}

const ParameterData* EventData::findParameter(const std::string& name) const
{
    for (const ParameterData& parameter : parameters)
        if (parameter.name == name)
            return &parameter;
    return nullptr;
}

}  // namespace audio
