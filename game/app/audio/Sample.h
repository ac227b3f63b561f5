// Decoded sound data: interleaved stereo float frames at the mixer's rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Sample {
public:
    // Decodes WAV, FLAC or Ogg Vorbis bytes and converts them to stereo at `rate`; null on failure
    // with the reason in `error`. A sample that would take more than `maxBytes` decoded is refused
    // before anything is decoded, and `overLimit` (when given) says that was the reason.
    static std::shared_ptr<Sample> decode(const std::vector<std::uint8_t>& bytes, int rate,
                                          std::string& error, std::size_t maxBytes = SIZE_MAX,
                                          bool* overLimit = nullptr);

    const float* frames() const { return frames_.data(); }
    std::int64_t frameCount() const { return static_cast<std::int64_t>(frames_.size() / 2); }
    std::size_t byteSize() const { return frames_.size() * sizeof(float); }

private:
    std::vector<float> frames_;
};

}  // namespace audio
