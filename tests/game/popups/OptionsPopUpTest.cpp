/*
 * Drives the options carousel and its pages with simulated fingers and controller keys, and checks
 * which page shows, which rows it has and what its switches change. Most tests open the carousel
 * through the pop-up manager, swipe to a page and press rows by their world position; the row
 * tests build a page directly. The switches act on state shared by the whole process, such as
 * sound, haptics, the status bar and the save slot, so the fixture sets known values before each
 * test and puts defaults back afterwards. Device and developer mode have to be chosen before the
 * page under test is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/platform/DeviceProfile.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/popups/CreditsPopUp.h"
#include "game/popups/GameplayOptionsPopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/OptionsPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/RoundedToggleButton.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

// Holds the set-up and input helpers for these tests. The launch options, settings file, device
// profile and save data it changes outlive a single test, so whatever a new test alters here needs
// undoing in TearDown.
class OptionsPopUpTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        // The base set-up may skip the test. Nothing has been changed at that point, and TearDown
        // makes the same check so that it does not restore a profile that was never saved.
        if (::testing::Test::IsSkipped())
            return;
        // The choosers' cloud requests go to a store of the test's own.
        LaunchOptions options = LaunchOptions::current();
        options.cloudStorePath = popUpsData() + "cloud-store.sqlite";
        LaunchOptions::setCurrent(options);
        SettingsStore::getInstance().setFilePath(popUpsData() + "options-settings.json");
        // With the key gone the status bar counts as never stored, which the tests expect to read
        // as off.
        SettingsStore::getInstance().removeKey("statusBarVisible");
        previousProfile = engine::DeviceProfile::getCurrent();
        AudioManager::getInstance()->sfxEnabled = true;
        IOSUtilities::setHapticsEnabled(true);
        // An empty slot lets a test tell a value that was written from one that was never touched.
        GameDataManager::getInstance()->slotSave = nlohmann::json::object();
    }

    void TearDown() override
    {
        // gtest runs TearDown even after a skip in SetUp, hence the check.
        if (!::testing::Test::IsSkipped()) {
            engine::DeviceProfile::setCurrent(previousProfile);
            // Does nothing unless a test left developer mode on; then it also discards the save
            // data made with the flag.
            useDeveloperMode(false);
            AudioManager::getInstance()->sfxEnabled = true;
            IOSUtilities::setHapticsEnabled(true);
            SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        }
        PopUpFixture::TearDown();
    }

    // The flag is read from the launch options when the save data is made.
    static void useDeveloperMode(bool on)
    {
        LaunchOptions options = LaunchOptions::current();
        // Both have to agree before returning early: the options may already hold the wanted flag
        // while the existing save data was made under the other one.
        if (options.developer == on && GameDataManager::getInstance()->isDevMode() == on)
            return;
        options.developer = on;
        LaunchOptions::setCurrent(options);
        // The next getInstance() makes new save data and reads the flag set just above, so the
        // order matters. References into the old instance, such as one to slotSave, end here.
        GameDataManager::destroyInstance();
    }

    void useDevice(engine::DeviceProfile::Idiom idiom)
    {
        // Starts from the saved profile, so only the idiom differs and repeated calls do not build
        // on each other.
        engine::DeviceProfile profile = previousProfile;
        profile.idiom = idiom;
        engine::DeviceProfile::setCurrent(profile);
    }

    // Pushed through the manager as a menu's options row does, and settled.
    OptionsSelectPopUp* openOptions()
    {
        manager->openOptions();
        auto* options = dynamic_cast<OptionsSelectPopUp*>(manager->getTopPopUp());
        // Not fatal, since this function returns a value; on failure the caller receives null.
        EXPECT_NE(options, nullptr);
        run(1.0f);
        return options;
    }

    // Follows the order of getButtons(), which runs from the bottom row up.
    static std::vector<std::string> labels(const BasicPopUp* page)
    {
        std::vector<std::string> out;
        for (RoundedButton* button : page->getButtons())
            out.push_back(button->getLabel()->getString());
        return out;
    }

    engine::Vec2 centreOf(const engine::Node* node) const
    {
        // A node's position is in its parent's space, so the parent does the conversion and the
        // node must have one.
        return node->getParent()->localToWorld(node->getPosition());
    }
    // Begins and ends at one point with no time in between, so it cannot turn into a swipe.
    void press(const engine::Node* node)
    {
        const engine::Vec2 at = centreOf(node);
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }
    // A sideways swipe below the panel, where no row takes the finger; the carousel slides
    // in its frames.
    void swipe(float dx)
    {
        const float y = 0.12f * kHeight;
        finger(Code::BEGAN, kWidth / 2, y);
        // Ten moves 15 ms apart, 150 ms in all. With dx at -300 each step covers 30 units, and
        // step 5 puts the finger 150 left of the middle.
        for (int i = 1; i <= 10; ++i) {
            now += std::chrono::milliseconds(15);
            finger(Code::MOVED, kWidth / 2 + dx * static_cast<float>(i) / 10.0f, y);
        }
        finger(Code::ENDED, kWidth / 2 + dx, y);
        // Lets the slide finish, so callers can read the current page straight away.
        run(1.0f);
    }

    // Saved in SetUp, used as the base for useDevice and put back in TearDown.
    engine::DeviceProfile previousProfile;
};

TEST_F(OptionsPopUpTest, TheCarouselAlternatesOptionsAndGameplayPagesUnderTwoPips)
{
    OptionsSelectPopUp* options = openOptions();
    // Two copies of each kind of page share two pips, so the index reported is 0 for options and 1
    // for gameplay, not a place among the four.
    ASSERT_EQ(options->getPages().size(), 4u);
    EXPECT_EQ(options->getPipCount(), 2);
    EXPECT_NE(dynamic_cast<OptionsPopUp*>(options->getCurrentPage()), nullptr);
    EXPECT_EQ(options->getCurrentIndex(), 0);
    const engine::Color3B tint = getSkinTileColor(SkinType::tilvan1, TileType::hexagon);

    struct Step {
        float dx;
        bool gameplay;
        int pip;
    };
    // Counted from the first page, the steps lead to 1, 2, 1, 0 and -1. The last one leaves the
    // start in the other direction and must wrap round to the fourth page, a gameplay page with
    // pip 1.
    for (const Step& step : {Step{-300, true, 1}, Step{-300, false, 0}, Step{300, true, 1}, Step{300, false, 0},
                             Step{300, true, 1}}) {
        swipe(step.dx);
        engine::Node* page = options->getCurrentPage();
        EXPECT_EQ(dynamic_cast<GameplayOptionsPopUp*>(page) != nullptr, step.gameplay) << step.dx;
        EXPECT_EQ(options->getCurrentIndex(), step.pip);
        EXPECT_TRUE(options->getPipFills()[static_cast<std::size_t>(step.pip)]->isVisible());
        EXPECT_EQ(manager->getBackdrop()->getColor(), tint) << "tile colour 3 on every page";
    }
}

TEST_F(OptionsPopUpTest, OptionsRowsStackFromTheBottomWithDeveloperRowsOnTop)
{
    const LocManager* loc = LocManager::getInstance();
    const std::vector<std::string> player{loc->getText("menu_language"), loc->getText("menu_credits"),
                                          loc->getText("menu_saveData")};
    for (const bool developer : {false, true}) {
        // Comes before the page is made, because the developer rows are decided by the flag in
        // force at that time.
        useDeveloperMode(developer);
        auto* page = new OptionsPopUp();
        ASSERT_TRUE(page->init(SkinType::tilvan2, nullptr, nullptr, nullptr));
        page->autorelease();
        std::vector<std::string> expected = player;
        if (developer) {
            expected.push_back("debug");
            expected.push_back("devDebug");
        }
        EXPECT_EQ(labels(page), expected) << "bottom row first";
        const auto& rows = page->getButtons();
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_GT(rows[i]->getPositionY(), rows[i - 1]->getPositionY());
        // Tile colours by row, from the bottom. Without developer mode only the first three are
        // read; with it, "debug" takes colour 0 again and "devDebug" colour 3.
        const std::vector<int> accents{0, 1, 2, 0, 3};
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i]->getAccentLightColor(), RoundedButton::lighten(page->getTileColor(accents[i])));
        EXPECT_EQ(page->getTitleLabel()->getString(), loc->getText("menu_options"));
    }
}

TEST_F(OptionsPopUpTest, AChooserOpenedFromARowPopsBackToTheSamePage)
{
    OptionsSelectPopUp* options = openOptions();
    // Two swipes reach the second copy of the options page. Coming back to the first copy would
    // look the same, so the test compares page pointers below.
    swipe(-300);
    swipe(-300);
    auto* page = dynamic_cast<OptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(page, nullptr);
    struct Row {
        std::size_t index;
        bool credits;
    };
    // Row 1 opens the credits and row 0 the languages; each is popped again before the next press,
    // since the rows must be on top to take the finger.
    for (const Row row : {Row{1, true}, Row{0, false}}) {
        press(page->getButtons()[row.index]);
        PopUp* chooser = manager->getTopPopUp();
        EXPECT_EQ(dynamic_cast<CreditsPopUp*>(chooser) != nullptr, row.credits);
        EXPECT_EQ(dynamic_cast<LanguageSelectPopUp*>(chooser) != nullptr, !row.credits);
        run(1.0f);
        manager->popPopUp();
        run(1.0f);
        EXPECT_EQ(manager->getTopPopUp(), options);
        EXPECT_EQ(options->getCurrentPage(), page);
        EXPECT_EQ(options->getCurrentIndex(), 0);
    }
    // Left open on purpose: it is the last step, so nothing needs the page again.
    press(page->getButtons()[2]);
    EXPECT_NE(dynamic_cast<SaveSlotSelectPopUp*>(manager->getTopPopUp()), nullptr);
}

TEST_F(OptionsPopUpTest, GameplayRowsFollowTheDevice)
{
    const LocManager* loc = LocManager::getInstance();
    struct Case {
        engine::DeviceProfile::Idiom idiom;
        std::vector<std::string> rows;
    };
    // Only the phone has a haptics row. On the pad the sound switch moves down from index 2 to 1,
    // which is why the switches are reached through front() and back().
    for (const Case& c :
         {Case{engine::DeviceProfile::Idiom::PHONE,
               {loc->getText("menu_statusBar", "status bar"), loc->getText("menu_haptics"), loc->getText("menu_sfx")}},
          Case{engine::DeviceProfile::Idiom::PAD,
               {loc->getText("menu_statusBar", "status bar"), loc->getText("menu_sfx")}}}) {
        useDevice(c.idiom);
        auto* page = new GameplayOptionsPopUp();
        ASSERT_TRUE(page->init(SkinType::tilvan1, nullptr));
        page->autorelease();
        EXPECT_EQ(labels(page), c.rows);
        auto* statusBar = dynamic_cast<RoundedToggleButton*>(page->getButtons().front());
        ASSERT_NE(statusBar, nullptr);
        EXPECT_FALSE(statusBar->isOn()) << "never stored reads off";
        EXPECT_TRUE(dynamic_cast<RoundedToggleButton*>(page->getButtons().back())->isOn()) << "sound on";
    }
}

TEST_F(OptionsPopUpTest, ASwitchOnOnePageShowsOnTheOtherAndReachesTheSlot)
{
    useDevice(engine::DeviceProfile::Idiom::PHONE);
    OptionsSelectPopUp* options = openOptions();
    swipe(-300);
    auto* pressed = dynamic_cast<GameplayOptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(pressed, nullptr);
    GameplayOptionsPopUp* other = nullptr;
    // Looks for the gameplay page that is not on show, the copy that has to follow the presses
    // without being touched.
    for (engine::Node* page : options->getPages())
        if (auto* gameplay = dynamic_cast<GameplayOptionsPopUp*>(page); gameplay != nullptr && gameplay != pressed)
            other = gameplay;
    ASSERT_NE(other, nullptr);
    // A reference into the live save data, valid as long as this test does not replace the
    // instance through useDeveloperMode.
    nlohmann::json& slot = GameDataManager::getInstance()->slotSave;

    auto toggle = [](GameplayOptionsPopUp* page, std::size_t row) {
        return dynamic_cast<RoundedToggleButton*>(page->getButtons()[row]);
    };
    // Rows bottom-up: status bar, haptics, sound.
    press(pressed->getButtons()[2]);
    EXPECT_FALSE(AudioManager::getInstance()->sfxEnabled);
    EXPECT_FALSE(toggle(pressed, 2)->isOn());
    EXPECT_FALSE(toggle(other, 2)->isOn()) << "the other copy follows at once";
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check instead of passing by default.
    EXPECT_EQ(slot.value("sfxEnabled", true), false);

    press(pressed->getButtons()[1]);
    EXPECT_FALSE(IOSUtilities::isHapticsEnabled());
    EXPECT_FALSE(toggle(other, 1)->isOn());
    EXPECT_EQ(slot.value("hapticsEnabled", true), false);

    press(pressed->getButtons()[0]);
    EXPECT_TRUE(IOSUtilities::isStatusBarVisible());
    EXPECT_TRUE(toggle(other, 0)->isOn());

    // Two more swipes the same way pass the second options page and arrive at the other gameplay
    // copy, so the mirroring is now tested in the opposite direction.
    swipe(-300);
    EXPECT_NE(dynamic_cast<OptionsPopUp*>(options->getCurrentPage()), nullptr);
    swipe(-300);
    EXPECT_EQ(options->getCurrentPage(), other);
    press(other->getButtons()[2]);
    EXPECT_TRUE(AudioManager::getInstance()->sfxEnabled);
    EXPECT_TRUE(toggle(pressed, 2)->isOn());
    EXPECT_EQ(slot.value("sfxEnabled", false), true);
}

TEST_F(OptionsPopUpTest, SlidingOffASwitchBeforeReleaseChangesNothing)
{
    OptionsSelectPopUp* options = openOptions();
    // A single swipe to the right from the first page wraps round to a gameplay page.
    swipe(300);
    auto* page = dynamic_cast<GameplayOptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(page, nullptr);
    auto* sound = dynamic_cast<RoundedToggleButton*>(page->getButtons().back());
    const engine::Vec2 at = centreOf(sound);
    finger(Code::BEGAN, at.x, at.y);
    // Three button heights straight up from the top row leaves every row behind, and with x
    // unchanged the carousel has no sideways movement to follow.
    finger(Code::MOVED, at.x, at.y + 3.0f * page->getButtonSize().height);
    finger(Code::ENDED, at.x, at.y + 3.0f * page->getButtonSize().height);
    EXPECT_TRUE(AudioManager::getInstance()->sfxEnabled);
    EXPECT_TRUE(sound->isOn());
    // The slot started empty, so a missing key shows that nothing was saved, not merely that the
    // value stayed the same.
    EXPECT_FALSE(GameDataManager::getInstance()->slotSave.contains("sfxEnabled"));
}

TEST_F(OptionsPopUpTest, AControllerPagesAndPressesTheSoundSwitch)
{
    useDevice(engine::DeviceProfile::Idiom::PAD);
    OptionsSelectPopUp* options = openOptions();
    // Touch managers take keys from their next update, which their scene's frame runs.
    auto controllerFrame = [&] {
        options->getTouchManager()->update(kFrame);
        for (engine::Node* page : options->getPages())
            if (auto* popUp = dynamic_cast<PopUp*>(page))
                popUp->getTouchManager()->update(kFrame);
    };
    controllerFrame();
    padKey(engine::Controller::Key::DPAD_RIGHT);
    controllerFrame();
    // Paging slides over time, so the page is read only after the slide has run and one more
    // controller frame has passed.
    run(1.0f);
    controllerFrame();
    auto* page = dynamic_cast<GameplayOptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(page, nullptr) << "right pages to the gameplay page";
    padKey(engine::Controller::Key::DPAD_UP);
    controllerFrame();
    padKey(engine::Controller::Key::BUTTON_A);
    controllerFrame();
    const bool sound = AudioManager::getInstance()->sfxEnabled;
    const bool statusBar = IOSUtilities::isStatusBarVisible();
    EXPECT_FALSE(sound) << "up reaches the top row, the sound switch; A presses it";
    EXPECT_FALSE(statusBar) << "the status-bar switch was left alone";
    // Each switch is compared with the state it stands for, so a switch that moved without its
    // setting, or the reverse, is caught. On the pad the rows are status bar at 0 and sound at 1.
    EXPECT_EQ(dynamic_cast<RoundedToggleButton*>(page->getButtons()[0])->isOn(), statusBar);
    EXPECT_EQ(dynamic_cast<RoundedToggleButton*>(page->getButtons()[1])->isOn(), sound);
}

}  // namespace
}  // namespace tilvan::test
