// The tutorial played with a controller: the keyboard standing in for a pad, or a remote. The
// prompts beside the board say, at each point, which button does what.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Label.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/platform/GameControllerPlatform.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/ControllerPrompt.h"
#include "game/ui/GCGridTouchManager.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"
#include "tests/game/ui/ControllerFixture.h"

namespace engine::test {
namespace {

// The left prompt's text, then the right one's; empty for a prompt not made.
using PromptTexts = std::pair<std::string, std::string>;

class TutorialPadTest : public TutorialTest {
protected:
    static constexpr GameControllerPlatform::DeviceId kRemote = 611;

    void SetUp() override
    {
        TutorialTest::SetUp();
        if (IsSkipped())
            return;
        Director* director = Director::getInstance();
        firstWasEnabled = director->getEventDispatcher()->isEnabled();
        secondWasEnabled = director->getSecondEventDispatcher()->isEnabled();
        director->getEventDispatcher()->setEnabled(true);
        director->getSecondEventDispatcher()->setEnabled(true);
        platform.names[kRemote] = "siriSecondGen";
        previousPlatform = GameControllerPlatform::setInstance(&platform);
        ControllerManager::instance().updateControllerType(nullptr);
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            // A finger on the screen hands the board back to touches for the tests that follow.
            if (scene != nullptr) {
                Touch finger;
                finger.setTouchInfo(1, 1.0f, 1.0f);
                EventTouch event;
                event.addTouch(&finger);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
            }
            Controller::removeKeyboardController();
            Controller::removeDisconnectedController(kRemote);
            GameControllerPlatform::setInstance(previousPlatform);
            ControllerManager::instance().updateControllerType(nullptr);
            Director* director = Director::getInstance();
            director->getEventDispatcher()->setEnabled(firstWasEnabled);
            director->getSecondEventDispatcher()->setEnabled(secondWasEnabled);
        }
        TutorialTest::TearDown();
    }

    // Frames as the game's main loop runs them: the scheduler, then the autorelease pool
    // drained, so tiles the board let go of stop taking the pad's touches.
    static void play(TutorialProbe* tutorial, int count)
    {
        for (int i = 0; i < count; ++i) {
            frameWithActions(tutorial);
            PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }

    template <typename Condition> static bool playUntil(TutorialProbe* tutorial, Condition condition, int limit)
    {
        for (int frame = 0; frame < limit && !condition(); ++frame)
            play(tutorial, 1);
        return condition();
    }

    // A key of the keyboard's pad, down then up.
    static void key(int code)
    {
        Controller::onKeyboardButton(code, true);
        Controller::onKeyboardButton(code, false);
    }

    Controller* plugRemote()
    {
        Controller::addConnectedController(kRemote);
        return Controller::allControllers.back();
    }

    static std::string textOf(const ControllerPrompt* prompt)
    {
        return prompt != nullptr && prompt->getLabel() != nullptr ? prompt->getLabel()->getString() : "";
    }

    static PromptTexts prompts(const TutorialProbe* tutorial)
    {
        return {textOf(tutorial->controllerPromptA), textOf(tutorial->controllerPromptB)};
    }

    // Row 1 of the intro board rotated right by whole cells until three alike stand side by
    // side; 0 when no rotation does it.
    static int matchingShift(TutorialProbe* tutorial)
    {
        const std::vector<int> row = types(tutorial)[1];
        for (int shift = 1; shift < 4; ++shift) {
            std::vector<int> moved(4);
            for (int column = 0; column < 4; ++column)
                moved[static_cast<std::size_t>((column + shift) % 4)] = row[static_cast<std::size_t>(column)];
            for (int start = 0; start < 2; ++start)
                if (moved[start] != 5 && moved[start] == moved[start + 1] && moved[start] == moved[start + 2])
                    return shift;
        }
        return 0;
    }

    tilvan::test::NamedPadPlatform platform;
    GameControllerPlatform* previousPlatform = nullptr;
    bool firstWasEnabled = false;
    bool secondWasEnabled = false;
};

// The first start played with the keyboard alone: a key wakes the mascot, and from the row
// it hands over the prompts tell how to take hold of a tile, slide its line and let go, and
// once more at the start of the first guided step.
TEST_F(TutorialPadTest, TheKeyboardAloneIsShownEachPromptThroughTheIntro)
{
    TutorialProbe* tutorial = make(0);
    ASSERT_TRUE(playUntil(tutorial, [&] { return tutorial->introState == 2; }, 20));
    key(Controller::BUTTON_A);
    EXPECT_EQ(tutorial->introState, 3) << "a key wakes the mascot";
    ASSERT_TRUE(GCGridTouchManager::isControllerActive());
    ASSERT_TRUE(playUntil(tutorial, [&] { return tutorial->introState == 8 && tutorial->introDim == nullptr; }, 2500));
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"select a tile", "hold to drag"}));

    // Holding A takes the row: the left prompt now tells how to slide it, the right one how to
    // let go.
    const int shift = matchingShift(tutorial);
    ASSERT_GT(shift, 0);
    Controller::onKeyboardButton(Controller::BUTTON_A, true);
    play(tutorial, 2);
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"slide tiles", "release to finish"}));
    for (int i = 0; i < shift; ++i) {
        key(Controller::DPAD_RIGHT);
        play(tutorial, 20);
    }
    Controller::onKeyboardButton(Controller::BUTTON_A, false);
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"select a tile", "hold to drag"})) << "let go";

    // The match sends the mascot away and the first guided step begins with the same advice.
    ASSERT_TRUE(playUntil(tutorial, [&] { return tutorial->getStepIndex() == 1; }, 3000));
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"select a tile", "hold to drag"}));
}

