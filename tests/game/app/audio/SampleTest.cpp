#include "game/app/audio/Sample.h"
#include "game/app/audio/SampleWriter.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/support/ScratchRoot.h"

namespace {

std::vector<std::uint8_t> fixture(const char* name)
{
    std::ifstream in(std::string(TILVAN_TEST_DATA_DIR "/audio/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void append(std::vector<std::uint8_t>& bytes, const char* mark, std::uint32_t size)
{
    bytes.insert(bytes.end(), mark, mark + 4);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(size >> shift));
}

// Mono 16-bit PCM at 8000 Hz: a format chunk, then `chunk` declaring `declared` bytes and
// holding `held` bytes of silence. Ends no other chunk than `data` early, as the decoder takes
// only a cut-short sound data chunk.
std::vector<std::uint8_t> wav(const char* chunk, std::uint32_t declared, std::uint32_t held)
{
    std::vector<std::uint8_t> bytes;
    append(bytes, "RIFF", 36 + declared);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E'});
    append(bytes, "fmt ", 16);
    bytes.insert(bytes.end(), {1, 0, 1, 0, 0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0});
    append(bytes, chunk, declared);
    bytes.resize(bytes.size() + held);
    return bytes;
}

}  // namespace

TEST(AudioSample, DamagedOrForeignFilesAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    const std::vector<std::uint8_t> aiff = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'};
    const Case cases[] = {
        // The reader reports the largest frame count there is; sizing the buffer from it
        // overflowed before the size cap could refuse it.
        {"Ogg stream of unknown length", fixture("unknown-length.ogg"), "unsupported or oversized sample"},
        // The reader spun for minutes on a chunk claiming more bytes than the file holds.
        {"chunk running past the end", fixture("list-chunk-overrun.wav"),
         "damaged WAV sample: a chunk runs past the end of the file"},
        {"format the banks never carry", aiff, "not a WAV, FLAC or Ogg Vorbis sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 4u);
        std::string error;
        EXPECT_EQ(audio::Sample::decode(c.bytes, 48000, error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(AudioSample, RecordingCutShortKeepsWhatItHas)
{
    std::string error;
    const auto whole = audio::Sample::decode(wav("data", 1600, 1600), 8000, error);
    ASSERT_NE(whole, nullptr) << error;
    EXPECT_EQ(whole->frameCount(), 800);
    const auto cut = audio::Sample::decode(wav("data", 1600, 800), 8000, error);
    ASSERT_NE(cut, nullptr) << error;
    EXPECT_EQ(cut->frameCount(), 400);
}

// Another program's padding and junk after the RIFF chunk, some of it shaped like a chunk
// that claims more than the file holds, is not part of the sound.
TEST(AudioSample, BytesAfterTheRiffChunkAreLeftAlone)
{
    std::vector<std::uint8_t> junk(3914, 0x5a);
    std::copy_n("LIST\xff\xff\xff\x7f", 8, junk.begin() + 6);
    const struct {
        const char* name;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {"junk with a chunk running past the end", junk},
        {"an odd run of padding", std::vector<std::uint8_t>(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = wav("data", 1600, 1600);
        bytes.insert(bytes.end(), c.after.begin(), c.after.end());
        std::string error;
        const auto sample = audio::Sample::decode(bytes, 8000, error);
        ASSERT_NE(sample, nullptr) << error;
        EXPECT_EQ(sample->frameCount(), 800);
    }
}

// Some writers put a RIFF size too small in the header: the sound data that the file holds whole
// is read whole, as other readers read it, and chunks after it are still no part of the sound.
TEST(AudioSample, RiffSizeTooSmallDoesNotCutTheSoundData)
{
    const auto withRiffSize = [](std::vector<std::uint8_t> bytes, std::uint32_t size) {
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return bytes;
    };
    std::vector<std::uint8_t> trailed = wav("data", 1600, 1600);
    append(trailed, "LIST", 0x7fffffff);
    trailed.resize(trailed.size() + 40, 0x5a);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"the size of the header alone", withRiffSize(wav("data", 1600, 1600), 36)},
        {"a few bytes short", withRiffSize(wav("data", 1600, 1600), 36 + 1600 - 4)},
        {"no size at all", withRiffSize(wav("data", 1600, 1600), 4)},
        {"too small, with a chunk after the data", withRiffSize(trailed, 36)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto sample = audio::Sample::decode(c.bytes, 8000, error);
        ASSERT_NE(sample, nullptr) << error;
        EXPECT_EQ(sample->frameCount(), 800);
    }
}

// A file that ends inside a chunk after the sound data (its tags, say) loses only that chunk:
// every frame is played, as other players play them.
TEST(AudioSample, ChunkCutShortAfterTheSoundDataLosesOnlyItself)
{
    const auto cutAfterData = [](std::uint32_t dataSize, std::uint32_t listSize, std::size_t listHeld) {
        std::vector<std::uint8_t> bytes = wav("data", dataSize, dataSize + (dataSize & 1));
        append(bytes, "LIST", listSize);
        bytes.resize(bytes.size() + listHeld, 0x5a);
        const std::uint32_t riffSize = 36 + dataSize + (dataSize & 1) + 8 + listSize;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
        return bytes;
    };
    std::vector<std::uint8_t> headerCut = wav("data", 1600, 1600);
    headerCut.insert(headerCut.end(), {'L', 'I', 'S', 'T', 0x40});
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int64_t frames;
    } cases[] = {
        {"the file ends inside the chunk", cutAfterData(1600, 100, 20), 800},
        {"the file ends at the chunk's header", cutAfterData(1600, 100, 0), 800},
        {"the chunk claims 2 GiB", cutAfterData(1600, 0x7fffffff, 40), 800},
        {"after sound data of an odd size and its padding", cutAfterData(1601, 100, 20), 800},
        {"the file ends inside the chunk's header", headerCut, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto sample = audio::Sample::decode(c.bytes, 8000, error);
        ASSERT_NE(sample, nullptr) << error;
        EXPECT_EQ(sample->frameCount(), c.frames);
    }
}

// A file that decodes to no frames at all would play as silence that looks like a sound.
TEST(AudioSample, SoundOfNoFramesIsRefused)
{
    for (const std::uint32_t riffSize : {36u, 4u}) {
        SCOPED_TRACE(riffSize);
        std::vector<std::uint8_t> bytes = wav("data", 0, 0);
        bytes[4] = static_cast<std::uint8_t>(riffSize);
        std::string error;
        EXPECT_EQ(audio::Sample::decode(bytes, 8000, error), nullptr);
        EXPECT_EQ(error, "the sample holds no sound (0 frames)");
    }
}

namespace {

std::size_t adpcmDataChunkAt(const std::vector<std::uint8_t>& bytes)
{
    return static_cast<std::size_t>(
        std::search(bytes.begin(), bytes.end(), std::begin("data"), std::end("data") - 1) - bytes.begin());
}

// The file's first `kept` bytes of sound data, its sizes left as they were written, as a
// download or a copy that stopped early leaves them.
std::vector<std::uint8_t> adpcmCutAfter(const std::vector<std::uint8_t>& whole, std::size_t kept)
{
    return {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(adpcmDataChunkAt(whole) + 8 + kept)};
}

// The same bytes with the RIFF and sound data sizes saying what the file holds, as a writer
// that ended a recording mid-block leaves them.
std::vector<std::uint8_t> adpcmSizesAsHeld(std::vector<std::uint8_t> bytes)
{
    const std::size_t data = adpcmDataChunkAt(bytes);
    const auto put = [&bytes](std::size_t at, std::size_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(4, bytes.size() - 8);
    put(data + 4, bytes.size() - data - 8);
    return bytes;
}

}  // namespace

// ADPCM is decoded a block at a time; a file cut inside a block holds that block's frames up
// to the cut and no more. The files are a stereo glide made by sox in IMA and Microsoft ADPCM
// (three blocks of 512 bytes each), cut inside a block. The frames and the loudest value of each
// are what sox and ffmpeg decode from the same bytes; every frame is the whole file's own.
TEST(AudioSample, AdpcmCutInsideABlockPlaysOnlyTheFramesItsBytesHold)
{
    const std::vector<std::uint8_t> ima = fixture("ima-adpcm.wav");
    const std::vector<std::uint8_t> microsoft = fixture("ms-adpcm.wav");
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const std::vector<std::uint8_t>& whole;
        std::int64_t frames;
        int peak;  // of the 16-bit frames sox decodes
    } cases[] = {
        // IMA: each channel's first sample in its header, then 8 more for each 4 bytes a
        // channel has in turn; a turn cut short holds none.
        {"IMA cut inside the last block", fixture("ima-adpcm-cut-in-last-block.wav"), ima, 1171, 18946},
        {"IMA cut inside the first block", fixture("ima-adpcm-cut-in-first-block.wav"), ima, 49, 16986},
        {"IMA cut inside the last block's header", adpcmCutAfter(ima, 1029), ima, 1010, 18946},
        {"IMA cut after the first block's header", adpcmCutAfter(ima, 8), ima, 1, 272},
        {"IMA cut inside the first block's header", adpcmCutAfter(ima, 5), ima, 0, 0},
        // Microsoft: two samples of each channel in its header, then one in each 4 bits.
        {"Microsoft ADPCM cut inside the last block", fixture("ms-adpcm-cut-in-last-block.wav"), microsoft, 1103,
         18584},
        {"Microsoft ADPCM cut inside the first block", fixture("ms-adpcm-cut-in-first-block.wav"), microsoft, 42,
         16653},
        {"Microsoft ADPCM cut a byte after the last block's header", adpcmCutAfter(microsoft, 1038), microsoft, 1002,
         18584},
        {"Microsoft ADPCM cut after the first block's header", adpcmCutAfter(microsoft, 14), microsoft, 2, 8404},
        {"Microsoft ADPCM cut inside the first block's header", adpcmCutAfter(microsoft, 10), microsoft, 0, 0},
    };
    std::string error;
    for (const auto& c : cases) {
        const auto whole = audio::Sample::decode(c.whole, 8000, error);
        ASSERT_NE(whole, nullptr) << error;
        for (const auto& [sizes, bytes] : {std::pair{"sizes as written", c.bytes},
                                           std::pair{"sizes as held", adpcmSizesAsHeld(c.bytes)}}) {
            SCOPED_TRACE(std::string(c.name) + ", " + sizes);
            const auto sample = audio::Sample::decode(bytes, 8000, error);
            if (c.frames == 0) {
                EXPECT_EQ(sample, nullptr);
                EXPECT_EQ(error, "the sample holds no sound (0 frames)");
                continue;
            }
            ASSERT_NE(sample, nullptr) << error;
            EXPECT_EQ(sample->frameCount(), c.frames);
            float peak = 0;
            int differing = 0;
            for (std::int64_t f = 0; f < std::min(sample->frameCount(), whole->frameCount()); ++f)
                for (int side = 0; side < 2; ++side) {
                    peak = std::max(peak, std::fabs(sample->at(f, side)));
                    differing += sample->at(f, side) != whole->at(f, side) ? 1 : 0;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_NEAR(peak, static_cast<float>(c.peak) / 32768, 1.0f / 16384);
        }
    }
}

namespace {

struct Level {
    float peak = 0;
    double rms = 0;
};

// Level of a `hz` tone of amplitude 0.5 written at `from` and decoded at `to`, away from the
// ends where any filter rings.
Level resampledTone(double hz, int from, int to)
{
    std::vector<float> frames(static_cast<size_t>(from));  // one second, mono
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / from));
    const std::string path = tilvan::test::scratchRoot() + "/audio-resample.wav";
    std::string error;
    EXPECT_TRUE(audio::SampleWriter::write(path, frames, 1, from, audio::SampleWriter::Format::Wav, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto sample = audio::Sample::decode(bytes, to, error);
    EXPECT_NE(sample, nullptr) << error;
    if (!sample)
        return {};
    EXPECT_EQ(sample->frameCount(), to);
    EXPECT_EQ(sample->channels(), 1) << "mono stays mono";
    Level level;
    const std::int64_t begin = to / 10, end = sample->frameCount() - to / 10;
    for (std::int64_t i = begin; i < end; ++i) {
        const float v = sample->at(i, 0);
        level.peak = std::max(level.peak, std::fabs(v));
        level.rms += static_cast<double>(v) * v;
    }
    level.rms = std::sqrt(level.rms / static_cast<double>(end - begin));
    return level;
}

}  // namespace

// Devices often run at another rate than the banks, so music is converted on load: what the new
// rate can carry keeps its level, and what it cannot is removed instead of folding back as a
// tone that was never there.
TEST(AudioSample, ConversionToTheMixRateKeepsTheBandAndDropsWhatCannotBeCarried)
{
    const Level kept = resampledTone(10000, 44100, 48000);
    EXPECT_NEAR(kept.rms, 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(kept.peak, 0.5f, 0.02f);
    const Level low = resampledTone(440, 24000, 48000);
    EXPECT_NEAR(low.rms, 0.5 / std::sqrt(2.0), 0.005);
    const Level dropped = resampledTone(15000, 48000, 24000);  // above 12 kHz, the new limit
    EXPECT_LT(dropped.peak, 0.005f);
}

// At the mixer's rate a sound is read a block at a time: across the blocks' seams every frame
// keeps its value, a sound of four channels keeps its first two and mono stays mono.
TEST(AudioSample, SoundsAtTheMixRateKeepEveryFrameAcrossBlocks)
{
    constexpr int kRate = 48000;
    constexpr int kFrames = 10001;
    for (int channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        std::vector<float> frames(static_cast<size_t>(kFrames * channels));
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<float>(static_cast<int>(i % 2001) - 1000) / 1024.0f;
        const std::string path = tilvan::test::scratchRoot() + "/audio-at-rate.wav";
        std::string error;
        ASSERT_TRUE(audio::SampleWriter::write(path, frames, channels, kRate, audio::SampleWriter::Format::Wav, error))
            << error;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto sample = audio::Sample::decode(bytes, kRate, error);
        ASSERT_NE(sample, nullptr) << error;
        ASSERT_EQ(sample->frameCount(), kFrames);
        ASSERT_EQ(sample->channels(), std::min(channels, 2));
        for (std::int64_t f = 0; f < kFrames; f += 97) {
            for (int side = 0; side < std::min(channels, 2); ++side) {
                const float written = frames[static_cast<size_t>(f * channels + side)];
                EXPECT_NEAR(sample->at(f, side), written, 1.0f / 16384) << "frame " << f << " side " << side;
            }
        }
        EXPECT_NEAR(sample->at(kFrames - 1, 0), frames[static_cast<size_t>((kFrames - 1) * channels)], 1.0f / 16384);
    }
}

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A tenth of a second of a 440 Hz tone at half scale, mono at 48 kHz, written by libsndfile in
// `format`, as another program would write it; nothing when it cannot write that format.
std::vector<std::uint8_t> toneWrittenAs(int format)
{
    const std::string path = tilvan::test::scratchRoot() + "/audio-coding";
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return {};
    std::vector<float> tone(4800);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / 48000));
    sf_writef_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(file);
    return bytesOf(path);
}

void putLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A WAV file of the format chunk and the sound data given, laid out as converters write it.
std::vector<std::uint8_t> wavOf(const std::vector<std::uint8_t>& format, const std::vector<std::uint8_t>& sound)
{
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F'};
    putLittleEndian(wav, static_cast<std::uint32_t>(4 + 8 + format.size() + 8 + sound.size()), 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLittleEndian(wav, static_cast<std::uint32_t>(format.size()), 4);
    wav.insert(wav.end(), format.begin(), format.end());
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLittleEndian(wav, static_cast<std::uint32_t>(sound.size()), 4);
    wav.insert(wav.end(), sound.begin(), sound.end());
    return wav;
}

// The tone as MP3 inside a WAV file behind the format tag of MPEG layer 3 (0x0055), as some
// converters write it.
std::vector<std::uint8_t> mpegInWav()
{
    const std::vector<std::uint8_t> mp3 = toneWrittenAs(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    std::vector<std::uint8_t> format;
    for (const auto& [value, width] : {std::pair{0x0055u, 2}, {1u, 2}, {48000u, 4}, {8000u, 4}, {1u, 2}, {0u, 2},
                                       {12u, 2}, {1u, 2}, {2u, 4}, {144u, 2}, {1u, 2}, {0u, 2}})
        putLittleEndian(format, value, width);
    return wavOf(format, mp3);
}

// A mono WAV at 48 kHz whose format chunk names `tag` with `bits` a sample, as ffmpeg writes
// its codings (an empty extension); a tag of 0xFFFE is extensible, with `subFormat` as its
// sub-format's tag. The sound data is a tenth of a second of noise: the coding is refused
// before any of it is decoded.
std::vector<std::uint8_t> codedWav(unsigned tag, unsigned bits, unsigned subFormat = 0)
{
    std::vector<std::uint8_t> format;
    const unsigned blockAlign = bits >= 8 ? bits / 8 : 1;
    for (const auto& [value, width] : {std::pair{tag, 2}, {1u, 2}, {48000u, 4}, {48000u * blockAlign, 4},
                                       {blockAlign, 2}, {bits, 2}})
        putLittleEndian(format, value, width);
    if (tag == 0xFFFE) {
        putLittleEndian(format, 22, 2);
        putLittleEndian(format, bits, 2);
        putLittleEndian(format, 4, 4);
        putLittleEndian(format, subFormat, 2);
        format.insert(format.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    } else {
        putLittleEndian(format, 0, 2);
    }
    std::vector<std::uint8_t> sound(4800 * blockAlign);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return wavOf(format, sound);
}

}  // namespace

// The game's sounds are PCM, floating point or ADPCM in WAV and PCM in FLAC: those play. The
// reader knows other codings behind a WAV's format tag, some of which it reports as longer
// than it decodes them (an MP3 reported 7,055 frames and gave 768 of silence): each of those
// is refused with a line naming it, before anything is decoded.
TEST(AudioSample, OnlyTheCodingsOfTheGamesSoundsAreRead)
{
    const int read[] = {
        SF_FORMAT_WAV | SF_FORMAT_PCM_U8,     SF_FORMAT_WAV | SF_FORMAT_PCM_16,    SF_FORMAT_WAV | SF_FORMAT_PCM_24,
        SF_FORMAT_WAV | SF_FORMAT_PCM_32,     SF_FORMAT_WAV | SF_FORMAT_FLOAT,     SF_FORMAT_WAV | SF_FORMAT_DOUBLE,
        SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM,  SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM,  SF_FORMAT_WAVEX | SF_FORMAT_PCM_16,
        SF_FORMAT_WAVEX | SF_FORMAT_FLOAT,    SF_FORMAT_FLAC | SF_FORMAT_PCM_16,   SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
    };
    for (const int format : read) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        const std::vector<std::uint8_t> bytes = toneWrittenAs(format);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        const auto sample = audio::Sample::decode(bytes, 48000, error);
        ASSERT_NE(sample, nullptr) << error;
        ASSERT_GE(sample->frameCount(), 4800);
        float peak = 0;
        for (std::int64_t f = 0; f < 4800; ++f)
            peak = std::max(peak, std::abs(sample->at(f, 0)));
        EXPECT_NEAR(peak, 0.5f, 0.03f);
    }

    // A sub-format GUID not built on a format tag, as ffmpeg writes E-AC-3's.
    std::vector<std::uint8_t> extensibleOfOtherKind = codedWav(0xFFFE, 16, 0x0001);
    extensibleOfOtherKind[12 + 8 + 26] = 0x7F;
    const struct {
        const char* coding;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"MPEG Layer III", mpegInWav()},
        {"A-law", toneWrittenAs(SF_FORMAT_WAV | SF_FORMAT_ALAW)},
        {"µ-law", toneWrittenAs(SF_FORMAT_WAVEX | SF_FORMAT_ULAW)},
        {"GSM 6.10", toneWrittenAs(SF_FORMAT_WAV | SF_FORMAT_GSM610)},
        {"G.721 ADPCM", toneWrittenAs(SF_FORMAT_WAV | SF_FORMAT_G721_32)},
        // As ffmpeg writes them; the reader called these damaged or unimplemented.
        {"MPEG Layer I or II", codedWav(0x0050, 0)},
        {"AAC", codedWav(0x00FF, 16)},
        {"AC-3", codedWav(0x2000, 16)},
        {"WMA version 1", codedWav(0x0160, 16)},
        {"WMA version 2", codedWav(0x0161, 16)},
        {"G.722 ADPCM", codedWav(0x028F, 4)},
        {"G.723.1", codedWav(0x0042, 0)},
        {"G.726 ADPCM", codedWav(0x0045, 4)},
        {"SWF ADPCM", codedWav(0x5346, 4)},
        {"Yamaha ADPCM", codedWav(0x0020, 4)},
        {"FLAC", codedWav(0xF1AC, 16)},
        {"DTS", codedWav(0x2001, 16)},
        {"Vorbis", codedWav(0x566F, 16)},
        {"64-bit integer PCM", codedWav(0xFFFE, 64, 0x0001)},
        {"64-bit integer PCM", codedWav(0x0001, 64)},
        {"MPEG Layer III", codedWav(0xFFFE, 16, 0x0055)},
        {"IMA ADPCM in an extensible format", codedWav(0xFFFE, 4, 0x0011)},
        {"Microsoft ADPCM in an extensible format", codedWav(0xFFFE, 4, 0x0002)},
        {"an extensible format's sub-format other than PCM or floating point", extensibleOfOtherKind},
        {"format tag 0x1234", codedWav(0x1234, 16)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.coding);
        ASSERT_FALSE(c.bytes.empty());
        std::string error;
        EXPECT_EQ(audio::Sample::decode(c.bytes, 48000, error), nullptr);
        EXPECT_EQ(error, std::string("unsupported sample coding (") + c.coding +
                             "): only PCM, floating point, IMA ADPCM and Microsoft ADPCM are read");
    }
}
