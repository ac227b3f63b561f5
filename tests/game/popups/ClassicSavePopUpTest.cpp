// The choice between the cloud's and the device's copy of a slot: the summary read from a
// document, the card's lines and progress, and the carousel's report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/RichText.h"
#include "game/board/ArtifactTile.h"
#include "game/data/Rank.h"
#include "game/popups/ClassicSavePopUp.h"
#include "game/popups/ClassicSaveSelectPopUp.h"
#include "game/popups/SaveSummary.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Wraps a run in a small save document with a fixed save date. The skin is a parameter so that two
// copies can differ in skin as well as in score.
nlohmann::json runDocument(const nlohmann::json& run, const std::string& skin = "tilvan1")
{
    return {{"selectedSkin", skin}, {"saveDate", "2026-03-01T10:20:30Z"}, {"classicRun", run}};
}

TEST(SaveSummaryTest, SlotFillCountsClearedLevelsAndTheSpecialInProgress)
{
    struct Case {
        int levelsToClear, levelsCleared, clearCounter, clearsToNextSpecial;
        Rank rank;
        float expected;  // NaN: hidden
    };
    const float hidden = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {3, 1, 2, 4, Rank::BronzeI, 0.48333f},
        {3, 1, 2, 4, Rank::GoldI, 1.0f},
        {3, 1, 2, 4, Rank::Diamond, 1.0f},
        {3, 1, 9, 4, Rank::BronzeI, 0.63333f},
        {1, 3, 0, 4, Rank::SilverI, 1.0f},
        {0, 0, 0, 0, Rank::BronzeI, hidden},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levelsToClear) + " " + std::to_string(c.clearCounter));
        SaveSummary summary;
        summary.levelsToClear = c.levelsToClear;
        summary.levelsCleared = c.levelsCleared;
        summary.clearCounter = c.clearCounter;
        summary.clearsToNextSpecial = c.clearsToNextSpecial;
        summary.rank = static_cast<std::int32_t>(c.rank);
        // NaN equals nothing, itself included, so it cannot be compared with an expected value.
        // Asking that the fill is not above zero accepts NaN and zero alike.
        if (std::isnan(c.expected))
            EXPECT_FALSE(summary.slotFill() > 0.0f);
        else
            EXPECT_NEAR(summary.slotFill(), c.expected, 1e-4f);
    }
    // A document without a run fills nothing.
    EXPECT_FALSE(SaveSummary::read(nlohmann::json{{"tutorialComplete", true}}).slotFill() > 0.0f);
}

// Zero as the divisor is part of the table: 3 of 0 counts as full, 0 of 0 as hidden. 5 of 4 is
// held at one, and a counter of -1 gives no bar rather than a negative width.
TEST(SaveSummaryTest, ClassicFillIsTheShareOfTheSpecialCappedAtOne)
{
    struct Case {
        int clearCounter, clearsToNextSpecial;
        float expected;  // 0: hidden
    };
    const Case cases[] = {{5, 4, 1.0f}, {-1, 4, 0.0f}, {3, 0, 1.0f}, {0, 0, 0.0f}, {1, 4, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clearCounter) + " of " + std::to_string(c.clearsToNextSpecial));
        SaveSummary summary;
        summary.clearCounter = c.clearCounter;
        summary.clearsToNextSpecial = c.clearsToNextSpecial;
        const float p = summary.classicFill();
        if (c.expected == 0.0f)
            EXPECT_FALSE(p > 0.0f);
        else
            EXPECT_NEAR(p, c.expected, 1e-6f);
    }
}

TEST(SaveSummaryTest, ReadsGuardEveryValueAndLinesBoldEveryMarker)
{
    // Reading must get past wrong types: a number where a flag belongs, an unknown skin, a string
    // high score, a number in place of the classic object. classicRun is an object, so a run is
    // still found in it; its score of 2.9 is cut to 2 and its unusable grid leaves default
    // records.
    const SaveSummary mistyped = SaveSummary::read(nlohmann::json{{"tutorialComplete", 1},
                                                                  {"selectedSkin", "no-such-skin"},
                                                                  {"tempo", {{"highScore", "9"}}},
                                                                  {"classic", 4},
                                                                  {"classicRun", {{"score", 2.9}, {"grid", "x"}}}});
    EXPECT_FALSE(mistyped.inUse);
    EXPECT_TRUE(mistyped.hasRun);
    EXPECT_EQ(mistyped.skin, SkinType::tilvan1);
    EXPECT_EQ(mistyped.bestTempo, 0);
    EXPECT_EQ(mistyped.bestClassic, 0);
    EXPECT_EQ(mistyped.score, 2);
    EXPECT_EQ(mistyped.startingLevel, 2);
    EXPECT_EQ(mistyped.grid[5], TileSaveRecord{});
    // Null, a bare number, an array and an object without keys read as a slot neither in use nor
    // holding a run, so a caller need not check the document's kind first.
    for (const nlohmann::json& nothing : {nlohmann::json(), nlohmann::json(5), nlohmann::json::array(),
                                          nlohmann::json::object()}) {
        const SaveSummary summary = SaveSummary::read(nothing);
        EXPECT_FALSE(summary.inUse);
        EXPECT_FALSE(summary.hasRun);
    }
    // Both markers of a line take the same value, which the level line relies on; text without a
    // marker passes through unchanged.
    EXPECT_EQ(SaveSummary::statLine("[x] and [x]", 0), "<b>0</b> and <b>0</b>");
    EXPECT_EQ(SaveSummary::statLine("no marker", 7), "no marker");
}

