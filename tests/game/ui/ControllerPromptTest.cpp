/*
 * Checks the prompt that sets a text beside the picture of a controller key: which pictures a
 * controller kind gets, how long the shared sprite sheet stays loaded, how the opacity moves, and
 * that a narrow window shows nothing. The fixture takes the window size as a parameter, so one
 * setup serves both layouts. Prompts are stepped by hand through update(), and their lifetime
 * follows the reference counts and the autorelease pool.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Controller.h"
#include "engine/platform/GameControllerPlatform.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/ControllerPrompt.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/BuiltArtFrame.h"

namespace tilvan::test {
namespace {

// The size decides whether a prompt has room: 256 by 96 leaves space beside the board, 96 by 256
// does not.
template <int W, int H>
class PromptFixture : public engine::test::BuiltArtFrameTest<W, H> {
protected:
    void SetUp() override
    {
        engine::test::BuiltArtFrameTest<W, H>::SetUp();
        // Drops metrics left from a test with another window size; teardown does the same for the
        // next one.
        LayoutMetrics::destroyInstance();
        previousPlatform = engine::GameControllerPlatform::setInstance(&platform);
        ControllerManager::instance().updateControllerType(nullptr);
    }
    void TearDown() override
    {
        // Autoreleased prompts are destroyed first, while the sheet, the fonts and the platform
        // they may use are still there.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        for (const auto& entry : platform.names)
            engine::Controller::removeDisconnectedController(entry.first);
        // The manager outlives the test, so a kind left here would choose the pictures of the next
        // one.
        ControllerManager::instance().updateControllerType(nullptr);
        engine::GameControllerPlatform::setInstance(previousPlatform);
        LayoutMetrics::destroyInstance();
        // The cached atlases go before the FreeType library their fonts depend on.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        engine::test::BuiltArtFrameTest<W, H>::TearDown();
    }

    // The controller that pressed last decides the pictures.
    void use(const std::string& deviceName)
    {
        // The number grows with the map, 300, 301 and so on, so a second use() in one test adds a
        // device instead of renaming the first.
        const auto device = static_cast<engine::GameControllerPlatform::DeviceId>(platform.names.size() + 300);
        platform.names[device] = deviceName;
        engine::Controller::addConnectedController(device);
        // No key event is sent: the type is set directly from the controller just added, taken
        // from the end of the list.
        ControllerManager::instance().updateControllerType(engine::Controller::allControllers.back());
    }

    ControllerPrompt* make()
    {
        // The pool holds the one reference, so the prompt lives until the pool is cleared; a test
        // that needs it longer has to retain it.
        auto* prompt = new ControllerPrompt();
        prompt->autorelease();
        return prompt;
    }

    static bool sheetLoaded()
    {
        // One known frame of the sheet stands for the whole: a null result means the sheet is not
        // loaded.
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("controller.png") != nullptr;
    }

    NamedPadPlatform platform;
    engine::GameControllerPlatform* previousPlatform = nullptr;
};

using ControllerPromptTest = PromptFixture<256, 96>;
using NarrowControllerPromptTest = PromptFixture<96, 256>;

TEST_F(ControllerPromptTest, PromptsShareTheSheetWhileAnyLives)
{
    ASSERT_FALSE(sheetLoaded());
    // Made without the pool, so that each release() destroys its prompt at once and the user count
    // falls from 2 to 1 to 0 at known points.
    auto* first = new ControllerPrompt();
    auto* second = new ControllerPrompt();
    EXPECT_EQ(ControllerPrompt::getSheetUsers(), 2);
    EXPECT_TRUE(sheetLoaded());
    first->release();
    EXPECT_TRUE(sheetLoaded());
    second->release();
    EXPECT_FALSE(sheetLoaded());
}

TEST_F(ControllerPromptTest, TheRightTriggerShowsThePadsLettersUnderItsPicture)
{
    struct Case {
        const char* device;
        const char* overlay;
    };
    // The row without a device runs with the type reset by the setup and expects the same letters
    // as xboxOne. The trigger picture is the same in all four rows; the letters over it are what
    // changes.
    const Case cases[] = {{nullptr, "RT"}, {"dualSense", "R2"}, {"Switch Pro Controller", "ZR"}, {"xboxOne", "RT"}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.overlay);
        if (each.device != nullptr)
            use(each.device);
        EXPECT_EQ(ControllerPrompt::frameForKey("rightTrigger"), "controllerRT");
        EXPECT_EQ(ControllerPrompt::triggerOverlay(), each.overlay);
        ControllerPrompt* prompt = make();
        EXPECT_TRUE(prompt->isVisible());
        prompt->setPrompt("Drag", "rightTrigger");
        // Stops the test here if a part is missing, since the next line reads index 1.
        ASSERT_EQ(prompt->getParts().size(), 3u) << "label, letters and trigger";
        auto* letters = dynamic_cast<engine::Sprite*>(prompt->getParts()[1]);
        ASSERT_NE(letters, nullptr);
        EXPECT_EQ(letters->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(each.overlay) + ".png"));
        // Destroys this row's prompt before the next row changes the controller kind.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The remotes get pictures of their own for these keys, while "controllerA" comes back
    // unchanged.
    use("siriSecondGen");
    EXPECT_EQ(ControllerPrompt::frameForKey("rightTrigger"), "siriSecondTap");
    EXPECT_EQ(ControllerPrompt::frameForKey("dpad"), "siriSecondSwipePad");
    use("siriFirstGen");
    EXPECT_EQ(ControllerPrompt::frameForKey("back"), "siriBack");
    EXPECT_EQ(ControllerPrompt::frameForKey("controllerA"), "controllerA");
}

TEST_F(ControllerPromptTest, TheSameTextKeepsItsPicturesAndAnUnknownKeyShowsNothing)
{
    ControllerPrompt* prompt = make();
    prompt->retain();
    prompt->setPrompt("Move", "dpad");
    engine::Sprite* picture = prompt->getButtonPicture();
    ASSERT_NE(picture, nullptr);
    // The key differs but the text does not, and the text decides: the same sprite stays, and
    // "back" is not shown.
    prompt->setPrompt("Move", "back");
    EXPECT_EQ(prompt->getButtonPicture(), picture);

    testing::internal::CaptureStderr();
    prompt->setPrompt("Other", "no-such-key");
    prompt->setPrompt("Again", "no-such-key");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(prompt->getButtonPicture(), nullptr);
    EXPECT_EQ(prompt->getParts().size(), 1u) << "the label alone";
    // Equal first and last positions mean at most one report; they are also equal when there is
    // none, which the next check rules out.
    EXPECT_EQ(logged.find("no-such-key"), logged.rfind("no-such-key")) << "reported once";
    EXPECT_NE(logged.find("no-such-key"), std::string::npos);
    prompt->release();
}

TEST_F(ControllerPromptTest, FadesInWithATextAndDimsToTheGivenAlpha)
{
    ControllerPrompt* prompt = make();
    EXPECT_EQ(prompt->getOpacity(), 0);
    prompt->setShown(true, 1.0f);
    prompt->update(0.5f);
    EXPECT_EQ(prompt->getOpacity(), 0) << "a first setShown(true) changes nothing";

    prompt->setPrompt("Tap", "rightTrigger");
    // Seventy steps of 1/60 s are about 1.17 s, enough for the fade to reach full opacity.
    for (int frame = 0; frame < 70; ++frame)
        prompt->update(1.0f / 60);
    EXPECT_EQ(prompt->getOpacity(), 255);

    prompt->setShown(false, 0.25f);
    // Sixteen steps of 1/64 s add up to exactly 0.25 s, as 1/64 has no rounding error in binary. A
    // quarter of 255 is 63.75, which is cut to 63.
    for (int frame = 0; frame < 16; ++frame)
        prompt->update(1.0f / 64);
    EXPECT_EQ(prompt->getOpacity(), 63);

    bool faded = false;
    prompt->fadeOut([&] { faded = true; });
    for (int frame = 0; frame < 17; ++frame)
        prompt->update(1.0f / 64);
    EXPECT_TRUE(faded);
    EXPECT_EQ(prompt->getOpacity(), 0);
}

TEST_F(NarrowControllerPromptTest, WithoutRoomBesideTheBoardThePromptStaysHidden)
{
    ControllerPrompt* prompt = make();
    EXPECT_FALSE(prompt->isVisible());
    prompt->setPrompt("Tap", "rightTrigger");
    // The same number of steps brings a prompt to full opacity in the wide window.
    for (int frame = 0; frame < 70; ++frame)
        prompt->update(1.0f / 60);
    EXPECT_FALSE(prompt->isVisible());
}

}  // namespace
}  // namespace tilvan::test
