/*
 * Decodes a sound ahead of the mix into a ring of 16-bit frames. fill writes the ring and advances
 * produced_, while read and skip advance consumed_; both count frames along the unrolled timeline
 * and become ring positions by remainder. The two sides share no lock: each publishes its counter
 * with release once it is done with the frames. The constructor copies what the decoded head can
 * give, and later fills go on through the decoder.
 */
#include "game/app/audio/SampleStream.h"

#include "game/app/audio/Sample.h"
#include "game/app/audio/SoundFile.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace audio {

namespace {
// Frames decoded at a time, so one stream does not keep the others waiting.
constexpr std::int64_t kChunkFrames = 4096;
}  // namespace

SampleStream::SampleStream(std::shared_ptr<const Sample> sample, const Timeline& timeline, bool repeating)
    : sample_(std::move(sample)),
      timeline_(timeline),
      repeating_(repeating),
      channels_(sample_->channels()),
      soundFrames_(sample_->frameCount()),
      headFrames_(std::min(sample_->decodedFrameCount(), soundFrames_)),
      ring_(static_cast<std::size_t>(kRingFrames) * static_cast<std::size_t>(channels_))
{
    static_assert(Sample::kHeadFrames >= kPrimeFrames, "a stream starts from its sound's head");
    fill(true);
}

SampleStream::~SampleStream() = default;

std::int64_t SampleStream::total() const
{
    // A looped timeline never ends, so fill never marks it finished.
    return timeline_.loop ? std::numeric_limits<std::int64_t>::max() : timeline_.length;
}

std::int64_t SampleStream::timelineAt(std::int64_t frame) const
{
    if (!timeline_.loop || frame < timeline_.loopEnd)
        return frame;
    // With a loop from 1000 to 5000, frame 5000 maps to 1000 and frame 9500 to 1000 + 4500 % 4000
    // = 1500. The loop must not be empty, or the remainder divides by zero.
    const std::int64_t span = timeline_.loopEnd - timeline_.loopStart;
    return timeline_.loopStart + (frame - timeline_.loopEnd) % span;
}

// The stretch from `frame` on that the sound plays without a jump: up to the end of the loop
// region or of the timeline, the end of the sound, or (repeating) the sound's next start.
SampleStream::Run SampleStream::runAt(std::int64_t frame) const
{
    const std::int64_t t = timelineAt(frame);
    const std::int64_t segmentEnd = timeline_.loop && t < timeline_.loopEnd ? timeline_.loopEnd : timeline_.length;
    // At least one frame, so that fill always moves on.
    const std::int64_t left = std::max<std::int64_t>(1, segmentEnd - t);
    if (soundFrames_ <= 0)
        return {-1, left};
    if (repeating_) {
        // A sound of 3000 frames at timeline frame 7000 plays from its frame 1000, with 2000 left
        // before it starts over.
        const std::int64_t at = t % soundFrames_;
        return {at, std::min(left, soundFrames_ - at)};
    }
    if (t < soundFrames_)
        return {t, std::min(left, soundFrames_ - t)};
    // A source of -1 stands for silence, here past the end of a sound that does not repeat.
    return {-1, left};
}

// Produces along the timeline until the ring is full or the timeline is done; `headOnly` stops
// where the decoder would be needed.
bool SampleStream::fill(bool headOnly)
{
    std::int64_t produced = produced_.load(std::memory_order_relaxed);
    bool fed = false;
    while (produced < total()) {
        const std::int64_t consumed = consumed_.load(std::memory_order_acquire);
        // With 8000 produced and 8512 consumed, the 512 missed frames are dropped, not played
        // late, so the sound stays in step with its timeline.
        if (consumed > produced) {
            // The mix went on without these frames: go on from where it is.
            produced = consumed;
            produced_.store(produced, std::memory_order_release);
            continue;
        }
        const std::int64_t space = kRingFrames - (produced - consumed);
        if (space <= 0)
            break;
        const Run run = runAt(produced);
        // Stopping at the ring's end lets produce write one unbroken stretch.
        std::int64_t count =
            std::min({run.count, space, kRingFrames - produced % kRingFrames, kChunkFrames, total() - produced});
        // Splits at the head's end, so each stretch comes wholly from the head or wholly from the
        // decoder: from source frame 4000 with a head of 4096, it is 96 frames.
        if (run.source >= 0 && run.source < headFrames_)
            count = std::min(count, headFrames_ - run.source);
        else if (run.source >= 0 && headOnly)
            break;
        produce(produced, count, run.source);
        produced += count;
        // Stored after the frames are written, so a reader that sees the new count also sees them.
        produced_.store(produced, std::memory_order_release);
        fed = true;
    }
    if (produced >= total())
        finished_.store(true, std::memory_order_release);
    // A timeline shorter than kPrimeFrames counts as primed once all of it is produced.
    if (produced >= total() || produced - consumed_.load(std::memory_order_acquire) >= kPrimeFrames)
        primed_.store(true, std::memory_order_release);
    return fed;
}

