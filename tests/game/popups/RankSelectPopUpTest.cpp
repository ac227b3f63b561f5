// The starting-rank carousel and the selection scene's pushes: which ranks are open, where the
// carousel opens and slides to, what a pick does with and without the scene's handlers, and the
// rows of the selection menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/popups/RankPopUp.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Checks the rank carousel both alone and as the scene's manager pushes it. prepare sets up a
// fresh save, carousel builds a pager whose picks are written to the log, settle runs its slide to
// the end, and chooseButton with press makes a pick the way a player's touch would.
class RankSelectTest : public TempoCardFixture {
protected:
    // A slot that has reached these ranks and opened either carousel `seen` times.
    void prepare(int seen, int savedRank, int casualHighest)
    {
        // Dropping the old instance first keeps one case's ranks and counters out of the next. The
        // data pointer has to be fetched again, as the earlier one belonged to the dropped
        // instance.
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
        // The saved rank is written in any case, the casual highest rank only when it is zero or
        // more, so passing -1 leaves a casual record without that key.
        data->slotSave[SaveKeys::rank] = savedRank;
        if (casualHighest >= 0)
            (*data->getCasual())[SaveKeys::highestRank] = casualHighest;
        (*data->getPlayerStats())[SaveKeys::seenSkinSelect] = seen;
    }

    // The pager is built without the manager, so no frames run unless the test steps it. It is
    // autoreleased: callers must not release it or keep it past the test. A failed init is
    // reported but the pager is still returned.
    RankSelectPopUp* carousel(Rank start)
    {
        auto* made = new RankSelectPopUp();
        EXPECT_TRUE(made->init(
            start, [this](Rank picked) { log.push_back("picked " + std::to_string(valueOf(picked))); },
            GameMode::casual, LayoutMetrics::getInstance()->gridUnit, LayoutMetrics::getInstance()->getTileSize(4)));
        made->autorelease();
        return made;
    }

    // Returns how many frames the slide took, 0 when the timer is already done. The cap of 600
    // frames ends the loop if the timer never finishes, so the test cannot hang.
    static int settle(HorizontalSelectPopUp* pager)
    {
        int count = 0;
        while (!pager->getSlideTimer().isDone() && count < 600) {
            pager->update(kFrame);
            ++count;
        }
        return count;
    }

    // Null when the page is null or is no rank card, so callers assert on the result before using
    // it.
    static RankPopUp* card(engine::Node* page) { return dynamic_cast<RankPopUp*>(page); }

    // The button is found by its text in the current language. A locked card has no buttons, so it
    // gives null here, and press must not be handed that.
    static RoundedButton* chooseButton(RankPopUp* rankCard)
    {
        for (RoundedButton* button : rankCard->getButtons())
            if (button->getLabel()->getString() == LocManager::getInstance()->getText("button_next"))
                return button;
        return nullptr;
    }

    // The release point is the button's own position turned into world coordinates through its
    // parent, so the touch ends on the button and counts as a press. The button must already have
    // a parent.
    static void press(RoundedButton* button)
    {
        button->press(false);
        button->release(false, button->getParent()->localToWorld(button->getPosition()));
    }

    // Looks at the node's own elements and not at its children. Bold is recognised by the font
    // file of style 1. A null node or one that is no rich text gives an empty list.
    static std::vector<std::string> boldRuns(const engine::Node* node)
    {
        std::vector<std::string> runs;
        if (const auto* rich = dynamic_cast<const engine::ui::RichText*>(node))
            for (const engine::ui::RichElement* element : rich->getElements())
                if (const auto* piece = dynamic_cast<const engine::ui::RichElementText*>(element))
                    if (piece->getFontName() == LocManager::fontFileForStyle(1))
                        runs.push_back(piece->getText());
        return runs;
    }
};

