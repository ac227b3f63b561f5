/*
 * Plays touches at a SimpleButton and checks the order of what follows. Sounds, button callbacks
 * and the listener behind all end up in one shared log, which take() reads out, so one comparison
 * covers both what happened and in which sequence. Each test builds its button with make(), sends
 * touches in the parent's coordinates, then compares the log and the visibility of the two
 * pictures. Tests that build several buttons in a loop must remove the old one before the next
 * round.
 */
#include <gtest/gtest.h>

#include "game/ui/SimpleButton.h"
#include "tests/game/ui/ButtonFixture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;

class SimpleButtonTest : public ButtonFixture {
protected:
    // A 40 x 40 button at (20, 20) of the parent, anchored at its middle, with plain pictures.
    SimpleButton* make(engine::Size touchSize = {40, 40}, bool sounds = true, bool swallow = false,
                       bool withRelease = true)
    {
        normal = engine::Node::create();
        held = engine::Node::create();
        // Hidden at the start, so that seeing this picture later proves that the press showed it.
        held->setVisible(false);
        auto* button = new SimpleButton();
        button->initWithNodes({40, 40}, touchSize, normal, held, 30, swallow,
                              [this](SimpleButton*) { log.push_back("press"); },
                              withRelease ? SimpleButton::Callback([this](SimpleButton*) { log.push_back("release"); })
                                          : SimpleButton::Callback(),
                              sounds);
        // Gives the reference from new to the pool; addChild() below takes one for the parent, so
        // removing the child is enough to let the button go.
        button->autorelease();
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition(20, 20);
        parent->addChild(button);
        return button;
    }

    // A listener served after the buttons: it hears what they did not swallow.
    void listenBehind()
    {
        auto* behind = engine::EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            // Returning false leaves the touch unclaimed, so a whole tap logs "behind" once, for
            // its beginning.
            log.push_back("behind");
            return false;
        };
        // Fixed priorities are served from low to high, so 40 must stay above the buttons' own
        // priority.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 40);
    }

    // Both belong to the latest make(); another call overwrites them.
    engine::Node* normal = nullptr;
    engine::Node* held = nullptr;
};

TEST_F(SimpleButtonTest, RealAndControllerTapsPlayTheirSoundsAroundTheCallbacks)
{
    SimpleButton* button = make();
    touch(Code::BEGAN, 20, 20);
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "press"}));
    EXPECT_TRUE(button->isPressed());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(held->isVisible());
    // Going up, the callback runs before the sound, the reverse of going down.
    touch(Code::ENDED, 20, 20);
    EXPECT_EQ(take(), (Lines{"release", "sound 3"}));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(held->isVisible());

    // The last argument marks a controller tap, which has its own sounds: one before the press,
    // one after the release.
    tap(20, 20, true);
    EXPECT_EQ(take(), (Lines{"sound 5", "press", "release", "sound 2"}));
}

TEST_F(SimpleButtonTest, SlidingOutAndBackInCancelsOnceWithOrWithoutSounds)
{
    for (bool sounds : {true, false}) {
        SCOPED_TRACE(sounds);
        make({40, 40}, sounds);
        touch(Code::BEGAN, 20, 20);
        // Drops the entries of the press, so that the last check sees only what sliding caused.
        take();
        // The button spans 0..40, so 90 cancels, 95 must not cancel again, and coming back to 20
        // neither presses anew nor earns a release.
        touch(Code::MOVED, 90, 20);
        touch(Code::MOVED, 95, 20);
        touch(Code::MOVED, 20, 20);
        touch(Code::ENDED, 20, 20);
        // The cancel sound is expected in both rounds: the sounds flag does not govern it.
        EXPECT_EQ(take(), (Lines{"sound 4"}));
        parent->removeAllChildren();
    }
}

TEST_F(SimpleButtonTest, ACancelledTouchRunsTheCancelActionOnceAndAReleaseWithoutCallbackIsSilent)
{
    SimpleButton* button = make({40, 40}, false, false, false);
    button->onCancel = [this](SimpleButton*) { log.push_back("cancel"); };
    touch(Code::BEGAN, 20, 20, true);
    touch(Code::CANCELLED, 20, 20, true);
    // The press is already cancelled here, so this call must add nothing to the log.
    button->cancel();
    EXPECT_EQ(take(), (Lines{"press", "sound 4", "cancel"}));
    EXPECT_FALSE(button->isPressed());
    tap(20, 20);
    EXPECT_EQ(take(), (Lines{"press"}));
}

TEST_F(SimpleButtonTest, ADisabledButtonClaimsTouchesButNeitherChangesNorSounds)
{
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow);
        SimpleButton* button = make({40, 40}, true, swallow);
        listenBehind();
        button->setEnabled(false);
        tap(20, 20);
        // Swallowing still works while disabled: the listener behind hears the tap only if swallow
        // is false.
        EXPECT_EQ(take(), swallow ? Lines{} : Lines{"behind"});
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(held->isVisible());
        EXPECT_FALSE(button->isPressed());
        tap(90, 90);
        EXPECT_EQ(take(), (Lines{"behind"})) << "a touch outside is never claimed";
        // The listener behind is not tied to the parent's children; left in place, it would log
        // twice in the next round.
        director->getEventDispatcher()->removeAllEventListeners();
        parent->removeAllChildren();
    }
}

TEST_F(SimpleButtonTest, TheTouchSizeAloneDecidesTheTarget)
{
    struct Case {
        engine::Size touchSize;
        float x;
        bool hits;
    };
    // The button spans 0..40 of the parent; its middle is 20. A touch reaches the button through
    // the view's float transforms and back, so a point right on an edge may land on either side
    // of it, depending on the view the director has: the cases sit half a unit off the edges.
    const Case cases[] = {
        {{80, 80}, -19.5f, true}, {{80, 80}, 59.5f, true},  {{80, 80}, 60.5f, false},
        {{10, 10}, 24.5f, true},  {{10, 10}, 25.5f, false}, {{10, 10}, 2, false},
    };
    // Around the middle at 20, a touch size of 80 reaches from -20 to 60 and one of 10 from 15 to
    // 25. That is why x = 2 misses although it lies on the picture.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.x);
        make(each.touchSize);
        touch(Code::BEGAN, each.x, 20);
        EXPECT_EQ(take().empty(), !each.hits);
        parent->removeAllChildren();
        director->getEventDispatcher()->removeAllEventListeners();
    }
}

TEST_F(SimpleButtonTest, TintModeKeepsTheNormalPictureAndTintsAndFadesIt)
{
    SimpleButton* button = make();
    button->setPressedTint({100, 150, 200}, 0.5f);
    button->press(false);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(normal->getColor(), (engine::Color3B{100, 150, 200}));
    // Half of 255 is 127.5, cut to 127.
    EXPECT_EQ(normal->getOpacity(), 127);
    EXPECT_TRUE(held->isVisible());
    button->release(false);
    EXPECT_EQ(normal->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(normal->getOpacity(), 255);
    EXPECT_FALSE(held->isVisible());
}

TEST_F(SimpleButtonTest, AButtonWithoutAParentTreatsEveryTouchAsOutside)
{
    SimpleButton* button = make();
    // Keeps the button alive once removeChild() drops the parent's reference.
    button->retain();
    parent->removeChild(button);
    tap(20, 20);
    EXPECT_EQ(take(), Lines{});
    // Without an argument this is the counterpart of retain(), not the release(bool) that lifts
    // the button.
    button->release();
}

}  // namespace
}  // namespace tilvan::test
