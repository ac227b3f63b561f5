#include "engine/platform/ffmpeg/FFmpegVideoDecoder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/platform/FrameHeap.h"
#include "engine/platform/ffmpeg/FFmpegFilm.h"

namespace engine {

namespace {

// Pictures decoded ahead of the clock.
constexpr std::size_t kFramesAhead = 3;
// A picture whose time is within this of the clock is due: sums of float steps are not exact.
constexpr double kClockSlack = 1e-6;
// The most the step after the film's first picture moves the clock on the wall clock.
constexpr double kFirstStep = 0.1;

}  // namespace

// The worker owns the film once it runs; the main thread sees only the queue and the flags,
// under the mutex. A seek bumps the generation so a picture decoded before it is dropped.
class FFmpegVideoDecoder::Impl {
public:
    explicit Impl(WorkerPause beforeEachPicture) : _beforeEachPicture(std::move(beforeEachPicture)) {}
    ~Impl() { stopWorker(); }

    bool open(Source source, const std::string& location);
    void seek(int seconds);
    Event advance(float seconds);
    bool takeFrame(Frame& frame);
    void setViewSize(int width, int height);

    bool playing = false;
    bool lockstep = false;

private:
    bool takeDue();
    bool decodedUpToClock() const;
    void run();
    bool waitForWork(std::unique_lock<std::mutex>& lock);
    void decodeOne(std::unique_lock<std::mutex>& lock);
    void store(FFmpegFilm::Result result, Frame&& frame);
    void stopWorker();

    FFmpegFilm _film;
    WorkerPause _beforeEachPicture;
    std::thread _worker;
    std::mutex _mutex;
    // The worker waits on _wake for room or a seek; advance() in lockstep waits on _decoded.
    std::condition_variable _wake;
    std::condition_variable _decoded;
    std::deque<Frame> _queue;
    unsigned _generation = 0;
    int _seekRequest = -1;
    bool _quit = false;
    bool _finished = false;
    bool _broken = false;
    bool _anyPicture = false;
    double _endSeconds = 0.0;
    int _viewWidth = 0;
    int _viewHeight = 0;
    // The clock as the main thread last moved it, off the fixed step: a picture over by then is
    // not converted. Minus infinity in lockstep, where every picture is converted.
    double _lateBefore = -std::numeric_limits<double>::infinity();

    // Main thread only.
    // How long the film runs, as its container says; 0 when it does not.
    double _length = 0.0;
    double _clock = 0.0;
    bool _endReported = false;
    bool _shownAny = false;
    // The first picture has been taken and the clock has not moved since.
    bool _firstStepDue = false;
    Frame _due;
    bool _hasDue = false;
};

// Only the container is read on the caller's thread, which is drawing a frame meanwhile; the
// stream's analysis, the codec and the first picture, decoded and scaled at the film's full
// size, come on the worker, and a film whose pictures will not decode is reported FAILED.
bool FFmpegVideoDecoder::Impl::open(Source source, const std::string& location)
{
    if (_worker.joinable() || !_film.open(source, location))
        return false;
    _length = _film.length();
    _worker = std::thread([this] { run(); });
    return true;
}

void FFmpegVideoDecoder::Impl::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_worker.joinable())
        _worker.join();
}

void FFmpegVideoDecoder::Impl::run()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (waitForWork(lock)) {
        if (_seekRequest >= 0) {
            const int target = _seekRequest;
            _seekRequest = -1;
            lock.unlock();
            _film.seek(target);
            lock.lock();
            continue;
        }
        decodeOne(lock);
    }
    // The film's buffers came from this thread's arena; freed here, the arena's top can shrink.
    lock.unlock();
    _film.closeKeepingLibraries();
    FrameHeap::shrinkThisThreadsArena();
}

bool FFmpegVideoDecoder::Impl::waitForWork(std::unique_lock<std::mutex>& lock)
{
    _wake.wait(lock, [this] {
        return _quit || _seekRequest >= 0 || (!_finished && _queue.size() < kFramesAhead);
    });
    return !_quit;
}

void FFmpegVideoDecoder::Impl::decodeOne(std::unique_lock<std::mutex>& lock)
{
    // A worker held up before a picture judges it late by the clock as it is when it goes on.
    if (_beforeEachPicture) {
        lock.unlock();
        _beforeEachPicture();
        lock.lock();
        if (_quit || _seekRequest >= 0)
            return;
    }
    const unsigned generation = _generation;
    const int viewWidth = _viewWidth;
    const int viewHeight = _viewHeight;
    const double lateBefore = _lateBefore;
    lock.unlock();
    _film.setViewSize(viewWidth, viewHeight);
    Frame frame;
    const FFmpegFilm::Result result = _film.next(frame, lateBefore);
    lock.lock();
    if (generation != _generation)
        return;
    store(result, std::move(frame));
    _decoded.notify_all();
}