TEST_F(RankSelectTest, TheReachedRanksOpenAndTheCarouselOpensOnTheStartRank)
{
    struct Case {
        const char* what;
        int seen, savedRank, casualHighest;
        Rank start;
        std::set<int> open;
        // On a first opening the pager starts one page past the start rank and slides back: start
        // 2 opens on 3, and start 5 wraps round to 0. Later openings stand on the start rank at
        // once, even if its card is locked.
        int opensOn, settlesOn;
    };
    const std::vector<Case> cases{
        {"new slot", 1, 0, -1, Rank::BronzeIII, {0}, 2, 2},
        {"new slot, first opening", 0, 0, -1, Rank::BronzeIII, {0}, 3, 2},
        {"saved Silver II, casual Bronze III", 1, 4, 2, Rank::BronzeIII, {0, 1, 2, 3, 4}, 2, 2},
        {"casual beyond the saved rank", 1, 1, 3, Rank::SilverI, {0, 1, 2, 3}, 3, 3},
        {"saved Gold I", 1, 6, -1, Rank::SilverIII, {0, 1, 2, 3, 4, 5}, 5, 5},
        {"last pick Silver III, first opening", 0, 6, -1, Rank::SilverIII, {0, 1, 2, 3, 4, 5}, 0, 5},
        {"a start rank without a card", 1, 6, -1, Rank::GoldI, {0, 1, 2, 3, 4, 5}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.seen, c.savedRank, c.casualHighest);
        // The skin in use is set before the carousel is built, since the cards take theirs while
        // it is being made.
        LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, false);
        RankSelectPopUp* pager = carousel(c.start);
        ASSERT_EQ(pager->getPages().size(), 6u);
        EXPECT_EQ(pager->getPipCount(), 6);
        // Building the pager already counts as an opening; onShown has not been called yet.
        EXPECT_EQ(data->getPlayerStat(SaveKeys::seenSkinSelect), c.seen + 1);
        // The ring is kept with the page in front first.
        for (int page = 0; page < 6; ++page) {
            // Turns a page number into its place in the ring. With page 3 in front, page 3 gives 0
            // and page 2 gives (2 - 3 + 6) % 6 = 5, the last place. Adding 6 keeps the remainder
            // from going negative.
            RankPopUp* each = card(pager->getPages()[static_cast<std::size_t>((page - c.opensOn + 6) % 6)]);
            ASSERT_NE(each, nullptr);
            EXPECT_EQ(each->getRank(), static_cast<Rank>(page));
            EXPECT_EQ(each->getSkinType(), SkinType::tilvan3) << "every card in the skin in use";
            EXPECT_EQ(each->getButtons().empty(), c.open.count(page) == 0) << page;
        }
        // The index is the page's number in rank order, not its place in the ring, so it is not
        // simply 0 for the page in front.
        EXPECT_EQ(pager->getCurrentIndex(), c.opensOn);
        EXPECT_EQ(pager->getCurrentRank(), static_cast<Rank>(c.opensOn));
        pager->onShown();
        const int frames = settle(pager);
        EXPECT_EQ(pager->getCurrentIndex(), c.settlesOn);
        EXPECT_EQ(pager->getCurrentRank(), static_cast<Rank>(c.settlesOn));
        // The slow slide lasts 0.25 / 0.45 of a second, about 33.3 frames at 60 a second, so 33 or
        // 34 pass.
        if (c.seen == 0)
            EXPECT_NEAR(frames, 60.0f * 0.25f / 0.45f, 1.0f) << "the first opening's slow slide";
        else
            EXPECT_EQ(frames, 0);
    }
}

TEST_F(RankSelectTest, ALockedCardNamesItsRankAndTheClassicModeInBold)
{
    // Rank 4 is the highest reached, which leaves page 5, Silver III, as the one locked card. With
    // one opening already counted the pager stands on page 0 at once, and page 5 is therefore the
    // last in the ring.
    prepare(1, 4, 2);
    RankSelectPopUp* pager = carousel(Rank::BronzeI);
    RankPopUp* locked = card(pager->getPages().back());
    ASSERT_NE(locked, nullptr);
    const std::string text = RankSelectPopUp::getLockText(Rank::SilverIII);
    EXPECT_EQ(text.find("[x]"), std::string::npos);
    EXPECT_EQ(text.find("[y]"), std::string::npos);
    EXPECT_NE(text.find("<b><c>" + getRankTitle(Rank::SilverIII) + "</c></b>"), std::string::npos);
    EXPECT_NE(text.find("<b><c>" + LocManager::getInstance()->getText("mode_classic") + "</c></b>"),
              std::string::npos);
    // The tags in the string are not enough: the card's parsed pieces must really carry the bold
    // font, with the rank title and the mode name each as a whole run.
    const std::vector<std::string> bold = boldRuns(locked->getLockedText());
    EXPECT_NE(std::find(bold.begin(), bold.end(), getRankTitle(Rank::SilverIII)), bold.end());
    EXPECT_NE(std::find(bold.begin(), bold.end(), LocManager::getInstance()->getText("mode_classic")), bold.end());

    EXPECT_EQ(pager->getPageColor(locked), locked->getBackdropColor());
    // A node that is no rank card, and null too, fall back to black instead of failing.
    EXPECT_EQ(RankSelectPopUp::getPageColor(engine::Node::create()), engine::Color3B::BLACK);
    EXPECT_EQ(RankSelectPopUp::getPageColor(nullptr), engine::Color3B::BLACK);
}

