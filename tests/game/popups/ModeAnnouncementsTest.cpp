// The announcements of a newly opened mode: their texts and fallbacks, the tempo panel's
// height, the arrival sound, the pushes and where the offers' covers are drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/MusicNote.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/popups/TrackModeUnlockedPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class ModeAnnouncementsTest : public TempoCardFixture {
protected:
    // The position is in the parent's space and must be converted before it is used as a touch.
    // Press and release fall on the same point with no movement between them, so the touch stays a
    // tap.
    void tapButton(RoundedButton* button)
    {
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    static std::string text(const engine::Node* popUp, const std::string& name)
    {
        const auto* label = child<engine::Label>(popUp, name);
        return label != nullptr ? label->getString() : "<none>";
    }

    // Holds for nodes anchored at their vertical middle and not scaled. The result is in the
    // parent's coordinates, so it can be compared only with nodes under the same parent.
    static float bottomOf(const engine::Node* node)
    {
        return node->getPositionY() - node->getContentSize().height / 2.0f;
    }

    // Callers write built(popUp, popUp->init(...)), so init has run before autorelease is called.
    // A failed init is recorded, but the pointer is still returned and the test goes on.
    template <class T>
    static T* built(T* popUp, bool ok)
    {
        EXPECT_TRUE(ok);
        popUp->autorelease();
        return popUp;
    }
};

// Null entries stand for texts a language lacks: the first table nulls all seven and gets the
// English words, with an empty offer line. The second puts a marker inside the mode's own name:
// "[x] / [x]" with "easy [x]" must give "easy [x] / easy [x]", so an inserted name isn't searched
// again.
TEST_F(ModeAnnouncementsTest, TheCasualOfferFallsBackToEnglishAndPutsTheModeNameAtEachMarker)
{
    struct Case {
        nlohmann::json table;
        const char* header;
        const char* title;
        const char* bullets;
        std::string offer;
    };
    // The second offer is read from LocManager while this list is built, before useTable changes
    // any text. Its table leaves menu_tryItNow out, so the usual text is expected back after the
    // first row nulled it.
    const std::vector<Case> cases{
        {{{"mode_xMode", nullptr}, {"mode_casual", nullptr}, {"menu_tryXMode", nullptr}, {"casual_bullet1", nullptr},
          {"casual_bullet2", nullptr}, {"casual_bullet3", nullptr}, {"menu_tryItNow", nullptr}},
         "casual mode",
         "try casual mode?",
         "- lower difficulty\n- endless play\n- choose your rank",
         ""},
        {{{"mode_xMode", "[x] / [x]"}, {"mode_casual", "easy [x]"}, {"menu_tryXMode", "[x]?"}, {"casual_bullet1", "a"},
          {"casual_bullet2", "b"}, {"casual_bullet3", "c"}},
         "easy [x] / easy [x]",
         "easy [x]?",
         "a\nb\nc",
         LocManager::getInstance()->getText("menu_tryItNow")},
    };
    for (const Case& c : cases) {
        useTable(c.table);
        auto* popUp = new CasualModeUnlockedPopUp();
        built(popUp, popUp->init(nullptr, nullptr));
        EXPECT_EQ(text(popUp, "header"), c.header);
        EXPECT_EQ(popUp->getTitleLabel()->getString(), c.title);
        EXPECT_EQ(text(popUp, "bullets"), c.bullets);
        EXPECT_EQ(text(popUp, "offer"), c.offer) << "the offer line has no fallback";
        EXPECT_EQ(popUp->getSkinType(), SkinType::tilvan5);
    }
}