TEST(SaveSummaryTest, DatesShowPlainSpacesWhereTheLocalePutsNarrowOnes)
{
    for (const char* language : {"en", "fr", "ar", "ja"}) {
        SCOPED_TRACE(language);
        const std::string date = SaveSummary::formatDate("2026-03-01T15:20:30Z", language);
        EXPECT_FALSE(date.empty());
        EXPECT_EQ(date.find("\xE2\x80\xAF"), std::string::npos);
    }
    // English is checked for an ordinary space as well, since the search above would also pass if
    // the narrow space were dropped instead of replaced.
    EXPECT_NE(SaveSummary::formatDate("2026-03-01T15:20:30Z", "en").find(' '), std::string::npos);
    // Text that is not a timestamp gives an empty string, not an error.
    EXPECT_EQ(SaveSummary::formatDate("yesterday", "en"), "");
}

// Builds cards on their own, outside the pop-up stack, and notes each choice in the fixture's log,
// so a test can read which index a card reported.
class ClassicSavePopUpTest : public TempoCardFixture {
protected:
    ClassicSavePopUp* card(const nlohmann::json& save, int index = 0)
    {
        // The creator's reference is given up through autorelease, so the tests hold plain
        // pointers and release nothing. The index goes in at init and comes back through the
        // callback.
        auto* made = new ClassicSavePopUp();
        made->init("Copy", LayoutMetrics::getInstance()->gridUnit, LayoutMetrics::getInstance()->getTileSize(4), save,
                   index, [this](int chosen) { log.push_back("select " + std::to_string(chosen)); });
        made->autorelease();
        return made;
    }

    void press(RoundedButton* button)
    {
        // Drives the button directly, without touch dispatch. The release takes a point in world
        // coordinates, so the middle of the button's own box is converted first.
        const engine::Vec2 centre = button->localToWorld(engine::Vec2(button->getContentSize().width / 2.0f,
                                                                      button->getContentSize().height / 2.0f));
        button->press(false);
        button->release(false, centre);
    }
};

TEST_F(ClassicSavePopUpTest, ARunShowsItsScoreLevelBoardAndSelectButton)
{
    useTable({{"stat_scoreX", "Score [x]"}, {"stat_levelX", "Level [x] / [x]"}});
    nlohmann::json grid = nlohmann::json::array();
    for (int i = 0; i < 16; ++i)
        grid.push_back({{"type", i % 4}, {"number", 2}});
    // The counters are easy to trace: 4 specials completed show as level 5, and 1 of 4 clears
    // fills a quarter of the bar.
    ClassicSavePopUp* made = card(runDocument({{"score", 1234}, {"specialsCompleted", 4}, {"grid", grid},
                                               {"clearCounter", 1}, {"clearsToNextSpecial", 4}},
                                              "tilvan3"));
    EXPECT_TRUE(made->isValid());
    EXPECT_EQ(made->getSkinType(), SkinType::tilvan3);
    EXPECT_EQ(SaveSummary::statLine("Score [x]", made->getSummary().score), "Score <b>1234</b>");
    EXPECT_EQ(richTextString(child<engine::ui::RichText>(made, "score")), "Score 1234");
    EXPECT_EQ(richTextString(child<engine::ui::RichText>(made, "level")), "Level 5 / 5");
    ASSERT_EQ(made->getButtons().size(), 1u);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            ASSERT_NE(made->getTile(row, column), nullptr);
    // The grid is stored row by row, so row 1, column 2 is cell 1 * 4 + 2 = 6, which was given
    // type 6 % 4 = 2.
    EXPECT_EQ(made->getTile(1, 2)->getType(), static_cast<TileType>(6 % 4));
    // A full bar is 0.6 of the button's width; the run's 1 of 4 clears leaves 0.25 of that.
    EXPECT_NEAR(made->getChildByName("fill")->getContentSize().width, 0.25f * 0.6f * made->getButtonSize().width, 0.01f);
    press(made->getButtons()[0]);
    EXPECT_EQ(takeLines("select"), (Lines{"select 0"}));
}

