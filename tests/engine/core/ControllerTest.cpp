#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/VirtualPad.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventController.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/platform/Log.h"
#include "engine/platform/sdl/SDLGameControllerPlatform.h"

using engine::Controller;
using engine::EventController;
using Kind = EventController::ControllerEventType;
using Lines = std::vector<std::string>;

namespace {

// Hears every controller event as it is sent, before any key-down or key-up reading.
class RawListener : public engine::EventListener {
public:
    static RawListener* create(std::function<void(EventController*)> callback)
    {
        auto* listener = new RawListener();
        listener->init(Type::CONTROLLER, CONTROLLER_ID,
                       [callback](engine::Event* event) { callback(static_cast<EventController*>(event)); });
        listener->autorelease();
        return listener;
    }
    bool checkAvailable() override { return true; }
    EventListener* clone() override { return nullptr; }
};

std::vector<std::string> s_logged;
void keepLogLine(const char* line)
{
    s_logged.emplace_back(line);
}

constexpr std::uint16_t SONY = 0x054C;

} // namespace

// Controllers discovered through SDL's layer from virtual pads. Raw reports go to `raw`
// ("button 1026 down", "axis 1002"), the listener's key readings to `keys`.
class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    void SetUp() override
    {
        dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->setEnabled(true);
        auto* rawListener = RawListener::create([this](EventController* event) { record(event); });
        dispatcher->addEventListenerWithFixedPriority(rawListener, 1);
        auto* keyListener = engine::EventListenerController::create();
        keyListener->onKeyDown = [this](Controller*, int key, engine::Event*) { keys.push_back("down " + std::to_string(key)); };
        keyListener->onKeyUp = [this](Controller*, int key, engine::Event*) { keys.push_back("up " + std::to_string(key)); };
        keyListener->onKeyRepeat = [this](Controller*, int key, engine::Event*) { keys.push_back("repeat " + std::to_string(key)); };
        keyListener->onDisconnected = [this](Controller* controller, engine::Event*) {
            const auto& all = Controller::allControllers;
            stillListedOnDisconnect = std::find(all.begin(), all.end(), controller) != all.end();
            nameOnDisconnect = controller->getDeviceName();
        };
        dispatcher->addEventListenerWithFixedPriority(keyListener, 2);
        Controller::startDiscoveryController();
        platform()->poll();
    }

    void TearDown() override
    {
        pads.clear();
        engine::SDLGameControllerPlatform::destroyInstance();
        dispatcher->removeAllEventListeners();
        dispatcher->setEnabled(false);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    static engine::SDLGameControllerPlatform* platform() { return engine::SDLGameControllerPlatform::getInstance(); }

    VirtualPad& plug(std::uint16_t vendor, std::uint16_t product, const char* name = "Test pad")
    {
        pads.push_back(std::make_unique<VirtualPad>(vendor, product, name));
        EXPECT_TRUE(pads.back()->isValid()) << SDL_GetError();
        return *pads.back();
    }

    // Polls and hands back what was sent meanwhile.
    Lines poll()
    {
        raw.clear();
        keys.clear();
        platform()->poll();
        return raw;
    }

    void record(EventController* event)
    {
        const int key = event->getKeyCode();
        switch (event->getControllerEventType()) {
        case Kind::CONNECTION:
            raw.push_back(event->isConnected() ? "connected" : "disconnected");
            break;
        case Kind::BUTTON_STATUS_CHANGED:
            raw.push_back("button " + std::to_string(key) +
                          (event->getController()->getKeyStatus(key).isPressed ? " down" : " up"));
            break;
        case Kind::AXIS_STATUS_CHANGED:
            raw.push_back("axis " + std::to_string(key));
            break;
        }
    }

    engine::EventDispatcher* dispatcher = nullptr;
    std::vector<std::unique_ptr<VirtualPad>> pads;
    Lines raw;
    Lines keys;
    bool stillListedOnDisconnect = false;
    std::string nameOnDisconnect;
};

