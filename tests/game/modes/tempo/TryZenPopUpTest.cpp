/*
 * Checks the pop-up that suggests zen mode and the mode chooser it leads to. Built directly with
 * make(), its two buttons only write to the log, which suits the tests of texts and layout. Pushed
 * through the manager, they have their real effect: both note the suggestion as seen, "try later"
 * closes it, and "play now" stores zen as the track's last mode and opens the chooser above it.
 * The chooser is then tested alone, from the stored mode that selects its page to the choice it
 * writes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoModePopUp.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/popups/TryZenPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class TryZenPopUpTest : public TempoCardFixture {
protected:
    // The callbacks given here leave the save alone, so tests that look at seen() have to go
    // through pushTryZen().
    TryZenPopUp* make()
    {
        auto* popUp = new TryZenPopUp();
        EXPECT_TRUE(popUp->init([this] { log.push_back("play now"); }, [this] { log.push_back("try later"); }));
        popUp->autorelease();
        return popUp;
    }

    // Sends a real touch to the centre of the button. The button's position is relative to its
    // parent, so it is the parent that converts it to world coordinates. This hides the fixture's
    // own tap(), which takes coordinates.
    void tap(RoundedButton* button)
    {
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    // Holds for labels placed by their centre.
    static float bottomOf(const engine::Node* label)
    {
        return label->getPositionY() - label->getContentSize().height / 2.0f;
    }

    int seen() { return data->getPlayerStat(SaveKeys::seenTempoZen); }
};

TEST_F(TryZenPopUpTest, WithoutTextsItNamesZenAndKeepsTheEnglishLines)
{
    struct Case {
        nlohmann::json table;
        const char* title;
        const char* name;
        Lines bullets;
    };
    // The first table sets each text to null, so the built-in English lines have to appear. In the
    // second, every [x] gives way to the text for zen: "[x]? [x]!" with "calm" becomes "calm?
    // calm!".
    const std::vector<Case> cases{
        {{{"tempo_zen", nullptr}, {"mode_xMode", nullptr}, {"menu_tryXMode", nullptr}, {"zen_bullet1", nullptr},
          {"zen_bullet2", nullptr}, {"zen_bullet3", nullptr}},
         "try zen mode?",
         "zen mode",
         {"- relaxing gameplay", "- no locking tiles", "- no time limit"}},
        {{{"tempo_zen", "calm"}, {"mode_xMode", "[x] / [x]"}, {"menu_tryXMode", "[x]? [x]!"}, {"zen_bullet1", "- a"},
          {"zen_bullet2", "- b"}, {"zen_bullet3", "- c"}},
         "calm? calm!",
         "calm / calm",
         {"- a", "- b", "- c"}},
    };
    for (const Case& c : cases) {
        // The table has to be in place before the pop-up is built, because the labels take their
        // texts then.
        useTable(c.table);
        TryZenPopUp* popUp = make();
        EXPECT_EQ(popUp->getTitleLabel()->getString(), c.title);
        ASSERT_NE(popUp->getNameLabel(), nullptr);
        EXPECT_EQ(popUp->getNameLabel()->getString(), c.name);
        ASSERT_NE(popUp->getBulletLabel(), nullptr);
        EXPECT_EQ(popUp->getBulletLabel()->getString(), c.bullets[0] + "\n" + c.bullets[1] + "\n" + c.bullets[2]);
    }
}

TEST_F(TryZenPopUpTest, TheCoverLayersCoincideBetweenTheBulletsAndTryLater)
{
    TryZenPopUp* popUp = make();
    ASSERT_EQ(popUp->getButtons().size(), 2u);
    EXPECT_EQ(popUp->getButtons()[0]->getLabel()->getString(), LocManager::getInstance()->getText("button_playNow"));
    EXPECT_EQ(popUp->getButtons()[1]->getLabel()->getString(), LocManager::getInstance()->getText("button_tryLater"));
    RoundedButton* tryLater = popUp->getTryLaterButton();
    ASSERT_EQ(tryLater, popUp->getButtons()[1]);
    const float h = popUp->getButtonSize().height;
    const float width = popUp->getContentSize().width;
    // Halfway between the lower edge of the bullets and the upper edge of the button. With these
    // at 900 and 300, the picture's centre would be at 600.
    const float expectedY = (bottomOf(popUp->getBulletLabel()) + tryLater->getPositionY() + h / 2.0f) / 2.0f;
    // The order counts: layer 0 takes tile colour 2, layer 1 colour 1 and layer 2 colour 3.
    const std::vector<engine::Color3B> tints{popUp->getTileColor(2), popUp->getTileColor(1), popUp->getTileColor(3)};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Sprite* layer = popUp->getCoverLayers()[i];
        ASSERT_NE(layer, nullptr) << i;
        EXPECT_NEAR(layer->getPositionX(), width / 2.0f, 1e-3) << i;
        EXPECT_NEAR(layer->getPositionY(), expectedY, 1e-3) << i;
        EXPECT_NEAR(layer->getContentSize().width * layer->getScale(), width - 2.0f * popUp->getMargin(), 1e-2) << i;
        EXPECT_EQ(layer->getColor(), tints[i]) << i;
    }
    // A centred picture could still be too high for the gap, so its upper edge is checked as well,
    // with one unit of slack.
    const float pictureTop =
        expectedY + popUp->getCoverLayers()[2]->getContentSize().height * popUp->getCoverLayers()[2]->getScale() / 2.0f;
    EXPECT_LT(pictureTop, bottomOf(popUp->getBulletLabel()) + 1.0f) << "the picture stays under the bullet lines";
    // From the top: name, prompt, bullets.
    EXPECT_GT(popUp->getNameLabel()->getPositionY(), popUp->getPromptLabel()->getPositionY());
    EXPECT_GT(popUp->getPromptLabel()->getPositionY(), popUp->getBulletLabel()->getPositionY());
    EXPECT_LE(popUp->getBulletLabel()->getContentSize().width, width - 2.0f * popUp->getMargin() + 1.0f);
}

TEST_F(TryZenPopUpTest, TryLaterNotesItAsSeenAndPops)
{
    manager->pushTryZen(TempoTrackType::vesk2);
    auto* popUp = dynamic_cast<TryZenPopUp*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->isModalPopUp());
    seconds(1.0f);
    // Opening plays this sound once.
    EXPECT_EQ(takeLines("sound 124"), Lines{"sound 124"});
    // The controller's back button must neither close a modal pop-up nor count as an answer, so
    // the note stays at 0 until a button is tapped.
    padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
    EXPECT_FALSE(popUp->isClosing()) << "modal";
    EXPECT_EQ(seen(), 0);
    tap(popUp->getTryLaterButton());
    EXPECT_EQ(seen(), 1);
    // No frame has run since the tap, so the pop-up is still there to be asked.
    EXPECT_TRUE(popUp->isClosing());
}

TEST_F(TryZenPopUpTest, PlayNowOpensTheModeChooserOnZenAboveItAndItsPopIsSilent)
{
    // Stores 1, finite, as the last mode, so that the 2 found after the tap must come from "play
    // now".
    trackRecord(TempoTrackType::vesk2)[SaveKeys::lastModeSelected] = 1;
    manager->pushTryZen(TempoTrackType::vesk2);
    auto* popUp = dynamic_cast<TryZenPopUp*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr);
    seconds(1.0f);
    // Takes the opening sound out of the log, so the last check sees only what is played after the
    // chooser has gone.
    takeLines("sound 124");
    tap(popUp->getButtons()[0]);
    EXPECT_EQ(seen(), 1);
    EXPECT_EQ(trackRecord(TempoTrackType::vesk2)[SaveKeys::lastModeSelected], 2);
    auto* chooser = dynamic_cast<TempoModeSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(chooser, nullptr) << "the mode chooser opens above the suggestion";
    EXPECT_EQ(manager->getPopUps().size(), 2u);
    EXPECT_FALSE(popUp->isClosing());
    // The mode has to be stored before the chooser is built, since the chooser opens on the stored
    // one.
    EXPECT_EQ(chooser->getCurrentMode(), TempoMode::zen);
    EXPECT_EQ(chooser->getTrack(), TempoTrackType::vesk2);
    seconds(1.0f);
    // Pops only the chooser. The suggestion has stayed open beneath it and comes to the front
    // again.
    manager->popPopUp();
    seconds(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), popUp);
    EXPECT_TRUE(takeLines("sound 124").empty()) << "uncovered, it stays quiet";
}

TEST_F(TryZenPopUpTest, TheModeChooserOpensOnTheLastModeAndStoresAChoice)
{
    struct Case {
        nlohmann::json last;
        int page;
        TempoMode mode;
    };
    // The pages run against the numbers of the modes: 0, infinite, is on page 2 and 2, zen, on
    // page 0. With nothing stored, a text instead of a number, or a number out of range, the
    // chooser falls back to finite on page 1.
    const std::vector<Case> cases{{nullptr, 1, TempoMode::finite}, {0, 2, TempoMode::infinite},
                                  {1, 1, TempoMode::finite},      {2, 0, TempoMode::zen},
                                  {"zen", 1, TempoMode::finite},  {7, 1, TempoMode::finite}};
    for (const Case& c : cases) {
        nlohmann::json& record = trackRecord(TempoTrackType::tandril1);
        // `record` refers to the save itself, so assigning an empty object clears what the case
        // before left there.
        record = nlohmann::json::object();
        if (!c.last.is_null())
            record[SaveKeys::lastModeSelected] = c.last;
        auto* chooser = new TempoModeSelectPopUp();
        // Without a callback the chooser can still be built, and nothing is picked here.
        EXPECT_TRUE(chooser->init(TempoTrackType::tandril1, nullptr, 1.0f, 2.0f));
        chooser->autorelease();
        EXPECT_EQ(chooser->getCurrentIndex(), c.page) << c.last;
        EXPECT_EQ(chooser->getCurrentMode(), c.mode) << c.last;
        // There are more pages than pips, so a page number cannot serve as a pip number.
        EXPECT_EQ(chooser->getPages().size(), 6u);
        EXPECT_EQ(chooser->getPipCount(), 3);
        EXPECT_EQ(chooser->getSkinType(), getTrackInfo(TempoTrackType::tandril1).skin);
    }

    // Infinite stays locked until the record opens it.
    for (const bool open : {false, true}) {
        // Replaces the whole record. The last mode 0 makes the chooser open on the infinite card,
        // the one under test.
        trackRecord(TempoTrackType::tandril1) = {{SaveKeys::infiniteUnlocked, open}, {SaveKeys::lastModeSelected, 0}};
        Lines picks;
        auto* chooser = new TempoModeSelectPopUp();
        // The callback refers to `picks`, which lives for one round of the loop, so the press has
        // to happen within that round.
        chooser->init(TempoTrackType::tandril1,
                      [&picks](TempoMode mode, TempoTrackType track) {
                          picks.push_back(std::to_string(static_cast<int>(mode)) + " " +
                                          std::to_string(static_cast<int>(track)));
                      },
                      1.0f, 2.0f);
        chooser->autorelease();
        auto* card = dynamic_cast<TempoModePopUp*>(chooser->getCurrentPage());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getMode(), TempoMode::infinite);
        EXPECT_EQ(card->getButtons().empty(), !open) << open;
        // A locked card has no buttons, so there is nothing to press.
        if (!open)
            continue;
        card->getButtons()[0]->press(false);
        card->getButtons()[0]->release(false, card->getButtons()[0]->getParent()->localToWorld(
                                                  card->getButtons()[0]->getPosition()));
        // The mode comes first, then the track.
        EXPECT_EQ(picks, Lines{"0 " + std::to_string(static_cast<int>(TempoTrackType::tandril1))});
        // Pressing the button stores the choice besides reporting it: the track by its key for all
        // of tempo, the mode by its number in the track's own record.
        EXPECT_EQ((*data->getTempo())[SaveKeys::lastTrackSelected], getTrackInfo(TempoTrackType::tandril1).key);
        EXPECT_EQ(trackRecord(TempoTrackType::tandril1)[SaveKeys::lastModeSelected], 0);
    }
    // A node that is not a mode card has no colour of its own and gives black.
    EXPECT_EQ(TempoModeSelectPopUp::getPageColor(engine::Node::create()), engine::Color3B::BLACK);
}

}  // namespace
}  // namespace tilvan::test