TEST_F(ClassicSavePopUpTest, DocumentsWithoutARunGiveTheFailureTextAndNoButton)
{
    const nlohmann::json documents[] = {nlohmann::json(), nlohmann::json(3), nlohmann::json::object(),
                                        nlohmann::json{{"tutorialComplete", true}}};
    for (const nlohmann::json& document : documents) {
        SCOPED_TRACE(document.dump());
        ClassicSavePopUp* made = card(document);
        EXPECT_FALSE(made->isValid());
        EXPECT_TRUE(made->getButtons().empty());
        EXPECT_NE(made->getChildByName("failure"), nullptr);
        EXPECT_EQ(made->getChildByName("fill"), nullptr);
    }
}

TEST_F(ClassicSavePopUpTest, LinksOnlyTilesThatCouldBeMade)
{
    // Cells 0 and 1 linked (1 points left at 0); cell 5 points left at cell 4, whose record is
    // one the tile factory refuses.
    nlohmann::json grid = nlohmann::json::array();
    for (int i = 0; i < 16; ++i)
        grid.push_back({{"type", 1}});
    // Only the right-hand cell of the pair names a direction, yet both tiles must end up as
    // partners. Cell 4 is refused, so cell 5 keeps its tile and loses just the link.
    grid[1]["connectionDirection"] = 1;
    grid[4] = {{"type", 99999}, {"splitLayout", 77}};
    grid[5]["connectionDirection"] = 1;
    ClassicSavePopUp* made = card(runDocument({{"grid", grid}}));
    ASSERT_NE(made->getTile(0, 0), nullptr);
    EXPECT_EQ(made->getTile(0, 1)->getPartner(), made->getTile(0, 0));
    EXPECT_EQ(made->getTile(0, 0)->getPartner(), made->getTile(0, 1));
    EXPECT_EQ(made->getTile(1, 0), nullptr);
    ASSERT_NE(made->getTile(1, 1), nullptr);
    EXPECT_EQ(made->getTile(1, 1)->getPartner(), nullptr);
}

TEST_F(ClassicSavePopUpTest, CarouselOffersCloudThenDeviceAndReportsWhichCopy)
{
    // This local hides the fixture's pop-up manager of the same name, which is why the pop-up
    // calls below go through this->manager.
    GameDataManager* manager = GameDataManager::getInstance();
    manager->activeSlot = 1;
    manager->slotSave = runDocument({{"score", 10}}, "tilvan1");
    // Uploads are signed as the slot file they come from.
    nlohmann::json cloud = runDocument({{"score", 20}}, "tilvan3");
    ASSERT_TRUE(GameDataManager::signDocument(cloud, GameDataManager::getSlotFileName(1)));
    manager->setCloudSave(1, cloud);
    bool chosen = false;
    int reports = 0;
    this->manager->pushClassicSaveSelect(1, [&](bool cloud) {
        chosen = cloud;
        ++reports;
    });
    seconds(1.0f);
    auto* carousel = dynamic_cast<ClassicSaveSelectPopUp*>(this->manager->getTopPopUp());
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->getPipCount(), 2);
    // Four pages carry two copies, cloud and device in turn, while the pips count copies and not
    // pages.
    const int expectedIndex[] = {0, 1, 0, 1};
    const int expectedScore[] = {20, 10, 20, 10};
    for (int page = 0; page < ClassicSaveSelectPopUp::pageCount; ++page) {
        SCOPED_TRACE(page);
        auto* shown = dynamic_cast<ClassicSavePopUp*>(carousel->getCurrentPage());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(carousel->getCurrentIndex() % 2, page % 2);
        EXPECT_EQ(shown->getIndex(), expectedIndex[page]);
        EXPECT_EQ(shown->getSummary().score, expectedScore[page]);
        EXPECT_EQ(carousel->getPageColor(shown), getSkinTileColor(shown->getSkinType(), TileType::circle));
        press(shown->getButtons()[0]);
        // Index 0 is the cloud's card and reports true, index 1 the device's and reports false.
        EXPECT_EQ(chosen, expectedIndex[page] == 0);
        carousel->showNextPage();
        seconds(1.0f);
    }
    // One report per page, and the carousel is still on top: closing after a choice is left to the
    // callback.
    EXPECT_EQ(reports, 4);
    EXPECT_EQ(this->manager->getTopPopUp(), carousel);

    // Without a pending cloud copy both cloud cards fail and the device cards preview.
    manager->discardCloudSave(1);
    auto* bare = new ClassicSaveSelectPopUp();
    bare->init(1, nullptr, LayoutMetrics::getInstance()->gridUnit, LayoutMetrics::getInstance()->getTileSize(4));
    bare->autorelease();
    for (engine::Node* page : bare->getPages()) {
        auto* shown = dynamic_cast<ClassicSavePopUp*>(page);
        EXPECT_EQ(shown->isValid(), shown->getIndex() == 1);
    }
}

