/*
 * Runs the video player widget in a test scene over a fake decoder, checking both the widget and
 * the wrapper it owns. Commands and the end of a film come back as events to the player's
 * listener, and isPlaying() follows them. The picture is shown while the player is both visible
 * and in the running scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/VideoPlayer.h"
#include "tests/engine/ui/FakeVideoDecoder.h"
#include "tests/engine/ui/WidgetTestSupport.h"

using engine::VideoDecoder;
using engine::test::FakeVideoDecoder;
using engine::ui::UIVideoViewWrapper;
using engine::ui::VideoPlayer;
using Event = VideoPlayer::EventType;

namespace {

class VideoPlayerTest : public engine::test::UiSceneFixture {
protected:
    void SetUp() override
    {
        UiSceneFixture::SetUp();
        UIVideoViewWrapper::setDecoderFactory(
            [this] { return std::make_unique<FakeVideoDecoder>(decoder); });
        player = VideoPlayer::create();
        // The fixture keeps its own reference, so taking the player out of the scene does not
        // destroy it.
        player->retain();
        player->addEventListener([this](engine::Ref* sender, Event event) {
            EXPECT_EQ(sender, player);
            events.push_back(event);
        });
    }
    void TearDown() override
    {
        // Released while the fake factory and the scene are still there. The factory holds this
        // fixture, so it must be cleared before the fixture goes.
        player->release();
        UIVideoViewWrapper::setDecoderFactory(nullptr);
        UiSceneFixture::TearDown();
    }

    FakeVideoDecoder::Log decoder;
    std::vector<Event> events;
    VideoPlayer* player = nullptr;
};

}  // namespace

TEST_F(VideoPlayerTest, PlayingFollowsTheEvents)
{
    player->play();
    player->seekTo(3.0f);
    EXPECT_TRUE(events.empty()) << "no film: nothing to do";
    EXPECT_TRUE(decoder.seeks.empty());

    player->setURL("https://example.org/intro.mp4");
    EXPECT_EQ(decoder.source, VideoDecoder::Source::URL);
    scene->addChild(player, 9999);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    player->setLooping(true);
    decoder.next = VideoDecoder::Event::ENDED;
    // Starts true, so the check below fails if COMPLETED does not arrive.
    bool playingBetween = true;
    // Replaces the listener from SetUp: with both in place, each later event would be listed
    // twice.
    player->addEventListener([&](engine::Ref*, Event event) {
        events.push_back(event);
        if (event == Event::COMPLETED)
            playingBetween = player->isPlaying();
    });
    // One update brings both COMPLETED and the PLAYING of the next round. The listener asks
    // isPlaying() from inside the call, because by the time update() returns the gap between the
    // two is over.
    player->update(0.1f);
    EXPECT_FALSE(playingBetween);
    EXPECT_TRUE(player->isPlaying()) << "looping: playing again";
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    player->resume();
    player->stop();
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED, Event::PLAYING,
                                          Event::PAUSED, Event::PLAYING, Event::STOPPED}));
    EXPECT_FALSE(player->isPlaying());
    player->removeFromParent();
}

TEST_F(VideoPlayerTest, FilmNotFoundCompletesAtOnce)
{
    decoder.opens = false;
    player->setFileName("videos/missing-intro.mp4");
    EXPECT_EQ(player->getFileName(), "videos/missing-intro.mp4");
    player->play();
    EXPECT_EQ(events, (std::vector<Event>{Event::COMPLETED}));
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, PictureShowsOnlyInTheRunningScene)
{
    player->setFileName("intro.mp4");
    UIVideoViewWrapper* view = player->getVideoView();
    // Switching visibility off and on takes the player through the setter's change, which outside
    // the scene must not show the picture.
    player->setVisible(false);
    player->setVisible(true);
    EXPECT_FALSE(view->isShown()) << "not in the scene yet";
    scene->addChild(player);
    EXPECT_TRUE(view->isShown());
    player->setVisible(false);
    scene->removeChild(player);
    scene->addChild(player);
    EXPECT_FALSE(view->isShown()) << "a hidden player stays hidden when it enters";
    player->setVisible(true);
    EXPECT_TRUE(view->isShown());
    scene->removeChild(player);
    EXPECT_FALSE(view->isShown());
}

TEST_F(VideoPlayerTest, SettingsAndClones)
{
    player->setStyle(VideoPlayer::StyleType::NONE);
    EXPECT_FALSE(player->getVideoView()->isShowingPlaybackControls());
    // The player keeps the cast value as its style, while the controls stay as NONE left them.
    player->setStyle(static_cast<VideoPlayer::StyleType>(7));
    EXPECT_EQ(player->getStyle(), static_cast<VideoPlayer::StyleType>(7));
    EXPECT_FALSE(player->getVideoView()->isShowingPlaybackControls()) << "controls unchanged";
    player->setUserInputEnabled(false);
    player->setKeepAspectRatioEnabled(true);
    player->setLooping(true);
    player->setFileName("intro.mp4");
    player->setFullScreenEnabled(true);
    EXPECT_FALSE(player->isFullScreenEnabled());

    // The clone takes over the settings and the film's name but not the opened film. clone()
    // returns a base type, so the cast is checked before the copy is used.
    auto* copy = dynamic_cast<VideoPlayer*>(player->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFileName(), player->getFileName());
    EXPECT_TRUE(copy->isLooping());
    EXPECT_FALSE(copy->isUserInputEnabled());
    EXPECT_TRUE(copy->isKeepAspectRatioEnabled());
    EXPECT_NE(copy->getVideoView(), player->getVideoView()) << "each has its own";
    EXPECT_FALSE(copy->getVideoView()->hasPlayer()) << "the film is not opened again";
}