void FFmpegVideoDecoder::Impl::store(FFmpegFilm::Result result, Frame&& frame)
{
    if (result == FFmpegFilm::Result::FRAME) {
        _anyPicture = true;
        _endSeconds = frame.seconds + _film.frameDuration();
        _queue.push_back(std::move(frame));
        return;
    }
    _finished = true;
    // A film that ends before its first picture is one that cannot be shown.
    _broken = result == FFmpegFilm::Result::ERROR || !_anyPicture;
}

void FFmpegVideoDecoder::Impl::seek(int seconds)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.clear();
        ++_generation;
        _seekRequest = seconds < 0 ? 0 : seconds;
        _finished = false;
        _broken = false;
        _endSeconds = _seekRequest;
        _lateBefore = -std::numeric_limits<double>::infinity();
    }
    _wake.notify_all();
    _clock = seconds < 0 ? 0 : seconds;
    _endReported = false;
    _hasDue = false;
}

FFmpegVideoDecoder::Event FFmpegVideoDecoder::Impl::advance(float seconds)
{
    // Off the fixed step the film starts with its first picture, which the worker may still be
    // decoding: the clock waits for it so that the film's opening pictures are not skipped. The
    // step after it is no longer than a frame's: the frame that took the picture had yet to draw
    // it, which takes long in a process's first frames, and the film starts once it is seen.
    if (playing && seconds > 0.0f && (lockstep || _shownAny)) {
        _clock += _firstStepDue ? std::min(static_cast<double>(seconds), kFirstStep) : seconds;
        _firstStepDue = false;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    if (!lockstep)
        _lateBefore = _clock;
    bool taken = takeDue();
    // Taking the due pictures makes room, so the worker always gets on to the next one.
    while (lockstep && !decodedUpToClock()) {
        _decoded.wait(lock);
        taken = takeDue() || taken;
    }
    if (taken) {
        _firstStepDue = !lockstep && !_shownAny;
        _hasDue = true;
        _shownAny = true;
    }
    if (!playing || _endReported)
        return Event::NONE;
    // On the wall clock a film ends when its time is up, even with pictures still to decode: a
    // worker that fell behind would otherwise hold the end back by as long.
    const bool timeUp = !lockstep && _shownAny && _length > 0.0 && _clock >= _length - kClockSlack;
    const bool allShown = _finished && _queue.empty() && (_broken || _clock >= _endSeconds - kClockSlack);
    if (!timeUp && !allShown)
        return Event::NONE;
    _endReported = true;
    return _broken && !timeUp ? Event::FAILED : Event::ENDED;
}

// Under the mutex: the newest picture whose time has come becomes the one to show, and the
// worker hears of the room made.
bool FFmpegVideoDecoder::Impl::takeDue()
{
    bool taken = false;
    while (!_queue.empty() && _queue.front().seconds <= _clock + kClockSlack) {
        _due = std::move(_queue.front());
        _queue.pop_front();
        taken = true;
    }
    if (taken)
        _wake.notify_all();
    return taken;
}

// Under the mutex, after takeDue(): a picture later than the clock is waiting, so every one
// before it has been seen; or no more will come. Pictures come in time order.
bool FFmpegVideoDecoder::Impl::decodedUpToClock() const
{
    return !_queue.empty() || _finished || _quit;
}

bool FFmpegVideoDecoder::Impl::takeFrame(Frame& frame)
{
    if (!_hasDue)
        return false;
    frame = std::move(_due);
    _hasDue = false;
    return true;
}

void FFmpegVideoDecoder::Impl::setViewSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _viewWidth = width;
    _viewHeight = height;
}

FFmpegVideoDecoder::FFmpegVideoDecoder(WorkerPause beforeEachPicture)
    : _impl(std::make_unique<Impl>(std::move(beforeEachPicture)))
{
}

FFmpegVideoDecoder::~FFmpegVideoDecoder()
{
    // The worker is joined and the film closed: its decoded pictures were the burst.
    FrameHeap::handBackBurst([this] { _impl.reset(); });
}

bool FFmpegVideoDecoder::open(Source source, const std::string& location)
{
    return _impl->open(source, location);
}

void FFmpegVideoDecoder::play()
{
    _impl->playing = true;
}

void FFmpegVideoDecoder::pause()
{
    _impl->playing = false;
}

void FFmpegVideoDecoder::seek(int seconds)
{
    _impl->seek(seconds);
}

FFmpegVideoDecoder::Event FFmpegVideoDecoder::advance(float seconds)
{
    return _impl->advance(seconds);
}

bool FFmpegVideoDecoder::takeFrame(Frame& frame)
{
    return _impl->takeFrame(frame);
}

void FFmpegVideoDecoder::setLockstep(bool lockstep)
{
    _impl->lockstep = lockstep;
}

void FFmpegVideoDecoder::setViewSize(int width, int height)
{
    _impl->setViewSize(width, height);
}

}  // namespace engine