TEST_F(ModeAnnouncementsTest, TheCasualOfferWrapsItsLinesAtTheCoverAndStacksThemAboveTheCover)
{
    const std::string longLine = "- a long line about lower difficulty that cannot fit on one line of the panel";
    useTable({{"menu_tryItNow", "try it now, with a prompt long enough to need a second line of text"},
              {"casual_bullet1", longLine}});
    auto* popUp = new CasualModeUnlockedPopUp();
    built(popUp, popUp->init(nullptr, nullptr));
    auto* cover = child<engine::Sprite>(popUp, "cover");
    ASSERT_NE(cover, nullptr);
    // The panel's inner width, between its two margins. The cover is scaled to fill it and the
    // texts wrap at it.
    const float c = popUp->getContentSize().width - 2.0f * popUp->getMargin();
    EXPECT_NEAR(cover->getContentSize().width * cover->getScale(), c, 1e-2);
    for (const char* name : {"offer", "bullets"}) {
        const engine::Node* label = popUp->getChildByName(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_LE(label->getContentSize().width, c + 1.0f) << name;
        EXPECT_GT(label->getContentSize().height, 1.5f * popUp->getFontSize()) << name << " wraps";
    }
    // From the top: header, offer, bullets, then the cover halfway down to try later.
    const engine::Node* header = popUp->getChildByName("header");
    const engine::Node* offer = popUp->getChildByName("offer");
    const engine::Node* bullets = popUp->getChildByName("bullets");
    // Positions are centres, and the gap between two texts is half the upper one's height. With
    // the header at 500 and 20 high and an offer 40 high, the offer's centre is 500 - 20 - 20 =
    // 460: its top is at 480, the header's bottom at 490.
    EXPECT_NEAR(offer->getPositionY(),
                header->getPositionY() - header->getContentSize().height - offer->getContentSize().height / 2.0f, 1e-3);
    EXPECT_NEAR(bullets->getPositionY(),
                offer->getPositionY() - offer->getContentSize().height - bullets->getContentSize().height / 2.0f,
                1e-3);
    RoundedButton* tryLater = popUp->getTryLaterButton();
    const float tryLaterTop = tryLater->getPositionY() + popUp->getButtonSize().height / 2.0f;
    // Halfway between two edges, not two centres: a button top at 100 and a bullets' bottom at 360
    // put the cover at 230.
    EXPECT_NEAR(cover->getPositionY(), (tryLaterTop + bottomOf(bullets)) / 2.0f, 1e-3);
    EXPECT_NEAR(cover->getPositionX(), popUp->getContentSize().width / 2.0f, 1e-3);
    const float g = LayoutMetrics::getInstance()->gridUnit;
    EXPECT_NEAR(header->getPositionY() + header->getContentSize().height / 2.0f,
                popUp->getContentSize().height - 9.0f * g, 1e-3);
}

TEST_F(ModeAnnouncementsTest, TheTempoPanelEndsAtItsOwnHeightWithTheSubtitleBetweenTwoNotes)
{
    auto* popUp = new TempoModeUnlockedPopUp();
    built(popUp, popUp->init(TempoTrackType::vesk2, nullptr, nullptr));
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float h = popUp->getButtonSize().height;
    const float f = popUp->getFontSize();
    const float c = popUp->getContentSize().width - 2.0f * popUp->getMargin();
    // With g = 4, c = 240, h = 40 and f = 16 this is 40 + 240 + 120 + 28 = 428. A change to the
    // panel's spacing has to be made in this sum too.
    EXPECT_NEAR(popUp->getContentSize().height, 10.0f * g + c + 3.0f * h + 1.75f * f, 1e-2);
    EXPECT_EQ(popUp->getSkinType(), getTrackInfo(TempoTrackType::vesk2).skin);
    ASSERT_EQ(popUp->getButtons().size(), 2u);
    EXPECT_EQ(popUp->getTryLaterButton(), popUp->getButtons()[1]);
    EXPECT_EQ(popUp->getButtons()[0]->getLabel()->getString(), LocManager::getInstance()->getText("button_playNow"));
    EXPECT_EQ(popUp->getButtons()[1]->getLabel()->getString(), LocManager::getInstance()->getText("button_tryLater"));
    EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("tempo_modeUnlocked"));
    EXPECT_EQ(text(popUp, "header"), LocManager::getInstance()->getText("mode_tempo"));

    const float n = LayoutMetrics::getInstance()->getTileSize(4) / 4.0f;
    auto* first = child<engine::Sprite>(popUp, "note0");
    auto* second = child<engine::Sprite>(popUp, "note1");
    const engine::Node* subtitle = popUp->getChildByName("subtitle");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(subtitle, nullptr);
    EXPECT_LT(first->getPositionX(), subtitle->getPositionX());
    // The subtitle's position is its left edge, so adding its width gives the right edge. The
    // note's centre lies 0.6 of a note beyond, 12 points for a note of 20.
    EXPECT_NEAR(second->getPositionX(), subtitle->getPositionX() + subtitle->getContentSize().width + 0.6f * n, 1e-3);
    EXPECT_FLOAT_EQ(first->getPositionY(), second->getPositionY());
    EXPECT_NEAR(first->getContentSize().height * first->getScale(), n, 1e-3);
    EXPECT_EQ(first->getColor(), popUp->getForegroundColor());
    EXPECT_EQ(child<engine::Sprite>(popUp, "cover")->getColor(), engine::Color3B::WHITE) << "drawn untinted";
}

