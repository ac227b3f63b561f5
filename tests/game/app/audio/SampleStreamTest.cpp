#include "game/app/audio/SampleStream.h"

#include "game/app/audio/Sample.h"
#include "game/app/audio/SampleWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/support/ScratchRoot.h"

namespace {

constexpr int kStreamRate = 48000;

// A second of a gliding tone, so that every frame differs from its neighbours.
std::vector<std::uint8_t> encodedGlide(int channels, audio::SampleWriter::Format format)
{
    std::vector<float> frames(static_cast<std::size_t>(kStreamRate * channels));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double t = static_cast<double>(i / static_cast<std::size_t>(channels)) / kStreamRate;
        frames[i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * (300 + 400 * t) * t + static_cast<double>(i % 2)));
    }
    const std::string path = tilvan::test::scratchRoot() + "/audio-stream-glide";
    std::string error;
    EXPECT_TRUE(audio::SampleWriter::write(path, frames, channels, kStreamRate, format, error)) << error;
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<const audio::Sample> streamedSample(const std::vector<std::uint8_t>& bytes)
{
    audio::Sample::Options options;
    options.rate = kStreamRate;
    options.streamFromSeconds = 0;
    std::string error;
    auto sample = audio::Sample::load(bytes, options, error);
    EXPECT_NE(sample, nullptr) << error;
    return sample;
}

// Reads `frames` frames in mixer-sized blocks, feeding only when the next block is not in yet,
// as the feeder would keep ahead.
std::vector<float> readStreamInBlocks(audio::SampleStream& stream, int frames)
{
    constexpr int kBlock = 512;
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kBlock) {
        const int n = std::min(kBlock, frames - at);
        while (!stream.hasAhead(n))
            if (!stream.feed())
                break;
        stream.read(out.data() + static_cast<std::size_t>(at) * 2, n);
    }
    return out;
}

// A stereo glide streamed as a loop of the whole sound, and the same sound decoded whole.
struct LoopingGlide {
    std::shared_ptr<const audio::Sample> whole;
    std::shared_ptr<const audio::Sample> sample;
};

LoopingGlide loopingGlide()
{
    const std::vector<std::uint8_t> bytes = encodedGlide(2, audio::SampleWriter::Format::OggVorbis);
    std::string error;
    LoopingGlide glide{audio::Sample::decode(bytes, kStreamRate, error), streamedSample(bytes)};
    EXPECT_NE(glide.whole, nullptr) << error;
    return glide;
}

// How many of `heard`'s stereo samples differ from the looping sound's own frames from `from` on.
int framesDifferingFromTheLoop(const std::vector<float>& heard, const audio::Sample& whole, std::int64_t from)
{
    const std::int64_t length = whole.frameCount();
    int differing = 0;
    for (std::size_t f = 0; f < heard.size() / 2; ++f)
        for (int side = 0; side < 2; ++side)
            differing += heard[f * 2 + side] != whole.at((from + static_cast<std::int64_t>(f)) % length, side) ? 1 : 0;
    return differing;
}

}  // namespace

