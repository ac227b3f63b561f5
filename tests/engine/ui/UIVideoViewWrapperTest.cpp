/*
 * Drives the video wrapper through commands, ticks and film changes, then compares the events it
 * reported and the state it ended in. A test scripts a fake decoder through a log before it opens
 * or ticks a film, and reads back the seeks and destructions recorded there. Commands report
 * during the call itself, while the end of a film and the steps of a fade need update().
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/UIVideoViewWrapper.h"
#include "tests/engine/ui/FakeVideoDecoder.h"

using engine::Rect;
using engine::Size;
using engine::VideoDecoder;
using engine::test::FakeVideoDecoder;
using engine::ui::UIVideoViewWrapper;
using Event = UIVideoViewWrapper::Event;
using State = UIVideoViewWrapper::State;

namespace {

class UIVideoViewWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is static and its lambda holds this fixture, so TearDown has to clear it.
        // Each decoder gets the same log, so its counts add up over the films of a test.
        UIVideoViewWrapper::setDecoderFactory(
            [this] { return std::make_unique<FakeVideoDecoder>(decoder); });
        wrapper = std::make_unique<UIVideoViewWrapper>(
            [this](Event event) { events.push_back(event); });
    }
    void TearDown() override
    {
        wrapper.reset();
        UIVideoViewWrapper::setDecoderFactory(nullptr);
    }
    void openFilm(bool opens = true)
    {
        // Opening happens inside setURL, so the flag has to be set first.
        decoder.opens = opens;
        wrapper->setURL(UIVideoViewWrapper::Source::FILENAME, "intro.mp4");
    }
    void endFilm(VideoDecoder::Event how = VideoDecoder::Event::ENDED)
    {
        decoder.next = how;
        wrapper->update(1.0f / 60);
    }

    FakeVideoDecoder::Log decoder;
    std::vector<Event> events;
    std::unique_ptr<UIVideoViewWrapper> wrapper;
};

}  // namespace

TEST_F(UIVideoViewWrapperTest, RepeatedCommandsReportOnce)
{
    wrapper->play();
    EXPECT_TRUE(events.empty()) << "no film, no player";
    openFilm();
    // Eight commands make four events: resume, play and play give one PLAYING between them, and
    // the second pause and second stop add nothing.
    wrapper->resume();
    wrapper->play();
    wrapper->play();
    wrapper->pause();
    wrapper->pause();
    wrapper->resume();
    wrapper->stop();
    wrapper->stop();
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::PLAYING,
                                          Event::STOPPED}));
    EXPECT_EQ(wrapper->getState(), State::STOPPED);
    EXPECT_FALSE(decoder.playing);
    EXPECT_EQ(decoder.seeks, (std::vector<int>{0})) << "stop goes back to the start";
}

TEST_F(UIVideoViewWrapperTest, SeeksToWholeSeconds)
{
    openFilm();
    // The fraction is dropped: 2.7 gives 2 where rounding gives 3, and -0.5 gives 0 where rounding
    // down gives -1.
    for (float seconds : {2.7f, 0.4f, -0.5f, 3.0f})
        wrapper->seekTo(seconds);
    EXPECT_EQ(decoder.seeks, (std::vector<int>{2, 0, 0, 3}));
}

TEST_F(UIVideoViewWrapperTest, EndOfFilmCompletesAndLoopingPlaysAgain)
{
    openFilm();
    wrapper->play();
    endFilm();
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));
    EXPECT_EQ(wrapper->getState(), State::COMPLETED);

    events.clear();
    decoder.seeks.clear();
    wrapper->setRepeatEnabled(true);
    wrapper->play();
    endFilm();
    endFilm();
    // Each turn of the loop reports COMPLETED before PLAYING, so a listener hears every end. Three
    // starts, the replay and two loops, make just two seeks.
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED, Event::PLAYING,
                                          Event::COMPLETED, Event::PLAYING}));
    EXPECT_EQ(decoder.seeks, (std::vector<int>{0, 0}));
    EXPECT_EQ(wrapper->getState(), State::PLAYING);
}

TEST_F(UIVideoViewWrapperTest, BrokenFilmCompletesAtOnceAndNeverLoops)
{
    wrapper->setRepeatEnabled(true);
    openFilm(false);
    EXPECT_FALSE(wrapper->hasPlayer());
    wrapper->play();
    wrapper->play();
    EXPECT_EQ(events, (std::vector<Event>{Event::COMPLETED}));
    EXPECT_EQ(wrapper->getState(), State::COMPLETED);

    // A film that stops decoding part way through ends the same way.
    events.clear();
    openFilm();
    wrapper->play();
    // Repeat is still on here, yet FAILED brings no PLAYING after COMPLETED, as ENDED would.
    endFilm(VideoDecoder::Event::FAILED);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));
}

TEST_F(UIVideoViewWrapperTest, FadeStopsOnlyWhenItEnds)
{
    openFilm();
    wrapper->play();
    wrapper->fadeoutAndStop();
    // A fade lasts 0.25 seconds: after 0.125 the opacity is 1 - 0.125 / 0.25 = 0.5, and the film
    // still plays.
    wrapper->update(0.125f);
    EXPECT_NEAR(wrapper->getOpacity(), 0.5f, 1e-4);
    EXPECT_TRUE(wrapper->isShown());
    EXPECT_EQ(wrapper->getState(), State::PLAYING);
    wrapper->update(0.125f);
    EXPECT_EQ(wrapper->getOpacity(), 0.0f);
    EXPECT_FALSE(wrapper->isShown());
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::STOPPED}));
}

TEST_F(UIVideoViewWrapperTest, SecondFadeSupersedesTheFirst)
{
    openFilm();
    wrapper->play();
    wrapper->fadeoutAndStop();
    wrapper->update(0.2f);
    wrapper->fadeoutAndStop();
    // The first fade would have ended by now, at 0.2 + 0.1 = 0.3 seconds. The second has run for
    // 0.1 and ends with the next 0.15.
    wrapper->update(0.1f);
    EXPECT_EQ(wrapper->getState(), State::PLAYING) << "the first fade's end stops nothing";
    EXPECT_TRUE(wrapper->isShown());
    wrapper->update(0.15f);
    EXPECT_EQ(wrapper->getState(), State::STOPPED);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::STOPPED}));

    // A new film removes the finished fade: the picture is opaque again.
    openFilm();
    EXPECT_EQ(wrapper->getOpacity(), 1.0f);
}

TEST_F(UIVideoViewWrapperTest, NewFilmStopsTheOldAndDestructionReportsNothing)
{
    openFilm();
    wrapper->play();
    openFilm();
    EXPECT_EQ(decoder.destroyed, 1);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::STOPPED}));
    wrapper->play();
    wrapper->setURL(UIVideoViewWrapper::Source::URL, "https://example.org/a.mp4");
    EXPECT_EQ(decoder.source, VideoDecoder::Source::URL);
    wrapper->play();
    events.clear();
    wrapper.reset();
    EXPECT_TRUE(events.empty());
    // One decoder for each film: two replaced by a later setURL, the last destroyed with the
    // wrapper.
    EXPECT_EQ(decoder.destroyed, 3);
}

TEST(UIVideoViewWrapperFillTest, PictureFillsTheViewAndTheOverflowIsCropped)
{
    struct Case {
        Size view;
        Size picture;
        // In fractions of the picture, not pixels. A 200 x 100 picture in a 100 x 100 view keeps
        // 100 / 200 = 0.5 of its width, starting at (1 - 0.5) / 2 = 0.25. An empty view has no
        // proportions to fit, so the whole picture is expected.
        Rect crop;
    };
    const Case cases[] = {
        {{100, 100}, {200, 100}, {0.25f, 0.0f, 0.5f, 1.0f}},   // wide picture: sides cut
        {{100, 200}, {100, 100}, {0.25f, 0.0f, 0.5f, 1.0f}},   // tall view: sides cut
        {{200, 100}, {100, 100}, {0.0f, 0.25f, 1.0f, 0.5f}},   // wide view: top and bottom
        {{50, 100}, {100, 200}, {0.0f, 0.0f, 1.0f, 1.0f}},     // same proportions
        {{0, 100}, {100, 200}, {0.0f, 0.0f, 1.0f, 1.0f}},      // empty view
    };
    for (const Case& c : cases) {
        const Rect crop = UIVideoViewWrapper::fillCrop(c.view, c.picture);
        EXPECT_NEAR(crop.origin.x, c.crop.origin.x, 1e-5);
        EXPECT_NEAR(crop.origin.y, c.crop.origin.y, 1e-5);
        EXPECT_NEAR(crop.size.width, c.crop.size.width, 1e-5);
        EXPECT_NEAR(crop.size.height, c.crop.size.height, 1e-5);
    }
}
