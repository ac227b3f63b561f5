#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "engine/platform/ffmpeg/FFmpegVideoDecoder.h"
#include "tests/support/FilmWriter.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchRoot.h"

using engine::FFmpegVideoDecoder;
using engine::VideoDecoder;
using engine::test::Rgb;
using Event = VideoDecoder::Event;

namespace {

constexpr Rgb kRed{230, 20, 20};
constexpr Rgb kBlue{20, 20, 230};

// Ten red pictures then five blue ones at 10 per second: 1.5 seconds.
class FFmpegVideoDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        path = tilvan::test::scratchRoot() + "/red-then-blue.mp4";
        ASSERT_TRUE(engine::test::writeFilm(path, 32, 16, 10, 15,
                                            [](int i, int, int) { return i < 10 ? kRed : kBlue; }));
    }
    static void TearDownTestSuite() { std::remove(path.c_str()); }

    struct Seen {
        double seconds;
        Rgb colour;
    };

    static Rgb centreOf(const VideoDecoder::Frame& frame)
    {
        const std::size_t i = (std::size_t(frame.height / 2) * frame.width + frame.width / 2) * 4;
        return {frame.pixels[i], frame.pixels[i + 1], frame.pixels[i + 2]};
    }
    static bool near(const Rgb& a, const Rgb& b)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 24)
                return false;
        return true;
    }

    // Advances by `step` once, keeping the picture it gives.
    Event advance(float step)
    {
        const Event event = decoder.advance(step);
        VideoDecoder::Frame frame;
        if (decoder.takeFrame(frame))
            seen.push_back({frame.seconds, centreOf(frame)});
        return event;
    }

    // Advances by `step` until the film reports an event or `limit` calls have passed, giving
    // the worker a moment between calls.
    Event run(float step, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (const Event event = advance(step); event != Event::NONE)
                return event;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return Event::NONE;
    }

    // Advances by `step` until the film reports an event, however long its worker takes.
    Event runToEvent(float step)
    {
        Event event = Event::NONE;
        tilvan::test::stepUntil([&event] { return event != Event::NONE; }, [&] { event = advance(step); },
                                std::chrono::milliseconds(1));
        return event;
    }

    static std::string path;
    FFmpegVideoDecoder decoder;
    std::vector<Seen> seen;
};

std::string FFmpegVideoDecoderTest::path;

}  // namespace

TEST_F(FFmpegVideoDecoderTest, PlaysToTheEndInOrder)
{
    ASSERT_TRUE(decoder.open(VideoDecoder::Source::FILE, path));
    // The first picture is decoded on the worker: it comes while paused, and only it.
    ASSERT_TRUE(tilvan::test::stepUntil([this] { return !seen.empty(); },
                                        [this] { EXPECT_EQ(advance(0.05f), Event::NONE) << "nothing ends while paused"; },
                                        std::chrono::milliseconds(1)));
    EXPECT_EQ(run(0.05f, 20), Event::NONE);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen.front().seconds, 0.0, 1e-3);
    decoder.play();
    ASSERT_EQ(runToEvent(0.05f), Event::ENDED);
    EXPECT_EQ(run(0.05f, 5), Event::NONE) << "the end is reported once";
    ASSERT_GE(seen.size(), 10u);
    EXPECT_TRUE(near(seen.front().colour, kRed));
    EXPECT_TRUE(near(seen.back().colour, kBlue));
    EXPECT_NEAR(seen.back().seconds, 1.4, 1e-3);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].seconds, seen[i - 1].seconds);
}

TEST_F(FFmpegVideoDecoderTest, SeekShowsTheFirstPictureOfThatSecond)
{
    ASSERT_TRUE(decoder.open(VideoDecoder::Source::FILE, path));
    run(0.0f, 1);
    seen.clear();
    decoder.seek(1);
    decoder.play();
    while (seen.empty() && run(0.0f, 100) == Event::NONE && seen.empty()) {}
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.front().seconds, 1.0, 1e-3);
    EXPECT_TRUE(near(seen.front().colour, kBlue));

    // Back to the start after the end, as a looping player does.
    ASSERT_EQ(runToEvent(0.05f), Event::ENDED);
    seen.clear();
    decoder.seek(0);
    ASSERT_EQ(runToEvent(0.05f), Event::ENDED);
    EXPECT_TRUE(near(seen.front().colour, kRed));
}

