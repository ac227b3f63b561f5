#include "game/app/audio/StreamFeeder.h"

#include "game/app/audio/SampleStream.h"

#include <algorithm>
#include <chrono>

namespace audio {

namespace {
// A ring holds about 340 ms at 48 kHz; looking in this often keeps it well ahead.
constexpr std::chrono::milliseconds kPollPeriod(10);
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

int StreamFeeder::streamCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(streams_.size());
}

bool StreamFeeder::allFed(int frames) const
{
    return std::all_of(streams_.begin(), streams_.end(), [frames](const std::shared_ptr<SampleStream>& stream) {
        return stream->isAbandoned() || (stream->isPrimed() && stream->hasAhead(frames));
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
        // The last owner of a dropped stream may be this pass: it is freed here, off the mix.
        pass.clear();
        lock.lock();
        fed_.notify_all();
        if (!busy)
            wake_.wait_for(lock, kPollPeriod, [this] { return stopping_ || wanted_; });
    }
}

}  // namespace audio
