// The end of a tempo track: the mode's cover and name, the crown and the track's name, the one
// button, and a drawn card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/TrackInfo.h"
#include "game/board/TileType.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/TrackCompletedPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Each test pushes a card through the manager, as a game would, and reads the card back from the
// top of the stack. The card's getters then give the nodes to measure, while the log and the count
// of callback runs show what it did.
class TrackCompletedPopUpTest : public TempoCardFixture {
protected:
    TrackCompletedPopUp* pushCard(TempoTrackType track, TempoMode mode)
    {
        // The callback holds the fixture's this, so it may run only while the fixture is alive.
        manager->pushTrackCompleted(track, mode, [this] { ++greats; });
        // The cast gives null when the top pop-up is of another type or there is none, so callers
        // assert on the result before they use it.
        return dynamic_cast<TrackCompletedPopUp*>(manager->getTopPopUp());
    }

    // Tests compare texture pointers, not file names. That works because the cover and this helper
    // ask the one shared cache, which has to give the same texture for the same path.
    static engine::Texture2D* texture(const std::string& file)
    {
        return engine::Director::getInstance()->getTextureCache()->addImage(file);
    }

    // Counts runs of the callback, so a test can tell one run from two.
    int greats = 0;
};

TEST_F(TrackCompletedPopUpTest, ZenShowsTheZenCoverInTileThreeAndEveryOtherModeTheFiniteOneInTileTwo)
{
    // One tile index serves both the cover's tint and the mode name's colour. The value 7 lies
    // outside the three named modes and has to land on the finite row, so the choice is "zen or
    // anything else".
    const struct {
        TempoMode mode;
        const char* cover;
        const char* key;
        int tile;
    } cases[] = {
        {TempoMode::zen, "tempo-covers/tempo-zen.png", "tempo_zen", 3},
        {TempoMode::finite, "tempo-covers/tempo-finite.png", "tempo_finite", 2},
        {TempoMode::infinite, "tempo-covers/tempo-finite.png", "tempo_finite", 2},
        {static_cast<TempoMode>(7), "tempo-covers/tempo-finite.png", "tempo_finite", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cover + std::to_string(static_cast<int>(c.mode)));
        // The log is emptied before the push so that its front is the first thing this card
        // causes. Otherwise the second round would read a line left by the first.
        log.clear();
        TrackCompletedPopUp* card = pushCard(TempoTrackType::tandril1, c.mode);
        ASSERT_NE(card, nullptr);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "sound 25");
        EXPECT_TRUE(card->isModalPopUp());
        ASSERT_NE(card->getCover(), nullptr);
        EXPECT_EQ(card->getCover()->getTexture(), texture(c.cover));
        EXPECT_EQ(card->getCover()->getColor(), card->getTileColor(c.tile));
        // The scaled height has to fill the panel between its margins: with a panel 300 wide and a
        // margin of 20, the cover is drawn 260 high.
        EXPECT_NEAR(card->getCover()->getContentSize().height * card->getCover()->getScale(),
                    card->getContentSize().width - 2.0f * card->getMargin(), 0.01f);
        ASSERT_NE(card->getModeLabel(), nullptr);
        EXPECT_EQ(card->getModeLabel()->getString(), LocManager::getInstance()->getText(c.key));
        EXPECT_EQ(card->getModeLabel()->getColor(), card->getTileColor(c.tile));
        EXPECT_EQ(card->getTitleLabel()->getString(), LocManager::getInstance()->getText("tempo_trackComplete"));
        // This round's card is dismissed and given a second of frames before the next push, so the
        // rounds do not stack cards on each other.
        manager->popAllPopUps();
        run(1.0f);
    }
}

TEST_F(TrackCompletedPopUpTest, AMissingModeNameFallsBackToTheEnglishWord)
{
    // Two ways for a text to be absent: a null entry for zen and an empty string for finite. Both
    // have to end in the built-in word, not in a blank label.
    useTable({{"tempo_zen", nullptr}, {"tempo_finite", ""}});
    for (const auto& [mode, word] : {std::pair{TempoMode::zen, "zen"}, std::pair{TempoMode::finite, "finite"}}) {
        TrackCompletedPopUp* card = pushCard(TempoTrackType::vesk1, mode);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->getModeLabel(), nullptr);
        EXPECT_EQ(card->getModeLabel()->getString(), word);
        manager->popAllPopUps();
        run(1.0f);
    }
}