// Both carousels count their openings under the same key, so whichever is opened first shows its
// hint and the other no longer does. The test tries both orders.
TEST_F(RankSelectTest, OpeningEitherCarouselUsesUpBothSlides)
{
    prepare(0, 0, -1);
    auto* skins = new SkinSelectPopUp();
    skins->init(SkinType::tilvan1, nullptr, GameMode::classic, 1.0f, 2.0f);
    skins->autorelease();
    EXPECT_TRUE(skins->isShowingHint());
    EXPECT_FALSE(carousel(Rank::BronzeIII)->isShowingHint());

    // A fresh save sets the shared counter back to 0; without it the second half would start with
    // the hint used up.
    prepare(0, 0, -1);
    EXPECT_TRUE(carousel(Rank::BronzeIII)->isShowingHint());
    auto* later = new SkinSelectPopUp();
    later->init(SkinType::tilvan1, nullptr, GameMode::classic, 1.0f, 2.0f);
    later->autorelease();
    EXPECT_FALSE(later->isShowingHint());
}

TEST_F(RankSelectTest, APickIsRememberedHandedToTheSceneAndLeadsOnToTheSkins)
{
    struct Case {
        nlohmann::json stored;
        bool handler;
        bool thenSkins;
        // The carousel opens on the stored pick if it is a number. With nothing stored, or with
        // text such as "four", it opens on the last selected rank, set to 2 below.
        int startPage;
    };
    const std::vector<Case> cases{
        {nullptr, false, true, 2}, {"four", true, false, 2}, {1, true, true, 1}, {0, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.dump() + " " + std::to_string(c.handler) + " " + std::to_string(c.thenSkins));
        // One earlier opening means no first slide, and saved rank 6 opens all cards, so whichever
        // page is turned to has a button to press.
        prepare(1, 6, -1);
        if (!c.stored.is_null())
            (*data->getCasual())[SaveKeys::lastRankSelected] = c.stored;
        // A copy, not a reference, so that it still shows the record as it was before the pick.
        const nlohmann::json before = *data->getCasual();
        // The last selected rank outlives a case: the first one picks 3, and without this reset
        // the second would open there instead of on 2.
        setLastSelectedRank(2);
        // Cleared for each case, or the handler of the third would still be set in the fourth,
        // which expects none.
        manager->rankSelectedCallback = nullptr;
        if (c.handler)
            manager->rankSelectedCallback = [this](Rank rank) {
                log.push_back("handler " + std::to_string(valueOf(rank)));
            };
        manager->pushRankSelect(GameMode::casual, c.thenSkins);
        auto* pager = dynamic_cast<RankSelectPopUp*>(manager->getTopPopUp());
        ASSERT_NE(pager, nullptr);
        EXPECT_FALSE(pager->isModalPopUp());
        EXPECT_EQ(pager->getCurrentIndex(), c.startPage);
        seconds(1.0f);

        pager->showNextPage();
        settle(pager);
        // The start pages are at most 2, so the next page is simply one higher and the ring never
        // wraps here.
        const int chosen = c.startPage + 1;
        press(chooseButton(card(pager->getCurrentPage())));
        // The pick is remembered with or without a handler; only the write to the casual record
        // depends on one.
        EXPECT_EQ(getLastSelectedRank(), chosen);
        if (c.handler) {
            EXPECT_EQ(takeLines("handler"), Lines{"handler " + std::to_string(chosen)});
            EXPECT_EQ((*data->getCasual())[SaveKeys::lastRankSelected], chosen);
        } else {
            EXPECT_EQ(*data->getCasual(), before) << "nothing written without the scene's handler";
        }
        auto* skins = dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp());
        EXPECT_EQ(skins != nullptr, c.thenSkins);
        if (skins != nullptr) {
            EXPECT_EQ(skins->getGameMode(), GameMode::casual);
        }
        EXPECT_NE(std::find(manager->getPopUps().begin(), manager->getPopUps().end(), pager),
                  manager->getPopUps().end())
            << "the carousel stays";
        // Emptying the stack and letting a second pass makes sure that the next case finds its own
        // carousel on top.
        manager->popAllPopUps();
        seconds(1.0f);
    }
}

