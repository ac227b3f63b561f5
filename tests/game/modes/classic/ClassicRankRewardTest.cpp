// What a classic rank-up gives the player, played: the last level of Bronze III cleared by a
// slide, the rank-up pages paged through and left with "try later", the Silver I run that follows,
// and the skins page opened from its menu.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/SaveKeys.h"
#include "game/popups/RankUpSequencePopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SceneLayer.h"
#include "tests/game/modes/classic/ClassicLessonFixture.h"

namespace engine::test {
namespace {

constexpr float kRewardDt = 1.0f / 60.0f;

class RankRewardTest : public ClassicLessonTest {
protected:
    void TearDown() override
    {
        Director::getInstance()->replaceScene(Scene::create());
        Director::getInstance()->mainLoopWithDelta(kRewardDt);
        ClassicLessonTest::TearDown();
    }

    static bool framesUntil(const std::function<bool()>& done, float limit)
    {
        for (int count = 0; count < static_cast<int>(limit / kRewardDt) && !done(); ++count)
            Director::getInstance()->mainLoopWithDelta(kRewardDt);
        return done();
    }

    // A release on the button's middle, as the player's finger gives it.
    static void press(RoundedButton* button)
    {
        ASSERT_NE(button, nullptr);
        const Rect box = button->getBoundingBox();
        button->release(false, button->getParent()->localToWorld(
                                   Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2)));
    }

    static ClassicGameScene* runningBoard()
    {
        return sceneLayer<ClassicGameScene>(Director::getInstance()->getRunningScene());
    }

    template <typename T>
    static T* topOf(const ClassicGameScene* board)
    {
        const PopUpManager* manager = board != nullptr ? board->getPopUpManager() : nullptr;
        return manager != nullptr ? dynamic_cast<T*>(manager->getTopPopUp()) : nullptr;
    }
};

TEST_F(RankRewardTest, ARankUpThatBringsASkinOpensTheSkinsPageOnIt)
{
    useFrameSize(390, 844);
    LayoutMetrics::destroyInstance();
    // A returning player, who has seen the skins page before.
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTutorialAchievement] = 1;
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenSkinSelect] = 1;
    nlohmann::json run = savedRun(kF1, Rank::BronzeIII);
    run[SaveKeys::grid] = savedGrid(kLessonCrosses, 3);
    run[SaveKeys::specialsCompleted] = 1;
    run[SaveKeys::clearCounter] = 35;
    slot()[SaveKeys::classicRun] = run;
    RankData::setSavedRank(valueOf(Rank::BronzeIII));
    auto* board = makeScene<LessonProbe>(GameMode::classic, rankSettings(Rank::BronzeIII, false));
    board->realRankUp = true;
    if (Director::getInstance()->getRunningScene() == nullptr)
        Director::getInstance()->runWithScene(scene);
    else
        Director::getInstance()->replaceScene(scene);
    ASSERT_TRUE(framesUntil([&] { return board->openings > 0 && !board->isBusy(); }, 20.0f));
    ASSERT_FALSE(GameDataManager::getInstance()->isSkinUnlocked(SkinType::tilvan2));

    RunFinger finger(board, 0, 0);
    finger.moveBy(1.0f, 0.0f);
    Director::getInstance()->mainLoopWithDelta(kRewardDt);
    finger.release();
    // The progress card fills and leaves; the pages stay.
    ASSERT_TRUE(framesUntil([&] { return topOf<RankUpSequencePopUp>(board) != nullptr; }, 40.0f));
    RankUpSequencePopUp* pages = topOf<RankUpSequencePopUp>(board);
    for (int page = 0; page < 8 && dynamic_cast<SkinUnlockedPopUp*>(pages->getCurrentPage()) == nullptr; ++page) {
        press(dynamic_cast<BasicPopUp*>(pages->getCurrentPage())->getButtons().front());
        framesUntil([] { return false; }, 1.0f);
    }
    auto* skinPage = dynamic_cast<SkinUnlockedPopUp*>(pages->getCurrentPage());
    ASSERT_NE(skinPage, nullptr);
    ASSERT_EQ(skinPage->getButtons().size(), 2u);
    press(skinPage->getButtons()[1]);  // try later

    ASSERT_TRUE(framesUntil([&] { return runningBoard() != nullptr && runningBoard() != board; }, 5.0f));
    ClassicGameScene* silver = runningBoard();
    // The Bronze III scene goes as it does in the game, before the one that replaced it.
    scene->removeAllChildren();
    scene->release();
    scene = nullptr;
    board = nullptr;
    EXPECT_EQ(RankData::getInstance()->rank, Rank::SilverI);
    EXPECT_TRUE(GameDataManager::getInstance()->isSkinUnlocked(SkinType::tilvan2));
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan1) << "the skin was not applied";
    framesUntil([&] { return !silver->isBusy(); }, 20.0f);

    silver->pushCornerMenu();
    ASSERT_TRUE(framesUntil([&] { return topOf<MenuPopUp>(silver) != nullptr; }, 1.0f));
    framesUntil([] { return false; }, 1.0f);
    press(topOf<MenuPopUp>(silver)->getButtons()[1]);  // skins: rows count from the bottom
    ASSERT_TRUE(framesUntil([&] { return topOf<SkinSelectPopUp>(silver) != nullptr; }, 2.0f));
    EXPECT_EQ(topOf<SkinSelectPopUp>(silver)->getCurrentSkin(), SkinType::tilvan2);

    // Once: the page opens on the skin in use the next time.
    silver->getPopUpManager()->popAllPopUps();
    framesUntil([&] { return !silver->getPopUpManager()->hasPopUps(); }, 3.0f);
    silver->pushCornerMenu();
    ASSERT_TRUE(framesUntil([&] { return topOf<MenuPopUp>(silver) != nullptr; }, 1.0f));
    framesUntil([] { return false; }, 1.0f);
    press(topOf<MenuPopUp>(silver)->getButtons()[1]);
    ASSERT_TRUE(framesUntil([&] { return topOf<SkinSelectPopUp>(silver) != nullptr; }, 2.0f));
    EXPECT_EQ(topOf<SkinSelectPopUp>(silver)->getCurrentSkin(), SkinType::tilvan1);
}

} // namespace
} // namespace engine::test
