// Loudness as EBU R128 measures it, through libebur128: what the sound banks are levelled by.
#pragma once

#include <vector>

namespace audiotool {

class LoudnessMeter {
public:
    // What the table's kinds are measured by.
    enum class Measure {
        Momentary,   // the loudest 400 ms window (momentary loudness), for effects
        Integrated,  // the gated loudness of the whole, for music
    };

    // LUFS of interleaved frames; minus infinity for silence. A mono sound counts as the mixer
    // plays it, the same on both sides.
    static double measure(Measure measure, const std::vector<float>& frames, int channels, int rate);
    static double loudestMomentary(const std::vector<float>& frames, int channels, int rate);
    static double integrated(const std::vector<float>& frames, int channels, int rate);

    // The gain that moves a sound measured at `measured` LUFS to `target`.
    static double gainFor(double measured, double target);
};

}  // namespace audiotool
