// One streamed sound of one playing instance. The feeder's thread decodes the encoded sample
// into a ring some hundred milliseconds ahead of the mix, in the order the instance's timeline
// reads it (loop jumps included), and the mixing thread only copies frames out: it never waits,
// opens a decoder or allocates. One producer and one consumer, no lock: the feeder publishes
// what it wrote with `produced_`, the mix what it is done with through `consumed_`.
//
// Frames are counted along the timeline from the instance's start: frame k of the stream is
// what the timeline plays at its k-th frame, so the mix and the feeder agree without talking.
// When the feeder falls behind, the mix plays silence for the missing frames and moves on, and
// the feeder skips ahead to where the mix is.
//
// Whatever the timeline plays of the sound's head (decoded at load) is copied rather than
// decoded: the ring starts with it, so the instance starts at once, and loops back into the head
// cost no decoding.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

class Sample;
class SoundFile;

class SampleStream {
public:
    // How the instance's timeline runs, in frames at the mixer's rate.
    struct Timeline {
        std::int64_t length = 0;
        bool loop = false;
        std::int64_t loopStart = 0;
        std::int64_t loopEnd = 0;
    };
    // Room for about a third of a second at 48 kHz.
    static constexpr int kRingFrames = 16384;
    // How much must be decoded before the instance may start.
    static constexpr int kPrimeFrames = 4096;

    // `repeating`: the sound starts again every its own length from the timeline's start (a
    // layer); otherwise it plays once from the start, silence after its end.
    SampleStream(std::shared_ptr<const Sample> sample, const Timeline& timeline, bool repeating);
    ~SampleStream();
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    // The mixing thread's side. Primed once the first kPrimeFrames are in (or the whole
    // stream): the instance starts then, and plays silence wherever the feeder falls behind.
    bool isPrimed() const { return primed_.load(std::memory_order_acquire); }
    // The next `frames` frames as stereo into `out` (frames * 2 floats; silence where the feeder
    // is behind), and moves on.
    void read(float* out, int frames);
    void skip(int frames);
    // Whether the next `frames` frames are decoded (or are past the stream's end).
    bool hasAhead(int frames) const;

    // The mix's side too: a stream the mix will not read for now (a silent layer) is left
    // undecoded, as the frames it skips meanwhile are never heard. Its owner wakes it before it
    // is to be heard again (under the same lock as the mix that set it idle), and the feeder
    // goes on from where the mix has got to.
    void setIdle(bool idle) { idle_.store(idle, std::memory_order_release); }
    bool isIdle() const { return idle_.load(std::memory_order_acquire); }

    // The feeder's side: decodes until the ring is full or the timeline is done. False when
    // there was nothing to do. An idle stream is left as it is once primed.
    bool feed() { return (isIdle() && isPrimed()) ? false : fill(false); }
    // The frames the feeder may leave until it has to decode more: those decoded ahead of the
    // mix beyond `reserve`; none for a stream it need not feed, 0 for one to feed now.
    std::int64_t framesToSpare(std::int64_t reserve) const;

    // The owner lets go; the feeder drops it at its next pass, and frees it there.
    void abandon() { abandoned_.store(true, std::memory_order_release); }
    bool isAbandoned() const { return abandoned_.load(std::memory_order_acquire); }

private:
    struct Run {
        std::int64_t source;  // first frame of the sound, or -1 for silence
        std::int64_t count;
    };
    std::int64_t total() const;
    std::int64_t timelineAt(std::int64_t frame) const;
    Run runAt(std::int64_t frame) const;
    bool fill(bool headOnly);
    void produce(std::int64_t at, std::int64_t count, std::int64_t source);
    std::int64_t decode(std::int16_t* out, std::int64_t count, std::int64_t source);

    std::shared_ptr<const Sample> sample_;
    Timeline timeline_;
    bool repeating_;
    int channels_;
    std::int64_t soundFrames_;
    std::int64_t headFrames_;
    std::vector<std::int16_t> ring_;  // kRingFrames frames of channels_ each, as Sample keeps them

    std::atomic<std::int64_t> produced_{0};
    std::atomic<std::int64_t> consumed_{0};
    std::atomic<bool> finished_{false};
    std::atomic<bool> primed_{false};
    std::atomic<bool> abandoned_{false};
    std::atomic<bool> idle_{false};

    // The feeder's own.
    std::unique_ptr<SoundFile> file_;
    std::vector<float> decoded_;  // what the decoder gives, before it goes into the ring
    bool failed_ = false;
    std::int64_t decoderAt_ = 0;  // the sound's frame the decoder reads next
};

}  // namespace audio
