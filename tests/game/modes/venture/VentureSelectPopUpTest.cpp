// An episode's level carousel and its cards: what each level status shows on the card and on
// its pip, the card's size and title, where the carousel opens, what play saves and reports,
// the backdrop, and a drawn frame of the pips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/board/TileType.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VenturePopUp.h"
#include "game/modes/venture/VentureSelectPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Builds single cards for the card tests and finds the carousel and its current card for the
// others.
class VentureSelectPopUpTest : public TempoCardFixture {
protected:
    // Makes a card outside any carousel. The autorelease hands the one reference from new to the
    // pool, so the caller does not release the card.
    VenturePopUp* card(int episode, int level, int status, float u, float t)
    {
        auto* made = new VenturePopUp();
        EXPECT_TRUE(made->init(episode, level, status, [this](int chosen) { played.push_back(chosen); }, u, t));
        made->autorelease();
        return made;
    }

    VentureSelectPopUp* topCarousel() { return dynamic_cast<VentureSelectPopUp*>(manager->getTopPopUp()); }
    // Gives null if the current page is not a level card.
    static VenturePopUp* currentCard(const VentureSelectPopUp* carousel)
    {
        return dynamic_cast<VenturePopUp*>(carousel->getCurrentPage());
    }

    std::vector<int> played;
};

TEST_F(VentureSelectPopUpTest, TheCardShowsWhatTheStatusAllows)
{
    // The line runs between 0 and 1: a negative status locks the card as 0 does, and the three
    // statuses above 0 show the same unlocked card.
    const struct {
        int status;
        bool locked;
    } cases[] = {{0, true}, {-1, true}, {1, false}, {2, false}, {3, false}};
    const float u = 4.0f;
    const float t = 34.5f * u;
    // With these numbers t is 138 and n is (414 - 8) / 4 = 101.5; the sizes expected below are
    // built from them.
    const float n = (3.0f * t - 2.0f * u) / 4.0f;
    for (const auto& c : cases) {
        VenturePopUp* made = card(0, 1, c.status, u, t);
        EXPECT_EQ(made->getLockSprite() != nullptr, c.locked) << c.status;
        EXPECT_EQ(made->getButtons().empty(), c.locked) << c.status;
        EXPECT_EQ(made->getTouchManager()->getTouchPointCount(), c.locked ? 0u : 1u) << "no focus target when locked";
        EXPECT_EQ(made->getNameLabel() != nullptr, !c.locked);
        EXPECT_EQ(made->getDescriptionLabel() != nullptr, !c.locked);
        // Level 1 of episode 0 has colorA 0, the square, and skin 0, so the lock and the play
        // button take the square's colour in tilvan1.
        const engine::Color3B accent = getSkinTileColor(SkinType::tilvan1, TileType::square);
        if (c.locked) {
            engine::Sprite* lock = made->getLockSprite();
            // The lock is scaled to a width and not drawn at its own size: 1.5 * (101.5 - 8) =
            // 140.25.
            EXPECT_NEAR(lock->getScale() * lock->getContentSize().width, 1.5f * (n - 2.0f * u), 1e-3f);
            EXPECT_EQ(lock->getColor(), accent);
            // The lock sits 48 below the middle of the card.
            EXPECT_NEAR(lock->getPositionY(), made->getContentSize().height / 2.0f - 12.0f * u, 1e-3f);
        } else {
            EXPECT_EQ(made->getNameLabel()->getString(), "getting there");
            EXPECT_EQ(made->getDescriptionLabel()->getString(), "classic, score 250");
            const RoundedButton* play = made->getButtons()[0];
            EXPECT_EQ(play->getLabel()->getString(), LocManager::getInstance()->getText("button_play"));
            // The button's centre is half of n above a margin of 6 * 4 = 24, so at a height of 24
            // + 50.75 = 74.75.
            EXPECT_EQ(play->getPosition(), engine::Vec2(made->getContentSize().width / 2.0f, 6.0f * u + n / 2.0f));
            EXPECT_EQ(play->getAccentLightColor(), RoundedButton::lighten(accent));
        }
    }
}

