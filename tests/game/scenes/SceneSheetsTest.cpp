// Sprite sheets held by the scenes that show them, on the director's own frames: a board's
// four-in-a-row sweeps and a tempo run's hearts are in memory while such a scene runs, come
// back when the next one needs them, and leave with the last scene that showed them. So do
// the track cards' covers and the seasonal skins' sheets, driven by touches as a player does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TrackInfo.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/modes/venture/VentureSelectScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/popups/SkinPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/popups/TrackPopUp.h"
#include "game/scenes/SpriteSheets.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinSheetHold.h"
#include "game/visual/SkinTilvan.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/support/HangGuard.h"
#include "tests/support/RunningLayer.h"
#include "tests/support/WorldTap.h"

namespace {

constexpr const char* kSweepSheets[] = {"curve-1", "curve-2", "curve-3", "s-curve-1", "s-curve-2", "s-curve-3"};

class SceneSheetsTest : public engine::test::BoardSceneTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped()) {
            PopUpManager::setHomeSceneFactory(nullptr);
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

    // Frames until `done`, the loader thread given time between them.
    static bool framesUntil(const std::function<bool()>& done)
    {
        return tilvan::test::stepUntil(done, [] { frame(); });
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

    template <typename T>
    static T* findIn(engine::Node* node)
    {
        if (auto* found = dynamic_cast<T*>(node))
            return found;
        for (engine::Node* child : node->getChildren())
            if (T* found = findIn<T>(child))
                return found;
        return nullptr;
    }

    static PopUpManager* popUps() { return findIn<PopUpManager>(director()->getRunningScene()); }

    template <typename T>
    static T* topPopUp()
    {
        PopUpManager* manager = popUps();
        return manager != nullptr ? dynamic_cast<T*>(manager->getTopPopUp()) : nullptr;
    }

    // Half a second of frames: pop-ups slide in or out and leaving ones are let go.
    static void settle()
    {
        for (int i = 0; i < 40; ++i)
            frame();
    }

    // A finger down and up on the middle of `node`, as the window delivers it.
    static void tap(engine::Node* node)
    {
        ASSERT_NE(node, nullptr);
        tilvan::test::tapWorldPoint(node->getParent()->localToWorld(node->getPosition()), 7);
        frame();
    }

    // The first button of the card in front of a pager or of a panel.
    static RoundedButton* firstButton(engine::Node* card)
    {
        auto* panel = dynamic_cast<BasicPopUp*>(card);
        return panel != nullptr && !panel->getButtons().empty() ? panel->getButtons().front() : nullptr;
    }

    // The corner button that opens a board's menu: the leftmost of the buttons below the grid.
    static SimpleButton* cornerButton(engine::Node* board)
    {
        const auto before = [](const SimpleButton* a, const SimpleButton* b) {
            if (a->getPositionY() != b->getPositionY())
                return a->getPositionY() < b->getPositionY();
            return a->getPositionX() < b->getPositionX();
        };
        SimpleButton* corner = nullptr;
        for (engine::Node* child : board->getChildren()) {
            auto* button = dynamic_cast<SimpleButton*>(child);
            if (button != nullptr && (corner == nullptr || before(button, corner)))
                corner = button;
        }
        return corner;
    }

    // Whether the sheet's frames and picture are in memory.
    static bool sheetIn(const std::string& sheet, const std::string& frameName)
    {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName) != nullptr ||
               picture(sheet) != nullptr;
    }

    // The corner menu of the running board, then its home row; the menu route is written down.
    void goHome(engine::Node* board)
    {
        tap(cornerButton(board));
        settle();
        auto* menu = topPopUp<MenuPopUp>();
        ASSERT_NE(menu, nullptr);
        // The rows from the bottom; home is the top one.
        tap(menu->getButtons().back());
        settle();
    }

    std::unique_ptr<SceneRoutes::Substitution> routeMenuToAnEmptyScene()
    {
        PopUpManager::setHomeSceneFactory([] { return SceneRoutes::menu(false, false); });
        SceneRoutes::Table table;
        table.menu = [this](bool, bool) {
            ++menusEntered;
            return engine::Scene::create();
        };
        return std::make_unique<SceneRoutes::Substitution>(std::move(table));
    }

    int menusEntered = 0;
};

