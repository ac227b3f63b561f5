// An encoded sound held in memory: WAV and FLAC opened with libsndfile, Ogg Vorbis with
// vorbisfile, whose seeks land on the very frame asked for (libsndfile's Vorbis seek lands
// hundreds of frames off, or at the end, near a page's edge).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;
struct OggVorbis_File;

namespace audio {

class SoundFile {
public:
    struct Format {
        int channels = 0;
        int rate = 0;
        std::int64_t frames = 0;
    };

    SoundFile();
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Reads the header. `bytes` must stay where it is until the file is closed. False with the
    // reason when the bytes are not one of the three formats, are damaged, hold a coding that no
    // sound of ours has, or claim a size that none has.
    bool open(const std::vector<std::uint8_t>& bytes, std::string& error);
    void close();
    bool isOpen() const { return file_ != nullptr || vorbis_ != nullptr; }
    const Format& format() const { return format_; }

    // Interleaved frames from the read position on; how many were read (fewer at the end).
    std::int64_t read(float* out, std::int64_t frames);
    // Every frame the format declares, interleaved, as far as they decode.
    std::vector<float> readAll();
    // Moves the read position to `frame`; false when the decoder cannot.
    bool seek(std::int64_t frame);

private:
    // libsndfile's virtual I/O over the bytes.
    struct Memory {
        const std::vector<std::uint8_t>* bytes = nullptr;
        // The bytes of the sound: a WAV file's ends with its RIFF chunk.
        std::size_t size = 0;
        std::int64_t offset = 0;

        static std::int64_t length(void* user);
        static std::int64_t seek(std::int64_t offset, int whence, void* user);
        static std::int64_t read(void* out, std::int64_t count, void* user);
        static std::int64_t write(const void* in, std::int64_t count, void* user);
        static std::int64_t tell(void* user);
    };

    bool showWav(const std::vector<std::uint8_t>& bytes, std::int64_t& framesHeld, std::string& error);
    bool openVorbis(std::string& error);
    std::int64_t readVorbis(float* out, std::int64_t frames);

    SNDFILE* file_ = nullptr;
    std::unique_ptr<OggVorbis_File> vorbis_;
    Memory memory_;
    // A WAV file whose last ADPCM block is made whole, shown in place of the file's bytes.
    std::vector<std::uint8_t> wholeBlocks_;
    Format format_;
    // The next frame the reader gives, of a file it reads.
    std::int64_t position_ = 0;
};

}  // namespace audio