TEST_F(VentureSelectPopUpTest, TheCardsTitleSizeAndColoursComeFromTheLevel)
{
    const float u = 4.0f;
    const float t = 34.5f * u;
    // Titles count from 1 while levels count from 0. The second row is in episode 1, whose
    // skinType 5 is figura1, so it tells the level's skin from the pop-up's own.
    const struct {
        int episode;
        int level;
        const char* title;
        SkinType skin;
        TileType a;
        TileType b;
    } cases[] = {
        {0, 0, "level 1", SkinType::tilvan1, TileType::circle, TileType::triangle},
        {1, 1, "level 2", SkinType::figura1, TileType::circle, TileType::triangle},
        // No such level: an empty record draws skin 0 and tile type 0.
        {0, 11, "level 12", SkinType::tilvan1, TileType::square, TileType::square},
    };
    for (const auto& c : cases) {
        VenturePopUp* made = card(c.episode, c.level, 1, u, t);
        // 454 by 368.5 for each row, the missing level included: the size does not depend on the
        // record.
        EXPECT_NEAR(made->getContentSize().width, 113.5f * u, 1e-3f);
        EXPECT_NEAR(made->getContentSize().height, 92.125f * u, 1e-3f);
        EXPECT_EQ(made->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(made->getLevelSkin(), c.skin);
        EXPECT_EQ(made->getColorA(), c.a);
        EXPECT_EQ(made->getColorB(), c.b);
        // The card is painted in colorB and the front of the ribbon in colorA, both looked up in
        // the level's skin.
        EXPECT_EQ(made->getCardColor(), getSkinTileColor(c.skin, c.b));
        EXPECT_FALSE(made->hasOwnBackdropColor()) << "the carousel blends the colour itself";
        EXPECT_EQ(made->getSkinType(), SkinType::tilvan1) << "the card keeps pop-up skin 0";
        EXPECT_EQ(made->getRibbonFront()->getColor(), getSkinTileColor(c.skin, c.a));
        EXPECT_NEAR(made->getRibbonBack()->getPositionX(), -9.0f * u, 1e-3f);
    }
}

TEST_F(VentureSelectPopUpTest, ItOpensOnTheStartLevelOrOnLevelZero)
{
    const int count = 6;
    // A start outside 0 to 5 falls back to level 0 and not to the nearest card: 6 and 9 open level
    // 0, while 5 is still accepted.
    const struct {
        int start;
        int level;
    } cases[] = {{3, 3}, {-1, 0}, {count, 0}, {count + 3, 0}, {count - 1, count - 1}};
    for (const auto& c : cases) {
        manager->pushVentureSelect(0, c.start, nullptr);
        VentureSelectPopUp* carousel = topCarousel();
        ASSERT_NE(carousel, nullptr);
        EXPECT_EQ(carousel->getPipCount(), count);
        EXPECT_EQ(carousel->getCurrentIndex(), c.level) << c.start;
        // The index belongs to the carousel and the level to the card, so this shows that the
        // pages are in level order.
        EXPECT_EQ(currentCard(carousel)->getLevel(), c.level) << c.start;
        // The stack must be empty again before the next push; the last check of this test relies
        // on it too.
        manager->popAllPopUps();
        seconds(1.0f);
    }
    manager->pushVentureSelect(7, 0, nullptr);
    EXPECT_FALSE(manager->hasPopUps()) << "an episode without levels builds no carousel";
}

TEST_F(VentureSelectPopUpTest, PipsShowTheStatusOfTheirLevel)
{
    // These go to levels 0 to 3 of episode 1. Levels 4 and 5 get no status and count as 0, locked.
    const int statuses[] = {2, 1, 0, 3};
    for (int level = 0; level < 4; ++level)
        data->setVentureStatus(1, level, statuses[level]);
    manager->pushVentureSelect(1, 2, nullptr);
    VentureSelectPopUp* carousel = topCarousel();
    ASSERT_NE(carousel, nullptr);
    ASSERT_EQ(carousel->getPipOutlines().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        engine::Node* pip = carousel->getPipOutlines()[i];
        const int status = i < 4 ? statuses[i] : 0;
        auto* outline = dynamic_cast<engine::Sprite*>(pip->getChildByName("outline"));
        auto* crown = dynamic_cast<engine::Sprite*>(pip->getChildByName("crown"));
        ASSERT_NE(outline, nullptr);
        ASSERT_NE(crown, nullptr);
        // One ink for both sprites: white for an open level, black for a locked one.
        const engine::Color3B ink = status > 0 ? engine::Color3B::WHITE : engine::Color3B::BLACK;
        EXPECT_EQ(outline->getColor(), ink) << i;
        // The crown is tinted even while it is hidden.
        EXPECT_EQ(crown->getColor(), ink) << i;
        // With these statuses the crown shows on pips 0 and 3 only.
        EXPECT_EQ(crown->isVisible(), status > 1) << i;
        EXPECT_EQ(crown->getPositionY() - outline->getPositionY(), outline->getContentSize().height);
        // The pip has the size of its outline alone, so the crown lies outside the pip's own box.
        EXPECT_EQ(pip->getContentSize(), outline->getContentSize());
    }
    // The carousel's own tint stays on the node.
    carousel->showNextPage();
    // Pip 2 was the current one and belongs to a locked level; after the page turns, its outline
    // must still have the ink of its status.
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(carousel->getPipOutlines()[2]->getChildByName("outline"))->getColor(),
              engine::Color3B::BLACK);
}