// The container reads and names a picture stream, so the film is taken at once; that none of
// its pictures decodes is found on the worker and reported as FAILED, once, with no picture
// shown and no wait, in lockstep or not.
TEST_F(FFmpegVideoDecoderTest, AFilmWhosePicturesDoNotDecodeFailsOnceItPlays)
{
    const std::string broken = tilvan::test::scratchRoot() + "/no-picture-decodes.mp4";
    ASSERT_TRUE(engine::test::writeFilm(broken, 32, 16, 10, 5, [](int, int, int) { return kRed; }));
    ASSERT_TRUE(engine::test::breakPictures(broken));
    for (const bool lockstep : {false, true}) {
        SCOPED_TRACE(lockstep ? "in lockstep" : "on the wall clock");
        FFmpegVideoDecoder refused;
        refused.setLockstep(lockstep);
        ASSERT_TRUE(refused.open(VideoDecoder::Source::FILE, broken));
        refused.play();
        Event event = Event::NONE;
        VideoDecoder::Frame frame;
        int pictures = 0;
        ASSERT_TRUE(tilvan::test::stepUntil([&event] { return event != Event::NONE; }, [&] {
            event = refused.advance(1.0f / 60.0f);
            pictures += refused.takeFrame(frame) ? 1 : 0;
        }));
        EXPECT_EQ(event, Event::FAILED);
        EXPECT_EQ(pictures, 0);
        EXPECT_EQ(refused.advance(1.0f / 60.0f), Event::NONE) << "reported once";
        // Played again from the start, as a looping player would: it breaks down again.
        refused.seek(0);
        ASSERT_TRUE(tilvan::test::stepUntil([&event] { return event != Event::NONE; },
                                            [&] { event = refused.advance(1.0f / 60.0f); }));
        EXPECT_EQ(event, Event::FAILED);
    }
    std::remove(broken.c_str());
}

TEST_F(FFmpegVideoDecoderTest, RefusesWhatItCannotShow)
{
    const std::string text = tilvan::test::scratchRoot() + "/not-a-film.mp4";
    std::ofstream(text) << "this is no film at all";
    // Opening a pipe for reading waits for a writer: a film named by one would hold the caller.
    const std::string pipe = tilvan::test::scratchRoot() + "/film-pipe.mp4";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        VideoDecoder::Source source;
        std::string location;
    };
    const Case cases[] = {
        {"missing file", VideoDecoder::Source::FILE, path + ".missing"},
        {"not a film", VideoDecoder::Source::FILE, text},
        {"empty name", VideoDecoder::Source::FILE, ""},
        {"a pipe, not a file", VideoDecoder::Source::FILE, pipe},
        {"local file given as a URL", VideoDecoder::Source::URL, "file:" + path},
        {"other protocol given as a URL", VideoDecoder::Source::URL, "pipe:0"},
    };
    for (const Case& c : cases) {
        FFmpegVideoDecoder refused;
        EXPECT_FALSE(refused.open(c.source, c.location)) << c.name;
    }
    std::remove(pipe.c_str());
    std::remove(text.c_str());
}

