/*
 * Checks the pager on which a tempo track is chosen: the page it opens on, the slow slide of the
 * first view, the note about new tracks, the page colours, and paging by finger and controller. A
 * test first writes the save with prepare() and then builds the pager with make(), because the
 * pager reads and updates the save while it is initialised. Nothing updates the pager by itself
 * here, so slideFrames() and settle() step it by hand. Choices arrive through the callback as
 * "picked" lines in the fixture's log, with the number of the track and not of the page.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Controller.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/popups/TrackPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// The track of each page, in page order.
const std::vector<TempoTrackType> kPageTracks{TempoTrackType::vesk1, TempoTrackType::vesk2, TempoTrackType::tandril2,
                                              TempoTrackType::vesk3, TempoTrackType::quillon1};

class TrackSelectPopUpTest : public TempoCardFixture {
protected:
    // A save in which the pager has been opened `seen` times and `key` was the track chosen last.
    // A null key is none stored.
    void prepare(int seen, const nlohmann::json& key, int trackCount = 0)
    {
        // A new instance keeps values of an earlier case out of this one. `data` has to be fetched
        // again, since the old instance is gone, and references into the old save must not be used
        // after this call.
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
        (*data->getPlayerStats())[SaveKeys::seenTempoTrackSelect] = seen;
        (*data->getPlayerStats())[SaveKeys::tempoTrackCount] = trackCount;
        if (!key.is_null())
            (*data->getTempo())[SaveKeys::lastTrackSelected] = key;
    }

    // Call prepare() first when the save matters: init() picks the opening page and counts the
    // view. The autorelease pool owns the result until the pop-up stack or a parent takes it.
    TrackSelectPopUp* make()
    {
        auto* pager = new TrackSelectPopUp();
        const LayoutMetrics* layout = LayoutMetrics::getInstance();
        // The function returns a value, which rules out the ASSERT macros of gtest, so a failed
        // init() is reported and the test goes on.
        EXPECT_TRUE(pager->init(
            [this](TempoTrackType track) { log.push_back("picked " + std::to_string(static_cast<int>(track))); },
            layout->gridUnit, layout->getTileSize(4)));
        pager->autorelease();
        // The pager takes its time from `now`, so the test decides how long a swipe lasts.
        pager->setClock([this] { return now; });
        return pager;
    }

    // Frames of the pager alone until its slide ends; how many it took.
    int slideFrames(TrackSelectPopUp* pager)
    {
        int count = 0;
        // The limit ends the loop if a slide never finishes, and the frame count then fails the
        // test. An ordinary slide takes about 15 frames.
        while (!pager->getSlideTimer().isDone() && count < 600) {
            pager->update(kFrame);
            ++count;
        }
        return count;
    }

    // Frames of the stack and of the pager (which the scheduler would update) until the push
    // and the pager's slides have settled.
    void settle(TrackSelectPopUp* pager)
    {
        // At least 30 frames run even when the pager does not slide, which gives the push time to
        // finish; after that it goes on only while a slide is under way, up to 600.
        for (int i = 0; i < 30 || (i < 600 && !pager->getSlideTimer().isDone()); ++i) {
            frames(1);
            pager->update(kFrame);
        }
    }

    // Null for a page that is not a track card, so callers that use the result directly must pass
    // a card.
    static TrackPopUp* card(engine::Node* page) { return dynamic_cast<TrackPopUp*>(page); }

    // Presses the button directly instead of through a touch, so cards that are not in front can
    // be pressed too. The card must have a button. The release point is the button's centre in
    // world coordinates, so the release counts as inside it.
    static void pressSelect(TrackPopUp* page)
    {
        RoundedButton* button = page->getButtons().front();
        button->press(false);
        button->release(false, button->localToWorld(engine::Vec2(button->getContentSize().width / 2.0f,
                                                                 button->getContentSize().height / 2.0f)));
    }

    int stat(const std::string& name) { return data->getPlayerStat(name); }
};

TEST_F(TrackSelectPopUpTest, OpensOnTheLastTrackAndTheFirstTimeSlidesBackSlowly)
{
    struct Case {
        int seen;
        nlohmann::json key;
        int opensOn;
        int settlesOn;
    };
    // On the first view the pager opens one page past its goal and slides back: the goal 0 opens
    // on 1, and the goal 4 opens on 0, round the end of the ring. Later views open on the goal
    // itself. "tandril1" has no page of its own and leads to the last one, while an unknown key, a
    // number or no key leads to page 0.
    const std::vector<Case> cases{
        {0, nullptr, 1, 0}, {1, "vesk3", 3, 3}, {0, "quillon1", 0, 4}, {0, "tandril1", 0, 4}, {1, "xyz", 0, 0},
        {3, 42, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.dump());
        prepare(c.seen, c.key);
        TrackSelectPopUp* pager = make();
        EXPECT_EQ(pager->getCurrentIndex(), c.opensOn);
        EXPECT_EQ(pager->getCurrentTrack(), kPageTracks[static_cast<std::size_t>(c.opensOn)]);
        EXPECT_EQ(pager->isFirstView(), c.seen == 0);
        // The view is counted by init(), before the pager has been shown.
        EXPECT_EQ(stat(SaveKeys::seenTempoTrackSelect), c.seen + 1);

        pager->onShown();
        const int frames = slideFrames(pager);
        EXPECT_EQ(pager->getCurrentIndex(), c.settlesOn);
        EXPECT_EQ(pager->getCurrentTrack(), kPageTracks[static_cast<std::size_t>(c.settlesOn)]);
        if (c.seen == 0) {
            // A full step takes a quarter second; the first view's step 1/0.45 times as long.
            EXPECT_NEAR(frames, 60.0f * 0.25f / 0.45f, 1.0f);
            EXPECT_FALSE(pager->isFirstView());
        } else {
            EXPECT_EQ(frames, 0);
        }
        // Once only: later ends of slides, and later pages, go at the normal speed.
        pager->onShown();
        EXPECT_EQ(slideFrames(pager), 0);
        EXPECT_EQ(pager->getCurrentIndex(), c.settlesOn);
        pager->showNextPage();
        // Back at normal speed, a quarter second is 15 frames.
        EXPECT_NEAR(slideFrames(pager), 15, 1);
    }
}

TEST_F(TrackSelectPopUpTest, SeeingTheNewestTrackClearsTheNewTrackNote)
{
    // The stored count starts at 0, and reaching page 3, that of vesk3, or the page after it
    // raises it to 4.
    struct Case {
        const char* key;
        int count;
    };
    // Opening on the coming-soon page passes the newest track on the way there.
    for (const Case& c : std::vector<Case>{{"vesk1", 0}, {"vesk2", 0}, {"tandril2", 0}, {"vesk3", 4}, {"quillon1", 4}}) {
        SCOPED_TRACE(c.key);
        prepare(5, c.key);
        // Building the pager is enough to update the count; it need not be shown.
        make();
        EXPECT_EQ(stat(SaveKeys::tempoTrackCount), c.count);
    }
    prepare(5, "vesk2");
    TrackSelectPopUp* pager = make();
    // From page 1 the first step reaches page 2 and leaves the note alone, the second reaches page
    // 3 and clears it. No frames run in between, so the count changes with the step and not at the
    // end of the slide.
    pager->showNextPage();
    EXPECT_EQ(stat(SaveKeys::tempoTrackCount), 0);
    pager->showNextPage();
    EXPECT_EQ(stat(SaveKeys::tempoTrackCount), 4);
}

TEST_F(TrackSelectPopUpTest, EveryCardsButtonReportsTheCurrentPagesTrack)
{
    prepare(1, "vesk1");
    TrackSelectPopUp* pager = make();
    std::vector<TrackPopUp*> cards;
    for (engine::Node* page : pager->getPages())
        cards.push_back(card(page));
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards.back()->getTrack(), TempoTrackType::quillon1);
    EXPECT_TRUE(cards.back()->getButtons().empty()) << "the coming-soon card offers nothing to press";
    for (std::size_t page = 0; page < kPageTracks.size(); ++page) {
        SCOPED_TRACE(page);
        // The last card is left out because it has no button to press. The four others all report
        // the page in front, not the track they show themselves, even while the coming-soon page
        // is the current one.
        for (std::size_t other = 0; other + 1 < cards.size(); ++other)
            pressSelect(cards[other]);
        EXPECT_EQ(takeLines("picked"), Lines(4, "picked " + std::to_string(static_cast<int>(kPageTracks[page]))));
        pager->showNextPage();
        slideFrames(pager);
    }
}

TEST_F(TrackSelectPopUpTest, PageColourIsTheCardsBackdropAndBlackForAnythingElse)
{
    prepare(1, "vesk1");
    TrackSelectPopUp* pager = make();
    for (engine::Node* page : pager->getPages()) {
        TrackPopUp* trackCard = card(page);
        SCOPED_TRACE(static_cast<int>(trackCard->getTrack()));
        EXPECT_EQ(pager->getPageColor(page), trackCard->getBackdropColor());
        EXPECT_TRUE(trackCard->hasOwnBackdropColor());
    }
    // The expected colour is also worked out from the skin, so that the check does not rest on the
    // card's own answer alone.
    EXPECT_EQ(pager->getPageColor(pager->getPages().front()),
              getSkinTileColor(getTrackInfo(TempoTrackType::vesk1).skin, static_cast<TileType>(3)));
    EXPECT_EQ(pager->getPageColor(engine::Node::create()), engine::Color3B::BLACK);
    EXPECT_EQ(pager->getPageColor(nullptr), engine::Color3B::BLACK);
}

TEST_F(TrackSelectPopUpTest, OnTheStackFingersAndControllerTurnThePagesAndSelect)
{
    prepare(1, "vesk2");
    TrackSelectPopUp* pager = make();
    manager->pushPopUp(pager, 3);
    settle(pager);
    EXPECT_EQ(pager->getCurrentIndex(), 1);

    // A finger swipe to the left brings the next page.
    const float playable = LayoutMetrics::getInstance()->getPlayableSize().width;
    finger(Code::BEGAN, kWidth / 2.0f, kHeight / 2.0f);
    // Ten moves of 3 % add up to 30 % of the playable width in half a second, enough to turn one
    // page. The clock moves on before each touch, so the pager sees a steady swipe.
    for (int i = 1; i <= 10; ++i) {
        now += std::chrono::milliseconds(50);
        finger(Code::MOVED, kWidth / 2.0f - 0.03f * playable * static_cast<float>(i), kHeight / 2.0f);
    }
    finger(Code::ENDED, kWidth / 2.0f - 0.3f * playable, kHeight / 2.0f);
    settle(pager);
    EXPECT_EQ(pager->getCurrentIndex(), 2);

    // The controller's side presses page at once, either way round the ring.
    padKey(static_cast<int>(engine::Controller::Key::DPAD_RIGHT));
    // The presses do not wait for the slide: from page 2 three steps right go over 3 and 4 to 0,
    // and two steps left then go over 4 to 3.
    padKey(static_cast<int>(engine::Controller::Key::DPAD_RIGHT));
    padKey(static_cast<int>(engine::Controller::Key::DPAD_RIGHT));
    EXPECT_EQ(pager->getCurrentIndex(), 0);
    padKey(static_cast<int>(engine::Controller::Key::DPAD_LEFT));
    EXPECT_EQ(pager->getCurrentIndex(), 4);
    padKey(static_cast<int>(engine::Controller::Key::DPAD_LEFT));
    settle(pager);
    EXPECT_EQ(pager->getCurrentTrack(), TempoTrackType::vesk3);
    EXPECT_EQ(pager->getSkinType(), getTrackInfo(TempoTrackType::vesk3).skin);
    // The backdrop matches the card only once the slide has settled.
    EXPECT_EQ(manager->getBackdrop()->getColor(), card(pager->getCurrentPage())->getBackdropColor());

    // A finger on the select button of the card in front.
    take();
    RoundedButton* select = card(pager->getCurrentPage())->getButtons().front();
    const engine::Vec2 at = select->localToWorld(engine::Vec2(select->getContentSize().width / 2.0f,
                                                              select->getContentSize().height / 2.0f));
    finger(Code::BEGAN, at.x, at.y);
    finger(Code::ENDED, at.x, at.y);
    // The 5 is the number of vesk3 in the track type; its page is 3.
    EXPECT_EQ(takeLines("picked"), (Lines{"picked 5"}));

    // A press that turns into a swipe is let go: the page turns and nothing is picked.
    finger(Code::BEGAN, at.x, at.y);
    // The finger starts on the button and moves 30 % to the right, which turns back from page 3 to
    // page 2.
    for (int i = 1; i <= 10; ++i) {
        now += std::chrono::milliseconds(30);
        finger(Code::MOVED, at.x + 0.03f * playable * static_cast<float>(i), at.y);
    }
    finger(Code::ENDED, at.x + 0.3f * playable, at.y);
    settle(pager);
    EXPECT_TRUE(takeLines("picked").empty());
    EXPECT_EQ(pager->getCurrentTrack(), TempoTrackType::tandril2);
}

TEST_F(TrackSelectPopUpTest, PushedOnTheTrackChosenLastAndSlidingBackTheFirstTime)
{
    prepare(0, "vesk2");
    manager->pushTrackSelect();
    auto* pager = dynamic_cast<TrackSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(pager, nullptr);
    EXPECT_FALSE(pager->isModalPopUp());
    // The page of vesk2 is 1, so the first view opens on 2. The stack shows the pager itself here,
    // and the slide back runs within settle() without a call to onShown().
    EXPECT_EQ(pager->getCurrentIndex(), 2);
    EXPECT_EQ(stat(SaveKeys::seenTempoTrackSelect), 1);
    settle(pager);
    EXPECT_EQ(pager->getCurrentIndex(), 1);
    EXPECT_EQ(pager->getSkinType(), getTrackInfo(TempoTrackType::vesk2).skin);

    manager->popPopUp();
    // Lets the pop run out before the next pager is pushed. The old pointer must not be used after
    // this, so it is fetched again.
    seconds(1.0f);
    manager->pushTrackSelect();
    pager = dynamic_cast<TrackSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(stat(SaveKeys::seenTempoTrackSelect), 2);
    settle(pager);
    EXPECT_EQ(pager->getCurrentIndex(), 1) << "later openings stay on the last track";
}

}  // namespace
}  // namespace tilvan::test