struct SeasonalTrack {
    TempoTrackType track;
    const char* sheet;
    // A frame only that skin's tiles draw.
    const char* frame;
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

// The sweeps are drawn a tile high: on a phone that is a third of their art, and their sheets
// are decoded at half (a quarter of the memory); on the larger screen of the other tests they
// stay whole. A sweep's frames measure the same either way.
TEST_F(SceneSheetsTest, OnAPhoneTheSweepSheetsAreDecodedAtHalf)
{
    struct Case {
        int width, height;
        int divisor;
    };
    for (const Case& c : {Case{390, 844, 2}, Case{750, 1334, 1}}) {
        SCOPED_TRACE(c.width);
        enter(engine::Scene::create());
        frame();
        ASSERT_EQ(picture("curve-3"), nullptr);
        useFrameSize(c.width, c.height);
        LayoutMetrics::destroyInstance();
        enter(classicBoard());
        ASSERT_TRUE(framesUntil([] { return isSpriteSheetReady("s-curve-3"); }));
        for (const char* base : kSweepSheets) {
            SCOPED_TRACE(base);
            engine::Texture2D* sheet = picture(base);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(int(sheet->getBackendTexture()->getWidth()), (sheet->getPixelsWide() + c.divisor - 1) / c.divisor);
        }
        FourCurveEffectNode sweep(engine::Color3B(255, 0, 0), 3, false, false, false, false);
        ASSERT_FALSE(sweep.isFinished());
        const engine::SpriteFrame* first = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("curve-3-000000.png");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getOriginalSizeInPixels(), engine::Size(783, 261));
    }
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

TEST_F(SceneSheetsTest, TheTrackCardsLetTheirCoversGoWhenClosedAndLoadThemAgainWhenReopened)
{
    GameDataManager* data = GameDataManager::getInstance();
    (*data->getPlayerStats())[SaveKeys::seenTempoInfo] = 1;
    (*data->getPlayerStats())[SaveKeys::seenTempoTrackSelect] = 1;
    std::vector<std::string> covers;
    for (TempoTrackType track : {TempoTrackType::vesk1, TempoTrackType::vesk2, TempoTrackType::tandril2,
                                 TempoTrackType::vesk3})
        covers.push_back("tempo-covers/" + getTrackInfo(track).coverArt);

    enter(VentureSelectScene::createScene(0, 0, GameMode::tempo));
    settle();
    ASSERT_NE(topPopUp<TrackSelectPopUp>(), nullptr);
    for (const std::string& cover : covers)
        EXPECT_NE(textures()->getTextureForKey(cover), nullptr) << cover << " shown on its card";

    // The back button closes the cards; the menu below them stays.
    tap(popUps()->getChildByName("PopUpManager::backButton"));
    settle();
    ASSERT_EQ(topPopUp<TrackSelectPopUp>(), nullptr);
    auto* menu = topPopUp<MenuPopUp>();
    ASSERT_NE(menu, nullptr);
    for (const std::string& cover : covers)
        EXPECT_EQ(textures()->getTextureForKey(cover), nullptr) << cover << " kept after the cards closed";

    // Continue opens them again, covers and all.
    tap(menu->getButtons().front());
    settle();
    auto* cards = topPopUp<TrackSelectPopUp>();
    ASSERT_NE(cards, nullptr);
    for (const std::string& cover : covers)
        EXPECT_NE(textures()->getTextureForKey(cover), nullptr) << cover;
    auto* front = dynamic_cast<TrackPopUp*>(cards->getCurrentPage());
    ASSERT_NE(front, nullptr);
    auto* cover = dynamic_cast<engine::Sprite*>(front->getChildByName("cover"));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getTexture(),
              textures()->getTextureForKey("tempo-covers/" + getTrackInfo(front->getTrack()).coverArt));

    // Leaving the scene with the cards open lets them go too.
    enter(engine::Scene::create());
    frame();
    for (const std::string& cover : covers)
        EXPECT_EQ(textures()->getTextureForKey(cover), nullptr) << cover;
}