TEST_F(RankSelectTest, TheSelectionMenusOfferHomeOptionsAndTheWayOn)
{
    struct Case {
        const char* what;
        std::function<void()> push;
        std::string onwardKey;
        // Tells whether the lowest row led to the right place. The explore row pushes no pop-up
        // but calls the level callback, so its check ignores the argument and looks at the
        // counter, which must be exactly 1.
        std::function<bool(PopUp*)> opens;
    };
    int levelRows = 0;
    manager->levelSelectCallback = [&levelRows] { ++levelRows; };
    const std::vector<Case> cases{
        {"skins", [this] { manager->pushSkinSelectMenu(GameMode::classic); }, "menu_continue",
         [](PopUp* top) {
             auto* skins = dynamic_cast<SkinSelectPopUp*>(top);
             return skins != nullptr && skins->getGameMode() == GameMode::classic;
         }},
        {"ranks", [this] { manager->pushRankSelectMenu(GameMode::casual); }, "menu_continue",
         [](PopUp* top) { return dynamic_cast<RankSelectPopUp*>(top) != nullptr; }},
        {"tracks", [this] { manager->pushTrackSelectMenu(GameMode::classic); }, "menu_continue",
         [](PopUp* top) { return dynamic_cast<TrackSelectPopUp*>(top) != nullptr; }},
        {"explore", [this] { manager->pushVentureMenu(); }, "menu_level",
         [&levelRows](PopUp*) { return levelRows == 1; }},
    };
    const LocManager* loc = LocManager::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.push();
        auto* menu = dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getTitleLabel()->getString(), loc->getText("menu"));
        ASSERT_EQ(menu->getButtons().size(), 3u);
        // Rows are stacked from the bottom: the way on is the lowest.
        std::vector<std::string> labels;
        for (RoundedButton* button : menu->getButtons())
            labels.push_back(button->getLabel()->getString());
        EXPECT_NE(std::find(labels.begin(), labels.end(), loc->getText("menu_home")), labels.end());
        EXPECT_NE(std::find(labels.begin(), labels.end(), loc->getText("menu_options")), labels.end());
        RoundedButton* onward = nullptr;
        for (RoundedButton* button : menu->getButtons())
            if (button->getLabel()->getString() == loc->getText(c.onwardKey))
                onward = button;
        ASSERT_NE(onward, nullptr);
        seconds(1.0f);
        press(onward);
        EXPECT_TRUE(c.opens(manager->getTopPopUp()));
        manager->popAllPopUps();
        seconds(1.0f);
    }

    // The casual menu's carousel leads on to the skins, so a run can still start from it.
    prepare(1, 6, -1);
    manager->pushRankSelectMenu(GameMode::casual);
    seconds(1.0f);
    for (RoundedButton* button : dynamic_cast<MenuPopUp*>(manager->getTopPopUp())->getButtons())
        if (button->getLabel()->getString() == loc->getText("menu_continue"))
            press(button);
    auto* pager = dynamic_cast<RankSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(pager, nullptr);
    seconds(1.0f);
    // Saved rank 6 opens all cards, so the page in front has its button whatever rank the carousel
    // opened on.
    press(chooseButton(card(pager->getCurrentPage())));
    EXPECT_NE(dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp()), nullptr);
}

}  // namespace
}  // namespace tilvan::test
