// Sprite sheets held by the scenes that show them, on the director's own frames: a board's
// four-in-a-row sweeps and a tempo run's hearts are in memory while such a scene runs, come
// back when the next one needs them, and leave with the last scene that showed them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/modes/venture/VentureSelectScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/visual/FourCurveEffectNode.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/support/RunningLayer.h"

namespace {

constexpr const char* kSweepSheets[] = {"curve-1", "curve-2", "curve-3", "s-curve-1", "s-curve-2", "s-curve-3"};

class SceneSheetsTest : public engine::test::BoardSceneTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped()) {
            director()->replaceScene(engine::Scene::create());
            frame();
            director()->restartDirector();
            engine::FileUtils::getInstance()->setWritablePath(dir / "data/");
        }
        BoardSceneTest::TearDown();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static engine::TextureCache* textures() { return director()->getTextureCache(); }
    static engine::Texture2D* picture(const std::string& base) { return textures()->getTextureForKey(base + ".png"); }

    static void frame()
    {
        director()->mainLoopWithDelta(1.0f / 64.0f);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Frames until `done`, the loader thread given time between them; false after ten seconds.
    static bool framesUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && !done(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    static engine::Scene* classicBoard()
    {
        return SceneRoutes::classicGame(GameMode::classic, makeRankGameSettings(static_cast<Rank>(1), true));
    }

    static void enter(engine::Scene* next)
    {
        ASSERT_NE(next, nullptr);
        if (director()->getRunningScene() == nullptr)
            director()->runWithScene(next);
        else
            director()->replaceScene(next);
        frame();
    }

    // Every sprite under `node` drawn from `texture`.
    static void spritesOf(engine::Node* node, engine::Texture2D* texture, std::vector<engine::Sprite*>& found)
    {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        if (sprite != nullptr && sprite->getTexture() == texture)
            found.push_back(sprite);
        for (engine::Node* child : node->getChildren())
            spritesOf(child, texture, found);
    }
};

TEST_F(SceneSheetsTest, ABoardHoldsItsSweepSheetsWhileItRunsAndTheNextBoardTakesThemOver)
{
    enter(classicBoard());
    ASSERT_TRUE(framesUntil([] { return isSpriteSheetReady("s-curve-3"); })) << "decoded while the board opens";
    std::vector<engine::Texture2D*> held;
    for (const char* base : kSweepSheets) {
        SCOPED_TRACE(base);
        ASSERT_NE(picture(base), nullptr);
        EXPECT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(base) + "-000000.png"),
                  nullptr);
        held.push_back(picture(base));
    }

    // A new board over the old one (a restart) goes on with the same pictures, not decoded again.
    enter(classicBoard());
    for (std::size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(picture(kSweepSheets[i]), held[i]) << kSweepSheets[i];

    // A scene without a board holds none of them.
    enter(engine::Scene::create());
    frame();
    for (const char* base : kSweepSheets) {
        SCOPED_TRACE(base);
        EXPECT_EQ(picture(base), nullptr);
        EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(std::string(base) + "-000000.png"),
                  nullptr);
    }

    // The next board loads them again; a sweep asked for before the picture is in waits for it
    // rather than showing nothing.
    enter(classicBoard());
    FourCurveEffectNode sweep(engine::Color3B(255, 0, 0), 3, false, false, false, true);
    EXPECT_FALSE(sweep.isFinished()) << "the sweep has its frames";
    EXPECT_NE(picture("s-curve-3"), nullptr);
}

TEST_F(SceneSheetsTest, TheTempoCardsDecodeTheHeartsAheadAndTheRunShowsThem)
{
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTempoInfo] = 1;
    const std::string hearts = TimeAttackGameScene::heartSheet;
    enter(VentureSelectScene::createScene(0, 0, GameMode::tempo));
    ASSERT_NE(tilvan::test::runningLayer<VentureSelectScene>(), nullptr);
    ASSERT_TRUE(framesUntil([&] { return isSpriteSheetReady(hearts); })) << "decoded while the cards show";
    engine::Texture2D* decoded = picture(hearts);
    ASSERT_NE(decoded, nullptr);

    AudioManager::getInstance()->setTempoMode(true);
    VentureSelectScene::startTempoRun(TempoMode::finite, TempoTrackType::tandril1);
    frame();
    auto* run = tilvan::test::runningLayer<TimeAttackGameScene>();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(picture(hearts), decoded) << "the run uses the picture decoded ahead";

    // Read back: the run's heart sprites change what is on screen.
    std::vector<engine::Sprite*> heartSprites;
    spritesOf(run, decoded, heartSprites);
    ASSERT_FALSE(heartSprites.empty());
    const auto shown = draw({director()->getRunningScene()});
    for (engine::Sprite* sprite : heartSprites)
        sprite->setVisible(false);
    const auto hidden = draw({director()->getRunningScene()});
    ASSERT_EQ(shown.width, hidden.width);
    int changed = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            if (shown.fromBottom(x, y) != hidden.fromBottom(x, y))
                ++changed;
    EXPECT_GT(changed, 100) << "the hearts are drawn";

    // Back out of the run, the hearts leave the cache.
    enter(engine::Scene::create());
    frame();
    EXPECT_EQ(picture(hearts), nullptr);
    AudioManager::getInstance()->setTempoMode(false);
}

} // namespace