TEST_F(SceneSheetsTest, ATrackInASeasonalSkinDrawsItsTilesFromTheSheetWhichGoesWithTheRun)
{
    IntroScene::preloadSheets();
    const auto routes = routeMenuToAnEmptyScene();
    GameDataManager* data = GameDataManager::getInstance();
    (*data->getPlayerStats())[SaveKeys::seenTempoInfo] = 1;
    (*data->getPlayerStats())[SaveKeys::seenTempoTrackSelect] = 1;
    for (const SeasonalTrack& c : {SeasonalTrack{TempoTrackType::vesk3, "ResourcesX/autumn-skin", "maple-fill.png"},
                                   SeasonalTrack{TempoTrackType::tandril2, "ResourcesX/hallowseve-skin",
                                                 "pumpkin-fill-1.png"}}) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(SkinSheetHold::sheetOf(getTrackInfo(c.track).skin), c.sheet);
        (*data->getTempo())[SaveKeys::lastTrackSelected] = getTrackInfo(c.track).key;
        enter(VentureSelectScene::createScene(0, 0, GameMode::tempo));
        settle();
        EXPECT_FALSE(sheetIn(c.sheet, c.frame)) << "nothing has shown the skin yet";

        // The cards open on the track played last: its select button, then the mode's.
        auto* cards = topPopUp<TrackSelectPopUp>();
        ASSERT_NE(cards, nullptr);
        ASSERT_EQ(cards->getCurrentTrack(), c.track);
        tap(firstButton(cards->getCurrentPage()));
        settle();
        auto* modes = topPopUp<TempoModeSelectPopUp>();
        ASSERT_NE(modes, nullptr);
        AudioManager::getInstance()->setTempoMode(true);
        tap(firstButton(modes->getCurrentPage()));
        settle();
        auto* run = tilvan::test::runningLayer<TimeAttackGameScene>();
        ASSERT_NE(run, nullptr);

        // The tiles show the skin's own frames: none is left blank.
        ASSERT_NE(picture(c.sheet), nullptr);
        std::vector<engine::Sprite*> seasonal;
        spritesOf(run, picture(c.sheet), seasonal);
        EXPECT_FALSE(seasonal.empty());
        std::vector<SkinTilvan*> tiles;
        const std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
            if (auto* tile = dynamic_cast<SkinTilvan*>(node))
                tiles.push_back(tile);
            for (engine::Node* child : node->getChildren())
                collect(child);
        };
        collect(run);
        ASSERT_FALSE(tiles.empty());
        for (SkinTilvan* tile : tiles) {
            if (tile->tileType != TileType::empty && tile->tileType != TileType::countdown) {
                EXPECT_NE(tile->shapeSprite, nullptr) << "a tile of kind " << static_cast<int>(tile->tileType);
            }
        }

        goHome(run);
        EXPECT_EQ(menusEntered, 1);
        frame();
        EXPECT_FALSE(sheetIn(c.sheet, c.frame)) << "the sheet outlived the run";
        menusEntered = 0;
        AudioManager::getInstance()->setTempoMode(false);
    }
}

TEST_F(SceneSheetsTest, ACasualRunInTheAutumnSkinLetsItsSheetGoWhenAnotherSkinIsPicked)
{
    IntroScene::preloadSheets();
    const auto routes = routeMenuToAnEmptyScene();
    const std::string autumn = "ResourcesX/autumn-skin";
    GameDataManager* data = GameDataManager::getInstance();
    (*data->getPlayerStats())[SaveKeys::seenSkinSelect] = 1;
    data->slotSave[SaveKeys::selectedSkin] = getSkinInfo(SkinType::tilvan8).id;
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan8, false);
    enter(SceneRoutes::classicGame(GameMode::casual, makeRankGameSettings(static_cast<Rank>(1), true)));
    settle();
    auto* board = tilvan::test::runningLayer<ClassicGameScene>();
    ASSERT_NE(board, nullptr);
    // The cards a run opens with are put away before play.
    popUps()->popAllPopUps();
    settle();
    ASSERT_NE(picture(autumn), nullptr);
    std::vector<engine::Sprite*> leaves;
    spritesOf(board, picture(autumn), leaves);
    EXPECT_FALSE(leaves.empty()) << "the board is dressed in leaves";

    // The corner menu's skins row, and the first skin's card.
    tap(cornerButton(board));
    settle();
    auto* menu = topPopUp<MenuPopUp>();
    ASSERT_NE(menu, nullptr);
    RoundedButton* skinsRow = nullptr;
    for (RoundedButton* row : menu->getButtons())
        if (row->getLabel() != nullptr &&
            row->getLabel()->getString() == LocManager::getInstance()->getText(TextKeys::menu_skins))
            skinsRow = row;
    tap(skinsRow);
    settle();
    auto* carousel = topPopUp<SkinSelectPopUp>();
    ASSERT_NE(carousel, nullptr);
    EXPECT_NE(picture(autumn), nullptr) << "the board still shows it";
    ASSERT_EQ(carousel->getCurrentSkin(), SkinType::tilvan1) << "a skin without a card opens on the first";
    tap(firstButton(carousel->getCurrentPage()));
    for (int i = 0; i < 3; ++i)
        settle();
    ASSERT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan1);
    frame();
    EXPECT_FALSE(sheetIn(autumn, "maple-fill.png")) << "no tile shows leaves any more";

    goHome(board);
    EXPECT_EQ(menusEntered, 1);
}

} // namespace
