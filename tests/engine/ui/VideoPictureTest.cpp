#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/content/Texture2D.h"
#include "engine/ui/UIVideoViewWrapper.h"
#include "engine/base/Color4B.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/VideoPlayer.h"
#include "tests/engine/scene/SceneFrameFixture.h"
#include "tests/support/FilmWriter.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchRoot.h"

using engine::Texture2D;
using engine::test::Rgb;
using engine::ui::UIVideoViewWrapper;
using Event = UIVideoViewWrapper::Event;

namespace {

// Real films through the real decoder into textures and frames on the headless GL device.
class VideoPictureTest : public engine::test::SceneFrameFixture {
protected:
    static bool near(const engine::test::Pixel& pixel, const Rgb& colour)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(pixel[i]) - int(colour[i])) > 24)
                return false;
        return pixel[3] == 255;
    }
    engine::test::Pixel centre(Texture2D* texture) const
    {
        const engine::test::Image image = readTexture(texture->getBackendTexture());
        return image.at(image.width / 2, image.height / 2);
    }
};

}  // namespace

TEST_F(VideoPictureTest, FilmPlaysIntoTheTextureUntilItCompletes)
{
    constexpr Rgb kGreen{20, 200, 20};
    constexpr Rgb kMagenta{200, 20, 200};
    const std::string path = tilvan::test::scratchRoot() + "/green-then-magenta.mp4";
    ASSERT_TRUE(engine::test::writeFilm(path, 48, 32, 20, 10,
                                        [&](int i, int, int) { return i < 5 ? kGreen : kMagenta; }));
    std::vector<Event> events;
    UIVideoViewWrapper wrapper([&events](Event event) { events.push_back(event); });
    wrapper.setURL(UIVideoViewWrapper::Source::FILENAME, path);
    ASSERT_TRUE(wrapper.hasPlayer());
    wrapper.play();
    EXPECT_EQ(wrapper.getShownFrameCount(), 0);
    // The first picture comes from the decoder's thread, and the film waits for it.
    tilvan::test::stepUntil([&wrapper] { return wrapper.getShownFrameCount() > 0; },
                            [&wrapper] { wrapper.update(1.0f / 60); }, std::chrono::milliseconds(1));
    EXPECT_EQ(wrapper.getShownFrameCount(), 1);
    Texture2D* texture = wrapper.getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 48);
    EXPECT_EQ(texture->getPixelsHigh(), 32);
    EXPECT_TRUE(near(centre(texture), kGreen));

    tilvan::test::stepUntil([&events] { return events.size() >= 2; }, [&wrapper] { wrapper.update(1.0f / 60); },
                            std::chrono::milliseconds(1));
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::COMPLETED}));
    EXPECT_EQ(wrapper.getTexture(), texture) << "same size: the texture is updated in place";
    EXPECT_TRUE(near(centre(texture), kMagenta));
    // Each shown picture counts once: more than the first, never more than the film holds.
    EXPECT_GT(wrapper.getShownFrameCount(), 1);
    EXPECT_LE(wrapper.getShownFrameCount(), 10);
}

// A film comes over from the decoder cut to the part that fills its view, its overflow cut off
// evenly, and that part scaled down to the view when larger, so the main thread uploads no more
// than the screen shows; a part smaller than its view keeps its own size, and a film told no
// view comes whole.
TEST_F(VideoPictureTest, PicturesComeCutToTheirViewAndScaledDownNeverUp)
{
    constexpr Rgb kGreen{20, 200, 20};
    constexpr Rgb kMagenta{200, 20, 200};
    const std::string path = tilvan::test::scratchRoot() + "/wide-halves.mp4";
    ASSERT_TRUE(engine::test::writeFilm(path, 96, 32, 10, 3, [&](int, int x, int) {
        return x < 48 ? kGreen : kMagenta;
    }));
    struct Case {
        int viewWidth, viewHeight, width, height;
    };
    // The film is 96 x 32: a wider view cuts its top and bottom, a narrower one its sides.
    const Case cases[] = {{24, 16, 24, 16}, {48, 8, 48, 8}, {200, 100, 64, 32}, {16, 32, 16, 32}, {0, 0, 96, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.viewWidth) + " x " + std::to_string(c.viewHeight));
        UIVideoViewWrapper wrapper([](Event) {});
        wrapper.setViewSize(c.viewWidth, c.viewHeight);
        wrapper.setURL(UIVideoViewWrapper::Source::FILENAME, path);
        wrapper.play();
        tilvan::test::stepUntil([&wrapper] { return wrapper.getShownFrameCount() >= 2; },
                                [&wrapper] { wrapper.update(1.0f / 10); }, std::chrono::milliseconds(1));
        Texture2D* texture = wrapper.getTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        const engine::test::Image image = readTexture(texture->getBackendTexture());
        EXPECT_TRUE(near(image.at(image.width / 4, image.height / 2), kGreen));
        EXPECT_TRUE(near(image.at(image.width * 3 / 4, image.height / 2), kMagenta));
    }
}

