/*
 * Checks what follows a rank-up in two forms: a single carousel whose pages run rank, score,
 * features and skin, and a chain of separate pop-ups stacked with the rank on top. Either form
 * takes the new rank from the RankData singleton, so a test sets it there before building one.
 * Callbacks only append lines to the fixture's log, and the tests take those lines out again to
 * see which callback ran. The tests act through touches and controller keys and let fixture time
 * pass, because a pop-up must slide in before its buttons respond.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/RankRewards.h"
#include "game/popups/RankUpHighScorePopUp.h"
#include "game/popups/RankUpPopUp.h"
#include "game/popups/RankUpSequencePopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// The kind of each page or stacked pop-up: "rank", "score", "feature N", "skin N".
std::string kindOf(const engine::Node* node)
{
    if (dynamic_cast<const RankUpPopUp*>(node) != nullptr)
        return "rank";
    if (dynamic_cast<const RankUpHighScorePopUp*>(node) != nullptr)
        return "score";
    if (dynamic_cast<const WhatsNewPopUp*>(node) != nullptr)
        return "feature";
    // The skin's enum number goes into the text, so a test can tell a wrong skin from the right
    // one.
    if (const auto* skin = dynamic_cast<const SkinUnlockedPopUp*>(node))
        return "skin " + std::to_string(static_cast<int>(skin->getSkinType()));
    // A null node ends up here too, since a dynamic_cast of null gives null.
    return "other";
}

class RankUpSequencePopUpTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        TempoCardFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before going on.
        if (::testing::Test::IsSkipped())
            return;
        RankData::destroyInstance();
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a skipped SetUp, and the next test must not inherit this
        // test's rank.
        RankData::destroyInstance();
        TempoCardFixture::TearDown();
    }

    // Builds a sequence that is not yet on the stack. The rank must be stored before init, which
    // receives only the high score. The clock is the fixture's own time, so slides advance only as
    // a test moves it.
    RankUpSequencePopUp* make(Rank rank, int highScore)
    {
        RankData::getInstance()->rank = rank;
        auto* sequence = new RankUpSequencePopUp();
        const LayoutMetrics* layout = LayoutMetrics::getInstance();
        EXPECT_TRUE(sequence->init(layout->gridUnit, layout->getTileSize(4), highScore,
                                   [this] { log.push_back("finished"); },
                                   [this](SkinType skin) { log.push_back("apply " + std::to_string(static_cast<int>(skin))); },
                                   nullptr));
        sequence->autorelease();
        sequence->setClock([this] { return now; });
        return sequence;
    }

    // The pages in order from the first, whichever is current.
    static Lines pageKinds(const RankUpSequencePopUp* sequence)
    {
        // The list starts at the current page, which puts the first page at size minus index. With
        // four pages and index 1 it reads 1, 2, 3, 0, and rotating by 3 gives 0, 1, 2, 3. The
        // remainder turns the full turn at index 0 into no rotation. At least one page is needed,
        // as the size is the divisor.
        std::vector<engine::Node*> pages = sequence->getPages();
        std::rotate(pages.begin(), pages.begin() + (static_cast<long>(pages.size()) - sequence->getCurrentIndex()) %
                                                       static_cast<long>(pages.size()),
                    pages.end());
        Lines kinds;
        for (engine::Node* page : pages)
            kinds.push_back(kindOf(page));
        return kinds;
    }

    // Fixture frames do not stand in for the carousel's own update, so it is called by hand after
    // each of them. Sixty rounds let a page slide finish before the next tap.
    void settle(RankUpSequencePopUp* sequence)
    {
        for (int i = 0; i < 60; ++i) {
            frames(1);
            sequence->update(kFrame);
        }
    }

    void tap(RoundedButton* button)
    {
        // A node's position is in its parent's space, so the parent does the conversion to world
        // coordinates.
        const engine::Vec2 centre = button->getParent()->localToWorld(button->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    // Next on the current page.
    void next(RankUpSequencePopUp* sequence)
    {
        // Next is the first button of a page. Settling afterwards keeps a following tap from
        // landing in the middle of a slide.
        tap(dynamic_cast<BasicPopUp*>(sequence->getCurrentPage())->getButtons().front());
        settle(sequence);
    }
};

// A score page appears only for a high score above zero: 1 and 545 add one, 0 and -3 do not. Ranks
// without features or a skin simply have fewer pages, down to the rank page alone.
TEST_F(RankUpSequencePopUpTest, PagesRunRankScoreFeaturesSkinsInOrder)
{
    const std::string tilvan5 = "skin " + std::to_string(static_cast<int>(SkinType::tilvan5));
    const std::string tilvan3 = "skin " + std::to_string(static_cast<int>(SkinType::tilvan3));
    struct Case {
        Rank rank;
        int highScore;
        Lines pages;
    };
    const std::vector<Case> cases{
        {Rank::BronzeI, 0, {"rank", "feature", tilvan5}},
        {Rank::BronzeI, 545, {"rank", "score", "feature", tilvan5}},
        {Rank::BronzeI, -3, {"rank", "feature", tilvan5}},
        {Rank::BronzeII, 1, {"rank", "score", "feature", "feature", "feature", tilvan3}},
        {Rank::GoldII, 545, {"rank", "score"}},
        {Rank::GoldI, 0, {"rank"}},
    };
    for (const Case& c : cases) {
        RankUpSequencePopUp* sequence = make(c.rank, c.highScore);
        EXPECT_EQ(pageKinds(sequence), c.pages) << valueOf(c.rank) << " " << c.highScore;
        EXPECT_EQ(sequence->getPipCount(), static_cast<int>(c.pages.size()));
        for (engine::Node* page : sequence->getPages()) {
            EXPECT_EQ(page->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
            EXPECT_EQ(RankUpSequencePopUp::getPageColor(page), dynamic_cast<BasicPopUp*>(page)->getBackdropColor());
        }
    }
    // A node that is not a pop-up has no backdrop colour, and black takes its place.
    EXPECT_EQ(RankUpSequencePopUp::getPageColor(engine::Node::create()), engine::Color3B::BLACK);
}

TEST_F(RankUpSequencePopUpTest, ModalUntilASkinPageThenApplyOrLaterOrPop)
{
    RankUpSequencePopUp* sequence = make(Rank::BronzeI, 545);
    manager->pushPopUp(sequence, 0);
    seconds(1.0f);
    for (int page = 0; page < 3; ++page) {
        EXPECT_TRUE(sequence->isModalPopUp()) << page;
        EXPECT_FALSE(manager->isBackButtonShown()) << page;
        padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
        EXPECT_FALSE(sequence->isClosing()) << page;
        next(sequence);
        EXPECT_EQ(sequence->getCurrentIndex(), page + 1);
    }
    EXPECT_FALSE(sequence->isModalPopUp()) << "a skin page lets the player out";
    EXPECT_TRUE(manager->isBackButtonShown());
    auto* skinPage = dynamic_cast<SkinUnlockedPopUp*>(sequence->getCurrentPage());
    ASSERT_NE(skinPage, nullptr);
    ASSERT_EQ(skinPage->getButtons().size(), 2u);
    // Drops earlier lines, so the later check counts only what the skin page's buttons cause.
    takeLines("finished");
    tap(skinPage->getButtons()[0]);
    EXPECT_EQ(takeLines("apply"), Lines{"apply " + std::to_string(static_cast<int>(SkinType::tilvan5))});
    tap(skinPage->getButtons()[1]);
    EXPECT_EQ(takeLines("finished"), Lines{"finished"}) << "try later";
    // Reaching the skin page lifts the modal state for good; going back to an earlier page must
    // not bring it back.
    sequence->showPreviousPage();
    settle(sequence);
    EXPECT_FALSE(sequence->isModalPopUp()) << "never modal again";
    padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
    EXPECT_TRUE(sequence->isClosing());
    EXPECT_EQ(takeLines("finished"), Lines{"finished"}) << "popping the sequence";
}

// A rank-up to a rank without a skin (reachable from a developer-set or edited save) used to
// leave the player on a modal carousel with no way out.
TEST_F(RankUpSequencePopUpTest, WithoutASkinPageTheLastPageLetsThePlayerOut)
{
    // Gold II with a score has just two pages, so the score page is the last one and has to be the
    // way out.
    RankUpSequencePopUp* sequence = make(Rank::GoldII, 545);
    manager->pushPopUp(sequence, 0);
    seconds(1.0f);
    EXPECT_TRUE(sequence->isModalPopUp());
    next(sequence);
    ASSERT_EQ(kindOf(sequence->getCurrentPage()), "score");
    EXPECT_FALSE(sequence->isModalPopUp());
    EXPECT_TRUE(manager->isBackButtonShown());
    next(sequence);
    EXPECT_EQ(sequence->getCurrentIndex(), 1) << "Next on the last page does nothing";
    padKey(static_cast<int>(engine::Controller::Key::BUTTON_B));
    EXPECT_TRUE(sequence->isClosing());
    EXPECT_EQ(takeLines("finished"), Lines{"finished"});

    RankUpSequencePopUp* single = make(Rank::GoldI, 0);
    EXPECT_FALSE(single->isModalPopUp()) << "a lone page is its own last page";
}

TEST_F(RankUpSequencePopUpTest, TheRankedUpChainStacksSkinsScoreFeaturesThenTheRank)
{
    struct Case {
        Rank rank;
        int highScore;
        Lines stack;  // bottom first
    };
    const std::string tilvan5 = "skin " + std::to_string(static_cast<int>(SkinType::tilvan5));
    const std::vector<Case> cases{
        {Rank::BronzeI, 0, {tilvan5, "feature", "rank"}},
        {Rank::BronzeI, 545, {tilvan5, "score", "feature", "rank"}},
        {Rank::GoldII, 0, {"rank"}},
        {Rank::GoldII, 7, {"score", "rank"}},
    };
    for (const Case& c : cases) {
        RankData::getInstance()->rank = c.rank;
        manager->pushRankedUpPopUp(c.highScore, nullptr, nullptr);
        Lines stack;
        for (PopUp* popUp : manager->getPopUps())
            stack.push_back(kindOf(popUp));
        EXPECT_EQ(stack, c.stack) << valueOf(c.rank) << " " << c.highScore;
        manager->popAllPopUps();
        // Popped pop-ups need time to slide out. One left over would show up in the next case's
        // stack, hence the assertion.
        seconds(2.0f);
        ASSERT_FALSE(manager->hasPopUps());
    }

    // The features of Bronze III from the last to the first as the player meets them.
    RankData::getInstance()->rank = Rank::BronzeII;
    manager->pushRankedUpPopUp(0, nullptr, nullptr);
    const std::vector<WhatsNew> features = getRankWhatsNew(Rank::BronzeIII);
    const std::vector<PopUp*>& stack = manager->getPopUps();
    // The two extra entries are the skin at the bottom and the rank on top, so feature i sits at
    // index 1 + i.
    ASSERT_EQ(stack.size(), features.size() + 2);
    for (std::size_t i = 0; i < features.size(); ++i)
        EXPECT_EQ(dynamic_cast<WhatsNewPopUp*>(stack[1 + i])->getRing().box,
                  features[i] == WhatsNew::powers || features[i] == WhatsNew::fourInARow)
            << "feature " << static_cast<int>(features[i]) << " sits at " << i + 1;
    // Fetched before the pop, while its place just below the rank is still known.
    auto* top = dynamic_cast<WhatsNewPopUp*>(stack[stack.size() - 2]);
    seconds(1.0f);
    manager->popPopUp();
    seconds(1.0f);
    tap(top->getButtons()[0]);
    EXPECT_TRUE(top->isClosing()) << "Next pops a what's-new page once it has slid in";
}

// The done callback runs twice for one announcement, first when the swipe starts the closing and
// again when the pop-up is removed. A callback passed here must therefore bear being run more than
// once. The skin callback is not run at all.
TEST_F(RankUpSequencePopUpTest, ASkinAnnouncementRunsItsDoneCallbackWhenPoppedAndWhenRemoved)
{
    int done = 0;
    int skinCalls = 0;
    manager->pushSkinUnlocked(SkinType::tilvan3, [&skinCalls](SkinType) { ++skinCalls; }, [&done] { ++done; },
                              "unused");
    auto* popUp = dynamic_cast<SkinUnlockedPopUp*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->isModalPopUp());
    ASSERT_EQ(popUp->getButtons().size(), 1u);
    seconds(1.0f);
    tap(popUp->getButtons()[0]);
    seconds(1.0f);
    EXPECT_FALSE(popUp->isClosing()) << "its button does nothing";
    EXPECT_EQ(done, 0);
    drag(0.0f, 0.4f, 0.5f);
    EXPECT_TRUE(popUp->isClosing()) << "a swipe dismisses it";
    EXPECT_EQ(done, 1);
    seconds(2.0f);
    EXPECT_FALSE(manager->hasPopUps());
    EXPECT_EQ(done, 2);
    EXPECT_EQ(skinCalls, 0);
}

}  // namespace
}  // namespace tilvan::test