// A pending copy is checked before anything of it is shown: one changed after it was signed
// (or signed for another slot) shows the failure text and cannot be chosen, as a run marked
// invalid cannot be continued; the device's copy is offered as ever.
TEST_F(ClassicSavePopUpTest, ACloudCopyThatFailsItsCheckShowsNoFiguresAndCannotBeChosen)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->activeSlot = 1;
    data->slotSave = runDocument({{"score", 10}}, "tilvan1");
    nlohmann::json edited = runDocument({{"score", 20}}, "tilvan3");
    ASSERT_TRUE(GameDataManager::signDocument(edited, GameDataManager::getSlotFileName(1)));
    // The edit comes after signing, so the signature no longer matches the content. The other copy
    // is unchanged but signed under slot 2's file name and then offered for slot 1.
    edited["classicRun"]["score"] = 999999;
    nlohmann::json otherSlot = runDocument({{"score", 30}}, "tilvan3");
    ASSERT_TRUE(GameDataManager::signDocument(otherSlot, GameDataManager::getSlotFileName(2)));
    for (const nlohmann::json& copy : {edited, otherSlot}) {
        data->setCloudSave(1, copy);
        // Taken as a value, since the check after the presses compares the manager's live copy
        // with what it held before.
        const nlohmann::json pending = *data->getCloudSave(1);
        int reports = 0;
        manager->pushClassicSaveSelect(1, [&](bool) { ++reports; });
        seconds(1.0f);
        auto* carousel = dynamic_cast<ClassicSaveSelectPopUp*>(manager->getTopPopUp());
        ASSERT_NE(carousel, nullptr);
        for (engine::Node* page : carousel->getPages()) {
            auto* shown = dynamic_cast<ClassicSavePopUp*>(page);
            ASSERT_NE(shown, nullptr);
            // The four pages hold two cards of each kind. A cloud card has no button here, so only
            // the device's cards can be pressed, and two presses make the two reports.
            const bool cloudCard = shown->getIndex() == 0;
            EXPECT_EQ(shown->isValid(), !cloudCard);
            EXPECT_EQ(shown->getButtons().empty(), cloudCard);
            EXPECT_EQ(shown->getChildByName("failure") != nullptr, cloudCard);
            if (!cloudCard) {
                EXPECT_EQ(shown->getSummary().score, 10);
                press(shown->getButtons()[0]);
            }
        }
        EXPECT_EQ(reports, 2) << "only the device's cards answer";
        EXPECT_EQ(*data->getCloudSave(1), pending) << "what is pending is not changed by showing it";
        // Clears the stack and lets the slide finish before the second copy is offered.
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

TEST_F(ClassicSavePopUpTest, ArabicRightAlignsTheLinesAgainstTheEmblem)
{
    LocManager::getInstance()->setLanguage("ar");
    if (LocManager::getInstance()->getLanguage() != "ar")
        GTEST_SKIP() << "no Arabic table";
    ClassicSavePopUp* made = card(runDocument({{"score", 5}}));
    const float width = made->getContentSize().width;
    // The lines end at the card's width less r and two margins. An anchor of 1 on the x axis makes
    // a line's position its right end; the bar is placed by its left end, so its full width, 0.6
    // of the button's, is added before comparing.
    const float r = 0.75f * LayoutMetrics::getInstance()->getTileSize(4);
    const float m = made->getMargin();
    for (const char* name : {"score", "level"}) {
        auto* line = made->getChildByName(name);
        EXPECT_EQ(line->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
        EXPECT_NEAR(line->getPositionX(), width - r - 2.0f * m, 0.01f);
    }
    const float barEnd = made->getChildByName("bar")->getPositionX() + 0.6f * made->getButtonSize().width;
    EXPECT_NEAR(barEnd, width - r - 2.0f * m, 0.01f);
}

}  // namespace
}  // namespace tilvan::test
