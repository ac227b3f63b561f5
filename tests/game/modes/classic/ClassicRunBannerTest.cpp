// The completion banners over a classic run's own screens, reported by the run itself through a
// local Game Center: the end-of-run display building row by row, the results, and the rank-up's
// pop-ups. A banner takes its place once, keeps it until it leaves, and covers none of what the
// screen shows, the pop-ups' back button included.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterBanner.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/SQLiteGameCenter.h"
#include "game/data/SaveKeys.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/ui/CoveredArea.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/GameOverOverlay.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/classic/ClassicLessonFixture.h"

namespace engine::test {
namespace {

constexpr float kBannerDt = 1.0f / 60.0f;

class BannerProbe : public LessonProbe {
public:
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_gameOverCheckRequested;
    using ClassicGameScene::gameOverOverlay;
    using ClassicGameScene::levelCirclesNode;
};

struct BannerGameCenter : tilvan::test::GameCenterFixture {
    using GameCenterFixture::manager;
};

std::string bannerBoxText(const Rect& box)
{
    return std::to_string(box.origin.x) + "," + std::to_string(box.origin.y) + " " + std::to_string(box.size.width) +
        "x" + std::to_string(box.size.height);
}

Rect nodeBoxInWorld(const Node* node)
{
    const Size size = node->getContentSize();
    return transformRect(Rect(0, 0, size.width, size.height), node->getAffineTransformToWorld());
}

// What the player sees of the run's screen now, in world coordinates: the pop-ups that stand
// still (one sliding in passes under whatever is there) and the back button, or else the board,
// the HUD's words and buttons, and the end-of-run rows as far as they have grown.
std::vector<Rect> shownUnderBanner(const BannerProbe* board, const std::vector<Rect>& popUpsBefore)
{
    std::vector<Rect> shown;
    const PopUpManager* manager = board->popUps();
    if (manager != nullptr && manager->hasPopUps()) {
        const std::vector<PopUp*>& popUps = manager->getPopUps();
        for (std::size_t i = 0; i < popUps.size(); ++i) {
            if (!MascotRoom::shownOnScreen(popUps[i]))
                continue;
            // One resting below the top stands off the screen, however far its box reaches.
            const Rect box = CoveredArea::of(popUps[i]);
            const Size window = Director::getInstance()->getVisibleSize();
            const bool onScreen = Rect(0, 0, window.width, window.height).containsPoint(
                Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2));
            if (onScreen && i < popUpsBefore.size() && box.equals(popUpsBefore[i]))
                shown.push_back(box);
        }
        if (const SimpleButton* back = manager->getBackButton(); back != nullptr && back->isVisible())
            shown.push_back(nodeBoxInWorld(back));
        return shown;
    }
    shown.push_back(transformRect(board->_gridRect, board->getAffineTransformToWorld()));
    MascotRoom::addDrawnLetters(board->scoreLabel, nullptr, shown);
    for (const Node* pressed : {static_cast<const Node*>(board->rankButton), static_cast<const Node*>(board->levelCirclesNode),
             static_cast<const Node*>(board->_cornerButton), static_cast<const Node*>(board->_undoButton)})
        if (pressed != nullptr && MascotRoom::shownOnScreen(pressed) && pressed->getScale() > 0.0f)
            shown.push_back(CoveredArea::of(pressed));
    if (const GameOverOverlay* overlay = board->gameOverOverlay) {
        MascotRoom::addDrawnLetters(overlay->getRankLabel(), nullptr, shown);
        MascotRoom::addDrawnLetters(overlay->getTextLabel(), nullptr, shown);
        for (const RectangleSprite* rule : {overlay->getRankRule(), overlay->getScoreRule(), overlay->getTextRule()})
            if (rule != nullptr && rule->getScaleX() > 0.0f)
                shown.push_back(nodeBoxInWorld(rule));
    }
    return shown;
}

std::vector<Rect> popUpBoxesNow(const BannerProbe* board)
{
    std::vector<Rect> boxes;
    if (board->popUps() != nullptr)
        for (const PopUp* popUp : board->popUps()->getPopUps())
            boxes.push_back(CoveredArea::of(popUp));
    return boxes;
}

// Each banner from its arrival to its leaving: where it stood first, and whether it ever stood
// elsewhere or over something shown.
class BannerWatch {
public:
    struct Stay {
        const GameCenterBanner* banner = nullptr;
        Rect place;
        int frames = 0;
    };

