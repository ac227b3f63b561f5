#include "game/app/audio/SoundFile.h"

#include "game/app/audio/WavLayout.h"

#include <sndfile.h>
// Keeps vorbisfile's unused file-callback tables out of this file.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace audio {

namespace {

// Only the three formats the banks carry reach the reader, which knows many more.
bool knownLayout(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    if (WavLayout::hasMark(bytes, 0, "fLaC") || WavLayout::hasMark(bytes, 0, "OggS") ||
        (WavLayout::hasMark(bytes, 0, "RIFF") && WavLayout::hasMark(bytes, 8, "WAVE")))
        return true;
    error = "not a WAV, FLAC or Ogg Vorbis sample";
    return false;
}

std::string unsupportedCoding(const std::string& name)
{
    return "unsupported sample coding (" + name + "): only PCM, floating point, IMA ADPCM and Microsoft ADPCM are read";
}

// The codings the game's sounds come in: PCM, floating point and the two ADPCMs in WAV, PCM in
// FLAC. The reader knows many more (MPEG, A-law, GSM and others behind a WAV's format tag), and
// some of those report frames they never give: a sample in one is refused, not played silent.
bool knownCoding(int format, std::string& error)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
        return true;
    default:
        break;
    }
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_SUBMASK;
    const bool named = sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof(info)) == 0 && info.name;
    error = unsupportedCoding(named ? info.name : "unknown");
    return false;
}

// The codings a WAV's format tag names that the game's sounds are not in, as the line refusing
// one calls them.
const char* tagName(unsigned tag)
{
    static const std::map<unsigned, const char*> names = {
        {0x0006, "A-law"},
        {0x0007, "µ-law"},
        {0x0010, "OKI ADPCM"},
        {0x0017, "Dialogic OKI ADPCM"},
        {0x0020, "Yamaha ADPCM"},
        {0x0022, "TrueSpeech"},
        {0x0031, "GSM 6.10"},
        {0x0040, "G.721 ADPCM"},
        {0x0042, "G.723.1"},
        {0x0045, "G.726 ADPCM"},
        {0x0050, "MPEG Layer I or II"},
        {0x0055, "MPEG Layer III"},
        {0x0064, "G.726 ADPCM"},
        {0x0065, "G.722 ADPCM"},
        {0x00FF, "AAC"},
        {0x0160, "WMA version 1"},
        {0x0161, "WMA version 2"},
        {0x0162, "WMA Pro"},
        {0x0163, "WMA Lossless"},
        {0x0200, "Creative ADPCM"},
        {0x028F, "G.722 ADPCM"},
        {0x1610, "AAC"},
        {0x2000, "AC-3"},
        {0x2001, "DTS"},
        {0x4143, "AAC"},
        {0x5346, "SWF ADPCM"},
        {0x566F, "Vorbis"},
        {0x706D, "AAC"},
        {0xF1AC, "FLAC"},
    };
    const auto found = names.find(tag);
    return found == names.end() ? nullptr : found->second;
}

// A WAV's coding is read from its format tag before the reader sees the file: the reader calls
// some codings it does not decode damaged ("Malformed 'fmt ' chunk"), or unimplemented.
bool knownWavCoding(const WavLayout& layout, std::string& error)
{
    const unsigned tag = layout.formatTag();
    const int bits = layout.bitsPerSample();
    switch (tag) {
    case WavLayout::kNoFormat:
    case WavLayout::kFloatTag:
        return true;
    case WavLayout::kMicrosoftAdpcmTag:
    case WavLayout::kImaAdpcmTag:
        // The reader takes either ADPCM only behind its own tag (ffmpeg writes it extensible
        // above 48 kHz), and refuses it otherwise with a line that names no coding.
        if (!layout.isExtensible())
            return true;
        error = unsupportedCoding(std::string(tag == WavLayout::kImaAdpcmTag ? "IMA" : "Microsoft") +
                                  " ADPCM in an extensible format");
        return false;
    case WavLayout::kPcmTag:
        if (bits <= 32)
            return true;
        error = unsupportedCoding(std::to_string(bits) + "-bit integer PCM");
        return false;
    case WavLayout::kOtherExtensible:
        error = unsupportedCoding("an extensible format's sub-format other than PCM or floating point");
        return false;
    default:
        break;
    }
    const char* name = tagName(tag);
    char unnamed[32];
    std::snprintf(unnamed, sizeof(unnamed), "format tag 0x%04X", tag);
    error = unsupportedCoding(name != nullptr ? name : unnamed);
    return false;
}

