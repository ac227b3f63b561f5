/*
 * Checks the card of a single tempo track in its three states: open with a button that reports the
 * track, coming soon, and locked with a condition. The cards are built directly and not pushed
 * through the manager, so a test reads the named child nodes straight after init and drives the
 * button by hand. A pick ends up as a "picked" line in the fixture's shared log, next to whatever
 * else was logged, and is filtered out of it. Layout is compared with formulas built from the
 * card's own button size, font size and margin, so the checks hold at different screen sizes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/TextureCache.h"
#include "game/popups/TrackPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class TrackPopUpTest : public TempoCardFixture {
protected:
    // The card is autoreleased, so it lives until the pool is next drained; the tests use it at
    // once and run no frames in between. Init is checked with EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    TrackPopUp* make(TempoTrackType track, bool unlocked, const std::string& text = "", bool comingSoon = false)
    {
        auto* card = new TrackPopUp();
        EXPECT_TRUE(card->init(
            track, [this](TempoTrackType picked) { log.push_back("picked " + std::to_string(int(picked))); },
            unlocked, text, comingSoon));
        card->autorelease();
        return card;
    }

    void release(RoundedButton* button)
    {
        // The centre is half the button's own size, converted from the button's space to the
        // world, so that the release falls on the button.
        const engine::Vec2 centre = button->localToWorld(engine::Vec2(button->getContentSize().width / 2.0f,
                                                                      button->getContentSize().height / 2.0f));
        button->press(false);
        button->release(false, centre);
    }
};

TEST_F(TrackPopUpTest, OpenCardsShowTheirTrackAndReportItOnSelect)
{
    for (TempoTrackType track : kAllTracks) {
        SCOPED_TRACE(static_cast<int>(track));
        const TrackInfo info = getTrackInfo(track);
        TrackPopUp* card = make(track, true);
        EXPECT_EQ(card->getTrack(), track);
        EXPECT_EQ(card->getSkinType(), info.skin);
        EXPECT_EQ(card->getPanel()->getColor(), getSkinBackgroundColor(info.skin));
        EXPECT_EQ(child<engine::Label>(card, "name")->getString(), info.displayName);
        EXPECT_EQ(child<engine::Label>(card, "credit0")->getString(), info.credit);
        // The whole credit sits in one label, even when it wraps, so no second credit node may
        // exist.
        EXPECT_EQ(card->getChildByName("credit1"), nullptr);
        auto* cover = child<engine::Sprite>(card, "cover");
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->getTexture(),
                  engine::Director::getInstance()->getTextureCache()->addImage("tempo-covers/" + info.coverArt));
        EXPECT_EQ(card->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_selectTrack"));
        ASSERT_EQ(card->getButtons().size(), 1u);
        // Cleared for each track, so a pick left from the round before cannot satisfy this one.
        log.clear();
        release(card->getButtons().front());
        EXPECT_EQ(takeLines("picked"), (Lines{"picked " + std::to_string(static_cast<int>(track))}));
    }
}

TEST_F(TrackPopUpTest, OpenCardLaysTheCoverBetweenButtonAndCredit)
{
    TrackPopUp* card = make(TempoTrackType::vesk3, true);
    const float u = card->getButtonSize().height;
    const float f = card->getFontSize();
    const float unit = LayoutMetrics::getInstance()->gridUnit;
    const float side = card->getContentSize().width - 2.0f * card->getMargin();
    // Empty panel, the cover and a button's height, the row, then the name and one credit line.
    EXPECT_NEAR(card->getContentSize().height, 10.0f * unit + side + u + (u + 3.0f * unit) + u + 1.75f * f, 0.01f);
    engine::Node* credit = card->getChildByName("credit0");
    // The button's position is its centre, so half its height leads to its upper edge. With that
    // edge at 50 and the credit's lower edge at 395, the cover's centre is at 222.5.
    const engine::Vec2 top = card->getButtons().front()->getPosition() + engine::Vec2(0.0f, u / 2.0f);
    const engine::Vec2 bottom(card->getContentSize().width / 2.0f,
                              credit->getPositionY() - credit->getContentSize().height / 2.0f);
    EXPECT_NEAR(card->getChildByName("cover")->getPositionY(), (top.y + bottom.y) / 2.0f, 0.01f);
    EXPECT_LE(fontSizeOf(credit), 0.75f * f);
}

TEST_F(TrackPopUpTest, LongCreditsWrapAndShrinkToTheNameSize)
{
    useTable({{"track_vesk1", "v"}});
    TrackPopUp* plain = make(TempoTrackType::vesk1, true);
    auto* credit = child<engine::Label>(plain, "credit0");
    const float limit = plain->getFontSize();
    EXPECT_LE(credit->getContentSize().height, limit + 0.5f);
    // A quarter of a tile joins the margins taken off the credit's width: a panel 300 wide, a
    // margin of 20 and s = 10 leave 300 - (50 + 10) = 240.
    const float s = LayoutMetrics::getInstance()->getTileSize(4) / 4.0f;
    EXPECT_LE(credit->getContentSize().width,
              plain->getContentSize().width - (2.5f * plain->getMargin() + s) + 0.5f);
}

TEST_F(TrackPopUpTest, ComingSoonCardTintsTheBlankCoverAndOffersNothing)
{
    // The card is both locked and coming soon, and the coming-soon look wins: the text goes to its
    // own label, not to a lock's condition.
    TrackPopUp* card = make(TempoTrackType::quillon1, false, "next season", true);
    EXPECT_TRUE(card->getButtons().empty());
    auto* blank = child<engine::Sprite>(card, "cover");
    auto* overlay = child<engine::Sprite>(card, "coverOverlay");
    auto* icon = child<engine::Sprite>(card, "comingSoonIcon");
    engine::Node* label = card->getChildByName("comingSoonLabel");
    engine::Node* text = card->getChildByName("comingSoonText");
    // All five nodes are read through pointers below, so the test has to stop here if one is
    // absent.
    ASSERT_TRUE(blank && overlay && icon && label && text);
    EXPECT_EQ(blank->getColor(), card->getTileColor(2));
    // A white tint leaves a sprite's own colours as they are, so the overlay keeps its look on top
    // of the tinted blank.
    EXPECT_EQ(overlay->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(icon->getColor(), card->getTileColor(0));
    EXPECT_EQ(child<engine::Label>(card, "comingSoonText")->getString(), "next season");
    EXPECT_EQ(blank->getPosition(), overlay->getPosition());
    // The icon sits between the text and the label, nearer the label than the covers.
    EXPECT_GT(icon->getPositionY(), text->getPositionY());
    EXPECT_LT(icon->getPositionY(), label->getPositionY());
    EXPECT_GT(icon->getPositionY(), blank->getPositionY());
    EXPECT_NEAR(text->getPositionY(), 2.0f * card->getMargin(), 0.01f);
}

TEST_F(TrackPopUpTest, LockedCardShowsTheConditionUnderTheLock)
{
    TrackPopUp* card = make(TempoTrackType::vesk2, false, "reach <b>gold</b>");
    EXPECT_TRUE(card->getButtons().empty());
    engine::Node* label = card->getChildByName("lockedLabel");
    engine::Node* reason = card->getChildByName("lockReason");
    engine::Node* lock = card->getChildByName("lock");
    ASSERT_TRUE(label && reason && lock);
    // The lock takes the exact midpoint of the two texts: a label at height 200 and a condition at
    // 100 put it at 150.
    EXPECT_EQ(lock->getPosition(), (label->getPosition() + reason->getPosition()) * 0.5f);
    EXPECT_EQ(card->getChildByName("cover"), nullptr);
}

}  // namespace
}  // namespace tilvan::test
