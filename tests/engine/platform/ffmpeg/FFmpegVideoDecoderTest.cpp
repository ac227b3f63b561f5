#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(run(0.05f, 20), Event::NONE) << "nothing ends while paused";
    ASSERT_EQ(seen.size(), 1u) << "the first picture is there before playing";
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

TEST_F(FFmpegVideoDecoderTest, RefusesWhatItCannotShow)
{
    const std::string text = tilvan::test::scratchRoot() + "/not-a-film.mp4";
    std::ofstream(text) << "this is no film at all";
    struct Case {
        const char* name;
        VideoDecoder::Source source;
        std::string location;
    };
    const Case cases[] = {
        {"missing file", VideoDecoder::Source::FILE, path + ".missing"},
        {"not a film", VideoDecoder::Source::FILE, text},
        {"empty name", VideoDecoder::Source::FILE, ""},
        {"local file given as a URL", VideoDecoder::Source::URL, "file:" + path},
        {"other protocol given as a URL", VideoDecoder::Source::URL, "pipe:0"},
    };
    for (const Case& c : cases) {
        FFmpegVideoDecoder refused;
        EXPECT_FALSE(refused.open(c.source, c.location)) << c.name;
    }
}