// Caps what a damaged header can make a reader allocate: 64 M samples.
constexpr std::int64_t kMaxSamples = std::int64_t{64} << 20;

bool plausible(int channels, long rate, std::int64_t frames)
{
    return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 192000 && frames >= 0 &&
           frames <= kMaxSamples / channels;
}

}  // namespace

std::int64_t SoundFile::Memory::length(void* user)
{
    return static_cast<std::int64_t>(static_cast<Memory*>(user)->size);
}

std::int64_t SoundFile::Memory::seek(std::int64_t offset, int whence, void* user)
{
    auto* memory = static_cast<Memory*>(user);
    const std::int64_t size = length(user);
    std::int64_t target = offset;
    if (whence == SEEK_CUR)
        target += memory->offset;
    else if (whence == SEEK_END)
        target += size;
    if (target < 0 || target > size)
        return -1;
    memory->offset = target;
    return target;
}

std::int64_t SoundFile::Memory::read(void* out, std::int64_t count, void* user)
{
    auto* memory = static_cast<Memory*>(user);
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, length(user) - memory->offset));
    if (n > 0)
        std::memcpy(out, memory->bytes->data() + memory->offset, static_cast<std::size_t>(n));
    memory->offset += n;
    return n;
}

std::int64_t SoundFile::Memory::write(const void*, std::int64_t, void*)
{
    return 0;
}

std::int64_t SoundFile::Memory::tell(void* user)
{
    return static_cast<Memory*>(user)->offset;
}

SoundFile::SoundFile() = default;

SoundFile::~SoundFile()
{
    close();
}

bool SoundFile::open(const std::vector<std::uint8_t>& bytes, std::string& error)
{
    close();
    if (!knownLayout(bytes, error))
        return false;
    memory_ = {&bytes, bytes.size(), 0};
    if (WavLayout::hasMark(bytes, 0, "OggS"))
        return openVorbis(error);
    std::int64_t framesHeld = -1;
    if (WavLayout::hasMark(bytes, 0, "RIFF") && !showWav(bytes, framesHeld, error))
        return false;
    SF_VIRTUAL_IO io{&Memory::length, &Memory::seek, &Memory::read, &Memory::write, &Memory::tell};
    SF_INFO info{};
    file_ = sf_open_virtual(&io, SFM_READ, &info, &memory_);
    if (!file_) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (!knownCoding(info.format, error)) {
        close();
        return false;
    }
    if (!plausible(info.channels, info.samplerate, info.frames)) {
        close();
        error = "unsupported or oversized sample";
        return false;
    }
    format_ = {info.channels, info.samplerate, framesHeld < 0 ? info.frames : std::min(info.frames, framesHeld)};
    return true;
}

// Shows the reader the bytes of the sound, the last ADPCM block made whole when the file holds
// only part of it; `framesHeld` is then what that part holds, and -1 otherwise.
bool SoundFile::showWav(const std::vector<std::uint8_t>& bytes, std::int64_t& framesHeld, std::string& error)
{
    WavLayout layout;
    if (!layout.read(bytes)) {
        error = "damaged WAV sample: a chunk runs past the end of the file";
        return false;
    }
    if (!knownWavCoding(layout, error))
        return false;
    memory_.size = layout.length();
    if (layout.endsInsideBlock()) {
        wholeBlocks_ = layout.withWholeLastBlock(bytes);
        memory_ = {&wholeBlocks_, wholeBlocks_.size(), 0};
        framesHeld = layout.framesHeld();
    }
    return true;
}

