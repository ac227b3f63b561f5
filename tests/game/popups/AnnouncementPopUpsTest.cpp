/*
 * Checks two announcement pop-ups: one for a new high score, one for an unlocked skin. Most checks
 * read labels, colours and positions straight after init, without showing the pop-up; only the
 * skin announcement is pushed to the manager, so that its buttons can be tapped. Sounds and
 * callbacks are observed as lines in a log that is drained before each step of interest, so a
 * check sees only what that step added. The access point requests sit in a shared leaderboard
 * manager and are removed again by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/ArtifactTile.h"
#include "game/board/TileType.h"
#include "game/popups/RankUpHighScorePopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class AnnouncementPopUpsTest : public TempoCardFixture {
protected:
    // Begins and ends the touch at the button's centre, converted from its parent's space to world
    // points, so the pop-up must already be on screen and at rest.
    void tap(RoundedButton* button)
    {
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    static std::string label(const RoundedButton* button) { return button->getLabel()->getString(); }
};

TEST_F(AnnouncementPopUpsTest, TheHighScoreIsMirroredWithItsPromptAndWrapsALongPrompt)
{
    struct Case {
        const char* prompt;
        int score;
    };
    // Held in a named string because the case below keeps only a pointer to its characters.
    const std::string longPrompt =
        "a brand new high score, the best this slot has ever seen, well above every run before it";
    // Zero means not measured yet: the first pass stores the short prompt's height and the second
    // compares against it, so the short case has to come first.
    float shortHeight = 0.0f;
    for (const Case& c : {Case{"new high score", 545}, Case{longPrompt.c_str(), 1234567}}) {
        // The table is replaced before init, so that the prompt label is made from this case's
        // words.
        useTable({{"prompt_newHighScore", c.prompt}});
        auto* popUp = new RankUpHighScorePopUp();
        ASSERT_TRUE(popUp->init(SkinType::tilvan3, c.score, nullptr));
        popUp->autorelease();
        engine::Label* prompt = popUp->getPromptLabel();
        engine::Label* score = popUp->getScoreLabel();
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(score->getString(), std::to_string(c.score)) << "plain digits";
        const engine::Vec2 p = popUp->getMirrorPoint();
        // The prompt's centre is as far above the mirror point as the score's is below it. That
        // distance is half the prompt's height plus a margin: a prompt 40 high with a margin of 24
        // puts them at +44 and -44, and one 120 high at +84 and -84, so a wrapped prompt pushes
        // the score down too.
        EXPECT_NEAR(prompt->getPositionY() - p.y, p.y - score->getPositionY(), 1e-3) << c.prompt;
        EXPECT_NEAR(prompt->getPositionX(), score->getPositionX(), 1e-3);
        EXPECT_NEAR(prompt->getPositionY() - p.y, prompt->getContentSize().height / 2.0f + popUp->getMargin(), 1e-3);
        EXPECT_LE(prompt->getContentSize().width, popUp->getContentSize().width - 2.0f * popUp->getMargin() + 1.0f);
        if (shortHeight == 0.0f) {
            shortHeight = prompt->getContentSize().height;
        } else {
            EXPECT_GT(prompt->getContentSize().height, 1.5f * shortHeight) << "the long prompt wraps";
        }
        EXPECT_GT(score->getPositionY(), popUp->getButtons()[0]->getPositionY()) << "the score above Next";
        EXPECT_FALSE(popUp->isModalPopUp());
        EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_rankedUp"));
    }
}

TEST_F(AnnouncementPopUpsTest, TheHighScoreKeepsItsAccessPointRequestUntilDestroyed)
{
    LeaderboardManager* leaderboard = LeaderboardManager::instance();
    engine::Node* earlier = engine::Node::create();
    // Runs once with an older request to hide underneath and once with none. The pop-up's own
    // request wins while it exists, and both passes must end hidden.
    for (const bool earlierAsks : {true, false}) {
        if (earlierAsks)
            leaderboard->requestAccessPoint(false, earlier);
        auto* popUp = new RankUpHighScorePopUp();
        ASSERT_TRUE(popUp->init(SkinType::tilvan1, 545, nullptr));
        // Drops whatever init logged, so the next check sees only the activation.
        take();
        popUp->setActive(true);
        EXPECT_EQ(take(), Lines{"sound 124"});
        EXPECT_TRUE(leaderboard->isAccessPointRequested());
        popUp->setActive(false);
        EXPECT_TRUE(leaderboard->isAccessPointRequested()) << "covered, it still asks";
        popUp->setActive(true);
        EXPECT_TRUE(take().empty()) << "the arrival sound plays once";
        EXPECT_TRUE(leaderboard->isAccessPointRequested());
        // This pop-up was never autoreleased, so giving up the creating reference destroys it
        // here, before the next check, and its request goes with it.
        popUp->release();
        EXPECT_FALSE(leaderboard->isAccessPointRequested())
            << (earlierAsks ? "the earlier request to hide decides again" : "no request left: hidden");
        // The leaderboard manager is shared, so the older request must not leak into the next pass
        // or another test.
        leaderboard->removeAccessPointRequest(earlier);
    }
}

TEST_F(AnnouncementPopUpsTest, TheSkinAnnouncementHasOneOrTwoButtonsAndWearsTheSkin)
{
    // A skin other than the announced one is current, so the colour checks can tell which of the
    // two the pop-up wears.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
    const SkinType announced = SkinType::tilvan3;
    LocManager* loc = LocManager::getInstance();
    // Labels and accents run in button order; the accents are tile type values whose colour in the
    // announced skin is expected, lightened, on the button.
    struct Case {
        bool second;
        Lines labels;
        std::vector<int> accents;
    };
    const std::vector<Case> cases{
        {true, {loc->getText("button_applyNow"), loc->getText("button_tryLater")}, {3, 2}},
        {false, {loc->getText("button_great")}, {3}},
    };
    std::vector<float> tileRows;
    for (const Case& c : cases) {
        auto* popUp = new SkinUnlockedPopUp();
        // An empty second callback is what leaves out the second button. The lambda is wrapped
        // explicitly because a bare lambda and nullptr have no common type in a conditional
        // expression.
        ASSERT_TRUE(popUp->init(announced, [this] { log.push_back("first"); },
                                c.second ? std::function<void()>([this] { log.push_back("second"); }) : nullptr));
        popUp->autorelease();
        ASSERT_EQ(popUp->getButtons().size(), c.labels.size());
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            EXPECT_EQ(label(popUp->getButtons()[i]), c.labels[i]);
            EXPECT_EQ(popUp->getButtons()[i]->getAccentLightColor(),
                      RoundedButton::lighten(getSkinTileColor(announced, static_cast<TileType>(c.accents[i]))));
        }
        EXPECT_EQ(popUp->getPanel()->getColor(), getSkinBackgroundColor(announced));
        EXPECT_EQ(popUp->getTitleLabel()->getString(), loc->getText("prompt_skinUnlocked"));
        ASSERT_NE(popUp->getNameLabel(), nullptr);
        EXPECT_EQ(popUp->getNameLabel()->getString(), getSkinInfo(announced).displayName);
        EXPECT_EQ(popUp->getNameLabel()->getColor(), getSkinForegroundColor(announced));

        const std::vector<ArtifactTile*>& tiles = popUp->getSampleTiles();
        ASSERT_EQ(tiles.size(), 4u);
        const std::vector<TileType> types{TileType::circle, TileType::square, TileType::triangle, TileType::hexagon};
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i]->getType(), types[i]);
            EXPECT_EQ(tiles[i]->getNumber(), 2);
            EXPECT_FLOAT_EQ(tiles[i]->getPositionY(), tiles[0]->getPositionY());
            // Tiles stand one button height apart, starting at the margin: with a margin of 24 and
            // a height of 60 they are at 24, 84, 144 and 204.
            EXPECT_NEAR(tiles[i]->getPositionX(), popUp->getMargin() + static_cast<float>(i) * popUp->getButtonSize().height,
                        1e-3);
        }
        EXPECT_GT(popUp->getNameLabel()->getPositionY(), tiles[0]->getPositionY() + popUp->getButtonSize().height);
        EXPECT_GT(tiles[0]->getPositionY(), popUp->getButtons().back()->getPositionY());
        tileRows.push_back(tiles[0]->getPositionY());

        manager->pushPopUp(popUp, 0);
        seconds(1.0f);
        // Clears what the arrival logged before the buttons are tapped.
        take();
        for (RoundedButton* button : popUp->getButtons())
            tap(button);
        // Each tap logs one line, so the total must match the number of buttons, two or one.
        EXPECT_EQ(takeLines("first").size() + takeLines("second").size(), c.labels.size());
        EXPECT_FALSE(popUp->isClosing()) << "a button pops nothing by itself";
        // The buttons leave the pop-up open, so the test closes it itself before the next case is
        // pushed.
        manager->popPopUp();
        seconds(1.0f);
    }
    auto* sample = new SkinUnlockedPopUp();
    // Serves only to read the button height and margin, so it needs no callbacks and is never
    // shown.
    ASSERT_TRUE(sample->init(announced, nullptr, nullptr));
    sample->autorelease();
    // Entry 0 is the two-button case and entry 1 the single one. With a height of 60 and a margin
    // of 24 the tiles sit 72 higher when there are two buttons.
    EXPECT_NEAR(tileRows[0] - tileRows[1], sample->getButtonSize().height + sample->getMargin() / 2.0f, 1e-3)
        << "two buttons lift the tiles one row";
}

}  // namespace
}  // namespace tilvan::test