namespace {

// A film played in lockstep with back-to-back advance() calls, as a fixed-step run makes them:
// the call each picture came on and the call the end came on.
struct Lockstep {
    struct Shown {
        int call;
        double seconds;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    int endedOn = -1;
};

Lockstep playInLockstep(const std::string& path, float step, FFmpegVideoDecoder::WorkerPause pause)
{
    Lockstep played;
    FFmpegVideoDecoder decoder(std::move(pause));
    decoder.setLockstep(true);
    if (!decoder.open(VideoDecoder::Source::FILE, path))
        return played;
    decoder.play();
    const int limit = static_cast<int>(2.0f / step);
    for (int call = 1; call <= limit && played.endedOn < 0; ++call) {
        const Event event = decoder.advance(step);
        VideoDecoder::Frame frame;
        if (decoder.takeFrame(frame))
            played.shown.push_back({call, frame.seconds});
        if (event == Event::ENDED)
            played.endedOn = call;
    }
    return played;
}

// The worker as a loaded machine runs it: every picture takes a while longer.
void slowPicture()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

}  // namespace

// A fixed-step run repeats exactly: every picture and the end fall on the same frame whether
// the worker is quick or slow, steps shorter than a picture, as long, or spanning several (more
// than the worker keeps ahead).
TEST_F(FFmpegVideoDecoderTest, InLockstepPicturesAndTheEndFallOnTheSameFramesAtAnySpeed)
{
    struct Case {
        float step;
        int endedOn;
    };
    const Case cases[] = {{1.0f / 60.0f, 90}, {0.1f, 15}, {0.35f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const Lockstep quick = playInLockstep(path, c.step, {});
        const Lockstep slow = playInLockstep(path, c.step, slowPicture);
        EXPECT_EQ(quick.endedOn, c.endedOn);
        EXPECT_EQ(slow.endedOn, c.endedOn);
        EXPECT_EQ(slow.shown, quick.shown);
        if (c.step < 0.1f) {
            EXPECT_EQ(slow.shown.size(), 15u) << "no picture is skipped";
        }
        for (const Lockstep::Shown& shown : slow.shown) {
            // The newest picture whose time has come: the next one, 0.1 s on, is not yet due,
            // unless it is the last.
            const double clock = shown.call * double(c.step);
            EXPECT_LE(shown.seconds, clock + 1e-6) << "call " << shown.call;
            EXPECT_GT(shown.seconds + 0.1, std::min(clock, 1.4) + 1e-6) << "call " << shown.call;
        }
    }
}

// A seek, a stop and letting the decoder go while the slow worker is behind: the first picture
// from the sought second is there on the next frame, and nothing waits for ever.
TEST_F(FFmpegVideoDecoderTest, InLockstepASeekShowsItsPictureOnTheNextFrame)
{
    FFmpegVideoDecoder slowed(slowPicture);
    slowed.setLockstep(true);
    ASSERT_TRUE(slowed.open(VideoDecoder::Source::FILE, path));
    slowed.play();
    VideoDecoder::Frame frame;
    for (int second : {1, 0, 1}) {
        SCOPED_TRACE(second);
        slowed.seek(second);
        EXPECT_EQ(slowed.advance(0.0f), Event::NONE);
        ASSERT_TRUE(slowed.takeFrame(frame));
        EXPECT_NEAR(frame.seconds, second, 1e-3);
        EXPECT_TRUE(near(centreOf(frame), second == 0 ? kRed : kBlue));
    }
    // Stopped, as a player stops: back to the start and paused; the clock stays.
    slowed.seek(0);
    slowed.pause();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slowed.advance(0.1f), Event::NONE);
    ASSERT_TRUE(slowed.takeFrame(frame));
    EXPECT_NEAR(frame.seconds, 0.0, 1e-3);
    slowed.play();
    EXPECT_EQ(slowed.advance(0.1f), Event::NONE);
    ASSERT_TRUE(slowed.takeFrame(frame));
    EXPECT_NEAR(frame.seconds, 0.1, 1e-3);
    // The decoder goes with its worker still decoding ahead.
}

// Out of lockstep the film starts with its first picture however long the worker takes to get
// it out: the frames before it do not run the clock past the film's opening pictures, nor does
// the long frame that first draws it.
TEST_F(FFmpegVideoDecoderTest, ASlowStartSkipsNoneOfTheOpeningPictures)
{
    std::atomic<bool> held{true};
    std::atomic<int> started{0};
    FFmpegVideoDecoder slowed([&held, &started] {
        tilvan::test::stepUntil([&held] { return !held; }, [] {});
        ++started;
    });
    ASSERT_TRUE(slowed.open(VideoDecoder::Source::FILE, path));
    slowed.play();
    // The first frame comes before any picture, as on a loaded machine.
    EXPECT_EQ(slowed.advance(0.15f), Event::NONE);
    held = false;
    // The worker is on its third picture: the first two are waiting.
    ASSERT_TRUE(tilvan::test::stepUntil([&started] { return started >= 3; }, [] {}));
    VideoDecoder::Frame frame;
    slowed.advance(0.15f);
    ASSERT_TRUE(slowed.takeFrame(frame));
    EXPECT_NEAR(frame.seconds, 0.0, 1e-3);
    // The third picture is waiting too; the frame that drew the first took two seconds.
    ASSERT_TRUE(tilvan::test::stepUntil([&started] { return started >= 4; }, [] {}));
    slowed.advance(2.0f);
    ASSERT_TRUE(slowed.takeFrame(frame));
    EXPECT_NEAR(frame.seconds, 0.1, 1e-3);
}

namespace {

// Holds the worker before each picture it hands over, letting it through as many times as the
// test says. Its state is shared with the worker, which may still be at it after the gate has
// gone.
class WorkerGate {
public:
    WorkerGate() : _permits(std::make_shared<std::atomic<int>>(kOpen)), _calls(std::make_shared<std::atomic<int>>(0))
    {
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    // Opens the gate as it goes: made after the decoder, it goes first, so the decoder's end
    // does not wait on a worker held for good.
    struct OpenOnExit {
        WorkerGate& gate;
        ~OpenOnExit() { gate.open(); }
    };

    FFmpegVideoDecoder::WorkerPause pause() const
    {
        return [permits = _permits, calls = _calls] {
            tilvan::test::stepUntil([&permits] { return permits->load() > 0; }, [] {});
            --*permits;
            ++*calls;
        };
    }
    void close() { *_permits = 0; }
    void open() { *_permits = kOpen; }
    void letThrough(int times) { *_permits += times; }
    // Times the worker has been let through.
    int calls() const { return *_calls; }

private:
    static constexpr int kOpen = 1 << 24;
    std::shared_ptr<std::atomic<int>> _permits;
    std::shared_ptr<std::atomic<int>> _calls;
};

}  // namespace

// Off the fixed step the film keeps to the clock whatever the worker does, and no call waits for
// it. A worker held up after the opening pictures converts none of those whose time went by
// meanwhile, save one every quarter of a second of the film, so a worker that cannot catch up
// still shows the film moving; and a worker held for good does not hold the film's end back past
// its length.
TEST_F(FFmpegVideoDecoderTest, OnTheWallClockALateWorkerSkipsPicturesAndTheFilmEndsOnTime)
{
    constexpr float kStep = 0.05f;
    WorkerGate gate;
    FFmpegVideoDecoder late(gate.pause());
    const WorkerGate::OpenOnExit opener{gate};
    ASSERT_TRUE(late.open(VideoDecoder::Source::FILE, path));
    late.play();
    VideoDecoder::Frame frame;
    ASSERT_TRUE(tilvan::test::stepUntil([&] { return late.takeFrame(frame); }, [&] { late.advance(kStep); }));
    EXPECT_NEAR(frame.seconds, 0.0, 1e-3);
    // The worker is three pictures ahead, and is held before the next.
    ASSERT_TRUE(tilvan::test::stepUntil([&] { return gate.calls() >= 4; }, [] {}));
    gate.close();
    double clock = 0.0;
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(late.advance(kStep), Event::NONE);
        clock += kStep;
        late.takeFrame(frame);
    }
    ASSERT_NEAR(clock, 1.05, 1e-3);
    EXPECT_NEAR(frame.seconds, 0.3, 1e-3) << "nothing past what the worker had decoded";
    // Let through one picture at a time, with the clock standing: 0.4 and 0.5 are passed over,
    // 0.6 is late too but a quarter of a second after 0.3, and so on to 1.0, which is due.
    std::vector<double> handedOver;
    for (int i = 0; i < 3; ++i) {
        gate.letThrough(1);
        ASSERT_TRUE(tilvan::test::stepUntil([&] { return late.takeFrame(frame); }, [&] { late.advance(0.0f); }));
        handedOver.push_back(std::round(frame.seconds * 10.0) / 10.0);
    }
    EXPECT_EQ(handedOver, (std::vector<double>{0.6, 0.9, 1.0}));
    EXPECT_TRUE(near(centreOf(frame), kBlue));

    // Held again for good: the film ends as its 1.5 seconds are up, with pictures undecoded.
    Event event = Event::NONE;
    while (event == Event::NONE && clock < 2.0) {
        event = late.advance(kStep);
        clock += kStep;
    }
    EXPECT_EQ(event, Event::ENDED);
    EXPECT_NEAR(clock, 1.5, kStep + 1e-3);
    EXPECT_EQ(late.advance(kStep), Event::NONE) << "the end is reported once";
}