// The name holds a marker of its own to show that inserted text isn't expanded: a second pass
// would turn "Dawn [x]" into "Dawn Dawn [x]".
TEST_F(ModeAnnouncementsTest, TheTrackAnnouncementNamesTheTrackAtEachMarkerWithoutExpandingTheName)
{
    useTable({{"tempo_trackLabelX", "[x] and [x]"}, {"track_vesk1", "Dawn [x]"}});
    auto* popUp = new TrackModeUnlockedPopUp();
    built(popUp, popUp->init(TempoTrackType::vesk1, [this] { log.push_back("great"); }));
    EXPECT_EQ(popUp->getTrackLineMarkup(), "Dawn [x] and Dawn [x]");
    EXPECT_EQ(popUp->getSkinType(), getTrackInfo(TempoTrackType::vesk1).skin);
    ASSERT_EQ(popUp->getButtons().size(), 1u);
    EXPECT_EQ(popUp->getButtons()[0]->getLabel()->getString(), LocManager::getInstance()->getText("button_great"));
    EXPECT_EQ(popUp->getButtons()[0]->getAccentLightColor(), RoundedButton::lighten(popUp->getTileColor(3)));
    EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("tempo_trackModeUnlocked"));
    EXPECT_EQ(text(popUp, "header"), LocManager::getInstance()->getText("tempo_infinite"));
    EXPECT_EQ(text(popUp, "description"), LocManager::getInstance()->getText("tempo_infiniteDescription"));

    // The cover is tinted and sits halfway between the description and the track line.
    auto* cover = child<engine::Sprite>(popUp, "cover");
    const engine::Node* description = popUp->getChildByName("description");
    const engine::Node* trackLine = popUp->getChildByName("trackLine");
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(trackLine, nullptr);
    EXPECT_EQ(cover->getColor(), popUp->getTileColor(0));
    // Unlike the casual offer's cover, this one is placed between two centres, so the heights of
    // the two texts don't enter.
    EXPECT_NEAR(cover->getPositionY(), (description->getPositionY() + trackLine->getPositionY()) / 2.0f, 1e-3);
    EXPECT_GT(trackLine->getPositionY(), popUp->getButtons()[0]->getPositionY());
}

// Each announcement is pushed both modal and not. Either way it sounds at most once and stays
// quiet when uncovered; the swipe at the end tells the two apart.
TEST_F(ModeAnnouncementsTest, ThePushesAreModalAsAskedAndTheOffersSoundOnceAtTheirFirstAppearance)
{
    struct Case {
        const char* name;
        std::function<void(bool)> push;
        bool sounds;
    };
    const std::vector<Case> cases{
        {"track mode", [this](bool modal) { manager->pushTrackModeUnlocked(TempoTrackType::vesk1, nullptr, modal); },
         false},
        {"tempo mode",
         [this](bool modal) {
             manager->pushTempoModeUnlocked(TempoTrackType::vesk1, [this] { log.push_back("play now"); },
                                            [this] { log.push_back("try later"); }, modal);
         },
         true},
    };
    for (const Case& c : cases) {
        for (const bool modal : {true, false}) {
            c.push(modal);
            PopUp* announcement = manager->getTopPopUp();
            ASSERT_NE(announcement, nullptr) << c.name;
            EXPECT_EQ(announcement->isModalPopUp(), modal) << c.name;
            seconds(1.0f);
            EXPECT_EQ(takeLines("sound 124").size(), c.sounds ? 1u : 0u) << c.name;
            // A second pop-up goes on top and comes off again, so the announcement returns to the
            // top without being pushed anew.
            push("cover");
            seconds(1.0f);
            manager->popPopUp();
            seconds(1.0f);
            EXPECT_EQ(manager->getTopPopUp(), announcement);
            EXPECT_TRUE(takeLines("sound 124").empty()) << c.name << ": uncovered, it stays quiet";
            drag(0.0f, 0.3f, 0.1f);
            seconds(1.0f);
            EXPECT_EQ(manager->hasPopUps(), modal) << c.name << (modal ? ": a swipe cannot dismiss it" : "");
            // A modal announcement is still there after the swipe and would lie under the next
            // case's push.
            manager->popAllPopUps();
            seconds(1.0f);
        }
    }

    // The answers only run their actions.
    manager->pushTempoModeUnlocked(TempoTrackType::vesk1, [this] { log.push_back("play now"); },
                                   [this] { log.push_back("try later"); }, true);
    auto* tempo = dynamic_cast<TempoModeUnlockedPopUp*>(manager->getTopPopUp());
    ASSERT_NE(tempo, nullptr);
    seconds(1.0f);
    // Both answers are tapped on one pop-up: the second tap can land only because the first didn't
    // close it.
    tapButton(tempo->getButtons()[0]);
    tapButton(tempo->getTryLaterButton());
    EXPECT_EQ(takeLines("play now").size() + takeLines("try later").size(), 2u);
    EXPECT_FALSE(tempo->isClosing());
    // Empties the log, so that the sound counted at the end is the casual offer's.
    take();

    auto* casual = new CasualModeUnlockedPopUp();
    built(casual, casual->init(nullptr, nullptr));
    // This offer is pushed by hand, not through a push function that takes the modal choice, so it
    // is set here before the push. The tempo offer stays open underneath.
    casual->setModal(true);
    manager->pushPopUp(casual, 0);
    seconds(1.0f);
    EXPECT_TRUE(casual->hasPlayedSound());
    EXPECT_EQ(takeLines("sound 124").size(), 1u);
}

