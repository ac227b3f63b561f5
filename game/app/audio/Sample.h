// A sound of a bank at the mixer's rate. Short sounds are decoded whole into 16-bit frames, mono
// kept mono and anything wider cut to its first two channels; longer sounds already at the mixer's
// rate are kept as their encoded bytes and decoded while they play (SampleStream), as a few
// minutes of decoded music would take a hundred megabytes and a game's hundred effects ten, for a
// tenth of that encoded. Their first frames (the head) are decoded at load all the same, so an
// instance starts at once and the stream's decoder has the head's length to catch up. 16 bits are
// what the sound card plays and half of what floats take.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Sample {
public:
    // The frames of a streamed sound decoded at load: 85 ms at 48 kHz.
    static constexpr std::int64_t kHeadFrames = 4096;

    struct Options {
        int rate = 48000;
        // Sounds at least this long that need no rate conversion are kept encoded, with their
        // head decoded; infinity decodes everything.
        double streamFromSeconds = INFINITY;
        // The memory the sample may take: decoded frames, or the encoded bytes it keeps.
        std::size_t maxBytes = SIZE_MAX;
    };

    // Opens WAV, FLAC or Ogg Vorbis bytes and decodes them, converting them to `rate`, or keeps
    // them to stream; null on failure with the reason in `error`. A sample that would take more
    // than `maxBytes` is refused before anything is decoded, and `overLimit` (when given) says
    // that was the reason.
    static std::shared_ptr<Sample> load(std::vector<std::uint8_t> bytes, const Options& options,
                                        std::string& error, bool* overLimit = nullptr);
    // The same, always decoding whole.
    static std::shared_ptr<Sample> decode(const std::vector<std::uint8_t>& bytes, int rate,
                                          std::string& error, std::size_t maxBytes = SIZE_MAX,
                                          bool* overLimit = nullptr);

    bool isStreamed() const { return !encoded_.empty(); }
    int channels() const { return channels_; }
    std::int64_t frameCount() const { return frameCount_; }
    // The frames decoded at load: all of them, or a streamed sound's head.
    std::int64_t decodedFrameCount() const { return static_cast<std::int64_t>(frames_.size()) / channels_; }
    // Decoded frame `frame` on, as kept: `channels()` 16-bit values a frame.
    const std::int16_t* decodedFrom(std::int64_t frame) const { return frames_.data() + frame * channels_; }
    // Side 0 (left) or 1 (right) of a decoded frame; mono gives its one channel to both.
    float at(std::int64_t frame, int side) const
    {
        return level(frames_[static_cast<std::size_t>(frame * channels_ + (channels_ == 2 ? side : 0))]);
    }
    // `count` decoded frames from `from` on as interleaved stereo floats.
    void copyStereo(std::int64_t from, int count, float* out) const;
    // The encoded file of a streamed sample.
    const std::vector<std::uint8_t>& encoded() const { return encoded_; }
    // The memory it holds: decoded frames and encoded bytes.
    std::size_t byteSize() const { return frames_.size() * sizeof(std::int16_t) + encoded_.size(); }

    // The one conversion between the decoder's floats and the 16 bits kept, decoded whole or
    // streamed alike, so both play the same values.
    static std::int16_t quantise(float value)
    {
        const float clamped = value < -1.0f ? -1.0f : value > 1.0f ? 1.0f : value;
        return static_cast<std::int16_t>(std::lrint(clamped * 32767.0f));
    }
    // A plain loop: std::transform through a function pointer stays a call for every value in the
    // sanitizer build, where the streamed music of every test goes through here.
    static void quantiseAll(const float* values, std::size_t count, std::int16_t* out)
    {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = quantise(values[i]);
    }
    static float level(std::int16_t value) { return static_cast<float>(value) * (1.0f / 32767.0f); }

private:
    std::vector<std::int16_t> frames_;
    std::vector<std::uint8_t> encoded_;
    int channels_ = 2;
    std::int64_t frameCount_ = 0;
};

}  // namespace audio