TEST_F(ControllerTest, ConnectedPadsAreNamedByTheirType)
{
    struct Case {
        std::uint16_t vendor;
        std::uint16_t product;
        std::string name;
    };
    const Case cases[] = {
        {SONY, 0x0CE6, "dualSense"},
        {SONY, 0x09CC, "dualShock4"},
        {0x045E, 0x02EA, "xboxOne"},
        {0x057E, 0x2009, "Switch Pro Controller"},
        {0x1234, 0x5678, "Test pad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualPad& pad = plug(c.vendor, c.product);
        EXPECT_EQ(poll(), Lines{"connected"});
        ASSERT_EQ(Controller::allControllers.size(), 1u);
        EXPECT_EQ(Controller::allControllers[0]->getDeviceName(), c.name);
        pad.unplug();
        EXPECT_EQ(poll(), Lines{"disconnected"});
        EXPECT_TRUE(Controller::allControllers.empty());
    }
}

TEST_F(ControllerTest, StickPushedRightReportsEveryDirectionInOrder)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    const Lines change = {"axis 1002", "button 1025 up", "button 1026 down", "button 1023 up", "button 1024 up"};
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 20000);
    EXPECT_EQ(poll(), change);
    EXPECT_EQ(keys, Lines{"down 1026"});
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 30000);
    EXPECT_EQ(poll(), change);
    EXPECT_EQ(keys, Lines{"repeat 1026"});
    Controller* controller = Controller::allControllers.at(0);
    EXPECT_NEAR(controller->getKeyStatus(Controller::RIGHT_THUMBSTICK_X).value, 30000.0f / 32767.0f, 1e-4);
    EXPECT_FALSE(controller->getKeyStatus(Controller::RIGHT_THUMBSTICK_X).isPressed);

    // Up is pushed too, but less than right: it is pressed and not reported at all.
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, -20000);
    EXPECT_EQ(poll(), (Lines{"axis 1003", "button 1025 up", "button 1026 down", "button 1024 up"}));
    EXPECT_GT(controller->getKeyStatus(Controller::RIGHT_THUMBSTICK_Y).value, 0.5f);
    EXPECT_FALSE(controller->getKeyStatus(Controller::RIGHT_THUMBSTICK_UP).isPressed);

    // Back to the middle: the release of right is a key-up; the left stick's codes never moved.
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0);
    poll();
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    poll();
    EXPECT_EQ(keys, Lines{"up 1026"});
    EXPECT_FALSE(controller->getKeyStatus(Controller::LEFT_THUMBSTICK_RIGHT).isPressed);
}

TEST_F(ControllerTest, SlowTriggerPullSendsEveryValueAndOnePressWithHysteresis)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    Lines all;
    // Up past the press threshold, back into the gap between the thresholds, up again, out.
    for (float travel : {0.1f, 0.2f, 0.3f, 0.4f, 0.55f, 0.7f, 0.4f, 0.7f, 1.0f, 0.25f, 0.0f}) {
        pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, travel);
        for (const std::string& line : poll()) {
            all.push_back(line);
        }
        all.insert(all.end(), keys.begin(), keys.end());
    }
    const int axes = static_cast<int>(std::count(all.begin(), all.end(), "axis 1034"));
    EXPECT_EQ(axes, 11);
    EXPECT_EQ(std::count(all.begin(), all.end(), "down 1006"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "up 1006"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "button 1006 down"), 1);
    const auto press = std::find(all.begin(), all.end(), "button 1006 down");
    ASSERT_NE(press, all.begin());
    EXPECT_EQ(*(press - 1), "axis 1034"); // the value that crossed the threshold comes first
    Controller* controller = Controller::allControllers.at(0);
    EXPECT_FLOAT_EQ(controller->getKeyStatus(Controller::RIGHT_TRIGGER).value, 0.0f);
    EXPECT_TRUE(controller->getKeyStatus(Controller::RIGHT_TRIGGER).isAnalog);
}

TEST_F(ControllerTest, PauseIsPressedAndReleasedAtOnce)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(poll(), (Lines{"button 1039 down", "button 1039 up"}));
    EXPECT_EQ(keys, (Lines{"down 1039", "up 1039"}));
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(poll(), Lines{});

    pad.setButton(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(poll(), Lines{"button 1008 down"});
    pad.setButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    EXPECT_EQ(poll(), Lines{"button 1016 down"});
}

TEST_F(ControllerTest, DisconnectionIsHeardWhileTheControllerIsStillListed)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    pad.unplug();
    const Lines sent = poll();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "disconnected");
    EXPECT_TRUE(stillListedOnDisconnect);
    EXPECT_EQ(nameOnDisconnect, "dualSense");
    EXPECT_TRUE(Controller::allControllers.empty());
}

