#include "game/app/audio/Sample.h"

#include "game/app/audio/SoundFile.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace audio {

namespace {

// Mono stays mono; the mixer spreads it over both sides.
std::vector<float> keepTwoChannels(std::vector<float> data, int channels)
{
    if (channels <= 2)
        return data;
    const size_t frames = data.size() / static_cast<size_t>(channels);
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        stereo[i * 2] = data[i * static_cast<size_t>(channels)];
        stereo[i * 2 + 1] = data[i * static_cast<size_t>(channels) + 1];
    }
    return stereo;
}

// A band-limited converter: music carries energy near the top of the band, which a plain
// interpolation folds back as tones of its own when the device runs at another rate.
bool resample(std::vector<float>& data, int channels, int fromRate, int toRate, std::string& error)
{
    if (fromRate == toRate || data.empty())
        return true;
    const auto inFrames = static_cast<long>(data.size() / static_cast<size_t>(channels));
    const double ratio = static_cast<double>(toRate) / fromRate;
    const auto outFrames = static_cast<long>(std::llround(static_cast<double>(inFrames) * ratio));
    // A little room past the expected length: the converter may round up by a frame.
    std::vector<float> out(static_cast<size_t>(outFrames + 16) * static_cast<size_t>(channels));
    SRC_DATA src{};
    src.data_in = data.data();
    src.input_frames = inFrames;
    src.data_out = out.data();
    src.output_frames = outFrames + 16;
    src.src_ratio = ratio;
    if (const int failure = src_simple(&src, SRC_SINC_MEDIUM_QUALITY, channels)) {
        error = std::string("cannot convert the sample rate: ") + src_strerror(failure);
        return false;
    }
    // The length follows the rate exactly, so an event's timeline matches its sound.
    out.resize(static_cast<size_t>(outFrames) * static_cast<size_t>(channels));
    data.swap(out);
    return true;
}

// A sound already at the mixer's rate is read a block at a time straight into its 16-bit
// frames, keeping its first two channels: the whole sound as floats, twice the size of what is
// kept, would be made only to be thrown away, and would leave the loading thread's heap that much
// larger for good.
void readAtRate(SoundFile& file, std::int64_t frames, int fileChannels, int keptChannels,
                std::vector<std::int16_t>& out)
{
    constexpr std::int64_t kBlockFrames = 4096;
    out.reserve(static_cast<size_t>(frames) * static_cast<size_t>(keptChannels));
    std::vector<float> block(static_cast<size_t>(kBlockFrames * fileChannels));
    // No more than the file declared, which the memory limit was checked against.
    for (std::int64_t left = frames, got = 0; left > 0; left -= got) {
        got = file.read(block.data(), std::min(left, kBlockFrames));
        if (got <= 0)
            break;
        for (std::int64_t f = 0; f < got; ++f) {
            const float* frame = block.data() + f * fileChannels;
            for (int c = 0; c < keptChannels; ++c)
                out.push_back(Sample::quantise(frame[c]));
        }
    }
}

bool overLimitFor(double bytes, std::size_t maxBytes, std::string& error, bool* overLimit)
{
    if (bytes <= static_cast<double>(maxBytes))
        return false;
    error = "decodes to more memory than is left for it";
    if (overLimit)
        *overLimit = true;
    return true;
}

}  // namespace

std::shared_ptr<Sample> Sample::load(std::vector<std::uint8_t> bytes, const Options& options, std::string& error,
                                     bool* overLimit)
{
    SoundFile file;
    if (!file.open(bytes, error))
        return nullptr;
    const SoundFile::Format format = file.format();
    const double outFrames = static_cast<double>(format.frames) * options.rate / format.rate;
    if (outFrames > options.rate * 1200.0) {
        error = "unsupported or oversized sample";
        return nullptr;
    }
    auto sample = std::make_shared<Sample>();
    sample->channels_ = std::min(format.channels, 2);
    const bool stream = format.rate == options.rate && format.channels <= 2 && format.frames > 0 &&
                        static_cast<double>(format.frames) >= options.streamFromSeconds * options.rate;
    if (stream) {
        const std::int64_t head = std::min(format.frames, kHeadFrames);
        if (overLimitFor(static_cast<double>(bytes.size() + static_cast<std::size_t>(head * sample->channels_) *
                                                                  sizeof(std::int16_t)),
                         options.maxBytes, error, overLimit))
            return nullptr;
        readAtRate(file, head, format.channels, sample->channels_, sample->frames_);
        file.close();
        sample->frameCount_ = format.frames;
        sample->encoded_ = std::move(bytes);
        return sample;
    }
    // One frame more than the exact length, whichever way the conversion rounds it.
    if (overLimitFor((std::floor(outFrames) + 1) * sample->channels_ * sizeof(std::int16_t), options.maxBytes, error,
                     overLimit))
        return nullptr;
    if (format.rate == options.rate) {
        readAtRate(file, format.frames, format.channels, sample->channels_, sample->frames_);
    } else {
        std::vector<float> data = keepTwoChannels(file.readAll(), format.channels);
        if (!resample(data, sample->channels_, format.rate, options.rate, error))
            return nullptr;
        sample->frames_.resize(data.size());
        Sample::quantiseAll(data.data(), data.size(), sample->frames_.data());
    }
    sample->frameCount_ = static_cast<std::int64_t>(sample->frames_.size()) / sample->channels_;
    // Played, it would be silence that looks like a sound.
    if (sample->frameCount_ == 0) {
        error = "the sample holds no sound (0 frames)";
        return nullptr;
    }
    return sample;
}

void Sample::copyStereo(std::int64_t from, int count, float* out) const
{
    const std::int16_t* source = frames_.data() + from * channels_;
    if (channels_ == 2) {
        for (int i = 0; i < count * 2; ++i)
            out[i] = level(source[i]);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i * 2] = out[i * 2 + 1] = level(source[i]);
}

std::shared_ptr<Sample> Sample::decode(const std::vector<std::uint8_t>& bytes, int rate, std::string& error,
                                       std::size_t maxBytes, bool* overLimit)
{
    Options options;
    options.rate = rate;
    options.maxBytes = maxBytes;
    return load(bytes, options, error, overLimit);
}

}  // namespace audio
