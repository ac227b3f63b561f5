#include "game/app/audio/WavLayout.h"

#include <algorithm>
#include <cstring>

namespace audio {

namespace {

std::uint64_t littleEndian16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | std::uint64_t{bytes[at + 1]} << 8;
}

std::uint64_t littleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return littleEndian16(bytes, at) | littleEndian16(bytes, at + 2) << 16;
}

void writeLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr std::uint64_t kExtensibleTag = 0xFFFE;

// An extensible format's sub-format is a GUID; those of the tagged codings are the tag followed
// by these bytes.
constexpr std::uint8_t kTaggedSubFormat[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

bool WavLayout::hasMark(const std::vector<std::uint8_t>& bytes, std::size_t at, const char (&mark)[5])
{
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, mark, 4) == 0;
}

// A WAV file is its RIFF chunk: whatever follows the size the chunk declares (padding, bytes
// another program left there) is not part of the sound. Yet some writers declare a RIFF size too
// small, so a chunk that starts inside it, or the sound data wherever it starts, is read whole
// when the file holds it whole, as other readers do. The reader walks chunks by their declared
// sizes and, on a chunk claiming more bytes than the file holds, can spin for minutes, so it is
// shown the bytes up to such a chunk. The sound data may be cut short, as a recording that was
// stopped early is; a chunk after the sound data that is cut short (the file ends inside its
// tags, say) loses only itself; one before it leaves no sound to read.
bool WavLayout::read(const std::vector<std::uint8_t>& bytes)
{
    *this = WavLayout();
    if (bytes.size() < 12)
        return false;
    const std::size_t declaredEnd =
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), 8 + littleEndian32(bytes, 4)));
    length_ = declaredEnd;
    bool hasData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size() && (at < declaredEnd || !hasData)) {
        const bool data = hasMark(bytes, at, "data");
        const std::uint64_t size = littleEndian32(bytes, at + 4);
        const std::uint64_t end = at + 8 + size;
        if (data && !hasData) {
            data_ = at;
            dataHeld_ = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - (at + 8)));
        } else if (hasMark(bytes, at, "fmt ") && !hasData && end <= bytes.size()) {
            readFormat(bytes, at + 8, size);
        }
        if (end > bytes.size()) {
            length_ = data ? bytes.size() : hasData ? at : 0;
            return length_ > 0;
        }
        hasData = hasData || data;
        length_ = std::max(length_, static_cast<std::size_t>(end));
        at = static_cast<std::size_t>(end + (size & 1));
    }
    return true;
}

// The coding and the bits of a sample; for either ADPCM also the channels, the bytes of a block
// and, after the size of the extension, the frames of a block.
void WavLayout::readFormat(const std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t size)
{
    if (size < 16)
        return;
    const std::uint64_t tag = littleEndian16(bytes, at);
    bitsPerSample_ = static_cast<int>(littleEndian16(bytes, at + 14));
    formatTag_ = static_cast<unsigned>(tag);
    extensible_ = tag == kExtensibleTag;
    if (extensible_) {
        const bool tagged = size >= 40 && std::memcmp(bytes.data() + at + 26, kTaggedSubFormat, 14) == 0;
        formatTag_ = tagged ? static_cast<unsigned>(littleEndian16(bytes, at + 24)) : kOtherExtensible;
    }
    if (size < 20)
        return;
    coding_ = tag == kImaAdpcmTag ? Coding::Ima : tag == kMicrosoftAdpcmTag ? Coding::Microsoft : Coding::Other;
    channels_ = static_cast<int>(littleEndian16(bytes, at + 2));
    blockBytes_ = static_cast<std::size_t>(littleEndian16(bytes, at + 12));
    blockFrames_ = static_cast<std::int64_t>(littleEndian16(bytes, at + 18));
}

bool WavLayout::endsInsideBlock() const
{
    return coding_ != Coding::Other && channels_ > 0 && blockBytes_ > 0 && blockFrames_ > 0 && data_ > 0 &&
           dataHeld_ % blockBytes_ != 0;
}

std::int64_t WavLayout::framesHeld() const
{
    if (!endsInsideBlock())
        return 0;
    return static_cast<std::int64_t>(dataHeld_ / blockBytes_) * blockFrames_ + framesInPart(dataHeld_ % blockBytes_);
}

// An IMA block starts with each channel's first sample and step in 4 bytes, then holds each
// channel's next 8 samples in turns of 4 bytes; a Microsoft one starts with each channel's
// predictor, step and first two samples in 7 bytes, then holds a sample of each channel in turn
// in each 4 bits.
std::int64_t WavLayout::framesInPart(std::size_t bytes) const
{
    const auto channels = static_cast<std::size_t>(channels_);
    std::int64_t frames = 0;
    if (coding_ == Coding::Ima && bytes >= 4 * channels)
        frames = 1 + 8 * static_cast<std::int64_t>((bytes - 4 * channels) / (4 * channels));
    else if (coding_ == Coding::Microsoft && bytes >= 7 * channels)
        frames = 2 + static_cast<std::int64_t>(2 * (bytes - 7 * channels) / channels);
    return std::min(frames, blockFrames_);
}

std::vector<std::uint8_t> WavLayout::withWholeLastBlock(const std::vector<std::uint8_t>& bytes) const
{
    const std::size_t start = data_ + 8;
    const std::size_t dataBytes = (dataHeld_ / blockBytes_ + 1) * blockBytes_;
    std::vector<std::uint8_t> whole(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start + dataHeld_));
    whole.resize(start + dataBytes, 0);
    writeLittleEndian32(whole, 4, whole.size() - 8);
    writeLittleEndian32(whole, data_ + 4, dataBytes);
    return whole;
}

}  // namespace audio