// A streamed sound keeps its head decoded: a stream starts from it before the feeder has done
// anything, and then goes on from the decoder without a seam, through a loop that jumps back
// into the head, exactly as the sound decoded whole plays.
TEST(AudioSampleStream, StartsFromItsHeadAtOnceAndGoesOnWithoutASeam)
{
    using Format = audio::SampleWriter::Format;
    for (const auto& [channels, format] : {std::pair{1, Format::OggVorbis}, {2, Format::OggVorbis}, {1, Format::Flac}}) {
        SCOPED_TRACE(testing::Message() << channels << " channels, format " << static_cast<int>(format));
        const std::vector<std::uint8_t> bytes = encodedGlide(channels, format);
        std::string error;
        const auto whole = audio::Sample::decode(bytes, kStreamRate, error);
        ASSERT_NE(whole, nullptr) << error;
        const auto sample = streamedSample(bytes);
        ASSERT_NE(sample, nullptr);
        ASSERT_TRUE(sample->isStreamed());
        ASSERT_EQ(sample->frameCount(), whole->frameCount());
        EXPECT_EQ(sample->decodedFrameCount(), audio::Sample::kHeadFrames);
        EXPECT_EQ(sample->byteSize(), bytes.size() + audio::Sample::kHeadFrames * channels * sizeof(std::int16_t));

        const std::int64_t loopStart = 1000, loopEnd = 30000;
        audio::SampleStream stream(sample, {loopEnd, true, loopStart, loopEnd}, false);
        EXPECT_TRUE(stream.isPrimed()) << "the instance may start before the feeder has run";
        EXPECT_TRUE(stream.hasAhead(static_cast<int>(audio::Sample::kHeadFrames)));
        EXPECT_FALSE(stream.hasAhead(static_cast<int>(audio::Sample::kHeadFrames) + 1));

        const int frames = 2 * static_cast<int>(loopEnd) + 5000;
        const std::vector<float> played = readStreamInBlocks(stream, frames);
        std::size_t differing = 0;
        for (int f = 0; f < frames; ++f) {
            const std::int64_t at = f < loopEnd ? f : loopStart + (f - loopEnd) % (loopEnd - loopStart);
            for (int side = 0; side < 2; ++side)
                differing += played[static_cast<std::size_t>(f) * 2 + side] != whole->at(at, side) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// A sound no longer than its head is played from it alone: the whole timeline, the silence after
// the sound included, is in the ring before the feeder has run.
TEST(AudioSampleStream, ASoundWithinItsHeadPlaysWithoutTheDecoder)
{
    std::vector<float> frames(2000);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<float>(i % 100) / 200.0f;
    const std::string path = tilvan::test::scratchRoot() + "/audio-stream-short.wav";
    std::string error;
    ASSERT_TRUE(audio::SampleWriter::write(path, frames, 1, kStreamRate, audio::SampleWriter::Format::Wav, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto sample = streamedSample(bytes);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->decodedFrameCount(), 2000);

    audio::SampleStream stream(sample, {3000, false, 0, 0}, false);
    ASSERT_TRUE(stream.isPrimed());
    ASSERT_TRUE(stream.hasAhead(3000)) << "the whole timeline, the silence after the sound too";
    const std::vector<float> played = readStreamInBlocks(stream, 3000);
    for (int f = 0; f < 3000; f += 7)
        EXPECT_EQ(played[static_cast<std::size_t>(f) * 2], f < 2000 ? sample->at(f, 0) : 0.0f) << "frame " << f;
}

// A layer the mixer skips while it is silent, or a stream whose feeder fell behind, goes on
// from wherever the timeline has got to, the sound's last page included: every frame heard
// after the jump is the sound's own frame at that point, neither shifted nor silenced.
TEST(AudioSampleStream, GoesOnExactlyFromWhereverTheTimelineJumpsTo)
{
    const LoopingGlide glide = loopingGlide();
    ASSERT_NE(glide.whole, nullptr);
    ASSERT_NE(glide.sample, nullptr);
    const std::int64_t length = glide.sample->frameCount();
    audio::SampleStream stream(glide.sample, {length, true, 0, length}, true);

    constexpr int kHeard = 400;
    std::int64_t timeline = 0;
    for (const std::int64_t target : {8192, 12288, 16384, 20480, 30001, 40960, 45056, 47000, 47500, 47600}) {
        SCOPED_TRACE(testing::Message() << "from frame " << target);
        // Past what the ring holds, so the feeder must find the frame afresh.
        std::int64_t jump = length + (target - timeline % length + length) % length;
        ASSERT_GT(jump, audio::SampleStream::kRingFrames);
        timeline += jump;
        for (; jump > 0; jump -= 4096)
            stream.skip(static_cast<int>(std::min<std::int64_t>(jump, 4096)));
        EXPECT_EQ(framesDifferingFromTheLoop(readStreamInBlocks(stream, kHeard), *glide.whole, timeline), 0);
        timeline += kHeard;
    }
}

// A layer the mix does not hear is left idle: nothing is decoded for it however far the mix
// skips, and woken it goes on with the sound's own frames from wherever the mix has got to.
TEST(AudioSampleStream, AnIdleStreamDecodesNothingAndWokenGoesOnFromTheMix)
{
    const LoopingGlide glide = loopingGlide();
    ASSERT_NE(glide.whole, nullptr);
    ASSERT_NE(glide.sample, nullptr);
    const std::int64_t length = glide.sample->frameCount();
    audio::SampleStream stream(glide.sample, {length, true, 0, length}, true);
    ASSERT_TRUE(stream.isPrimed());

    stream.setIdle(true);
    EXPECT_EQ(stream.framesToSpare(0), std::numeric_limits<std::int64_t>::max()) << "the feeder may rest for it";
    const std::int64_t skipped = 3 * audio::SampleStream::kRingFrames + 777;
    for (std::int64_t left = skipped; left > 0; left -= 512) {
        stream.skip(static_cast<int>(std::min<std::int64_t>(left, 512)));
        EXPECT_FALSE(stream.feed()) << "decoded for a stream nobody hears";
    }
    EXPECT_FALSE(stream.hasAhead(1));

    stream.setIdle(false);
    EXPECT_EQ(stream.framesToSpare(0), 0) << "woken, it is fed at once";
    constexpr int kHeard = 3000;
    EXPECT_EQ(framesDifferingFromTheLoop(readStreamInBlocks(stream, kHeard), *glide.whole, skipped), 0);
}
