/*
 * Checks how device names become controller kinds and when the kind held by the manager changes.
 * The tests connect controllers under chosen names, send keys from a particular one, and compare
 * the manager's current type with the changes its callback has announced. The manager is a
 * singleton shared between tests, so the fixture's setup resets its type before the recording
 * callback goes in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Controller.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/GCTouchManager.h"
#include "tests/game/ui/ControllerFixture.h"

namespace tilvan::test {
namespace {

using engine::Controller;

TEST(ControllerTypeTest, OnlyExactNamesSelectAKind)
{
    // The near misses differ from a listed name by case, by a suffix or by a missing word, so a
    // comparison that ignored case or accepted a prefix would fail here.
    const std::pair<std::string, ControllerType> cases[] = {
        {"siriFirstGen", ControllerType::siriFirstGen},
        {"siriSecondGen", ControllerType::siriSecondGen},
        {"iOSRemote", ControllerType::iOSRemote},
        {"dualShock4", ControllerType::dualShock4},
        {"dualSense", ControllerType::dualSense},
        {"xboxOne", ControllerType::xboxOne},
        {"Switch Pro Controller", ControllerType::switchPro},
        {"switch pro controller", ControllerType::none},
        {"Switch Pro Controller 2", ControllerType::none},
        {"Switch Pro", ControllerType::none},
        {"mfi", ControllerType::mfi},
        {"MFI", ControllerType::none},
        {"", ControllerType::none},
        {"keyboard", ControllerType::none},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(controllerTypeFromName(name), expected);
    }
    // The cast names the overload that takes a controller; having no controller at all gives none.
    EXPECT_EQ(controllerTypeFromName(static_cast<const Controller*>(nullptr)), ControllerType::none);
}

class ControllerManagerTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        // The base setup has to come first: it creates the parent used below, and it clears
        // onTypeChanged, which would drop a callback installed earlier.
        ControllerFixture::SetUp();
        parent->addChild(GCTouchManager::create(false));
        ControllerManager::instance().onTypeChanged = [this](ControllerType type) { changes.push_back(type); };
    }

    static ControllerManager& manager() { return ControllerManager::instance(); }

    // Kinds in the order they were announced; tests clear it to look at a single step.
    std::vector<ControllerType> changes;
};

TEST_F(ControllerManagerTest, AConnectionNamesTheKindOnlyWhileNoneIsKnownAndKeysFollowThePresser)
{
    Controller* xbox = connect("xboxOne");
    EXPECT_EQ(manager().getType(), ControllerType::xboxOne);
    EXPECT_EQ(changes, std::vector<ControllerType>{ControllerType::xboxOne});
    tap(Controller::BUTTON_X, xbox);

    changes.clear();
    Controller* dualSense = connect("dualSense");
    EXPECT_EQ(manager().getType(), ControllerType::xboxOne);
    EXPECT_TRUE(changes.empty());

    tap(Controller::BUTTON_X, dualSense);
    EXPECT_EQ(manager().getType(), ControllerType::dualSense);
    EXPECT_EQ(changes, std::vector<ControllerType>{ControllerType::dualSense});
    EXPECT_TRUE(manager().isPlayStation());
    // A second tap from the same pad leaves the count at one: the callback reports a change of
    // kind, not a key press.
    tap(Controller::BUTTON_X, dualSense);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ControllerManagerTest, AKeyFromAnUnlistedControllerFallsBackToNone)
{
    Controller* xbox = connect("xboxOne");
    Controller* odd = connect("Generic USB Joystick");
    // Drops the entry made by the first connection, so what follows comes from the tap alone.
    changes.clear();
    tap(Controller::DPAD_UP, odd);
    EXPECT_EQ(manager().getType(), ControllerType::none);
    EXPECT_EQ(changes, std::vector<ControllerType>{ControllerType::none});
    // A connection while none is known takes effect again.
    connect("Switch Pro Controller");
    EXPECT_EQ(manager().getType(), ControllerType::switchPro);
    // The pad connected first takes over again by pressing, whatever was connected after it.
    tap(Controller::DPAD_UP, xbox);
    EXPECT_EQ(manager().getType(), ControllerType::xboxOne);
}

TEST_F(ControllerManagerTest, PredicatesGroupTheKinds)
{
    struct Case {
        const char* name;
        bool playStation, switchPro, siriRemote, siriSecondGen;
    };
    const Case cases[] = {
        {"siriFirstGen", false, false, true, false}, {"siriSecondGen", false, false, true, true},
        {"iOSRemote", false, false, true, false},    {"dualShock4", true, false, false, false},
        {"dualSense", true, false, false, false},    {"xboxOne", false, false, false, false},
        {"Switch Pro Controller", false, true, false, false}, {"mfi", false, false, false, false},
        {"other", false, false, false, false},
    };
    // Earlier pads stay connected during the loop. From the second row on a kind is already known,
    // so it is the tap, not the connection, that switches it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tap(Controller::BUTTON_Y, connect(c.name));
        EXPECT_EQ(manager().isPlayStation(), c.playStation);
        EXPECT_EQ(manager().isSwitchPro(), c.switchPro);
        EXPECT_EQ(manager().isSiriRemote(), c.siriRemote);
        EXPECT_EQ(manager().isSiriSecondGen(), c.siriSecondGen);
    }
}

} // namespace
} // namespace tilvan::test