// The six pieces lie on one spot at the box's scale, the box above them; the name starts 2g
// right of the box, the underline spans it, and the cover sits between the underline and the
// mode name.
TEST_F(TrackCompletedPopUpTest, TheCrownNameAndCoverStandWhereTheCardPutsThem)
{
    TrackCompletedPopUp* card = pushCard(TempoTrackType::quillon1, TempoMode::finite);
    ASSERT_NE(card, nullptr);
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float h = card->getButtonSize().height;
    const SkinType skin = getTrackInfo(TempoTrackType::quillon1).skin;
    // Tile indices that colour the six pieces, in the order getCrown returns them. Entry 0 is the
    // box; indices 2 and 3 are used twice, so neighbouring pieces can share a colour.
    const int tiles[] = {2, 0, 3, 3, 1, 2};
    engine::Sprite* box = card->getCrown()[0];
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getZOrder(), 5);
    // With h = 40 and g = 2 the box is 50 wide and its centre lies at margin + 30 - 4 = margin +
    // 26. Its right edge is then at margin + 51, and the name checked below starts at margin + 55.
    EXPECT_NEAR(box->getContentSize().width * box->getScale(), 1.25f * h, 0.01f);
    EXPECT_NEAR(box->getPositionX(), card->getMargin() + 0.75f * h - 2.0f * g, 0.01f);
    EXPECT_NEAR(box->getPositionY(), card->getContentSize().height - 9.0f * g - h / 2.0f, 0.01f);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        engine::Sprite* piece = card->getCrown()[i];
        ASSERT_NE(piece, nullptr);
        // Compared exactly, not within a tolerance: the pieces are layers of one picture, and even
        // a small shift or a different scale would pull them apart.
        EXPECT_EQ(piece->getPosition(), box->getPosition());
        EXPECT_EQ(piece->getScale(), box->getScale());
        EXPECT_EQ(piece->getColor(), getSkinTileColor(skin, static_cast<TileType>(tiles[i])));
        if (i > 0) {
            EXPECT_LT(piece->getZOrder(), box->getZOrder());
        }
    }
    engine::Label* name = card->getNameLabel();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), getTrackInfo(TempoTrackType::quillon1).displayName);
    EXPECT_NEAR(name->getPositionX(), box->getPositionX() + 0.625f * h + 2.0f * g, 0.01f);
    EXPECT_EQ(name->getColor(), getSkinTileColor(skin, TileType::square));
    RectangleSprite* underline = card->getUnderline();
    ASSERT_NE(underline, nullptr);
    EXPECT_NEAR(underline->getContentSize().width, name->getContentSize().width, 0.01f);
    // The name's full height is taken off its position, so a name that wraps to more lines pushes
    // the underline further down.
    EXPECT_NEAR(underline->getPositionY(), name->getPositionY() - name->getContentSize().height, 0.01f);
    // The cover takes the middle of what is left: an underline at 300 and a mode name at 100 put
    // it at 200.
    EXPECT_NEAR(card->getCover()->getPositionY(),
                (card->getModeLabel()->getPositionY() + underline->getPositionY()) / 2.0f, 0.01f);
    EXPECT_GT(card->getModeLabel()->getPositionY(), card->getButtons()[0]->getPositionY());
}

TEST_F(TrackCompletedPopUpTest, ALongNameWrapsAtAlmostHalfThePanelAndAnUnknownTrackUsesTheFallbackRow)
{
    const std::string longName = "a very long track title that cannot possibly fit on one line";
    // The long title goes in under the track's own text key, so the label has to get it through
    // the text table.
    useTable({{"track_vesk2", longName}});
    TrackCompletedPopUp* card = pushCard(TempoTrackType::vesk2, TempoMode::zen);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->getNameLabel(), nullptr);
    // The limit is 0.55 of the panel's width with one unit to spare: on a panel 400 wide the name
    // may take up to 221.
    EXPECT_LE(card->getNameLabel()->getContentSize().width, 0.55f * card->getContentSize().width + 1.0f);
    // A single line is about one font size high, so more than two font sizes proves that the name
    // wrapped and was not merely cut or shrunk.
    EXPECT_GT(card->getNameLabel()->getContentSize().height, 2.0f * card->getFontSize());
    EXPECT_NEAR(card->getUnderline()->getContentSize().width, card->getNameLabel()->getContentSize().width, 0.01f);
    manager->popAllPopUps();
    run(1.0f);

    // An unknown value still has to give a whole card, with the name and the background of the row
    // that getTrackInfo falls back to.
    TrackCompletedPopUp* unknown = pushCard(static_cast<TempoTrackType>(9), TempoMode::finite);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getNameLabel()->getString(), getTrackInfo(static_cast<TempoTrackType>(9)).displayName);
    EXPECT_EQ(unknown->getBackgroundColor(), getSkinBackgroundColor(SkinType::tilvan1));
}

