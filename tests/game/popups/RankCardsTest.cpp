/*
 * Checks the rank pop-ups: the pager of progress and feature pages, the card that offers or locks
 * a rank, and the announcement of a new rank. Tests either build a pop-up directly, to look at its
 * parts, or push it through the manager, to exercise touches and closing. Feature pages come from
 * a static maker that the fixture replaces during set-up and puts back afterwards, so a test can
 * name the pages and limit how many exist. Rank data is recreated around each test, and sounds are
 * read from a log that take() empties, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/popups/RankPopUp.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;

// Feature pages are stood in for by a bare panel per feature, named after it, in a skin that
// depends on the feature so that page colours differ.
class RankCardsTest : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        // A skip in the base set-up does not end this function by itself, so it is checked before
        // anything is built.
        if (::testing::Test::IsSkipped())
            return;
        // Dropping the instance first gives the test fresh rank data, whatever an earlier one left
        // there.
        RankData::destroyInstance();
        RankData::getInstance()->levelsToClear = 3;
        // The replaced maker is kept for tear-down. The new one captures this fixture, so it must
        // not stay installed after the fixture is gone.
        previousMaker = RankInfoPopUp::setFeaturePageMaker(
            [this](WhatsNew item, Rank rank, SkinType, std::function<void()>) -> PopUp* {
                const int number = static_cast<int>(item);
                const std::vector<WhatsNew> items = getRankInfoItems(rank);
                // The limit works on a feature's place in its rank's list, not on its number. With
                // a limit of 1 the first feature gets a page and the second gets null, which the
                // pager has to pass over.
                const auto position = std::find(items.begin(), items.end(), item) - items.begin();
                if (featureLimit >= 0 && position >= featureLimit)
                    return nullptr;
                auto* page = new BasicPopUp();
                // Even feature numbers take one skin and odd ones another.
                page->init(number % 2 == 0 ? SkinType::tilvan3 : SkinType::tilvan1);
                page->setName("feature " + std::to_string(number));
                // The page is handed over autoreleased, so the pager has to take its own reference
                // to keep it.
                page->autorelease();
                return page;
            });
    }
    void TearDown() override
    {
        RankInfoPopUp::setFeaturePageMaker(previousMaker);
        RankData::destroyInstance();
        PopUpFixture::TearDown();
    }

    static std::string feature(WhatsNew item) { return "feature " + std::to_string(static_cast<int>(item)); }

    static Lines pageNames(const RankInfoPopUp* pager)
    {
        // The page list is kept rotated to the current page, which is the first at the start.
        Lines names;
        // Progress pages are recognised by their type, feature pages by the name the maker gave
        // them.
        for (engine::Node* page : pager->getPages())
            names.push_back(dynamic_cast<RankUpProgressPopUp*>(page) != nullptr ? "progress" : page->getName());
        return names;
    }

    RankInfoPopUp* makePager(Rank rank, bool hideProgress, int limit)
    {
        // The limit must be set before init, because init asks the maker for the pages.
        featureLimit = limit;
        auto* pager = new RankInfoPopUp();
        EXPECT_TRUE(pager->init(GameMode::classic, rank, hideProgress, 1, 2, 2, 0.5f, nullptr));
        pager->autorelease();
        return pager;
    }

    // A tap on a button, by a finger or by a controller-made touch.
    void press(engine::Node* button, bool controller)
    {
        // The button's position is in its parent's space and has to be turned into world
        // coordinates for the touch.
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y, controller);
        finger(Code::ENDED, centre.x, centre.y, controller);
    }

    RankInfoPopUp::FeaturePageMaker previousMaker;
    // Only the first features of a rank get a page; -1 all.
    int featureLimit = -1;
};

TEST_F(RankCardsTest, ThePagerShowsProgressAndFeaturesAndDoublesShortSets)
{
    const std::vector<WhatsNew> bronze = getRankInfoItems(Rank::BronzeI);
    const std::vector<WhatsNew> bronzeIII = getRankInfoItems(Rank::BronzeIII);
    // The cases below index into these lists, so too few features must stop the test here rather
    // than read past the end.
    ASSERT_EQ(bronze.size(), 2u);
    ASSERT_GE(bronzeIII.size(), 3u);
    struct Case {
        const char* name;
        Rank rank;
        bool hideProgress;
        int limit;  // feature pages the maker agrees to make; -1 all
        Lines pages;
        int pips;
    };
    // One or two pages are repeated once to fill the pager, three are left as they are. The pips
    // count the different pages: progress and one feature make four entries but 2 pips, and a lone
    // progress page makes two entries and 1 pip.
    const std::vector<Case> cases{
        {"progress and one feature", Rank::BronzeI, false, 1, {"progress", feature(bronze[0]), "progress", feature(bronze[0])}, 2},
        {"two features", Rank::BronzeI, true, -1, {feature(bronze[0]), feature(bronze[1]), feature(bronze[0]), feature(bronze[1])}, 2},
        {"three features", Rank::BronzeIII, true, 3, {feature(bronzeIII[0]), feature(bronzeIII[1]), feature(bronzeIII[2])}, 3},
        {"progress and two features", Rank::BronzeI, false, -1, {"progress", feature(bronze[0]), feature(bronze[1])}, 3},
        // Diamond brings no feature: hiding its progress would leave no page.
        {"nothing to show", Rank::Diamond, true, -1, {"progress", "progress"}, 1},
    };
    for (const Case& c : cases) {
        RankInfoPopUp* pager = makePager(c.rank, c.hideProgress, c.limit);
        EXPECT_EQ(pageNames(pager), c.pages) << c.name;
        EXPECT_EQ(pager->getPipCount(), c.pips) << c.name;
        EXPECT_EQ(static_cast<int>(pager->getPipFills().size()), c.pips) << c.name;
        for (engine::Node* page : pager->getPages()) {
            EXPECT_EQ(page->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
            // The pager reports the page's own backdrop colour, so the two must agree for repeated
            // pages too.
            EXPECT_EQ(pager->getPageColor(page), dynamic_cast<BasicPopUp*>(page)->getBackdropColor()) << c.name;
        }
    }
    // A node that is not one of the pager's pages gets black.
    EXPECT_EQ(makePager(Rank::BronzeI, true, -1)->getPageColor(engine::Node::create()), engine::Color3B::BLACK);
}

TEST_F(RankCardsTest, ThePagerTurnsByControllerAndTellsWhenClosed)
{
    int closed = 0;
    auto* pager = new RankInfoPopUp();
    pager->init(GameMode::classic, Rank::BronzeI, false, 1, 2, 2, 0.5f, [&closed] { ++closed; });
    pager->autorelease();
    manager->pushPopUp(pager, 15);
    seconds(1.0f);
    EXPECT_NE(dynamic_cast<RankUpProgressPopUp*>(pager->getCurrentPage()), nullptr);
    pager->getTouchManager()->pressRight(nullptr);
    // The turn is animated, so the pager needs some frames before its index and page are read.
    for (int i = 0; i < 30; ++i)
        pager->update(kFrame);
    EXPECT_EQ(pager->getCurrentIndex(), 1);
    EXPECT_EQ(pager->getCurrentPage()->getName(), feature(getRankInfoItems(Rank::BronzeI)[0]));
    manager->popPopUp();
    // The callback has run as soon as popPopUp returns, with no frames in between, and exactly
    // once.
    EXPECT_EQ(closed, 1);
}

TEST_F(RankCardsTest, AnUnlockedCardPicksItsRankOrOpensThePagerWithFeaturesOnly)
{
    EXPECT_EQ(getLastSelectedRank(), 2) << "Bronze III until a pick";
    Lines picks;
    auto* card = new RankPopUp();
    ASSERT_TRUE(card->init(Rank::SilverI, SkinType::tilvan1,
                           [&picks](Rank rank) { picks.push_back("pick " + std::to_string(valueOf(rank))); }, true,
                           "unused"));
    card->autorelease();
    ASSERT_EQ(card->getButtons().size(), 2u);
    LocManager* loc = LocManager::getInstance();
    const std::string info = loc->getText("button_info");
    EXPECT_EQ(card->getButtons()[0]->getLabel()->getString(), loc->getText("button_next")) << "the lowest row";
    // When the language has no text for this button, the card falls back to a plain "info".
    EXPECT_EQ(card->getButtons()[1]->getLabel()->getString(), info.empty() ? "info" : info);
    EXPECT_EQ(card->getTitleLabel()->getString(), "select rank");
    ASSERT_NE(card->getRankTitleLabel(), nullptr);
    EXPECT_EQ(card->getRankTitleLabel()->getString(), getRankTitle(Rank::SilverI));
    EXPECT_GT(card->getBadgeNode()->getPositionY(), card->getRankTitleLabel()->getPositionY());

    manager->pushPopUp(card, 0);
    seconds(1.0f);
    press(card->getButtons()[0], false);
    EXPECT_EQ(picks, Lines{"pick 3"});
    press(card->getButtons()[1], true);
    auto* pager = dynamic_cast<RankInfoPopUp*>(manager->getTopPopUp());
    ASSERT_NE(pager, nullptr) << "the information row opens the rank pager";
    const std::size_t features = getRankInfoItems(Rank::SilverI).size();
    // Equal sizes mean that no progress page was added and that the features were enough not to be
    // repeated.
    EXPECT_EQ(pager->getPages().size(), features);
    for (engine::Node* page : pager->getPages())
        EXPECT_EQ(dynamic_cast<RankUpProgressPopUp*>(page), nullptr) << "no progress page on a card's pager";

    setLastSelectedRank(4);
    EXPECT_EQ(getLastSelectedRank(), 4);
    // The stored pick goes back to 2, the value the test found at its start, so that later tests
    // find the same.
    setLastSelectedRank(2);
}

TEST_F(RankCardsTest, ALockedCardShowsItsTextFaintlyUnderALockAndNoButton)
{
    // A plain panel serves as the measure: the locked card must be taller than it by three button
    // heights and the height of its text.
    auto* bare = new BasicPopUp();
    ASSERT_TRUE(bare->init(SkinType::tilvan1));
    bare->autorelease();
    auto* card = new RankPopUp();
    ASSERT_TRUE(card->init(Rank::SilverII, SkinType::tilvan1, nullptr, false, "reach <b>Silver II</b> to start here"));
    card->autorelease();
    EXPECT_TRUE(card->getButtons().empty());
    engine::ui::RichText* text = card->getLockedText();
    ASSERT_NE(text, nullptr);
    const float textHeight = text->getContentSize().height;
    EXPECT_GT(textHeight, 0.0f);
    EXPECT_NEAR(card->getContentSize().height,
                bare->getContentSize().height + 3.0f * card->getButtonSize().height + textHeight, 1e-3);
    // 191 is about three quarters of the full opacity of 255.
    EXPECT_EQ(text->getOpacity(), 191);
    ASSERT_NE(card->getLock(), nullptr);
    ASSERT_NE(card->getRankTitleLabel(), nullptr);
    const float lockY = card->getLock()->getPositionY();
    // From top to bottom the order is rank title, lock, text.
    EXPECT_GT(lockY, text->getPositionY());
    EXPECT_LT(lockY, card->getRankTitleLabel()->getPositionY());
    // The lock is scaled until its drawn width equals a button's height, so its content width is
    // multiplied by its scale.
    EXPECT_NEAR(card->getLock()->getContentSize().width * card->getLock()->getScaleX(), card->getButtonSize().height, 1e-3);
}

TEST_F(RankCardsTest, TheRankUpAnnouncementShowsTheNextRankAndSoundsOnlyWhileActive)
{
    struct SuffixCase {
        int rank;
        const char* suffix;
    };
    // Ranks 0 to 6 have a suffix. From 7 up, and for a value below the range such as -1, the
    // answer is an empty string and not a read outside a table.
    for (const SuffixCase& c : {SuffixCase{0, "bronzeI"}, SuffixCase{2, "bronzeIII"}, SuffixCase{6, "goldI"},
                                SuffixCase{7, ""}, SuffixCase{8, ""}, SuffixCase{10, ""}, SuffixCase{-1, ""}})
        EXPECT_EQ(RankUpPopUp::getAchievementSuffix(static_cast<Rank>(c.rank)), c.suffix) << c.rank;

    int next = 0;
    auto* popUp = new RankUpPopUp();
    // The rank passed in is the one being left: Bronze II goes in and the title shows Bronze III.
    ASSERT_TRUE(popUp->init(SkinType::tilvan1, Rank::BronzeII, false, [&next] { ++next; }));
    popUp->autorelease();
    ASSERT_NE(popUp->getRankTitleLabel(), nullptr);
    EXPECT_EQ(popUp->getRankTitleLabel()->getString(), getRankTitle(Rank::BronzeIII));
    EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_rankedUp"));
    EXPECT_FALSE(popUp->getTouchManager()->leftEnabled);
    EXPECT_FALSE(popUp->getTouchManager()->rightEnabled);
    ASSERT_NE(popUp->getRingEffect(), nullptr);
    // Whatever building the pop-up logged is thrown away, so the checks below see only their own
    // sounds.
    take();

    // Plays the pop-up for the given seconds at 60 frames each and counts the ring's sound. The
    // log is emptied after every frame, so nothing is left over for the next check.
    auto run = [&](float duration) {
        int loops = 0;
        for (int i = 0; i < static_cast<int>(duration * 60.0f); ++i) {
            popUp->update(kFrame);
            for (const std::string& line : take())
                loops += line == "sound 19" ? 1 : 0;
        }
        return loops;
    };
    popUp->onShown();
    EXPECT_TRUE(take().empty()) << "not active: no arrival sound";
    // 2.6 s is longer than two of the ring's loops, so an active pop-up would have been heard in
    // that time.
    EXPECT_EQ(run(2.6f), 0) << "not active: the ring is silent";
    popUp->setActive(true);
    // The earlier onShown, made while inactive, must not have used up the single arrival sound.
    popUp->onShown();
    EXPECT_EQ(take(), Lines{"sound 124"});
    popUp->onShown();
    EXPECT_TRUE(take().empty()) << "once only";
    // 2.5 s is 150 frames, or two loops of 1.25 s, so two sounds are expected.
    EXPECT_EQ(run(2.5f), 2) << "one per 1.25 s loop";

    auto* unlocked = new RankUpPopUp();
    // The third argument changes only the title checked here, from ranked up to rank unlocked.
    ASSERT_TRUE(unlocked->init(SkinType::tilvan1, Rank::BronzeII, true, nullptr));
    unlocked->autorelease();
    EXPECT_EQ(unlocked->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_rankUnlocked"));
}

TEST_F(RankCardsTest, TheRankedUpPushIgnoresNextWhileSlidingIn)
{
    RankData::getInstance()->rank = Rank::BronzeI;
    manager->pushRankedUpPopUp(0, nullptr, nullptr);
    auto* popUp = dynamic_cast<RankUpPopUp*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getRankTitleLabel()->getString(), getRankTitle(Rank::BronzeII));
    // Three frames leave the pop-up in the middle of its slide. The button is pressed where it is
    // at that moment, so the touch does land on it and has to be ignored.
    frames(3);
    press(popUp->getButtons()[0], false);
    EXPECT_FALSE(popUp->isClosing()) << "still sliding in";
    seconds(1.0f);
    // The same button works once the slide is over, here with a controller's touch.
    press(popUp->getButtons()[0], true);
    EXPECT_TRUE(popUp->isClosing());
}

}  // namespace
}  // namespace tilvan::test