    void look(const Scene* scene, const BannerProbe* board, const std::vector<Rect>& popUpsBefore)
    {
        const GameCenterBanner* present = nullptr;
        for (const Node* child : scene->getChildren())
            if (const auto* banner = dynamic_cast<const GameCenterBanner*>(child))
                present = banner;
        if (present == nullptr) {
            current = nullptr;
            return;
        }
        if (!present->isShowing())
            return;
        const Rect place = GameCenterArt::worldRect(present);
        if (present != current) {
            current = present;
            stays.push_back({present, place, 0});
        }
        Stay& stay = stays.back();
        ++stay.frames;
        EXPECT_TRUE(place.equals(stay.place)) << "banner " << stays.size() << " moved from " << bannerBoxText(stay.place)
                                              << " to " << bannerBoxText(place) << " on its frame " << stay.frames;
        for (const Rect& area : shownUnderBanner(board, popUpsBefore)) {
            if (area.size.width > 0 && area.size.height > 0) {
                EXPECT_FALSE(area.intersectsRect(place))
                    << "banner " << stays.size() << " at " << bannerBoxText(place) << " over " << bannerBoxText(area)
                    << " on its frame " << stay.frames;
            }
        }
        const Size window = Director::getInstance()->getVisibleSize();
        EXPECT_TRUE(Rect(0, 0, window.width, window.height).containsPoint(place.origin));
    }

    std::vector<Stay> stays;

private:
    const GameCenterBanner* current = nullptr;
};

class RunBannerTest : public ClassicLessonTest {
protected:
    void SetUp() override
    {
        ClassicLessonTest::SetUp();
        if (IsSkipped())
            return;
        // The service answers on the frame that asks, so the banners keep to the game's frames.
        SQLiteGameCenter::setLockstep(true);
        before = LeaderboardManager::instance();
    }

    void TearDown() override
    {
        if (before != nullptr) {
            Director::getInstance()->replaceScene(Scene::create());
            Director::getInstance()->mainLoopWithDelta(kBannerDt);
            LeaderboardManager::setInstance(before);
            gameCenter.reset();
            SQLiteGameCenter::setLockstep(false);
        }
        ClassicLessonTest::TearDown();
    }

    // The saved run of the rank on that board, continued on a running scene of the given size.
    // A player new to Game Center: every achievement earns its banner once.
    BannerProbe* continueOnStage(int width, int height, Rank rank, const nlohmann::json& run)
    {
        watch = BannerWatch();
        auto fresh = std::make_unique<BannerGameCenter>();
        LeaderboardManager::setInstance(fresh->manager.get());
        gameCenter = std::move(fresh);
        useFrameSize(width, height);
        LayoutMetrics::destroyInstance();
        slot()[SaveKeys::classicRun] = run;
        RankData::setSavedRank(valueOf(rank));
        auto* board = makeScene<BannerProbe>(GameMode::classic, rankSettings(rank, false));
        Director* director = Director::getInstance();
        if (director->getRunningScene() == nullptr)
            director->runWithScene(scene);
        else
            director->replaceScene(scene);
        director->mainLoopWithDelta(kBannerDt);
        EXPECT_EQ(director->getRunningScene(), scene);
        return board;
    }

    // A frame as the game runs it, with the banners watched.
    void frame(BannerProbe* board)
    {
        const std::vector<Rect> popUpsBefore = popUpBoxesNow(board);
        Director::getInstance()->mainLoopWithDelta(kBannerDt);
        watch.look(scene, board, popUpsBefore);
    }

    bool framesUntil(BannerProbe* board, const std::function<bool()>& done, float limit)
    {
        for (int count = 0; count < static_cast<int>(limit / kBannerDt) && !done(); ++count)
            frame(board);
        return done();
    }

    bool bannerOnStage() const
    {
        for (const Node* child : scene->getChildren())
            if (dynamic_cast<const GameCenterBanner*>(child) != nullptr)
                return true;
        return false;
    }

    std::unique_ptr<BannerGameCenter> gameCenter;
    LeaderboardManager* before = nullptr;
    BannerWatch watch;
};

// A returning player's run whose tiles all show 0 moves ends as it comes back: the end-of-run
// rows grow in while the run reports its first achievements. Where the rows leave room (a
// phone) the banners show over them; where they leave none (a tablet) they wait for the results
// the player taps for. Either way each stays where it arrived, off every row, word and button.
TEST_F(RunBannerTest, TheRunsFirstBannersStayPutWhileItsEndBuilds)
{
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTutorialAchievement] = 0;
        nlohmann::json run = savedRun(kF1, Rank::BronzeIII);
        run[SaveKeys::grid] = savedGrid(kF1, 0);
        BannerProbe* board = continueOnStage(width, height, Rank::BronzeIII, run);

