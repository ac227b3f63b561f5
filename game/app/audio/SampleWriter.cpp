/*
 * Encodes interleaved float frames with libsndfile into a temporary file beside the target's name,
 * and commits it to the target path only once the encoding is complete. An Ogg file takes one more
 * step before the commit: it is read back whole, each page gets a fixed serial number and a new
 * checksum, and the temporary file is rewritten. Failures come back as false with a line in
 * `error`.
 */
#include "game/app/audio/SampleWriter.h"

#include "engine/platform/AtomicFileWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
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
// Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, unreflected, starting at 0.
std::uint32_t oggCrc(const unsigned char* data, std::size_t size)
{
    // Built once, on first use. Entry i is the remainder of byte i fed in from the top bit, so
    // entry 1 is the polynomial itself: its bit reaches the top after seven shifts, and the eighth
    // replaces it.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

void putLittle32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// libsndfile picks the stream's serial number at random.
bool makeOggDeterministic(const std::string& path, std::string& error)
{
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that could not be opened or is empty leaves `bytes` empty, which is refused here too.
    if (!SampleWriter::fixOggSerial(bytes, 0x544c564eu)) {
        error = path + ": the encoder wrote no well-formed Ogg stream";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        error = path + ": cannot rewrite the Ogg stream";
        return false;
    }
    return true;
}

}  // namespace

// Walks the stream page by page, each page's size being worked out from its own header. Pages are
// changed as they are passed, so on false the earlier ones may already carry the new serial.
bool SampleWriter::fixOggSerial(std::vector<unsigned char>& bytes, unsigned serial)
{
    constexpr std::size_t kHeader = 27;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kHeader || std::memcmp(&bytes[at], "OggS", 4) != 0)
            return false;
        const std::size_t segments = bytes[at + 26];
        if (bytes.size() - at < kHeader + segments)
            return false;
        // The segment table holds one length byte per segment and the body is their sum: two
        // segments of 255 and 10 give a body of 265 and a page of 27 + 2 + 265 = 294 bytes.
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += bytes[at + kHeader + i];
        const std::size_t pageSize = kHeader + segments + body;
        if (bytes.size() - at < pageSize)
            return false;
        putLittle32(&bytes[at + 14], serial);
        // The checksum covers the page with its own field zeroed, and the serial as well, so both
        // must be in place before it is computed.
        putLittle32(&bytes[at + 22], 0);
        putLittle32(&bytes[at + 22], oggCrc(&bytes[at], pageSize));
        at += pageSize;
    }
    // An empty buffer has no page and counts as malformed.
    return at > 0;
}

bool SampleWriter::write(const std::string& path, const std::vector<float>& frames, int channels,
                         int rate, Format format, std::string& error, double quality)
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
    if (format == Format::OggVorbis && quality >= 0)
        sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // In blocks: the Vorbis encoder takes a whole write into one analysis buffer, and minutes of
    // music at once overrun it.
    const sf_count_t count = static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels));
    constexpr sf_count_t kBlock = 4096;
    bool written = true;
    // 10000 frames go out as 4096, 4096 and 1808; a block taken only in part ends the loop.
    for (sf_count_t at = 0; written && at < count; at += kBlock) {
        const sf_count_t n = std::min(kBlock, count - at);
        written = sf_writef_float(file, frames.data() + at * channels, n) == n;
    }
    // Closing makes the encoder write out its last pages, so it must come before the file is read
    // back below.
    sf_close(file);
    if (!written) {
        error = path + ": short write";
        std::remove(temporary.c_str());
        return false;
    }
    if (format == Format::OggVorbis && !makeOggDeterministic(temporary, error)) {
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
