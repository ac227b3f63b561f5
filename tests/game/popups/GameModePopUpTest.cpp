/*
 * Checks the card's scale and accent rules as plain static functions, then drives real cards with
 * touches, frames and one drawn picture. Cards come from make, whose callback writes a "selected"
 * line into the same log that receives the sound lines. take hands that log over and empties it,
 * so each expected list also rules out whatever it does not name. The pressed look answers a touch
 * at once, while the card's own scale is read after a frame has run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/board/TileType.h"
#include "game/popups/GameModePopUp.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/popups/MenuPopUpFixture.h"

namespace tilvan::test {
namespace {

// With a card of 210 in a window of 360 the scale falls from 1 to 0.8 over |210 - 180| = 30, that
// is from 210 to 240 away. At 225 it is half-way: 1 - 0.2 * 15 / 30 = 0.9. The bump is added on
// top, whatever the distance.
TEST(GameModeCardScale, FrontPressedNeighbourAndTheHalfWindowCard)
{
    struct Case {
        float distance, card, window, bump, scale;
    };
    const Case cases[] = {
        {0.0f, 210.0f, 360.0f, 0.0f, 1.0f},      // in front
        {0.0f, 210.0f, 360.0f, 0.05f, 1.05f},    // in front, pressed
        {210.0f, 210.0f, 360.0f, 0.0f, 1.0f},    // up to one card width away
        {360.0f, 210.0f, 360.0f, 0.0f, 0.8f},    // the neighbour one spacing away
        {225.0f, 210.0f, 360.0f, 0.0f, 0.9f},    // half-way down the ramp of |210 - 180|
        {0.0f, 200.0f, 400.0f, 0.0f, 1.0f},      // the card is half the window wide: no ramp
        {200.0f, 200.0f, 400.0f, 0.05f, 1.05f},
        {200.5f, 200.0f, 400.0f, 0.0f, 0.8f},
        {1e6f, 200.0f, 400.0f, 0.05f, 0.85f},
    };
    for (const Case& c : cases) {
        const float scale = GameModePopUp::scaleAt(c.distance, c.card, c.window, c.bump);
        // A card exactly half the window wide has a ramp of length zero, where dividing by that
        // length would give infinity or NaN. The scale must step straight from 1 at 200 to 0.8 at
        // 200.5.
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_NEAR(scale, c.scale, 1e-5f) << "d " << c.distance << " W " << c.card << " w " << c.window;
    }
    // A card sliding in from one spacing away grows without a step back.
    float previous = 0.0f;
    // Steps of 3 put samples inside the ramp: 240 gives 0.8, 237 gives 0.82, and so on up to 1 at
    // 210. Starting previous at 0 lets the first sample pass.
    for (float d = 360.0f; d >= 0.0f; d -= 3.0f) {
        const float scale = GameModePopUp::scaleAt(d, 210.0f, 360.0f, 0.0f);
        EXPECT_GE(scale, previous) << d;
        previous = scale;
    }
}

// The index is a tile type's number, as colour below uses it. Casual and classic change theirs
// with the skin, so each is tried with two skins that disagree.
TEST(GameModeCardScale, AccentColourByModeAndSkin)
{
    struct Case {
        GameMode mode;
        SkinType skin;
        int index;
    };
    const Case cases[] = {
        {GameMode::tempo, SkinType::tilvan1, 1},   {GameMode::tempo, SkinType::figura2, 1},
        {GameMode::casual, SkinType::tilvan2, 2},  {GameMode::casual, SkinType::tilvan3, 3},
        {GameMode::classic, SkinType::tilvan1, 3}, {GameMode::classic, SkinType::tilvan8, 2},
        {GameMode::explore, SkinType::tilvan2, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameModePopUp::accentIndex(c.mode, c.skin), c.index) << static_cast<int>(c.mode);
}

class GameModePopUpTest : public MenuPopUpFixture {
protected:
    // A card centred in the window, so it rests at full size.
    GameModePopUp* make(GameMode mode, bool locked = false, const std::string& lockText = "")
    {
        // The mode is logged as its number, so choosing classic reads "selected 0". The skin is
        // fixed to tilvan1, and colour must use the same one.
        auto* card = new GameModePopUp();
        EXPECT_TRUE(card->init(mode, SkinType::tilvan1, tile, unit, locked, lockText,
                               [this](GameMode chosen) { log.push_back("selected " + std::to_string(static_cast<int>(chosen))); }));
        card->autorelease();
        card->setPosition(kWindowWidth / 2.0f, 320.0f);
        parent->addChild(card);
        // Needed before any touch: a card with this off ignores a tap on its centre, as the end of
        // the next test shows.
        card->setOnTop(true);
        frames(1);
        return card;
    }

    static engine::Color3B colour(int index) { return getSkinTileColor(SkinType::tilvan1, static_cast<TileType>(index)); }
};

TEST_F(GameModePopUpTest, ATouchPressesTheCardAndAReleaseInsideSelectsItsMode)
{
    GameModePopUp* card = make(GameMode::classic);
    ASSERT_EQ(card->getLevelTiles().size(), 9u) << "three level cells: shadow, fill and outline each";
    // The level tiles rest at a scale of their own, so the pressed size is 5/6 of this value
    // rather than of 1. They shrink while the card around them grows to 1.05.
    const float tileScale = card->getTileScale();
    touch(Code::BEGAN, 180, 320);
    frames(1);
    EXPECT_TRUE(card->isPressedLook());
    EXPECT_FLOAT_EQ(card->getScale(), 1.05f);
    EXPECT_NEAR(card->getLevelTiles()[0]->getScale(), tileScale * 5.0f / 6.0f, 1e-5f);
    touch(Code::ENDED, 180, 320);
    frames(1);
    EXPECT_EQ(take(), Lines{"selected 0"});
    EXPECT_FALSE(card->isPressedLook());
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(card->getLevelTiles()[0]->getScale(), tileScale);

    // Off the card and back: the press follows the finger; ending outside selects nothing.
    touch(Code::BEGAN, 180, 320);
    touch(Code::MOVED, 5, 320);
    EXPECT_FALSE(card->isPressedLook());
    // Coming back anywhere inside restores the press; it need not be the point where the touch
    // began.
    touch(Code::MOVED, 180, 330);
    EXPECT_TRUE(card->isPressedLook());
    touch(Code::MOVED, 5, 320);
    touch(Code::ENDED, 5, 320);
    EXPECT_EQ(take(), Lines{});

    // A swipe of the carousel releases the card: the touch no longer selects, even inside.
    touch(Code::BEGAN, 180, 320);
    // Unlike sliding off the card, this ends the touch for good: the later move to 185 is inside
    // and still does not bring the pressed look back.
    card->releaseButtons();
    EXPECT_FALSE(card->isPressedLook());
    touch(Code::MOVED, 185, 320);
    EXPECT_FALSE(card->isPressedLook());
    touch(Code::ENDED, 180, 320);
    EXPECT_EQ(take(), Lines{});

    // A touch that begins outside is not the card's.
    tap(5, 5);
    // Both taps are checked by the one take below, the first for its place and the second for the
    // card not being on top.
    card->setOnTop(false);
    tap(180, 320);
    EXPECT_EQ(take(), Lines{});
}

TEST_F(GameModePopUpTest, ALockedTempoCardIsDimmedAndOnlyBumpsWithTheBlockedSound)
{
    GameModePopUp* card = make(GameMode::tempo, true, "reach <b><c>Bronze III</c></b> to unlock");
    ASSERT_EQ(card->getCellFills().size(), 16u);
    for (engine::Sprite* fill : card->getCellFills()) {
        EXPECT_EQ(fill->getColor(), engine::Color3B::BLACK);
        EXPECT_EQ(fill->getOpacity(), 31);
    }
    // A locked card has neither outlines nor level tiles, where an unlocked tempo card has 16 and
    // 9.
    EXPECT_TRUE(card->getCellOutlines().empty());
    EXPECT_TRUE(card->getLevelTiles().empty());
    ASSERT_NE(card->getCaption(), nullptr);
    // The caption is hidden rather than left out, since the lock message takes its position from
    // the same spot.
    EXPECT_FALSE(card->getCaption()->isVisible());
    ASSERT_NE(card->getLockMessage(), nullptr);
    EXPECT_EQ(card->getLockMessage()->getPosition(), card->getCaption()->getPosition());
    ASSERT_NE(card->getLockIcon(), nullptr);
    EXPECT_EQ(card->getLockIcon()->getPosition(), engine::Vec2(0, 0));

    tap(180, 320);
    // The sound line alone: the callback given to make must not run for a locked card.
    EXPECT_EQ(take(), Lines{"sound 58"});

    card->onPress();
    EXPECT_EQ(take(), Lines{"sound 58"});
    EXPECT_TRUE(card->isPressedLook());
    // Seven frames stay short of 0.125 s and the eighth passes it, as at 60 frames a second: about
    // 0.117 and 0.133 s. The scale is checked one frame after the look ends.
    frames(7);
    EXPECT_TRUE(card->isPressedLook()) << "the bump lasts 0.125 s";
    EXPECT_FLOAT_EQ(card->getScale(), 1.05f);
    frames(1);
    EXPECT_FALSE(card->isPressedLook());
    frames(1);
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);
}

TEST_F(GameModePopUpTest, AnUnlockedTempoCardShowsLevelCellsAndTheBannerWhileTracksAreNew)
{
    struct Case {
        int trackCount;
        bool banner;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        // Set before make, so the card is built with this count. Three tracks still show the
        // banner and four do not, which pins the limit between them.
        stats()["tempoTrackCount"] = c.trackCount;
        GameModePopUp* card = make(GameMode::tempo);
        EXPECT_EQ(card->getBannerLabel() != nullptr, c.banner) << c.trackCount;
        EXPECT_EQ(card->getCellOutlines().size(), 16u);
        EXPECT_EQ(card->getLevelTiles().size(), 9u);
        // Plain cells are dealt colours 0, 3 and 2; the three level cells take colour 1.
        int levelColoured = 0;
        for (engine::Sprite* fill : card->getCellFills())
            levelColoured += fill->getColor() == colour(1) ? 1 : 0;
        EXPECT_GE(levelColoured, 3);
        EXPECT_TRUE(card->getCaption()->isVisible());
        // Each round's card is placed at the same point, so the old one leaves before the next is
        // added.
        card->removeFromParent();
    }
}

TEST_F(GameModePopUpTest, OneSeedDealsTheSameBoardAndTheCasualBadgesShrinkWhilePressed)
{
    auto colours = [](GameModePopUp* card) {
        std::vector<engine::Color3B> all;
        for (engine::Sprite* fill : card->getCellFills())
            all.push_back(fill->getColor());
        return all;
    };
    std::srand(11);
    GameModePopUp* first = make(GameMode::casual);
    // The deal draws from std::rand, so the seed is set again; without it the second card would
    // continue the first one's sequence and get another board.
    std::srand(11);
    GameModePopUp* second = make(GameMode::casual);
    EXPECT_EQ(colours(first), colours(second));
    EXPECT_TRUE(first->getLevelTiles().empty());

    ASSERT_EQ(second->getRankBadges().size(), 3u);
    EXPECT_FLOAT_EQ(second->getRankBadges()[0]->getContentSize().width, tile);
    EXPECT_FLOAT_EQ(second->getRankBadges()[1]->getContentSize().width, 0.75f * tile);
    EXPECT_NE(second->getBannerLabel(), nullptr) << "the experimental banner";
    touch(Code::BEGAN, 180, 320);
    // Read without running a frame: the badges shrink with the touch itself. A cancelled touch
    // must restore them just as a release would.
    EXPECT_FLOAT_EQ(second->getRankBadges()[2]->getScale(), 0.875f);
    touch(Code::CANCELLED, 180, 320);
    EXPECT_FLOAT_EQ(second->getRankBadges()[2]->getScale(), 1.0f);
}

TEST_F(GameModePopUpTest, TheCardDrawsItsBodyInTheAccentColour)
{
    GameModePopUp* card = make(GameMode::classic);
    // Without this the shadow could tint the pixel beside the card, which is expected to show the
    // bare background.
    card->setShadowVisible(false);
    const auto frame = draw({parent});
    // Holds because make centres the card at x 180 and it rests at scale 1. The two samples lie
    // two units either side of this edge, clear of any blending on the edge itself.
    const float left = 180.0f - card->getCardSize().width / 2.0f;
    const engine::Color3B body = colour(GameModePopUp::accentIndex(GameMode::classic, SkinType::tilvan1));
    EXPECT_EQ(frame.fromBottom(static_cast<int>(left + 2.0f * unit), 320), (engine::test::Pixel{body.r, body.g, body.b, 255}));
    EXPECT_EQ(frame.fromBottom(static_cast<int>(left - 2.0f * unit), 320), (engine::test::Pixel{0, 0, 255, 255}))
        << "the clear colour beside the card";
}

} // namespace
} // namespace tilvan::test