bool SoundFile::openVorbis(std::string& error)
{
    const ov_callbacks io{
        [](void* out, std::size_t size, std::size_t count, void* user) -> std::size_t {
            const std::int64_t bytes = static_cast<std::int64_t>(size * count);
            return size == 0 ? 0 : static_cast<std::size_t>(Memory::read(out, bytes, user)) / size;
        },
        [](void* user, ogg_int64_t offset, int whence) -> int {
            return Memory::seek(offset, whence, user) < 0 ? -1 : 0;
        },
        nullptr,
        [](void* user) -> long { return static_cast<long>(Memory::tell(user)); },
    };
    vorbis_ = std::make_unique<OggVorbis_File>();
    if (ov_open_callbacks(&memory_, vorbis_.get(), nullptr, 0, io) != 0) {
        // A failed open leaves nothing to clear.
        vorbis_.reset();
        error = "damaged or not an Ogg Vorbis sample";
        return false;
    }
    const vorbis_info* info = ov_info(vorbis_.get(), -1);
    const std::int64_t frames = ov_pcm_total(vorbis_.get(), -1);
    // A stream whose pages carry no position has no length to play: refused like a
    // damaged header.
    if (info == nullptr || ov_streams(vorbis_.get()) != 1 || frames <= 0 ||
        !plausible(info->channels, info->rate, frames)) {
        close();
        error = "unsupported or oversized sample";
        return false;
    }
    format_ = {info->channels, static_cast<int>(info->rate), frames};
    return true;
}

void SoundFile::close()
{
    if (file_)
        sf_close(file_);
    file_ = nullptr;
    if (vorbis_)
        ov_clear(vorbis_.get());
    vorbis_.reset();
    format_ = {};
    position_ = 0;
    wholeBlocks_ = {};
}

std::vector<float> SoundFile::readAll()
{
    const auto channels = static_cast<std::size_t>(std::max(format_.channels, 0));
    std::vector<float> frames(static_cast<std::size_t>(std::max<std::int64_t>(format_.frames, 0)) * channels);
    frames.resize(static_cast<std::size_t>(read(frames.data(), format_.frames)) * channels);
    return frames;
}

std::int64_t SoundFile::read(float* out, std::int64_t frames)
{
    if (frames <= 0)
        return 0;
    if (vorbis_)
        return readVorbis(out, frames);
    // The reader may decode frames past those the file holds: a part block's are not the file's.
    const std::int64_t wanted = std::min(frames, format_.frames - position_);
    if (!file_ || wanted <= 0)
        return 0;
    const std::int64_t got = std::max<sf_count_t>(0, sf_readf_float(file_, out, wanted));
    position_ += got;
    return got;
}

// vorbisfile hands out a channel at a time, at most a packet's worth per call.
std::int64_t SoundFile::readVorbis(float* out, std::int64_t frames)
{
    const int channels = format_.channels;
    std::int64_t done = 0;
    int holes = 0;
    while (done < frames) {
        float** planes = nullptr;
        int section = 0;
        const int want = static_cast<int>(std::min<std::int64_t>(frames - done, 1 << 16));
        const long got = ov_read_float(vorbis_.get(), &planes, want, &section);
        // A hole in the stream (a page lost) is stepped over; the end or damage ends the read.
        if (got == OV_HOLE && ++holes < 64)
            continue;
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                out[(done + i) * channels + c] = planes[c][i];
        done += got;
    }
    return done;
}

bool SoundFile::seek(std::int64_t frame)
{
    if (vorbis_)
        return ov_pcm_seek(vorbis_.get(), frame) == 0;
    if (!file_ || frame < 0 || frame > format_.frames || sf_seek(file_, frame, SEEK_SET) != frame)
        return false;
    position_ = frame;
    return true;
}

}  // namespace audio
