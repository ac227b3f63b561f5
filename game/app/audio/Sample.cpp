#include "game/app/audio/Sample.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

// A read-only view of the bytes for libsndfile's virtual I/O.
struct MemoryFile {
    const std::vector<std::uint8_t>* bytes;
    sf_count_t offset;
};

sf_count_t memoryLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t size = memoryLength(user);
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target += file->offset;
    else if (whence == SEEK_END)
        target += size;
    if (target < 0 || target > size)
        return -1;
    file->offset = target;
    return target;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user)
{
    auto* file = static_cast<MemoryFile*>(user);
    const sf_count_t available = memoryLength(user) - file->offset;
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, available));
    if (n > 0)
        std::memcpy(out, file->bytes->data() + file->offset, static_cast<size_t>(n));
    file->offset += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t memoryTell(void* user)
{
    return static_cast<MemoryFile*>(user)->offset;
}

bool startsWith(const std::vector<std::uint8_t>& bytes, std::size_t at, const char (&mark)[5])
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, mark, 4) == 0;
}

std::uint64_t littleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint64_t{bytes[at + 3]} << 24;
}

// The reader walks a WAV file's chunks by their declared sizes and, on a chunk claiming more
// bytes than the file holds, can spin for minutes; only the sound data may be cut short, as a
// recording that was stopped early is.
bool wavChunksFit(const std::vector<std::uint8_t>& bytes)
{
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint64_t size = littleEndian32(bytes, at + 4);
        const std::uint64_t end = at + 8 + size;
        if (end > bytes.size())
            return startsWith(bytes, at, "data");
        at = static_cast<std::size_t>(end + (size & 1));
    }
    return true;
}

// Only the three formats the banks carry reach the reader, which knows many more.
bool knownLayout(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) {
        if (wavChunksFit(bytes))
            return true;
        error = "damaged WAV sample: a chunk runs past the end of the file";
        return false;
    }
    if (startsWith(bytes, 0, "fLaC") || startsWith(bytes, 0, "OggS"))
        return true;
    error = "not a WAV, FLAC or Ogg Vorbis sample";
    return false;
}

std::vector<float> toStereo(const std::vector<float>& data, int channels)
{
    const size_t frames = data.size() / static_cast<size_t>(channels);
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const float* in = &data[i * static_cast<size_t>(channels)];
        stereo[i * 2] = in[0];
        stereo[i * 2 + 1] = channels > 1 ? in[1] : in[0];
    }
    return stereo;
}

// A band-limited converter: music carries energy near the top of the band, which a plain
// interpolation folds back as tones of its own when the device runs at another rate.
bool resample(std::vector<float>& stereo, int fromRate, int toRate, std::string& error)
{
    if (fromRate == toRate || stereo.empty())
        return true;
    const auto inFrames = static_cast<long>(stereo.size() / 2);
    const double ratio = static_cast<double>(toRate) / fromRate;
    const auto outFrames = static_cast<long>(std::llround(static_cast<double>(inFrames) * ratio));
    // A little room past the expected length: the converter may round up by a frame.
    std::vector<float> out(static_cast<size_t>(outFrames + 16) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = inFrames;
    data.data_out = out.data();
    data.output_frames = outFrames + 16;
    data.src_ratio = ratio;
    if (const int failure = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2)) {
        error = std::string("cannot convert the sample rate: ") + src_strerror(failure);
        return false;
    }
    // The length follows the rate exactly, so an event's timeline matches its sound.
    out.resize(static_cast<size_t>(outFrames) * 2);
    stereo.swap(out);
    return true;
}

}  // namespace

std::shared_ptr<Sample> Sample::decode(const std::vector<std::uint8_t>& bytes, int rate,
                                       std::string& error, std::size_t maxBytes, bool* overLimit)
{
    if (!knownLayout(bytes, error))
        return nullptr;
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    MemoryFile file{&bytes, 0};
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sound) {
        error = sf_strerror(nullptr);
        return nullptr;
    }
    // Caps what a damaged header can make us allocate: 64 M samples in, 20 minutes out.
    constexpr sf_count_t maxSamples = sf_count_t{64} << 20;
    const double outFrames = static_cast<double>(info.frames) * rate / std::max(info.samplerate, 1);
    if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000 ||
        info.samplerate > 192000 || info.frames < 0 || info.frames > maxSamples / info.channels ||
        outFrames > rate * 1200.0) {
        sf_close(sound);
        error = "unsupported or oversized sample";
        return nullptr;
    }
    // One frame more than the exact length, whichever way the conversion rounds it.
    if ((std::floor(outFrames) + 1) * 2 * sizeof(float) > static_cast<double>(maxBytes)) {
        sf_close(sound);
        error = "decodes to more memory than is left for it";
        if (overLimit)
            *overLimit = true;
        return nullptr;
    }
    std::vector<float> data(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t got = data.empty() ? 0 : sf_readf_float(sound, data.data(), info.frames);
    sf_close(sound);
    data.resize(static_cast<size_t>(std::max<sf_count_t>(0, got) * info.channels));
    auto sample = std::make_shared<Sample>();
    sample->frames_ = toStereo(data, info.channels);
    if (!resample(sample->frames_, info.samplerate, rate, error))
        return nullptr;
    return sample;
}

}  // namespace audio
