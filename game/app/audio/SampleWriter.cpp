#include "game/app/audio/SampleWriter.h"

#include "engine/platform/AtomicFileWriter.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace audio {

namespace {
int formatCode(SampleWriter::Format format)
{
    switch (format) {
    case SampleWriter::Format::Wav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SampleWriter::Format::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SampleWriter::Format::OggVorbis: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return 0;
}
}  // namespace

bool SampleWriter::write(const std::string& path, const std::vector<float>& frames, int channels,
                         int rate, Format format, std::string& error)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = formatCode(format);
    const std::string temporary = engine::AtomicFileWriter::temporaryPathFor(path);
    SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Clipping is done here so a loud generated mix never wraps around in 16-bit files.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t count = static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels));
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    sf_close(file);
    if (!written) {
        error = path + ": short write";
        std::remove(temporary.c_str());
        return false;
    }
    if (!engine::AtomicFileWriter::commit(temporary, path)) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace audio
