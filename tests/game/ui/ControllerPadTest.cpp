/*
 * Follows a key press from an SDL virtual joystick, through polling and the controller layer, to
 * the touches recorded on the second dispatcher. The shared fixture's named-pad platform is
 * replaced by the SDL one, and the test polls by hand after each change it makes to the pad.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Controller.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/platform/sdl/SDLGameControllerPlatform.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/GCTouchManager.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/VirtualPad.h"

namespace tilvan::test {
namespace {

// A pad made with SDL's virtual joysticks, read by the engine's controller layer as hardware
// would be: its keys reach a pop-up's buttons as synthetic touches.
class ControllerPadTest : public ControllerFixture {
protected:
    static void SetUpTestSuite()
    {
        // The dummy drivers let SDL run without a display or sound device; the final 0 keeps a
        // value already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Takes away the platform the base setup has just installed: its observeConnections drops
        // the handlers, so it could not announce the virtual pad.
        engine::GameControllerPlatform::setInstance(nullptr);
        engine::Controller::startDiscoveryController();
        platform()->poll();
    }

    void TearDown() override
    {
        // The pad goes before the SDL platform that reads it, and the base teardown then puts back
        // the platform found at the start.
        pad.reset();
        engine::SDLGameControllerPlatform::destroyInstance();
        ControllerFixture::TearDown();
    }

    static engine::SDLGameControllerPlatform* platform() { return engine::SDLGameControllerPlatform::getInstance(); }

    void press(SDL_GameControllerButton button)
    {
        // One poll for each state, so that the press and the release are read separately.
        pad->setButton(button, true);
        platform()->poll();
        pad->setButton(button, false);
        platform()->poll();
    }

    // Hides the base's pad(), just as platform() hides the base's platform field.
    std::unique_ptr<VirtualPad> pad;
};

TEST_F(ControllerPadTest, APadPlugsInAndPressesAButtonOfAPopUp)
{
    GCTouchManager* buttons = GCTouchManager::create(false);
    parent->addChild(buttons);
    buttons->addTouchPoint(0, 100, 100);
    buttons->addTouchPoint(0, 200, 100);
    buttons->addTouchPoint(0, 300, 100);

    // "Test pad" is not a name that selects a kind, so the dualSense expected below has to come
    // from the two numbers.
    pad = std::make_unique<VirtualPad>(0x054C, 0x0CE6, "Test pad");
    ASSERT_TRUE(pad->isValid()) << SDL_GetError();
    platform()->poll();
    EXPECT_EQ(ControllerManager::instance().getType(), ControllerType::dualSense);

    // With nothing focused yet, the first direction key lands on the middle point instead of
    // moving left from it. Its touch stays open until A ends it.
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(take(), Lines{"began " + at(200, 100)});
    EXPECT_TRUE(GCTouchManager::isControllerActive());
    press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(take(), Lines{"ended " + at(200, 100)});
}

} // namespace
} // namespace tilvan::test