// Every guided step starts by showing a controller player how to pick and hold a tile; a
// remote is told to swipe and to press its trigger.
TEST_F(TutorialPadTest, EachGuidedStepStartsWithThePromptsOfTheControllerInUse)
{
    TutorialProbe* first = make(1);
    EXPECT_EQ(prompts(first), (PromptTexts{"", ""})) << "no controller yet";
    key(Controller::BUTTON_X);
    ASSERT_TRUE(GCGridTouchManager::isControllerActive());
    for (int step = 1; step <= 4; ++step) {
        TutorialProbe* tutorial = make(step);
        EXPECT_EQ(prompts(tutorial), (PromptTexts{"select a tile", "hold to drag"})) << step;
    }
    Controller* remote = plugRemote();
    remote->onButtonEvent(Controller::BUTTON_X, true, false, 1.0f);
    remote->onButtonEvent(Controller::BUTTON_X, false, false, 0.0f);
    ASSERT_TRUE(ControllerManager::instance().isSiriRemote());
    TutorialProbe* tutorial = make(2);
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"swipe to select a tile", "start dragging"}));
}

// On a remote a grabbed line is slid with a swipe and let go with the trigger.
TEST_F(TutorialPadTest, ARemoteGrabbingALineIsToldToSwipeAndToPressTheTrigger)
{
    Controller* remote = plugRemote();
    auto press = [remote](int key) {
        remote->onButtonEvent(key, true, false, 1.0f);
        remote->onButtonEvent(key, false, false, 0.0f);
    };
    TutorialProbe* first = make(1);
    press(Controller::BUTTON_X);
    ASSERT_TRUE(ControllerManager::instance().isSiriRemote());
    ASSERT_EQ(first->getStepIndex(), 1);
    TutorialProbe* tutorial = make(1);
    ASSERT_TRUE(playUntil(tutorial, [&] {
        return tutorial->boardReady && tutorial->_refillQueue.empty() && !tutorial->isBusy();
    }, 600));
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"swipe to select a tile", "start dragging"}));
    // A click takes hold of the focused tile's lines.
    for (int click = 0; click < 3 && textOf(tutorial->controllerPromptB) != "finish move"; ++click) {
        press(Controller::BUTTON_A);
        play(tutorial, 2);
    }
    EXPECT_EQ(prompts(tutorial), (PromptTexts{"swipe to slide tiles", "finish move"}));
}

// A board with no line left to move: a controller player is told how to take the move back,
// and the other prompt fades; a touch player is told nothing of it.
TEST_F(TutorialPadTest, ALockedBoardTellsAControllerPlayerHowToUndo)
{
    for (bool controller : {true, false}) {
        TutorialProbe* tutorial = make(1);
        ASSERT_TRUE(runUntil(tutorial, [&] {
            return tutorial->boardReady && tutorial->_refillQueue.empty() && !tutorial->isBusy();
        }));
        if (controller) {
            key(Controller::BUTTON_X);
        } else {
            Touch finger;
            finger.setTouchInfo(1, 1.0f, 1.0f);
            EventTouch event;
            event.addTouch(&finger);
            Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        }
        ASSERT_EQ(GCGridTouchManager::isControllerActive(), controller);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                tutorial->rebuildTileBlocked(tutorial->getTile(row, column), -1);
        tutorial->_gameOverCheckRequested = true;
        ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->_gameOverShade != nullptr; }, 200)) << controller;
        if (!controller) {
            EXPECT_NE(textOf(tutorial->controllerPromptB), "press to undo");
            continue;
        }
        ASSERT_NE(tutorial->controllerPromptB, nullptr);
        EXPECT_EQ(textOf(tutorial->controllerPromptB), "press to undo");
        EXPECT_NE(tutorial->controllerPromptB->getButtonPicture(), nullptr);
        frames(tutorial, 80);
        EXPECT_EQ(tutorial->controllerPromptB->getOpacity(), 255);
        if (tutorial->controllerPromptA != nullptr) {
            EXPECT_EQ(tutorial->controllerPromptA->getOpacity(), 0) << "the other prompt fades";
        }
    }
}

} // namespace
} // namespace engine::test