TEST_F(ControllerTest, StartingDiscoveryAgainDoesNotDuplicateControllers)
{
    Controller::startDiscoveryController();
    Controller::startDiscoveryController();
    plug(SONY, 0x0CE6);
    EXPECT_EQ(poll(), Lines{"connected"});
    EXPECT_EQ(Controller::allControllers.size(), 1u);
    EXPECT_EQ(platform()->getDeviceCount(), 1);
}

TEST_F(ControllerTest, ReportsArrivingAfterADisconnectReachNothing)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    const SDL_JoystickID id = pad.id();
    pad.unplug();
    poll();
    SDL_Event late{};
    late.type = SDL_CONTROLLERBUTTONDOWN;
    late.cbutton.which = id;
    late.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    late.cbutton.state = SDL_PRESSED;
    SDL_PushEvent(&late);
    late.type = SDL_CONTROLLERAXISMOTION;
    late.caxis.which = id;
    late.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    late.caxis.value = 30000;
    SDL_PushEvent(&late);
    EXPECT_EQ(poll(), Lines{});
}

TEST_F(ControllerTest, UnknownDisconnectionIsLogged)
{
    s_logged.clear();
    engine::LogSink previous = engine::setLogSink(&keepLogLine);
    Controller::removeDisconnectedController(12345);
    engine::setLogSink(previous);
    EXPECT_EQ(s_logged, Lines{"disconnect:Could not find the controller\n"});
}

// A platform that keeps whatever delegate it is given, as a platform with per-element
// handlers does, and reports to it whenever asked.
class KeepingPlatform : public engine::GameControllerPlatform {
public:
    bool isAvailable() override { return true; }
    void observeConnections(ConnectionHandler, ConnectionHandler) override {}
    std::string getProductCategory(DeviceId) override { return CATEGORY_DUALSENSE; }
    Profile getProfile(DeviceId) override { return Profile::GAMEPAD; }
    void setDelegate(DeviceId device, Delegate* delegate) override { delegates[device] = delegate; }
    void poll() override {}
    void press(DeviceId device)
    {
        if (Delegate* delegate = delegates[device]) {
            delegate->onButtonChanged(Button::A, ElementState{true, 1.0f, false});
            delegate->onPause();
        }
    }
    std::map<DeviceId, Delegate*> delegates;
};

TEST_F(ControllerTest, PlainPadReportsButtonsAndForgetsItsControllerWhenItGoes)
{
    KeepingPlatform keeping;
    engine::GameControllerPlatform::setInstance(&keeping);
    Controller::addConnectedController(7);
    raw.clear();
    keeping.press(7);
    EXPECT_EQ(raw, (Lines{"button 1008 down", "button 1039 down", "button 1039 up"}));
    Controller::removeDisconnectedController(7);
    raw.clear();
    keeping.press(7);
    EXPECT_EQ(raw, Lines{});
    EXPECT_EQ(keeping.delegates[7], nullptr);
    engine::GameControllerPlatform::setInstance(nullptr);
}

TEST_F(ControllerTest, ReportsReachListenersWithTheFrame)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    VirtualPad& pad = plug(SONY, 0x0CE6);
    raw.clear();
    scheduler->update(1.0f / 60);
    EXPECT_EQ(raw, Lines{"connected"});
    pad.setButton(SDL_CONTROLLER_BUTTON_B, true);
    raw.clear();
    scheduler->update(1.0f / 60);
    EXPECT_EQ(raw, Lines{"button 1009 down"});
}

// The axis event is one object reused for every report: a listener that stops one report
// must not silence the later ones for everybody behind it.
TEST_F(ControllerTest, StoppingOneAxisReportLeavesTheNextOneWhole)
{
    VirtualPad& pad = plug(SONY, 0x0CE6);
    poll();
    bool stopNext = true;
    auto* stopper = RawListener::create([&stopNext](EventController* event) {
        if (stopNext && event->getControllerEventType() == Kind::AXIS_STATUS_CHANGED) {
            event->stopPropagation();
            stopNext = false;
        }
    });
    dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.2f);
    EXPECT_EQ(poll(), Lines{});
    pad.setTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.25f);
    EXPECT_EQ(poll(), Lines{"axis 1033"});
    // The disconnections of the tear-down must not reach a flag that has gone.
    dispatcher->removeEventListener(stopper);
}
