#include "LoopJoin.h"

#include <cmath>

namespace audiotool {

namespace {

// Rises from 0 to 1 over the window, smooth at both ends.
float rise(std::size_t i, std::size_t window)
{
    constexpr double kPi = 3.14159265358979323846;
    return static_cast<float>(0.5 - 0.5 * std::cos(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(window)));
}

}  // namespace

void LoopJoin::wrapTail(std::vector<float>& frames, int channels, std::size_t cycleFrames)
{
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t cycle = cycleFrames * c;
    if (cycle == 0)
        return;
    for (std::size_t i = cycle; i < frames.size(); ++i)
        frames[i % cycle] += frames[i];
    frames.resize(cycle, 0.0f);
}

bool LoopJoin::crossfadeRegion(std::vector<float>& frames, int channels, std::size_t start, std::size_t end,
                               std::size_t window)
{
    const auto c = static_cast<std::size_t>(channels);
    if (start < window || end < start + window || (end + window) * c > frames.size())
        return false;
    // Before the start the recording's own sound fades to what precedes `end`; from the start,
    // what follows `end` fades back to the recording's own sound.
    for (std::size_t i = 0; i < window; ++i) {
        const float w = rise(i, window);
        for (std::size_t ch = 0; ch < c; ++ch) {
            float& before = frames[(start - window + i) * c + ch];
            before += w * (frames[(end - window + i) * c + ch] - before);
            float& after = frames[(start + i) * c + ch];
            const float following = frames[(end + i) * c + ch];
            after = following + w * (after - following);
        }
    }
    return true;
}

}  // namespace audiotool