// Modal: no back button, and the swipe and the back key leave it; only its button acts, and it
// does not pop itself.
TEST_F(TrackCompletedPopUpTest, OnlyTheGreatButtonLeadsOnAndTheCardNeverPopsItself)
{
    TrackCompletedPopUp* card = pushCard(TempoTrackType::vesk3, TempoMode::zen);
    ASSERT_NE(card, nullptr);
    run(1.0f);
    EXPECT_FALSE(manager->isBackButtonShown());
    padKey(engine::Controller::BUTTON_B);
    drag(0.0f, 0.4f, 0.2f);
    run(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), card);
    ASSERT_EQ(card->getButtons().size(), 1u);
    RoundedButton* great = card->getButtons()[0];
    EXPECT_EQ(great->getLabel()->getString(), LocManager::getInstance()->getText("button_great"));
    // A node's position is given in its parent's space, so the parent converts it. Converting it
    // through the button itself would add the button's offset twice.
    const engine::Vec2 at = great->getParent()->localToWorld(great->getPosition());
    finger(Code::BEGAN, at.x, at.y);
    finger(Code::ENDED, at.x, at.y);
    run(1.0f);
    EXPECT_EQ(greats, 1);
    // The card is still on top after its callback ran, so whoever supplies the callback has to
    // dismiss it.
    EXPECT_EQ(manager->getTopPopUp(), card);
}

TEST_F(TrackCompletedPopUpTest, TheCardIsDrawnWithItsCrownUnderlineAndCover)
{
    TrackCompletedPopUp* card = pushCard(TempoTrackType::tandril2, TempoMode::zen);
    ASSERT_NE(card, nullptr);
    // Taking the card off its parent drops the parent's reference, so one is held here until the
    // release at the end. The checks between are EXPECTs, which do not return early and so cannot
    // skip that release.
    card->retain();
    card->removeFromParent();
    engine::Vec2 offset;
    const auto frame = drawCentred(card, &offset);
    // Turns a point on the card into a pixel of the frame by adding the offset that drawCentred
    // filled in, counting rows from the bottom as the card does.
    auto pixel = [&frame, &offset](const engine::Vec2& at) {
        return frame.fromBottom(static_cast<int>(offset.x + at.x), static_cast<int>(offset.y + at.y));
    };
    const SkinType skin = getTrackInfo(TempoTrackType::tandril2).skin;
    const float g = LayoutMetrics::getInstance()->gridUnit;
    EXPECT_TRUE(showsColour(pixel(engine::Vec2(2.0f * g, card->getContentSize().height / 2.0f)),
                            getSkinBackgroundColor(skin), 12));
    // The underline's position is its left end, so half its width is added to sample the middle of
    // the strip.
    const RectangleSprite* underline = card->getUnderline();
    EXPECT_TRUE(showsColour(
        pixel(underline->getPosition() + engine::Vec2(underline->getContentSize().width / 2.0f, 0.0f)),
        getSkinTileColor(skin, TileType::hexagon), 12));
    // Somewhere in the crown's square and in the cover's the masks show their tints.
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCrown()[0], getSkinTileColor(skin, TileType::circle)));
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCrown()[1], getSkinTileColor(skin, TileType::square)));
    EXPECT_TRUE(showsColourWithin(frame, offset, card->getCover(), getSkinTileColor(skin, TileType::hexagon)));
    card->release();
}

}  // namespace
}  // namespace tilvan::test
