// Makes recordings that loop join without a click: the sound just after a loop's jump is the
// one that would have followed the jump's start anyway.
#pragma once

#include <cstddef>
#include <vector>

namespace audiotool {

class LoopJoin {
public:
    // A recording of one cycle of a repeating pattern, rendered on past the cycle so its last
    // notes ring out: what rings past the end is added to the start, where it sounds when the
    // cycle plays again, and the recording is cut to the cycle. Looped, it then sounds as the
    // pattern played on and on.
    static void wrapTail(std::vector<float>& frames, int channels, std::size_t cycleFrames);

    // A recording that plays through [start, end) and then from `end` on when it does not loop,
    // and jumps back to `start` when it does. Around `start` (a window on each side) it is
    // faded to what sounds around `end` and back, so the jump lands on the sound that follows
    // `end` while a play straight through still runs on smoothly. False when there are not a
    // window's frames before `start` and after `end`.
    static bool crossfadeRegion(std::vector<float>& frames, int channels, std::size_t start, std::size_t end,
                                std::size_t window);
};

}  // namespace audiotool
