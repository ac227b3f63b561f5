// Writes generated sound to WAV, FLAC or Ogg Vorbis files (for the content tools and tests).
#pragma once

#include <string>
#include <vector>

namespace audio {

class SampleWriter {
public:
    enum class Format { Wav, Flac, OggVorbis };

    // `frames` is interleaved with `channels` channels; written atomically.
    static bool write(const std::string& path, const std::vector<float>& frames, int channels,
                      int rate, Format format, std::string& error);
};

}  // namespace audio
