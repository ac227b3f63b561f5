// Where a WAV file's chunks lie, walked before the reader sees the file: how many of its bytes
// are the sound, its coding, and whether its ADPCM sound data ends inside a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio {

class WavLayout {
public:
    // Whether the four-letter mark stands at `at`.
    static bool hasMark(const std::vector<std::uint8_t>& bytes, std::size_t at, const char (&mark)[5]);

    // Walks the chunks of a RIFF/WAVE file; false when a chunk before the sound data runs past
    // the end of the file, leaving no sound to read.
    bool read(const std::vector<std::uint8_t>& bytes);

    // How many of the bytes are the sound (see read in the source).
    std::size_t length() const { return length_; }

    // ADPCM sound data is decoded a block at a time, and the reader takes a block the file holds
    // only in part (cut short, or written short) as a whole one, filled from the block before it,
    // or drops it. True when the sound data is IMA or Microsoft ADPCM and ends inside a block.
    bool endsInsideBlock() const;
    // The frames the ADPCM sound data holds: every whole block's, and of the last block those
    // whose bytes are all there, as other players count them. A block cut inside its header
    // holds none.
    std::int64_t framesHeld() const;
    // The file as far as its sound data goes, with zeros to the end of the last block and the
    // sizes written to match, so the reader decodes the last block too: every frame before
    // framesHeld() comes from the file's own bytes.
    std::vector<std::uint8_t> withWholeLastBlock(const std::vector<std::uint8_t>& bytes) const;

    // The format tags of the codings the game's sounds come in.
    static constexpr unsigned kPcmTag = 0x0001;
    static constexpr unsigned kMicrosoftAdpcmTag = 0x0002;
    static constexpr unsigned kFloatTag = 0x0003;
    static constexpr unsigned kImaAdpcmTag = 0x0011;

    // The format tag of the sound's coding (for an extensible format, its sub-format's, or
    // kOtherExtensible when that is not one of the tagged codings), and the bits of a sample;
    // kNoFormat when no format chunk came before the sound data.
    static constexpr unsigned kNoFormat = 0x10000;
    static constexpr unsigned kOtherExtensible = 0x10001;
    unsigned formatTag() const { return formatTag_; }
    int bitsPerSample() const { return bitsPerSample_; }
    // Whether the format chunk is the extensible kind, which names its coding in a sub-format.
    bool isExtensible() const { return extensible_; }

private:
    enum class Coding { Other, Ima, Microsoft };

    void readFormat(const std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t size);
    std::int64_t framesInPart(std::size_t bytes) const;

    std::size_t length_ = 0;
    // The sound data chunk's header, and how many bytes of sound data the file holds.
    std::size_t data_ = 0;
    std::size_t dataHeld_ = 0;
    Coding coding_ = Coding::Other;
    unsigned formatTag_ = kNoFormat;
    bool extensible_ = false;
    int bitsPerSample_ = 0;
    int channels_ = 0;
    std::size_t blockBytes_ = 0;
    std::int64_t blockFrames_ = 0;
};

}  // namespace audio