TEST_F(VentureSelectPopUpTest, PlaySavesTheCardsSkinBeforeReportingTheLevel)
{
    // The level has to be open, since a locked card has no play button to tap.
    data->setVentureStatus(1, 2, 1);
    // The scene starts in a skin other than the card's figura1, so the change of skin can be seen.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, true);
    std::vector<std::string> heard;
    manager->pushVentureSelect(1, 2, [&heard](int level, TileType a, TileType b) {
        // The line is put together inside the callback, so it holds the saved and the current skin
        // as they are at that moment. Were the skin set after the report, the old one would stand
        // here.
        heard.push_back(std::to_string(level) + " " + std::to_string(static_cast<int>(a)) + " " +
                        std::to_string(static_cast<int>(b)) + " " +
                        GameDataManager::getInstance()->slotSave.value(SaveKeys::selectedSkin, std::string()) + " " +
                        std::to_string(static_cast<int>(LayoutMetrics::getInstance()->getCurrentSkin())));
    });
    // The tap below goes to a point in the window, so the slide must be over first.
    seconds(1.0f);
    VentureSelectPopUp* carousel = topCarousel();
    ASSERT_NE(carousel, nullptr);
    VenturePopUp* current = currentCard(carousel);
    // The backdrop takes the card's colour, not the skin of the scene.
    EXPECT_EQ(manager->getBackdrop()->getColor(), getSkinTileColor(SkinType::figura1, TileType::circle));
    EXPECT_EQ(carousel->getPageColor(current), current->getCardColor());
    // A page that is not a level card gives black.
    EXPECT_EQ(carousel->getPageColor(engine::Node::create()), engine::Color3B::BLACK);

    const RoundedButton* play = current->getButtons()[0];
    // The button's position is in its parent's space and has to be turned into window coordinates
    // for the finger.
    const engine::Vec2 at = play->getParent()->localToWorld(play->getPosition());
    finger(Code::BEGAN, at.x, at.y);
    finger(Code::ENDED, at.x, at.y);
    const std::string skinId = getSkinInfo(SkinType::figura1).id;
    // Level 2, colorA 1, colorB 2, the saved skin and the current skin, number 5.
    EXPECT_EQ(heard, std::vector<std::string>{"2 1 2 " + skinId + " 5"});
    EXPECT_EQ(manager->getTopPopUp(), carousel) << "play leaves the carousel open";
}

TEST_F(VentureSelectPopUpTest, AFrameShowsABlackPipForALockedLevelAndACrownOverACompletedOne)
{
    // Level 0 counts as completed; level 1 has no status and is locked. The carousel opens on
    // level 3, so neither of the two pips looked at is the current one.
    data->setVentureStatus(0, 0, 2);
    manager->pushVentureSelect(0, 3, nullptr);
    seconds(1.0f);
    VentureSelectPopUp* carousel = topCarousel();
    ASSERT_NE(carousel, nullptr);
    const auto frame = draw({manager});
    // Whether any pixel on the row from the pip's centre out to its edge, at dy above the centre,
    // is of the colour: the thin ring is found wherever anti-aliasing puts it.
    auto drawnBeside = [&frame](const engine::Node* pip, float dy, const engine::Color3B& colour) {
        const engine::Vec2 centre = pip->getParent()->localToWorld(pip->getPosition());
        // Half the drawn width: the content size is unscaled, so it is multiplied by the pip's
        // scale.
        const float half = 0.5f * pip->getScale() * pip->getContentSize().width;
        for (int x = static_cast<int>(centre.x); x <= static_cast<int>(centre.x + half); ++x)
            if (showsColour(frame.fromBottom(x, static_cast<int>(centre.y + dy)), colour, 24))
                return true;
        return false;
    };
    const engine::Node* completed = carousel->getPipOutlines()[0];
    const engine::Node* locked = carousel->getPipOutlines()[1];
    // The same scaling for the height, which puts the second row of samples in the middle of the
    // crown.
    const float height = completed->getScale() * completed->getContentSize().height;
    EXPECT_TRUE(drawnBeside(completed, 0.0f, engine::Color3B::WHITE));
    EXPECT_FALSE(drawnBeside(completed, 0.0f, engine::Color3B::BLACK));
    EXPECT_TRUE(drawnBeside(locked, 0.0f, engine::Color3B::BLACK));
    EXPECT_FALSE(drawnBeside(locked, 0.0f, engine::Color3B::WHITE));
    // One pip height up: the crown, white, above the completed level only.
    EXPECT_TRUE(drawnBeside(completed, height, engine::Color3B::WHITE));
    EXPECT_FALSE(drawnBeside(locked, height, engine::Color3B::WHITE));
    // The locked pip's crown would be black, so this shows that it is hidden and not merely dark.
    EXPECT_FALSE(drawnBeside(locked, height, engine::Color3B::BLACK));
}

}  // namespace
}  // namespace tilvan::test