        ASSERT_TRUE(framesUntil(board, [&] { return board->gameOverOverlay != nullptr; }, 20.0f));
        ASSERT_TRUE(framesUntil(board, [&] { return board->gameOverOverlay->isFinished(); }, 5.0f));
        framesUntil(board, [] { return false; }, 0.5f);
        if (width == 390) {
            EXPECT_FALSE(watch.stays.empty()) << "a phone has room between the rows";
        }
        if (watch.stays.empty()) {
            // The player taps the ended board for the results.
            Touch touch;
            const Vec2 view = Director::getInstance()->convertToUI(board->_gridRect.origin + Vec2(10, 10));
            touch.setTouchInfo(1, view.x, view.y);
            board->sceneTouchBegan(&touch, nullptr);
            ASSERT_TRUE(board->popUps()->hasPopUps());
        }
        ASSERT_TRUE(framesUntil(board, [&] { return watch.stays.size() == 2 && !bannerOnStage(); }, 12.0f))
            << watch.stays.size() << " banners seen";
        for (const BannerWatch::Stay& stay : watch.stays)
            EXPECT_NEAR(static_cast<float>(stay.frames) * kBannerDt, GameCenterBanner::kDuration, 3 * kBannerDt);
    }
}

// An achievement reported while the board's check for the run's end is still to come (as the
// player's first one is, while the tiles come in) waits for the answer: the end-of-run rows then
// grow in, and the banner takes its one place clear of where they will stand, not over the
// board's read-outs they take the place of.
TEST_F(RunBannerTest, ABannerReportedBeforeTheRunEndsWaitsForItsEnd)
{
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTutorialAchievement] = 1;
        nlohmann::json run = savedRun(kF1, Rank::BronzeIII);
        run[SaveKeys::grid] = savedGrid(kF1, 0);
        run[SaveKeys::clearCounter] = 35;
        BannerProbe* board = continueOnStage(width, height, Rank::BronzeIII, run);
        // The HUD's rects pop in while the board waits to check for the run's end.
        ASSERT_TRUE(framesUntil(board, [&] { return board->_gameOverCheckRequested; }, 20.0f));
        ASSERT_EQ(board->gameOverOverlay, nullptr);
        LeaderboardManager::instance()->reportAchievement("arcadeFTUX", 100, true);

        ASSERT_TRUE(framesUntil(board, [&] { return board->gameOverOverlay != nullptr; }, 20.0f));
        ASSERT_TRUE(framesUntil(board, [&] { return board->gameOverOverlay->isFinished(); }, 5.0f));
        framesUntil(board, [] { return false; }, 0.5f);
        if (width == 390) {
            EXPECT_EQ(watch.stays.size(), 1u) << "a phone has room between the rows";
        }
        if (watch.stays.empty()) {
            Touch touch;
            const Vec2 view = Director::getInstance()->convertToUI(board->_gridRect.origin + Vec2(10, 10));
            touch.setTouchInfo(1, view.x, view.y);
            board->sceneTouchBegan(&touch, nullptr);
            ASSERT_TRUE(board->popUps()->hasPopUps());
        }
        ASSERT_TRUE(framesUntil(board, [&] { return watch.stays.size() == 1 && !bannerOnStage(); }, 12.0f))
            << watch.stays.size() << " banners seen";
        EXPECT_NEAR(static_cast<float>(watch.stays.front().frames) * kBannerDt, GameCenterBanner::kDuration,
                    3 * kBannerDt);
    }
}

// The last level of Bronze III cleared by a slide: the rank-up pages come in under the rank
// progress card, and the "Silver I" banner they report keeps off the card and the back button.
TEST_F(RunBannerTest, TheRankUpBannerKeepsOffTheProgressCardAndItsBackButton)
{
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{768, 1024}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTutorialAchievement] = 1;
        nlohmann::json run = savedRun(kF1, Rank::BronzeIII);
        run[SaveKeys::grid] = savedGrid(kLessonCrosses, 3);
        run[SaveKeys::specialsCompleted] = 1;
        run[SaveKeys::clearCounter] = 35;
        BannerProbe* board = continueOnStage(width, height, Rank::BronzeIII, run);
        board->realRankUp = true;
        ASSERT_TRUE(framesUntil(board, [&] { return board->openings > 0 && !board->isBusy(); }, 20.0f));

        RunFinger finger(board, 0, 0);
        frame(board);
        finger.moveBy(1.0f, 0.0f);
        frame(board);
        finger.release();
        const auto progressUp = [&] {
            return dynamic_cast<RankUpProgressPopUp*>(board->popUps()->getTopPopUp()) != nullptr;
        };
        ASSERT_TRUE(framesUntil(board, progressUp, 30.0f)) << "the rank-up never reached its pop-ups";
        ASSERT_TRUE(framesUntil(board, [&] { return watch.stays.size() == 1 && !bannerOnStage(); }, 6.0f))
            << watch.stays.size() << " banners seen";
    }
}

} // namespace
} // namespace engine::test