TEST_F(ModeAnnouncementsTest, TheMusicNoteIsTintedScaledAndAddedAboveTheParentsBackground)
{
    engine::Node* parent = engine::Node::create();
    engine::Sprite* note = createMusicNote(parent, engine::Color3B(10, 20, 30), 40.0f);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->getParent(), parent);
    EXPECT_EQ(note->getZOrder(), 1);
    EXPECT_NEAR(note->getContentSize().height * note->getScale(), 40.0f, 1e-3);
    EXPECT_EQ(note->getColor(), engine::Color3B(10, 20, 30));
    EXPECT_EQ(note->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
}

// Arabic's, Japanese's and Korean's lines stand taller than the type size the panels are
// counted from; the panel grows rather than letting the cover run under try later.
TEST_F(ModeAnnouncementsTest, EachOffersCoverIsDrawnBetweenItsTextsAndTryLater)
{
    struct Card {
        const char* name;
        // Names the text right above the cover, where the space left for it ends.
        const char* lowestText;
        // A function rather than a finished pop-up, because the texts and the layout must be made
        // anew after each change of language.
        std::function<ModeUnlockedPopUp*()> build;
    };
    const std::vector<Card> cards{
        {"tempo", "subtitle",
         [] {
             auto* popUp = new TempoModeUnlockedPopUp();
             return built(popUp, popUp->init(TempoTrackType::vesk1, nullptr, nullptr));
         }},
        {"casual", "bullets",
         [] {
             auto* popUp = new CasualModeUnlockedPopUp();
             return built(popUp, popUp->init(nullptr, nullptr));
         }},
    };
    for (const char* language : {"en", "ar", "ja", "zh-Hans", "ko", "ru", "de"}) {
        LocManager::getInstance()->setLanguage(language);
        for (const Card& card : cards) {
            SCOPED_TRACE(std::string(card.name) + " in " + language);
            ModeUnlockedPopUp* popUp = card.build();
            engine::Vec2 offset;
            // offset receives where the panel's origin lies in the picture. Adding it turns panel
            // coordinates into pixels.
            const engine::test::Frame frame = drawCentred(popUp, &offset);
            ASSERT_GT(frame.width, 0);

            const engine::Node* text = popUp->getChildByName(card.lowestText);
            const auto* cover = child<engine::Sprite>(popUp, "cover");
            ASSERT_NE(text, nullptr);
            ASSERT_NE(cover, nullptr);
            const float tryLaterTop = popUp->getTryLaterButton()->getPositionY() + popUp->getButtonSize().height / 2.0f;
            const int x = static_cast<int>(offset.x + popUp->getContentSize().width / 2.0f);
            // Two rows are left out at either end, so that the edges of the button and the text
            // aren't taken for the cover.
            const int from = static_cast<int>(offset.y + tryLaterTop) + 2;
            const int to = static_cast<int>(offset.y + bottomOf(text)) - 2;
            ASSERT_LT(from, to);
            // Up the middle column: panel, then the cover in one run, then panel again.
            int coverStart = -1;
            int coverEnd = -1;
            for (int y = from; y <= to; ++y) {
                const bool panel = showsColour(frame.fromBottom(x, y), popUp->getBackgroundColor(), 3);
                // Just the first and last rows that differ from the panel are kept, so a row of
                // the cover that happens to match the panel's colour doesn't split the run.
                if (!panel && coverStart < 0)
                    coverStart = y;
                if (!panel)
                    coverEnd = y;
            }
            ASSERT_GE(coverStart, 0) << "the cover is drawn";
            // If the cover reached the button, the first row read would already be cover and
            // coverStart would equal from. coverEnd tells the same at the texts' end.
            EXPECT_GT(coverStart, from) << "panel shows above try later";
            EXPECT_LT(coverEnd, to) << "panel shows under the texts";
            // Both end rows count: rows 120 to 359 are 359 - 120 + 1 = 240 rows of cover, with
            // their middle at 239.5.
            EXPECT_NEAR(static_cast<float>(coverEnd - coverStart + 1), cover->getContentSize().height * cover->getScale(),
                        3.0f);
            EXPECT_NEAR((coverStart + coverEnd) / 2.0f, offset.y + cover->getPositionY(), 2.0f);
        }
    }
}

}  // namespace
}  // namespace tilvan::test
