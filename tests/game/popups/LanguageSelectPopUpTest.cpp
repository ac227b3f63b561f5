/*
 * Drives the language chooser through its real pop-up manager, touch input and save file, and
 * checks which card it opens on, how the cards are labelled and what a tap changes. The fixture
 * clears the locale variables, gives the game data a fresh instance and swaps the scene routes for
 * recorders. Tests open the chooser, find cards by their fixed number and tap them, then look at
 * the language manager, the slot save and the recorded routes. These singletons and the process
 * environment outlive each test, so variables must be set before the language is chosen, and
 * teardown puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/LabelType.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/popups/LanguagePopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/RoundedButton.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

// Cleared before each test so that the locale of the machine running it cannot decide which card
// opens.
const char* const kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

class LanguageSelectPopUpTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        // When the base fixture skips, nothing below has been set up; TearDown makes the same
        // check before undoing it.
        if (::testing::Test::IsSkipped())
            return;
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv may not survive later changes to
            // the environment. An empty optional records "was not set", which differs from set but
            // empty.
            savedLocale[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        // The cloud request of the chooser goes to a store of the test's own.
        LaunchOptions options = LaunchOptions::current();
        options.cloudStorePath = popUpsData() + "cloud-store.sqlite";
        LaunchOptions::setCurrent(options);
        // Saving starts once a slot has been loaded, as at start-up.
        GameDataManager::destroyInstance();
        GameDataManager::getInstance()->loadSlotSave();
        // Starts with no stored choice, so a "language" entry found later was written by the test
        // itself.
        GameDataManager::getInstance()->slotSave.erase("language");
        // The director's scene stack is shared by every test: the scenes the switch asks for
        // are only noted (the menu scene's own tests follow a switch into the new menu).
        SceneRoutes::Table table;
        // The flags are recorded as digits, so a call with both false becomes "menu 0 0". A null
        // scene is returned because only the request matters.
        table.menu = [this](bool fromLaunch, bool showLogos) {
            routesTaken.push_back("menu " + std::to_string(fromLaunch) + " " + std::to_string(showLogos));
            return nullptr;
        };
        table.tutorial = [this](int variant, bool classicScript) {
            routesTaken.push_back("tutorial " + std::to_string(variant) + " " + std::to_string(classicScript));
            return nullptr;
        };
        routes = std::make_unique<SceneRoutes::Substitution>(std::move(table));
    }

    void TearDown() override
    {
        if (!::testing::Test::IsSkipped()) {
            // The route lambdas capture this fixture and write to routesTaken, so the substitution
            // goes first, while both still exist.
            routes.reset();
            for (const auto& [name, value] : savedLocale) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            // Comes after the environment is restored and leaves the shared language manager on a
            // fixed language, whatever the test chose.
            LocManager::getInstance()->setLanguage("en");
        }
        PopUpFixture::TearDown();
    }

    LanguageSelectPopUp* openChooser()
    {
        manager->pushLanguageSelect();
        auto* chooser = dynamic_cast<LanguageSelectPopUp*>(manager->getTopPopUp());
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value; a
        // failed cast therefore reaches the caller as null.
        EXPECT_NE(chooser, nullptr);
        seconds(1.0f);
        return chooser;
    }

    // Turns a fixed card number into its slot in the rotated list. With 18 pages and page 3
    // current, card 3 is in slot 0 and card 0 in slot (0 + 18 - 3) % 18 = 15. The size is added
    // before subtracting because the unsigned difference would otherwise wrap below zero.
    static LanguagePopUp* card(const LanguageSelectPopUp* chooser, std::size_t number)
    {
        // The page list is rotated so the current page comes first.
        const auto& pages = chooser->getPages();
        const std::size_t current = static_cast<std::size_t>(chooser->getCurrentIndex());
        return dynamic_cast<LanguagePopUp*>(pages[(number + pages.size() - current) % pages.size()]);
    }

    // Taps the card's first button through the touch path instead of calling its handler. The
    // button's position is relative to its parent, hence the conversion to world coordinates; both
    // touches land on the same point to make a tap.
    void select(LanguagePopUp* card)
    {
        RoundedButton* button = card->getButtons().front();
        const engine::Vec2 at = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }

    std::map<std::string, std::optional<std::string>> savedLocale;
    std::unique_ptr<SceneRoutes::Substitution> routes;
    std::vector<std::string> routesTaken;
};

TEST_F(LanguageSelectPopUpTest, OpensOnTheCardOfTheLanguageInUse)
{
    struct Case {
        const char* variable;
        const char* value;
        const char* chosen;
        int page;
        const char* name;
    };
    // With no choice made, LANG alone leaves the device card in front, while LANGUAGE=de brings up
    // card 2. In the last case an explicit choice wins over the environment. A null name skips the
    // name check.
    for (const Case& c : {Case{"LANG", "de_DE.UTF-8", "", 0, nullptr}, Case{"LANGUAGE", "de", "", 2, "deutsch"},
                          Case{"LANG", "de_DE.UTF-8", "zh-Hant", 17, "繁體中文"}}) {
        setenv(c.variable, c.value, 1);
        LocManager::getInstance()->setLanguage(c.chosen);
        LanguageSelectPopUp* chooser = openChooser();
        EXPECT_EQ(chooser->getCurrentIndex(), c.page) << c.value << " " << c.chosen;
        EXPECT_EQ(chooser->getPipCount(), 18);
        auto* current = dynamic_cast<LanguagePopUp*>(chooser->getCurrentPage());
        ASSERT_NE(current, nullptr);
        if (c.name != nullptr) {
            EXPECT_EQ(current->getNameLabel()->getString(), c.name);
        }
        manager->popPopUp();
        seconds(1.0f);
        // Otherwise LANG from the first case would still be set during the second.
        unsetenv(c.variable);
    }
}

TEST_F(LanguageSelectPopUpTest, CardsFollowTheCodesWithEachNameInAFontThatHasIt)
{
    LocManager::getInstance()->setLanguage("en");
    LanguageSelectPopUp* chooser = openChooser();
    ASSERT_EQ(chooser->getPages().size(), 18u);
    EXPECT_EQ(chooser->getCurrentIndex(), 3) << "english (us)";
    EXPECT_EQ(card(chooser, 0)->getCode(), "");
    EXPECT_EQ(card(chooser, 0)->getNameLabel()->getString(), LocManager::getInstance()->getText("menu_systemLanguage"));
    // Card 0 is the device card with the empty code, so the table's entries start at 1.
    std::size_t number = 1;
    for (const auto& [code, name] : LanguageSelectPopUp::languageTable()) {
        LanguagePopUp* each = card(chooser, number++);
        EXPECT_EQ(each->getCode(), code);
        EXPECT_EQ(each->getNameLabel()->getString(), name);
        EXPECT_EQ(each->getNameLabel()->getLabelType() == engine::LabelType::TTF, !LocManager::isCjkOrArabic(code))
            << code << " while English is in use";
    }
    // Before card 0 comes card 17.
    chooser->showPreviousPage();
    seconds(1.0f);
    chooser->showPreviousPage();
    seconds(1.0f);
    chooser->showPreviousPage();
    seconds(1.0f);
    chooser->showPreviousPage();
    seconds(1.0f);
    // Four steps back from page 3 pass 2, 1 and 0, then wrap to 17.
    EXPECT_EQ(chooser->getCurrentIndex(), 17);
    EXPECT_EQ(dynamic_cast<LanguagePopUp*>(chooser->getCurrentPage())->getCode(), "zh-Hant");
    EXPECT_EQ(chooser->getPageColor(chooser->getCurrentPage()),
              chooser->getPageColor(card(chooser, 0)));
    EXPECT_EQ(chooser->getPageColor(nullptr), engine::Color3B::BLACK);

    manager->popPopUp();
    seconds(1.0f);
    // The chooser is closed and opened again so that its cards are built with Japanese in use.
    LocManager::getInstance()->setLanguage("ja");
    chooser = openChooser();
    EXPECT_EQ(card(chooser, 2)->getNameLabel()->getLabelType(), engine::LabelType::TTF) << "deutsch under Japanese";
    EXPECT_EQ(card(chooser, 9)->getNameLabel()->getLabelType(), engine::LabelType::SYSTEM_FONT);
    EXPECT_EQ(card(chooser, 0)->getNameLabel()->getLabelType(), engine::LabelType::SYSTEM_FONT)
        << "the device card is written in the language in use";
}

TEST_F(LanguageSelectPopUpTest, SelectingSwitchesStoresSavesAndRebuildsTheScene)
{
    GameDataManager* data = GameDataManager::getInstance();
    const std::string slotFile = GameDataManager::getSlotFileName(data->activeSlot);
    LocManager::getInstance()->setLanguage("en");
    struct Case {
        std::size_t card;
        std::string stored;
        std::string inUse;
    };
    // Set after English was chosen, this only matters for card 0, whose empty code must then
    // resolve to "fr".
    setenv("LANGUAGE", "fr", 1);
    const std::string englishTitle = LocManager::getInstance()->getText("menu_selectLanguage");
    // Card 9 is tapped twice so that the second round selects the language already in use.
    for (const Case& c : {Case{9, "ja", "ja"}, Case{9, "ja", "ja"}, Case{0, "", "fr"}}) {
        LanguageSelectPopUp* chooser = openChooser();
        routesTaken.clear();
        // Built after a switch, the cards speak the language chosen.
        EXPECT_EQ(card(chooser, 1)->getTitleLabel()->getString(),
                  LocManager::getInstance()->getText("menu_selectLanguage"));
        select(card(chooser, c.card));
        EXPECT_EQ(LocManager::getInstance()->getLanguage(), c.inUse);
        // The "unset" fallback tells a missing entry from the empty string that the device card
        // stores.
        EXPECT_EQ(data->slotSave.value("language", std::string("unset")), c.stored);
        // Read back from disk, so a change made only in memory would fail here.
        EXPECT_EQ(GameDataManager::loadJsonFromWritablePath(slotFile).value("language", std::string("unset")),
                  c.stored)
            << "written to the slot file";
        EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"}) << "also when the language is the one in use";
        if (c.inUse == "ja") {
            EXPECT_NE(LocManager::getInstance()->getText("menu_selectLanguage"), englishTitle);
        }
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

TEST_F(LanguageSelectPopUpTest, ARestartKeepsTheChoice)
{
    LanguageSelectPopUp* chooser = openChooser();
    select(card(chooser, 10));  // ko
    // Drops the data held in memory, so the code can only come back from the slot file.
    GameDataManager::destroyInstance();
    std::string applied;
    GameDataManager* data = GameDataManager::getInstance();
    GameDataManager::SlotObservers observers = data->getSlotObservers();
    // Only this observer is replaced, the others being kept from the current set. It has to be in
    // place before loadSlotSave, which reports the stored code through it.
    observers.languageLoaded = [&](const std::string& code) { applied = code; };
    data->setSlotObservers(observers);
    data->loadSlotSave();
    EXPECT_EQ(applied, "ko");
}

TEST_F(LanguageSelectPopUpTest, CardNamesInOtherScriptsDrawGlyphs)
{
    LocManager::getInstance()->setLanguage("en");
    LanguageSelectPopUp* chooser = openChooser();
    const std::map<std::string, std::size_t> cards{{"ar", 1}, {"ja", 9}, {"ko", 10}, {"zh-Hans", 16}, {"zh-Hant", 17}};
    for (const auto& [code, number] : cards) {
        engine::Label* name = card(chooser, number)->getNameLabel();
        ASSERT_NE(name, nullptr) << code;
        // Drawn alone at its place on the card, over the clear colour.
        const auto frame = draw({name});
        const engine::Vec2 centre = name->getPosition();
        const engine::Size size = name->getContentSize();
        ASSERT_GT(size.width, 0.0f) << code;
        int lit = 0;
        // Scans the label's box, taking its position as the centre: a width of 100 around x = 200
        // covers 150 to 249.
        for (int y = static_cast<int>(centre.y - size.height / 2); y < static_cast<int>(centre.y + size.height / 2); ++y)
            for (int x = static_cast<int>(centre.x - size.width / 2); x < static_cast<int>(centre.x + size.width / 2);
                 ++x) {
                const auto pixel = frame.fromBottom(x, y);
                // Counts pixels that differ from a strong blue background: (0, 0, 255) adds 0,
                // white adds 1 through its red and green.
                lit += pixel[0] > 40 || pixel[1] > 40 || pixel[2] < 200 ? 1 : 0;
            }
        EXPECT_GT(lit, 40) << code << " draws its glyphs";
    }
}

}  // namespace
}  // namespace tilvan::test