void SampleStream::produce(std::int64_t at, std::int64_t count, std::int64_t source)
{
    std::int16_t* out = ring_.data() + (at % kRingFrames) * channels_;
    std::int64_t got = 0;
    if (source >= 0 && source < headFrames_) {
        got = count;
        std::copy_n(sample_->decodedFrom(source), count * channels_, out);
    } else if (source >= 0) {
        got = decode(out, count, source);
    }
    // What the decoder could not give becomes silence, so the full count is valid whatever
    // happened.
    std::fill(out + got * channels_, out + count * channels_, std::int16_t{0});
}

// `count` frames of the sound from `source` on through the decoder, opened at its first use;
// how many it gave.
std::int64_t SampleStream::decode(std::int16_t* out, std::int64_t count, std::int64_t source)
{
    // A failure is final: it is logged once, and the stream's later decodes return 0 without
    // trying again.
    if (!file_ && !failed_) {
        file_ = std::make_unique<SoundFile>();
        std::string error;
        if (!file_->open(sample_->encoded(), error)) {
            failed_ = true;
            engine::printLog("audio: a streamed sound does not decode (%s); it plays silent", error.c_str());
        }
    }
    if (failed_)
        return 0;
    // Reading straight on needs no seek; a jump, such as a loop or frames dropped after a late
    // fill, does.
    if (decoderAt_ != source && !file_->seek(source)) {
        failed_ = true;
        engine::printLog("audio: a streamed sound cannot be played from frame %lld; it goes silent",
                         static_cast<long long>(source));
        return 0;
    }
    decoded_.resize(static_cast<std::size_t>(count * channels_));
    const std::int64_t got = file_->read(decoded_.data(), count);
    // After a short read this differs from the next source asked for, which forces a seek back
    // into place.
    decoderAt_ = source + got;
    Sample::quantiseAll(decoded_.data(), static_cast<std::size_t>(got * channels_), out);
    return got;
}

bool SampleStream::hasAhead(int frames) const
{
    // A finished stream has nothing more to wait for, however few frames are left.
    return finished_.load(std::memory_order_acquire) ||
           produced_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_relaxed) >= frames;
}

std::int64_t SampleStream::framesToSpare(std::int64_t reserve) const
{
    // These need no decoding now, so they report the largest value and rank behind any stream that
    // is running low.
    if (isAbandoned() || finished_.load(std::memory_order_acquire) || (isIdle() && isPrimed()))
        return std::numeric_limits<std::int64_t>::max();
    const std::int64_t ahead =
        produced_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_acquire);
    // With 6000 frames ahead and a reserve of 2048 this gives 3952; anything below the reserve
    // gives 0.
    return std::max<std::int64_t>(0, ahead - reserve);
}

void SampleStream::read(float* out, int frames)
{
    const std::int64_t consumed = consumed_.load(std::memory_order_relaxed);
    const std::int64_t produced = produced_.load(std::memory_order_acquire);
    // The difference is negative when the mix has run past the producer; the clamp turns that into
    // nothing available.
    const int available = static_cast<int>(std::clamp<std::int64_t>(produced - consumed, 0, frames));
    for (int i = 0; i < available; ++i) {
        const std::int16_t* frame = ring_.data() + ((consumed + i) % kRingFrames) * channels_;
        out[i * 2] = Sample::level(frame[0]);
        // The last channel is the right side in stereo and the only one in mono.
        out[i * 2 + 1] = Sample::level(frame[channels_ - 1]);
    }
    std::fill(out + available * 2, out + frames * 2, 0.0f);
    // Advances by the full request even when part of it was silence, which is how fill learns what
    // to drop. Stored after the copy, since it lets fill overwrite those frames.
    consumed_.store(consumed + frames, std::memory_order_release);
}

void SampleStream::skip(int frames)
{
    // A separate load and store, so read and skip must not run at the same time on one stream.
    consumed_.store(consumed_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

}  // namespace audio
