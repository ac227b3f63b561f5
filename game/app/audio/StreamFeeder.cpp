#include "game/app/audio/StreamFeeder.h"

#include "game/app/audio/SampleStream.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace audio {

namespace {
// The feeder rests while every ring holds more than this ahead of the mix (about 255 ms at
// 48 kHz) and then tops them up, a chunk or so at a time: a dozen wake-ups a second where
// looking in every 10 ms took a hundred, with a quarter of a second still in hand when it wakes.
constexpr std::int64_t kReserveFrames = SampleStream::kRingFrames * 3 / 4;
// However full the rings, a wake-up no sooner than this after the last.
constexpr std::chrono::milliseconds kShortestRest(2);
}  // namespace

StreamFeeder::~StreamFeeder()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    fed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StreamFeeder::add(std::shared_ptr<SampleStream> stream)
{
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(std::move(stream));
        wanted_ = true;
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void StreamFeeder::setRate(int rate)
{
    rate_.store(rate > 0 ? rate : 48000, std::memory_order_relaxed);
}

void StreamFeeder::wake()
{
    {
        std::lock_guard lock(mutex_);
        wanted_ = true;
    }
    wake_.notify_one();
}

int StreamFeeder::streamCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(streams_.size());
}

bool StreamFeeder::allFed(int frames) const
{
    return std::all_of(streams_.begin(), streams_.end(), [frames](const std::shared_ptr<SampleStream>& stream) {
        return stream->isAbandoned() || (stream->isPrimed() && (stream->isIdle() || stream->hasAhead(frames)));
    });
}

void StreamFeeder::waitUntilFed(int frames)
{
    std::unique_lock lock(mutex_);
    if (allFed(frames))
        return;
    wanted_ = true;
    wake_.notify_one();
    fed_.wait(lock, [&] { return stopping_ || allFed(frames); });
}

void StreamFeeder::run()
{
    std::vector<std::shared_ptr<SampleStream>> pass;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wanted_ = false;
        std::erase_if(streams_, [](const std::shared_ptr<SampleStream>& stream) { return stream->isAbandoned(); });
        pass = streams_;
        lock.unlock();
        bool busy = false;
        for (const auto& stream : pass)
            busy = stream->feed() || busy;
        const auto rest = busy ? Clock::duration::zero() : restFor(pass);
        // The last owner of a dropped stream may be this pass: it is freed here, off the mix.
        pass.clear();
        lock.lock();
        fed_.notify_all();
        if (busy)
            continue;
        const auto woken = [this] { return stopping_ || wanted_; };
        if (rest == Clock::duration::max())
            wake_.wait(lock, woken);
        else
            wake_.wait_for(lock, std::max<Clock::duration>(rest, kShortestRest), woken);
    }
}

// Until the first ring to run low gets there; for ever (until woken) when no ring needs feeding.
StreamFeeder::Clock::duration StreamFeeder::restFor(const std::vector<std::shared_ptr<SampleStream>>& streams) const
{
    std::int64_t spare = std::numeric_limits<std::int64_t>::max();
    for (const auto& stream : streams)
        spare = std::min(spare, stream->framesToSpare(kReserveFrames));
    if (spare == std::numeric_limits<std::int64_t>::max())
        return Clock::duration::max();
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(spare) / static_cast<double>(rate_.load(std::memory_order_relaxed))));
}

}  // namespace audio
