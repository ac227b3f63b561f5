/*
 * Checks the main menu's ring of mode cards: the card it opens on, the lock on tempo, how gamepad
 * and touches choose a card, its colour and when the track covers are decoded. The rules tests
 * call static functions on plain values. The others write save data and rank first, then call
 * make(), and compare what the pop-up's callbacks wrote to the shared log. Taking the log's lines
 * also empties it, so each expectation covers what happened since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/TextureCache.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "game/board/TileType.h"
#include "game/data/Rank.h"
#include "game/popups/GameModePopUp.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/popups/TrackPopUp.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/popups/MenuPopUpFixture.h"

namespace tilvan::test {
namespace {

using Opening = MainMenuModeSelectPopUp::Opening;
using engine::Controller;

// The five values of an Opening are the page to start on (0 classic, 1 tempo, 2 casual), whether
// to step back one page from it, whether to clear showTempoMode, whether to clear showCasualMode,
// and whether the visit counter goes up. With just showCasual set, no visits and classic last, {2,
// true, false, true, false} starts on casual and steps back to tempo.
TEST(MainMenuModeSelectRules, TheFirstPageFollowsTheShowFlagsTheVisitCounterAndTheLastMode)
{
    struct Case {
        bool showTempo, showCasual;
        int seen;
        GameMode lastMode;
        Opening opening;
    };
    // The tempo flag wins when both are set and leaves the casual flag for a later opening.
    // Without flags the last mode picks the page, except that classic with no visits starts on
    // tempo and steps back.
    const Case cases[] = {
        {true, true, 0, GameMode::classic, {0, true, true, false, true}},
        {true, false, 3, GameMode::tempo, {0, true, true, false, true}},
        {false, true, 0, GameMode::classic, {2, true, false, true, false}},
        {false, true, 1, GameMode::tempo, {2, false, false, true, false}},
        {false, false, 0, GameMode::classic, {1, true, false, false, true}},
        {false, false, 1, GameMode::classic, {0, false, false, false, false}},
        {false, false, 0, GameMode::tempo, {1, false, false, false, false}},
        {false, false, 0, GameMode::casual, {2, false, false, false, false}},
        {false, false, 0, GameMode::explore, {0, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainMenuModeSelectPopUp::chooseOpening(c.showTempo, c.showCasual, c.seen, c.lastMode), c.opening)
            << c.showTempo << c.showCasual << " seen " << c.seen << " last " << static_cast<int>(c.lastMode);
}

// A window of up to two columns keeps its full width between pages; a wider one halves it, so 1400
// against a column of 295 gives 700. The middle case sits on the limit, 2 x 295 = 590, and would
// give 295 if equality counted as wider.
TEST(MainMenuModeSelectRules, NeighboursSitAWindowApartUnlessTheWindowIsMoreThanTwoColumnsWide)
{
    EXPECT_FLOAT_EQ(MainMenuModeSelectPopUp::pageSpacing(360.0f, 295.0f), 360.0f);
    EXPECT_FLOAT_EQ(MainMenuModeSelectPopUp::pageSpacing(590.0f, 295.0f), 590.0f) << "exactly twice: a window apart";
    EXPECT_FLOAT_EQ(MainMenuModeSelectPopUp::pageSpacing(1400.0f, 295.0f), 700.0f);
}

class MainMenuModeSelectPopUpTest : public MenuPopUpFixture {
protected:
    // Set the save data and the rank before calling this. The 40 frames, two thirds of a second,
    // let the opening's step to another page finish, so front() is settled on return.
    MainMenuModeSelectPopUp* make(GameMode lastMode = GameMode::classic)
    {
        carousel = new MainMenuModeSelectPopUp();
        EXPECT_TRUE(carousel->init(
            unit, tile, lastMode, [this](GameMode mode) { log.push_back("mode " + std::to_string(static_cast<int>(mode))); },
            [this](bool focused) { log.push_back(focused ? "focus on" : "focus off"); }));
        carousel->autorelease();
        carousel->setPosition(kWindowWidth / 2.0f, 320.0f);
        parent->addChild(carousel);
        frames(40);
        return carousel;
    }

    GameMode front() const { return carousel->getCurrentCard()->getMode(); }

    std::vector<GameModePopUp*> cards() const
    {
        std::vector<GameModePopUp*> all;
        for (engine::Node* page : carousel->getPages())
            if (auto* card = dynamic_cast<GameModePopUp*>(page))
                all.push_back(card);
        return all;
    }

    // Takes the log without the lines that start with "sound 6". The match is on the prefix, so
    // sounds 60 to 69 would go too, while the locked card's "sound 58" stays.
    std::vector<std::string> takeReports()
    {
        std::vector<std::string> reports;
        for (const std::string& line : take())
            if (line.rfind("sound 6", 0) != 0)
                reports.push_back(line);
        return reports;
    }

    MainMenuModeSelectPopUp* carousel = nullptr;
};

// Each row checks the save data left behind as well as the card in front: a flag that has been
// acted on must not steer the next opening.
TEST_F(MainMenuModeSelectPopUpTest, OpensWhereTheSaveDataSaysAndConsumesItsFlags)
{
    struct Case {
        bool showTempo, showCasual;
        int seen;
        GameMode lastMode;
        GameMode shown;
        bool tempoAfter, casualAfter;
        int seenAfter;
    };
    // In the first row the ring starts on classic and steps back, which wraps round to casual, and
    // the counter goes from 0 to 1. In the fourth it starts on tempo, steps back to classic and
    // counts the visit.
    const Case cases[] = {
        {true, false, 0, GameMode::classic, GameMode::casual, false, false, 1},
        {false, true, 0, GameMode::classic, GameMode::tempo, false, false, 0},
        {false, true, 1, GameMode::classic, GameMode::casual, false, false, 1},
        {false, false, 0, GameMode::classic, GameMode::classic, false, false, 1},
        {false, false, 1, GameMode::classic, GameMode::classic, false, false, 1},
        {false, false, 0, GameMode::tempo, GameMode::tempo, false, false, 0},
        {false, false, 0, GameMode::explore, GameMode::classic, false, false, 0},
    };
    for (const Case& c : cases) {
        stats()["showTempoMode"] = c.showTempo;
        stats()["showCasualMode"] = c.showCasual;
        stats()["seenMainMenuSelect"] = c.seen;
        make(c.lastMode);
        const std::string row = std::to_string(c.showTempo) + std::to_string(c.showCasual) + " seen " +
                                std::to_string(c.seen) + " last " + std::to_string(static_cast<int>(c.lastMode));
        EXPECT_EQ(front(), c.shown) << row;
        EXPECT_EQ(stats()["showTempoMode"], c.tempoAfter) << row;
        EXPECT_EQ(stats()["showCasualMode"], c.casualAfter) << row;
        EXPECT_EQ(stats()["seenMainMenuSelect"], c.seenAfter) << row;
        carousel->removeFromParent();
    }
    // Stepping to the opening page must not count as a choice of mode or a change of focus.
    EXPECT_EQ(takeReports(), std::vector<std::string>{});
}

TEST_F(MainMenuModeSelectPopUpTest, TempoIsLockedBelowBronzeThreeWithTheRankInTheMessage)
{
    const std::string highlighted = "<b><c>" + getRankTitle(Rank::BronzeIII) + "</c></b>";
    for (int rank : {0, 1, 2, 5}) {
        RankData::setSavedRank(rank);
        make();
        int tempoCards = 0;
        for (GameModePopUp* card : cards()) {
            if (card->getMode() != GameMode::tempo) {
                EXPECT_FALSE(card->isLockedCard());
                continue;
            }
            ++tempoCards;
            EXPECT_EQ(card->isLockedCard(), rank < 2) << rank;
            if (rank < 2) {
                // The rank's title, with its tags around it, must stand where the text's [x]
                // marker was.
                EXPECT_NE(card->getLockText().find(highlighted), std::string::npos) << card->getLockText();
                EXPECT_EQ(card->getLockText().find("[x]"), std::string::npos);
            } else {
                EXPECT_EQ(card->getLockText(), "");
            }
        }
        // The ring of six holds tempo twice, and both copies must carry the same lock.
        EXPECT_EQ(tempoCards, 2);
        EXPECT_EQ(cards().size(), 6u);
        carousel->removeFromParent();
    }
}

TEST_F(MainMenuModeSelectPopUpTest, TheControllerMovesFocusPagesAndPressesOnlyWhileFocused)
{
    // Rank 0 keeps tempo locked for the last press, and a visit counter of 1 opens classic without
    // a step.
    RankData::setSavedRank(0);
    stats()["seenMainMenuSelect"] = 1;
    make();
    ASSERT_EQ(front(), GameMode::classic);
    pressKey(Controller::DPAD_DOWN);
    EXPECT_EQ(takeReports(), std::vector<std::string>{}) << "focused from the start";
    pressKey(Controller::DPAD_UP);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"focus off"});
    EXPECT_FALSE(cards()[0]->getShadowPanel()->isVisible());
    // Without focus, a second up, a page key and a press must all do nothing: no line in the log
    // and classic still in front.
    pressKey(Controller::DPAD_UP);
    pressKey(Controller::DPAD_RIGHT);
    pressKey(Controller::BUTTON_A);
    EXPECT_EQ(takeReports(), std::vector<std::string>{});
    EXPECT_EQ(front(), GameMode::classic);
    pressKey(Controller::DPAD_DOWN);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"focus on"});
    EXPECT_TRUE(cards()[0]->getShadowPanel()->isVisible());

    pressKey(Controller::BUTTON_A);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"mode 0"});
    // The ring wraps: left from classic is casual, and two steps right from there pass classic and
    // reach tempo.
    pressKey(Controller::DPAD_LEFT);
    EXPECT_EQ(front(), GameMode::casual);
    pressKey(Controller::DPAD_RIGHT);
    pressKey(Controller::DPAD_RIGHT);
    ASSERT_EQ(front(), GameMode::tempo);
    ASSERT_TRUE(carousel->getCurrentCard()->isLockedCard());
    pressKey(Controller::BUTTON_A);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"sound 58"}) << "a locked card bumps and reports nothing";
}

TEST_F(MainMenuModeSelectPopUpTest, TouchesSelectOnCardsThatHaveBeenInFrontAndNeverAfterASwipe)
{
    // Rank 3 opens tempo, so a tap that reports nothing here can't be put down to a lock.
    RankData::setSavedRank(3);
    stats()["seenMainMenuSelect"] = 1;
    make();
    // In this narrow window neighbours are a window apart, so the right one's centre is at 180 +
    // 360 = 540, outside the window.
    const float spacing = kWindowWidth;
    // The right neighbour has never been in front: its touches are not its own.
    tap(180.0f + spacing, 320.0f);
    EXPECT_EQ(takeReports(), std::vector<std::string>{});
    tap(180.0f, 320.0f);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"mode 0"});

    pressKey(Controller::DPAD_RIGHT);
    ASSERT_EQ(front(), GameMode::tempo);
    tap(180.0f - spacing, 320.0f);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"mode 0"}) << "classic has been in front and keeps listening";

    // A swipe that begins on the front card changes page and selects nothing.
    touch(Code::BEGAN, 180.0f, 320.0f);
    for (float x = 175.0f; x >= 60.0f; x -= 5.0f)
        touch(Code::MOVED, x, 320.0f);
    touch(Code::ENDED, 60.0f, 320.0f);
    frames(40);
    EXPECT_EQ(takeReports(), std::vector<std::string>{});
    EXPECT_EQ(front(), GameMode::casual);

    // Once the menu comes back on top every card listens again, the never-shown ones too.
    carousel->setOnTop(false);
    tap(180.0f, 320.0f);
    EXPECT_EQ(takeReports(), std::vector<std::string>{});
    carousel->setOnTop(true);
    tap(180.0f + spacing, 320.0f);
    EXPECT_EQ(takeReports(), std::vector<std::string>{"mode 0"});
}

TEST_F(MainMenuModeSelectPopUpTest, TheFrontCardIsDrawnInItsModesColour)
{
    stats()["seenMainMenuSelect"] = 1;
    make(GameMode::casual);
    GameModePopUp* card = carousel->getCurrentCard();
    ASSERT_EQ(card->getMode(), GameMode::casual);
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);
    const SkinType skin = card->getSkinType();
    const engine::Color3B body = getSkinTileColor(skin, static_cast<TileType>(GameModePopUp::accentIndex(GameMode::casual, skin)));
    EXPECT_EQ(carousel->getPageColor(card), body);
    const auto frame = draw({parent});
    // The scale of 1 checked above lets the card's size be used as it is. The pixel is read two
    // grid units inside the left edge, at mid-height of the window.
    const float left = 180.0f - card->getCardSize().width / 2.0f;
    // Only the colour: the shadow panel under the body leaves the target's alpha below 255.
    const engine::test::Pixel seen = frame.fromBottom(static_cast<int>(left + 2.0f * unit), 320);
    EXPECT_EQ((engine::Color3B{seen[0], seen[1], seen[2]}), body);
}

// Pressing tempo's card opens the track chooser in the same frame: its covers are decoded while
// the card is in front, and only when the card can be pressed.
TEST_F(MainMenuModeSelectPopUpTest, TempoInFrontHasTheTrackCoversDecodedAheadWhenItIsOpen)
{
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    const std::string cover = TrackPopUp::pictures(TempoTrackType::vesk1, true, false).front();
    for (int rank : {0, 5}) {
        // A cover left from an earlier row or test would satisfy the check without any decoding.
        cache->removeTextureForKey(cover);
        RankData::setSavedRank(rank);
        stats()["seenMainMenuSelect"] = 1;
        make();
        ASSERT_EQ(front(), GameMode::classic);
        pressKey(Controller::DPAD_RIGHT);
        ASSERT_EQ(front(), GameMode::tempo);
        // The wait matters most for the locked row: after it, a null texture means that nothing
        // was asked for, rather than not decoded yet.
        cache->waitForAsyncLoads();
        frames(2);
        EXPECT_EQ(cache->getTextureForKey(cover) != nullptr, rank >= 2) << rank;
        carousel->removeFromParent();
    }
    cache->removeTextureForKey(cover);
}

// The covers take a megabyte each: opening on a card decodes them only when tempo is the card
// the menu ends up showing, not when the ring passes tempo on its way to another card.
TEST_F(MainMenuModeSelectPopUpTest, OpeningDecodesTheTrackCoversOnlyWhenTempoIsTheCardShown)
{
    struct Case {
        bool showCasual;
        int seen;
        GameMode lastMode;
        GameMode shown;
    };
    // With no flags, casual as the last mode opens on page 2 without a step. The third row starts
    // on tempo and ends on classic, the fourth starts on casual and ends on tempo, so the start
    // page alone can't decide.
    const Case cases[] = {
        {false, 1, GameMode::casual, GameMode::casual},  // passes tempo on its way
        {false, 1, GameMode::tempo, GameMode::tempo},
        {false, 0, GameMode::classic, GameMode::classic},  // tempo slides away to classic
        {true, 0, GameMode::classic, GameMode::tempo},     // casual steps back to tempo
    };
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    const std::string cover = TrackPopUp::pictures(TempoTrackType::vesk1, true, false).front();
    // Tempo is open in every row, so the lock plays no part and the card shown makes the
    // difference.
    RankData::setSavedRank(5);
    for (const Case& c : cases) {
        cache->removeTextureForKey(cover);
        stats()["showTempoMode"] = false;
        stats()["showCasualMode"] = c.showCasual;
        stats()["seenMainMenuSelect"] = c.seen;
        make(c.lastMode);
        const std::string row = "last " + std::to_string(static_cast<int>(c.lastMode)) + " seen " +
                                std::to_string(c.seen);
        ASSERT_EQ(front(), c.shown) << row;
        cache->waitForAsyncLoads();
        frames(2);
        EXPECT_EQ(cache->getTextureForKey(cover) != nullptr, c.shown == GameMode::tempo) << row;
        carousel->removeFromParent();
    }
    cache->removeTextureForKey(cover);
}

} // namespace
} // namespace tilvan::test
