/*
 * Builds mode cards directly, without the chooser around them, and checks their look, layout,
 * texts and play button against the mode, track and availability handed to init. The cards come
 * from the factory of the test class, whose callback writes the picked track into the log that the
 * tap test reads back. Stored records and translations have to be set before a card is built,
 * because the tests read the card as init left it. Expected positions and colours mostly come from
 * the card's own getters, so they follow the layout and the skins instead of fixed pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/board/GameMode.h"
#include "game/modes/tempo/TempoModePopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class TempoModePopUpTest : public TempoCardFixture {
protected:
    // The card goes to the autorelease pool, so a test that taps it must first give it a parent.
    // The callback logs the track as its enum number and captures the fixture, which outlives the
    // card's use in the test.
    TempoModePopUp* make(TempoMode mode, TempoTrackType track, bool available = true,
                         const std::string& reason = "")
    {
        auto* card = new TempoModePopUp();
        card->init(10.0f, 20.0f, mode, track, GameMode::tempo,
                   [this](TempoTrackType picked) { log.push_back("picked " + std::to_string(int(picked))); },
                   available, reason, false, "");
        card->autorelease();
        return card;
    }

    // Joins the text pieces of a rich text in order, so markup is gone and only the visible words
    // remain; other kinds of element are skipped. A null node or one of another type gives an
    // empty string, because the casts yield null. A missing node therefore reads like an empty
    // text, and tests that care check the node as well.
    static std::string textOf(const engine::Node* node)
    {
        std::string text;
        if (const auto* rich = dynamic_cast<const engine::ui::RichText*>(node)) {
            for (const engine::ui::RichElement* element : rich->getElements())
                if (const auto* piece = dynamic_cast<const engine::ui::RichElementText*>(element))
                    text += piece->getText();
        } else if (const auto* label = dynamic_cast<const engine::Label*>(node)) {
            text = label->getString();
        }
        return text;
    }

    // The cover check compares pointers, which works because the cache hands back the same texture
    // for a file the card has already loaded.
    static engine::Texture2D* texture(const std::string& file)
    {
        return engine::Director::getInstance()->getTextureCache()->addImage(file);
    }
};

TEST_F(TempoModePopUpTest, EachModeShowsItsCoverTintAndRecord)
{
    // Both values are stored on the same track, so a card that picks the other mode's record shows
    // the wrong number, and the zen card has to leave out values that do exist.
    trackRecord(TempoTrackType::vesk2) = {{"infiniteHighScore", 4521}, {"finiteProgress", 87}};
    struct Case {
        TempoMode mode;
        const char* cover;
        int tint;
        std::string record;
    };
    // The last row casts 5, a value no other row uses. Such a card keeps 5 as its mode but takes
    // the cover, tint and record line of finite.
    const std::vector<Case> cases{
        {TempoMode::infinite, "tempo-covers/tempo-infinite.png", 1, "high score: 4521"},
        {TempoMode::finite, "tempo-covers/tempo-finite.png", 2, "best run: 87%"},
        {TempoMode::zen, "tempo-covers/tempo-zen.png", 3, ""},
        {static_cast<TempoMode>(5), "tempo-covers/tempo-finite.png", 2, "best run: 87%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TempoModePopUp* card = make(c.mode, TempoTrackType::vesk2);
        EXPECT_EQ(card->getMode(), c.mode);
        EXPECT_EQ(card->getTrack(), TempoTrackType::vesk2);
        auto* cover = child<engine::Sprite>(card, "cover");
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->getTexture(), texture(c.cover));
        EXPECT_EQ(cover->getColor(), card->getTileColor(c.tint));
        // The cover fills the panel's width less one margin on each side. Its height must come to
        // the same length after scaling, so the unscaled size of the image does not matter.
        const float side = card->getContentSize().width - 2.0f * card->getMargin();
        EXPECT_NEAR(cover->getContentSize().height * cover->getScaleY(), side, 0.01f);
        engine::Node* record = card->getChildByName("recordLine");
        // Zen has no record node at all, rather than one with an empty text, so presence is
        // compared before the text is read.
        EXPECT_EQ(record != nullptr, !c.record.empty());
        if (record != nullptr) {
            EXPECT_EQ(textOf(record), c.record);
        }
        EXPECT_EQ(textOf(card->getChildByName("trackLine")),
                  "track: " + getTrackInfo(TempoTrackType::vesk2).displayName);
        ASSERT_EQ(card->getButtons().size(), 1u);
        EXPECT_EQ(card->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_selectMode"));
    }
}

TEST_F(TempoModePopUpTest, RecordLineSitsAtTheCursorAndTheCoverBetweenDescriptionAndTrackLine)
{
    for (TempoMode mode : {TempoMode::infinite, TempoMode::zen}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TempoModePopUp* card = make(mode, TempoTrackType::vesk1);
        const RoundedButton* play = card->getButtons().front();
        // One row above the play button is a button height plus half a margin. The first line of
        // text above the button is centred there.
        const float row = card->getButtonSize().height + card->getMargin() / 2.0f;
        const engine::Vec2 firstFree = play->getPosition() + engine::Vec2(0.0f, row);
        engine::Node* trackLine = card->getChildByName("trackLine");
        ASSERT_NE(trackLine, nullptr);
        // Without a record line the track line moves down into the free place. With one it stands
        // a font size higher, so the two lines do not overlap.
        if (mode == TempoMode::zen) {
            EXPECT_EQ(card->getChildByName("recordLine"), nullptr);
            EXPECT_EQ(trackLine->getPosition(), firstFree);
        } else {
            EXPECT_EQ(card->getChildByName("recordLine")->getPosition(), firstFree);
            EXPECT_EQ(trackLine->getPosition(), firstFree + engine::Vec2(0.0f, card->getFontSize()));
        }
        const engine::Vec2 description = card->getChildByName("modeDescription")->getPosition();
        // The cover is centred between its two neighbours. With the description in place, a track
        // line that is one font size higher lifts the cover by half of that.
        const engine::Vec2 expected = (description + trackLine->getPosition()) * 0.5f;
        EXPECT_NEAR(card->getChildByName("cover")->getPositionX(), expected.x, 0.01f);
        EXPECT_NEAR(card->getChildByName("cover")->getPositionY(), expected.y, 0.01f);
        EXPECT_NEAR(description.y, card->getChildByName("modeTitle")->getPositionY() -
                                       card->getButtonSize().height / 2.0f, 0.01f);
    }
}

TEST_F(TempoModePopUpTest, AbsentRecordsReadAsZeroAndEveryPlaceholderIsFilled)
{
    // The first text repeats the placeholder, to show that each occurrence is replaced. The second
    // has none and must come out unchanged, even with 40 stored as progress.
    useTable({{"tempo_highScoreX", "[x] points, [x] at best"}, {"tempo_bestRunX", "no number here"}});
    EXPECT_EQ(textOf(make(TempoMode::infinite, TempoTrackType::vesk3)->getChildByName("recordLine")),
              "0 points, 0 at best");
    trackRecord(TempoTrackType::vesk3)["finiteProgress"] = 40;
    EXPECT_EQ(textOf(make(TempoMode::finite, TempoTrackType::vesk3)->getChildByName("recordLine")),
              "no number here");
    // A value of the wrong kind counts as absent.
    trackRecord(TempoTrackType::vesk3)["infiniteHighScore"] = "lots";
    EXPECT_EQ(textOf(make(TempoMode::infinite, TempoTrackType::vesk3)->getChildByName("recordLine")),
              "0 points, 0 at best");
}

TEST_F(TempoModePopUpTest, ZenTextsFallBackWhenTheLanguageLacksThem)
{
    // The null entries stand for texts the language lacks. Zen has fallback wording for its title
    // and description, while a missing finite title leaves the heading empty.
    useTable({{"tempo_zen", nullptr}, {"tempo_zenDescription", nullptr}, {"tempo_finite", nullptr}});
    TempoModePopUp* zen = make(TempoMode::zen, TempoTrackType::vesk1);
    EXPECT_EQ(textOf(zen->getChildByName("modeTitle")), "zen");
    EXPECT_EQ(textOf(zen->getChildByName("modeDescription")), "zone out");
    EXPECT_EQ(textOf(make(TempoMode::finite, TempoTrackType::vesk1)->getChildByName("modeTitle")), "");
}

TEST_F(TempoModePopUpTest, PlayReportsTheCardsTrackAndAnEmptyCallbackIsSkipped)
{
    TempoModePopUp* card = make(TempoMode::finite, TempoTrackType::tandril2);
    parent->addChild(card);
    const engine::Vec2 at = card->getButtons().front()->getPosition();
    tap(at.x, at.y);
    // The 3 is tandril2 as a number, so the callback received the track given to init.
    EXPECT_EQ(takeLines("picked"), (Lines{"picked 3"}));

    auto* silent = new TempoModePopUp();
    // Calling an empty std::function throws, so the card has to test the callback before it
    // reports a pick.
    silent->init(0, 0, TempoMode::zen, TempoTrackType::vesk1, GameMode::tempo, nullptr, true, "", false, "");
    silent->autorelease();
    // The first card is still on the parent. Moving this one up keeps the play buttons apart, and
    // a tap that hit the first card would show up as a picked line.
    silent->setPosition(0.0f, 600.0f);
    parent->addChild(silent);
    log.clear();
    const engine::Vec2 silentAt = silent->getButtons().front()->getPosition() + silent->getPosition();
    tap(silentAt.x, silentAt.y);
    EXPECT_TRUE(takeLines("picked").empty());
}

TEST_F(TempoModePopUpTest, LockedCardShowsTheLockBetweenTitleAndReasonWithoutAButton)
{
    // The stored score shows that the lock itself hides the record line, not a lack of data.
    trackRecord(TempoTrackType::vesk1) = {{"infiniteHighScore", 999}};
    TempoModePopUp* card = make(TempoMode::infinite, TempoTrackType::vesk1, false, "finish <b>[x]</b> runs");
    EXPECT_TRUE(card->getButtons().empty());
    EXPECT_EQ(card->getChildByName("recordLine"), nullptr);
    EXPECT_EQ(card->getChildByName("cover"), nullptr);
    engine::Node* label = card->getChildByName("lockedLabel");
    engine::Node* reason = card->getChildByName("lockReason");
    auto* lock = child<engine::Sprite>(card, "lock");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(reason, nullptr);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(textOf(label), LocManager::getInstance()->getText("content_locked"));
    // The bold tags are parsed away but the placeholder stays: the card shows the reason as it
    // gets it, so the caller must fill in numbers beforehand.
    EXPECT_EQ(textOf(reason), "finish [x] runs");
    EXPECT_EQ(reason->getOpacity(), 191);
    EXPECT_EQ(lock->getColor(), card->getTileColor(0));
    // The lock is sized by its width, one and a half button heights after scaling, and then
    // centred between the title and the reason.
    EXPECT_NEAR(lock->getContentSize().width * lock->getScaleX(), 1.5f * card->getButtonSize().height, 0.01f);
    EXPECT_EQ(lock->getPosition(), (label->getPosition() + reason->getPosition()) * 0.5f);
    EXPECT_NEAR(reason->getPositionY(), card->getContentSize().height / 6.0f, 0.01f);
    // The panel grew by four button heights over the empty one.
    const float unit = LayoutMetrics::getInstance()->gridUnit;
    EXPECT_NEAR(card->getContentSize().height, 10.0f * unit + 4.0f * card->getButtonSize().height, 0.01f);
}

TEST_F(TempoModePopUpTest, CardsWearTheirTracksSkins)
{
    for (TempoTrackType track : kAllTracks) {
        SCOPED_TRACE(static_cast<int>(track));
        const SkinType skin = getTrackInfo(track).skin;
        TempoModePopUp* card = make(TempoMode::zen, track);
        EXPECT_EQ(card->getSkinType(), skin);
        EXPECT_EQ(card->getPanel()->getColor(), getSkinBackgroundColor(skin));
        EXPECT_EQ(child<engine::Label>(card, "modeTitle")->getColor(), getSkinForegroundColor(skin));
        // Tile type 3 is the tint the cover test expects for zen, here looked up in the track's
        // own skin.
        EXPECT_EQ(child<engine::Sprite>(card, "cover")->getColor(), getSkinTileColor(skin, static_cast<TileType>(3)));
    }
}

TEST_F(TempoModePopUpTest, ReadBackFindsTheTintAtTheCoverAndTheLock)
{
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        TempoModePopUp* card = make(TempoMode::finite, TempoTrackType::vesk3, available, "soon");
        engine::Node* mark = card->getChildByName(available ? "cover" : "lock");
        ASSERT_NE(mark, nullptr);
        engine::Vec2 offset;
        // Drawing fills in the offset from card to frame coordinates, so the sampled pixel is the
        // centre of the cover or the lock. The other tests read the tint from the sprite; this one
        // needs it to reach the picture.
        const engine::test::Frame frame = drawCentred(card, &offset);
        const engine::Vec2 centre = centreOf(mark) + offset;
        const engine::Color3B tint = available ? card->getTileColor(2) : card->getTileColor(0);
        EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(centre.x), static_cast<int>(centre.y)), tint, 6));
    }
}

}  // namespace
}  // namespace tilvan::test
