// Writes generated sound to WAV, FLAC or Ogg Vorbis files (for the content tools and tests).
#pragma once

#include <string>
#include <vector>

namespace audio {

class SampleWriter {
public:
    enum class Format { Wav, Flac, OggVorbis };

    // `frames` is interleaved with `channels` channels; written atomically. `quality` (0 to 1)
    // sets Ogg Vorbis's quality, libsndfile's own default when negative. Ogg streams get a fixed
    // serial number, so the same sound gives the same bytes on every run.
    static bool write(const std::string& path, const std::vector<float>& frames, int channels,
                      int rate, Format format, std::string& error, double quality = -1);

    // Rewrites every page of the Ogg stream in `bytes` to the serial number `serial`, with its
    // checksum; false when the bytes are not a well-formed run of Ogg pages.
    static bool fixOggSerial(std::vector<unsigned char>& bytes, unsigned serial);
};

}  // namespace audio