TEST_F(VideoPictureTest, FilmThatCannotBeOpenedCompletesAtOnce)
{
    std::vector<Event> events;
    UIVideoViewWrapper wrapper([&events](Event event) { events.push_back(event); });
    wrapper.setURL(UIVideoViewWrapper::Source::FILENAME, "/nonexistent/intro.mp4");
    wrapper.play();
    EXPECT_EQ(events, (std::vector<Event>{Event::COMPLETED}));
    wrapper.update(0.1f);
    EXPECT_EQ(wrapper.getTexture(), nullptr);
}

TEST_F(VideoPictureTest, PlayerFillsItsRectangleAndCropsTheOverflow)
{
    constexpr Rgb kGreen{20, 200, 20};
    constexpr Rgb kMagenta{200, 20, 200};
    // A wide film, green on its left half and magenta on its right.
    const std::string path = tilvan::test::scratchRoot() + "/halves.mp4";
    ASSERT_TRUE(engine::test::writeFilm(path, 64, 32, 10, 3, [&](int, int x, int) {
        return x < 32 ? kGreen : kMagenta;
    }));
    auto* scene = engine::Scene::create();
    // Opaque black under the player, so every frame starts from black.
    scene->addChild(engine::LayerColor::createWithColor(engine::Color4B(0, 0, 0, 255)));
    auto* player = engine::ui::VideoPlayer::create();
    player->setAnchorPoint(engine::Vec2(0, 0));
    player->setContentSize(engine::Size(32, kHeight));
    player->setFileName(path);
    scene->addChild(player, 9999);
    player->play();
    director->runWithScene(scene);
    tilvan::test::stepUntil([player] { return player->getVideoView()->getShownFrameCount() > 0; },
                            [this] { frame(); }, std::chrono::milliseconds(1));
    frame();
    const engine::test::Image image = readDrawable();
    // A tall rectangle shows only the middle of the wide picture, so both halves meet in it.
    EXPECT_TRUE(near(image.at(4, kHeight / 2), kGreen));
    EXPECT_TRUE(near(image.at(28, kHeight / 2), kMagenta));
    EXPECT_TRUE(near(image.at(4, 2), kGreen)) << "filled to the top";
    EXPECT_EQ(image.at(48, kHeight / 2)[1], 0) << "nothing beyond the player";

    // Fading out: half way through, the picture is half transparent over black.
    player->fadeoutAndStop();
    frame(0.125f);
    const engine::test::Pixel faded = readDrawable().at(4, kHeight / 2);
    EXPECT_NEAR(faded[1], 100, 20);
    frame(0.125f);
    frame();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(readDrawable().at(4, kHeight / 2)[1], 0) << "hidden after the fade";
}

// The edit box draws its resting text and placeholder itself.
TEST_F(VideoPictureTest, EditBoxDrawsItsTextAndPlaceholder)
{
    auto brightest = [](const engine::test::Image& image, int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, int(image.at(x, y)[1]));
        return best;
    };
    auto* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::createWithColor(engine::Color4B(0, 0, 0, 255)));
    auto* box = engine::ui::EditBox::create(engine::Size(kWidth, 30));
    box->setAnchorPoint(engine::Vec2(0, 0));
    box->setPosition(engine::Vec2(0, 0));
    box->setPlaceHolder("enter name...");
    scene->addChild(box);
    director->runWithScene(scene);
    frame();
    engine::test::Image image = readDrawable();
    // Row 0 of the read-back is the top: the box is the bottom 30 rows.
    const int placeholder = brightest(image, 0, kHeight - 30, kWidth, kHeight);
    EXPECT_GT(placeholder, 100);
    EXPECT_LT(placeholder, 200) << "light grey";
    EXPECT_EQ(brightest(image, 0, 0, kWidth, kHeight - 32), 0) << "nothing above the box";

    box->setText("WW");
    frame();
    image = readDrawable();
    EXPECT_GT(brightest(image, 0, kHeight - 30, kWidth, kHeight), 240) << "white text";
}
