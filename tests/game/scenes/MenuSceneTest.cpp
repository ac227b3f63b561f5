// The menu scene on a 750 x 1334 headless window with the built art: fresh save data in a
// temporary folder, an offline sound manager, a Game Center double and the scene routes
// written down instead of followed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/GameCenterObject.h"
#include "game/app/GameCenterService.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/app/audio/SampleCache.h"
#include "game/board/GameMode.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/popups/ABPopUp.h"
#include "game/popups/MainMenuPopUp.h"
#include "game/popups/GameModePopUp.h"
#include "game/popups/LanguagePopUp.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/popups/OptionsPopUp.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SkinType.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/RunningLayer.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {
namespace {

using engine::test::Pixel;

// One sixtieth of a second, the step that frames() and run() feed to the engine. A wait such as
// frames(60) or run(60) is therefore one second of game time, used below to let pop-ups finish
// sliding in or out.
constexpr float kStep = 1.0f / 60.0f;
// The same size as the template arguments of the fixture's base, and the two must change together.
// Engine boxes have their origin at the lower left while images count rows from the top, so kH is
// also what turns one into the other.
constexpr float kW = 750.0f;
constexpr float kH = 1334.0f;

// Game Center as the menu sees it: whether the system shows its access point, whether the
// player is signed in; every load answers at once with nothing.
class StubGameCenter : public GameCenterService {
public:
    // The handler runs inside the call, so a sign-in is settled before authenticate returns and
    // the cases need no waiting for it. The flag is read at that moment; changing it later does
    // not call the handler again.
    void authenticate(AuthenticateHandler handler) override { handler(signedIn); }
    bool isAuthenticated() const override { return signedIn; }
    void loadPlayerScores(const std::string&, TimeScope, ScoresCompletion completion) override { completion({}, ""); }
    void reportScore(const std::string&, int, Completion completion) override { completion(""); }
    void reportAchievement(const std::string&, double, AchievementCompletion completion) override
    {
        completion("", false, "");
    }
    void resetAchievements(Completion completion) override { completion(""); }
    void loadOverview(OverviewCompletion completion) override { completion({}, {}); }
    bool offersAccessPoint() const override { return accessPoint; }

    bool signedIn = false;
    bool accessPoint = true;
};

// Palette colours carry no alpha while a drawn pixel does, so the alpha is filled in with 255 to
// let the two be compared for equality.
Pixel opaque(const engine::Color3B& c)
{
    return Pixel{c.r, c.g, c.b, 255};
}

// The cases are spread over suites by concern (the derived fixtures below), each with a time
// limit of its own.
class MenuSceneTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<750, 1334>> {
protected:
    // Every case builds its own sound manager, and the menu reloads the music bank at every
    // chosen mode: the decoded samples are kept for the suite, which is most of its time.
    static void SetUpTestSuite()
    {
        // The derived suites inherit this function and the one static sampleCache, so each suite
        // starts with a new cache and drops it at its end. The base runs first because it prepares
        // what its own cases share.
        ButtonFixtureOn::SetUpTestSuite();
        sampleCache = std::make_shared<audio::SampleCache>();
    }

    static void TearDownTestSuite() { sampleCache.reset(); }

    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        // The base may skip the case, and then nothing below is built. ready stays false, which
        // tells TearDown to leave out the part that undoes this function, since TearDown still
        // runs for a skipped case.
        if (IsSkipped())
            return;
        // The paths are moved into the temporary folder before the singletons are destroyed and
        // asked for again, so the data manager loaded further down reads and writes there and
        // finds no save from an earlier case.
        engine::FileUtils::getInstance()->setWritablePath(temp / "data/");
        std::filesystem::create_directories(temp / "data");
        SettingsStore::getInstance().setFilePath(temp / "settings.json");
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        LocManager::getInstance()->setLanguage("en");
        // The double answers for the pads from here on. The instance it replaces is kept so that
        // TearDown can put it back before the fixture, which owns the double, goes away.
        previousPlatform = engine::GameControllerPlatform::setInstance(&platform);
        // The callback is cleared before the type is updated, otherwise the change to "no
        // controller" could reach a handler left by an earlier case.
        ControllerManager::instance().onTypeChanged = nullptr;
        ControllerManager::instance().updateControllerType(nullptr);
        audio = std::make_unique<AudioManager>(
            AudioManager::Setup{temp / "data/", TILVAN_RESOURCES_DIR, audio::OutputMode::Offline, sampleCache});
        // The menu gets a bare pointer while the fixture keeps ownership, so TearDown withdraws
        // the pointer before it destroys the manager.
        MenuScene::setAudioManager(audio.get());
        service = std::make_shared<StubGameCenter>();
        useGameCenter();
        // Each route writes its arguments as one line of text and returns null through noted(), so
        // a case can compare whole strings. Flags print as 0 or 1: "menu 0 0" is a menu neither
        // from launch nor with logos.
        SceneRoutes::Table table;
        table.menu = [this](bool fromLaunch, bool showLogos) {
            return noted("menu " + std::to_string(fromLaunch) + " " + std::to_string(showLogos));
        };
        table.ventureSelect = [this](int episode, int pack, GameMode mode) {
            return noted("select " + std::to_string(episode) + " " + std::to_string(pack) + " " +
                         std::to_string(static_cast<int>(mode)));
        };
        // The fallbacks differ from what the cases expect: a missing rank prints -1 and a missing
        // newGame prints 1. A recorded "rank 0 new 0" therefore shows that the menu really passed
        // both values.
        table.classicGame = [this](GameMode mode, const nlohmann::json& settings) {
            return noted("board " + std::to_string(static_cast<int>(mode)) + " rank " +
                         std::to_string(settings.value("rank", -1)) + " new " +
                         std::to_string(settings.value("newGame", true)));
        };
        table.tutorial = [this](int stage, bool fromMenu) {
            return noted("tutorial " + std::to_string(stage) + " " + std::to_string(fromMenu));
        };
        // The lambdas hold this fixture's pointer, so the substitution must end while the fixture
        // is alive; TearDown resets it right after the menu has left.
        routes = std::make_unique<SceneRoutes::Substitution>(std::move(table));
        GameDataManager* data = GameDataManager::getInstance();
        data->loadLocalSave();
        data->loadSlotSave();
        // With the slot file gone after loading, finding it again later proves that the menu
        // itself wrote a save. The launch case relies on this.
        std::filesystem::remove(slotFile());
        // Set last, so it is true only when everything TearDown has to undo has been built.
        ready = true;
    }

    void TearDown() override
    {
        if (ready) {
            // The menu goes first because it may still reach the routes, the leaderboards and the
            // sound manager while it exits. After that each global pointer is cleared before the
            // object behind it is destroyed.
            leave();
            routes.reset();
            LeaderboardManager::setInstance(nullptr);
            leaderboards.reset();
            MenuScene::setAudioManager(nullptr);
            audio.reset();
            // pressKey() enters each pad it connects in this map, so walking it disconnects what
            // the case added. It happens while the double is still installed; a pad left connected
            // would show up in the next case.
            for (const auto& entry : platform.names)
                engine::Controller::removeDisconnectedController(entry.first);
            engine::GameControllerPlatform::setInstance(previousPlatform);
            // The tablet cases replace the global profile. Setting a default one here gives the
            // next case a phone again, with three rows in the main menu panel rather than four.
            engine::DeviceProfile::setCurrent(engine::DeviceProfile{});
        }
        ButtonFixtureOn::TearDown();
        // Done after the base has released its nodes, and in this order: the cached atlases go
        // before the FreeType library they were rendered with is shut down.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        // The store outlives the case but the temporary folder does not, so its path must not stay
        // pointed there.
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
    }

    // A fresh manager over the double, so the menu's sign-in request sees its settings.
    void useGameCenter()
    {
        // Cleared first because the assignment below destroys the previous manager, which the
        // global pointer would otherwise still name for a moment. A case that changes the double's
        // flags calls this again before it opens the next menu.
        LeaderboardManager::setInstance(nullptr);
        leaderboards = std::make_unique<LeaderboardManager>(service);
        LeaderboardManager::setInstance(leaderboards.get());
    }

    engine::Scene* noted(const std::string& route)
    {
        // The null result means that no scene switch follows, so the same menu stays up after a
        // route is taken and a case can go on to test another one.
        routesTaken.push_back(route);
        return nullptr;
    }

    std::string slotFile() const
    {
        // Worked out at each call from the current path and the active slot, so it follows a
        // change of either.
        return engine::FileUtils::getInstance()->getWritablePath() +
               GameDataManager::getInstance()->getCurrentSlotFileName();
    }

    // The menu as the director runs it: the running scene, entered.
    MenuScene* open(bool fromLaunch, bool showLogos)
    {
        // Leaving first lets a case call open() several times in a row. It also clears menu, so a
        // scene without a menu layer gives null here rather than the previous menu.
        leave();
        scene = MenuScene::createScene(fromLaunch, showLogos);
        // The fixture takes its own reference, which leave() releases; without it the scene could
        // go when the autorelease pool is cleared. onEnter is called by hand because no director
        // loop runs in these cases.
        scene->retain();
        director->setRunningScene(scene);
        scene->onEnter();
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<MenuScene*>(child))
                menu = layer;
        return menu;
    }

    void leave()
    {
        // Makes a second call harmless, which matters because the cases, open() and TearDown all
        // call it without knowing whether a scene is up.
        if (scene == nullptr)
            return;
        scene->onExit();
        scene->cleanup();
        director->setRunningScene(nullptr);
        scene->release();
        scene = nullptr;
        menu = nullptr;
        // Drops the references still waiting in the pool, so the menu is destroyed now and not at
        // some later frame. Checks straight after leave(), such as the withdrawn access-point
        // request or the unloaded logo sheets, depend on that.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void frames(int count)
    {
        // Only the scheduler advances: actions and scheduled updates run, but nothing is drawn and
        // no scene is switched. The language and rebuild cases need both and use run() instead.
        for (int i = 0; i < count; ++i)
            director->getScheduler()->update(kStep);
    }

    // A finger at a window point (origin lower left).
    void tapAt(engine::Vec2 place)
    {
        parent->setPosition(0.0f, 0.0f);
        tap(place.x, place.y);
    }

    // A node's position is in its parent's space, so the parent converts it. The place is read at
    // the moment of the tap, which is why cases wait with frames(60) until a panel has stopped
    // sliding before they tap its rows.
    void tapButton(engine::Node* button) { tapAt(button->getParent()->localToWorld(button->getPosition())); }

    void pressKey(int code)
    {
        // The first key of a case connects the pad, and later keys reuse it. Its name is entered
        // in the platform double before connecting, and the new controller is then taken from the
        // end of the global list.
        if (pad == nullptr) {
            platform.names[201] = "xboxOne";
            engine::Controller::addConnectedController(201);
            pad = engine::Controller::allControllers.back();
        }
        // Press and release come in the same frame, as a quick tap of the key, and the two frames
        // after them let the menu react before the case looks at it.
        pad->onButtonEvent(code, true, false, 1.0f);
        pad->onButtonEvent(code, false, false, 0.0f);
        frames(2);
    }

    engine::test::Frame drawMenu() { return draw({scene}); }

    static void useSkin(SkinType skin)
    {
        // Changes the save only. A menu already open keeps its look, so this has to come before
        // open().
        GameDataManager::getInstance()->slotSave["selectedSkin"] = getSkinInfo(skin).id;
    }

    static inline std::shared_ptr<audio::SampleCache> sampleCache;
    TempDir temp;
    NamedPadPlatform platform;
    engine::GameControllerPlatform* previousPlatform = nullptr;
    engine::Controller* pad = nullptr;
    std::unique_ptr<AudioManager> audio;
    std::shared_ptr<StubGameCenter> service;
    std::unique_ptr<LeaderboardManager> leaderboards;
    std::unique_ptr<SceneRoutes::Substitution> routes;
    std::vector<std::string> routesTaken;
    // Holds the reference taken by open(). menu below it is only borrowed: it is a child of this
    // scene and is set to null together with it.
    engine::Scene* scene = nullptr;
    MenuScene* menu = nullptr;
    bool ready = false;
};

// What the menu draws and the logo's own behaviour.
class MenuSceneLogoTest : public MenuSceneTest {};
// The corner button, the main menu panel and its rows, and the controller's focus.
class MenuSceneMainMenuTest : public MenuSceneTest {};
// The mode cards and the services the menu answers to: Game Center's corner, the cloud copy.
class MenuSceneCardsAndServicesTest : public MenuSceneTest {};

TEST_F(MenuSceneLogoTest, TheSkinChoosesTheBackdropAndFullStopColours)
{
    struct Case {
        SkinType skin;
        int backdrop, accent;
    };
    // The numbers are TileType values, looked up in the skin's own palette further down. So each
    // row checks both the index the menu reports and the colour that reaches the screen.
    const Case cases[] = {
        {SkinType::tilvan1, 2, 0}, {SkinType::tilvan3, 1, 0}, {SkinType::figura1, 3, 0},
        {SkinType::figura2, 3, 0}, {SkinType::tilvan2, 0, 1}, {SkinType::tilvan8, 0, 1},
    };
    for (const Case& c : cases) {
        useSkin(c.skin);
        open(false, false);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), c.skin);
        EXPECT_EQ(menu->getBackdropTile(), c.backdrop) << static_cast<int>(c.skin);
        EXPECT_EQ(menu->getAccentTile(), c.accent) << static_cast<int>(c.skin);
        EXPECT_FALSE(menu->isLogoAnimated());
        const engine::test::Frame frame = drawMenu();
        const Pixel backdrop = opaque(getSkinTileColor(c.skin, static_cast<TileType>(c.backdrop)));
        // One sample near the left edge, 800 pixels up (0.6 of 1334, cut to a whole number), is
        // enough to read the colour of the backdrop.
        EXPECT_EQ(frame.fromBottom(8, static_cast<int>(kH * 0.6f)), backdrop) << static_cast<int>(c.skin);
        // The full stop: the accent colour inside the logo's box, and only there of the upper half.
        const engine::Rect box = menu->getLogo()->getBoundingBox();
        const Pixel accent = opaque(getSkinTileColor(c.skin, static_cast<TileType>(c.accent)));
        // countInside takes rows from the top, so the box's upper edge is turned over: a box
        // reaching up to y = 1000 starts at row 1334 - 1000 = 334. More than a hundred pixels
        // rules out a few stray matches.
        EXPECT_GT(frame.countInside(accent, static_cast<int>(box.getMinX()), static_cast<int>(kH - box.getMaxY()),
                                    static_cast<int>(box.size.width), static_cast<int>(box.size.height)),
                  100)
            << static_cast<int>(c.skin);
        EXPECT_GT(frame.countInside(opaque(getSkinBackgroundColor(c.skin)), static_cast<int>(box.getMinX()),
                                    static_cast<int>(kH - box.getMaxY()), static_cast<int>(box.size.width),
                                    static_cast<int>(box.size.height)),
                  1000)
            << "the letters, skin " << static_cast<int>(c.skin);
    }
}

TEST_F(MenuSceneLogoTest, FromLaunchTheLogoDropsInWithItsSoundsAndTheSheetsGoOnExit)
{
    open(true, true);
    ASSERT_TRUE(menu->isLogoAnimated());
    EXPECT_FALSE(std::filesystem::exists(slotFile())) << "no save on the launch road";
    // The frame the logo shows when a sound plays: the sounds follow the pictures.
    std::vector<engine::SpriteFrame*> pictures;
    // The pictures are collected in order, so a position in the vector is the picture's number.
    // shown() below returns 100 when the logo shows none of them.
    for (int i = 0; i < 100; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "tilvan-logo-anim-%03d.png", i);
        pictures.push_back(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }
    const auto shown = [&] {
        const auto it = std::find(pictures.begin(), pictures.end(), menu->getLogo()->getSpriteFrame());
        return static_cast<int>(it - pictures.begin());
    };
    std::vector<int> drops;
    std::vector<int> fours;
    engine::ActionManager* actions = director->getActionManager();
    for (int step = 1; step <= 100; ++step) {
        // The order inside a step matters. The actions change the picture and start its sound, the
        // checks note both, and only then does the menu update. Each sound must be noted in a
        // single step, or the counts compared below would not match.
        actions->update(kStep);
        if (audio->shouldSkipSound(74))
            drops.push_back(shown());
        if (audio->shouldSkipSound(73))
            fours.push_back(shown());
        menu->update(kStep);
    }
    // A step whose time lands a hair short of a frame's start shows it with the next one,
    // and the sound of a frame passed over still plays in that step.
    const std::vector<int> dropFrames = {1, 6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60, 65};
    ASSERT_EQ(drops.size(), dropFrames.size());
    for (std::size_t i = 0; i < drops.size(); ++i)
        EXPECT_TRUE(drops[i] == dropFrames[i] || drops[i] == dropFrames[i] + 1) << drops[i];
    EXPECT_EQ(fours, (std::vector<int>{70, 80, 90}));
    // The first step starts the animation without advancing it.
    actions->update(kStep);
    EXPECT_EQ(shown(), 99) << "the last frame stays";
    actions->update(kStep);
    EXPECT_EQ(shown(), 99);
    ASSERT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tilvan-logo-anim-099.png"), nullptr);
    leave();
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tilvan-logo-anim-099.png"), nullptr);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tilvan-logo-dot-anim-000.png"), nullptr);

    // Together these openings separate the two arguments. The drop needs the logos flag even when
    // coming from launch, and the slot file is written only when the menu is not opened from
    // launch.
    open(true, false);
    EXPECT_FALSE(menu->isLogoAnimated()) << "after a slot switch";
    EXPECT_FALSE(std::filesystem::exists(slotFile()));
    open(false, false);
    EXPECT_FALSE(menu->isLogoAnimated());
    EXPECT_TRUE(std::filesystem::exists(slotFile()));
}

// How far two frames differ inside a window box (lower-left origin): the largest difference of
// any channel, and the pixels differing by more than `tolerance` in some channel.
struct FrameDifference {
    int largest = 0;
    int beyondTolerance = 0;
};

FrameDifference differenceInside(const engine::test::Image& a, const engine::test::Image& b, const engine::Rect& box,
                                 int tolerance)
{
    FrameDifference difference;
    // The box is turned over into rows from the top and widened by two pixels, then kept inside
    // image a. A box from y = 900 to 1000 covers rows 332 up to, but not including, 436. Image b
    // has to be at least as large as a.
    const int top = std::max(0, static_cast<int>(kH - box.getMaxY()) - 2);
    const int bottom = std::min(a.height, static_cast<int>(kH - box.getMinY()) + 2);
    const int left = std::max(0, static_cast<int>(box.getMinX()) - 2);
    const int right = std::min(a.width, static_cast<int>(box.getMaxX()) + 2);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Pixel p = a.at(x, y);
            const Pixel q = b.at(x, y);
            int channel = 0;
            for (int i = 0; i < 4; ++i)
                channel = std::max(channel, std::abs(p[i] - q[i]));
            difference.largest = std::max(difference.largest, channel);
            // A pixel counts once, by its worst channel, and only when that is above the
            // tolerance: with a tolerance of 3 a difference of 3 passes and 4 counts.
            difference.beyondTolerance += channel > tolerance ? 1 : 0;
        }
    return difference;
}

bool logoSheetsInMemory()
{
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // True as soon as one of the four is found. A false result therefore proves that both textures
    // and the last picture of the word and of the dot are gone, while a true one proves only that
    // something is left.
    return textures->getTextureForKey("tilvan-logo/tilvanLogoAnim-0.png") != nullptr ||
           textures->getTextureForKey("tilvan-logo/tilvanLogoAnim-1.png") != nullptr ||
           frames->getSpriteFrameByName("tilvan-logo-anim-099.png") != nullptr ||
           frames->getSpriteFrameByName("tilvan-logo-dot-anim-099.png") != nullptr;
}

TEST_F(MenuSceneLogoTest, TheDroppedLogoRestsAsTheStillPicturesWithoutAJumpAndItsSheetsGo)
{
    for (SkinType skin : {SkinType::tilvan1, SkinType::tilvan8}) {
        SCOPED_TRACE(static_cast<int>(skin));
        useSkin(skin);
        open(true, true);
        ASSERT_TRUE(menu->isLogoAnimated());
        ASSERT_TRUE(logoSheetsInMemory());
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        engine::SpriteFrame* lastWord = cache->getSpriteFrameByName("tilvan-logo-anim-099.png");
        engine::SpriteFrame* lastDot = cache->getSpriteFrameByName("tilvan-logo-dot-anim-099.png");
        // Stops on the very step that shows the last picture, before the logo comes to rest. The
        // cap of 200 steps turns an animation that never gets there into a failed check rather
        // than an endless loop.
        for (int i = 0; i < 200 && menu->getLogo()->getSpriteFrame() != lastWord; ++i)
            frames(1);
        ASSERT_TRUE(menu->isLogoAnimated()) << "the last frame is shown before the logo rests";
        ASSERT_EQ(menu->getLogoDot()->getSpriteFrame(), lastDot);
        const engine::Rect box = menu->getLogo()->getBoundingBox();
        // Drawn while the last animation picture is up, to be compared with the still pictures
        // that replace it two frames later. The box is taken now as well, so a shift of the logo
        // would show as differing pixels.
        const engine::test::Frame dropped = drawMenu();

        frames(2);
        EXPECT_FALSE(menu->isLogoAnimated());
        EXPECT_FALSE(logoSheetsInMemory());
        const engine::test::Frame resting = drawMenu();
        const FrameDifference difference = differenceInside(dropped, resting, box, 3);
        EXPECT_EQ(difference.beyondTolerance, 0) << "largest channel difference " << difference.largest;
        EXPECT_NEAR(menu->getLogo()->getBoundingBox().getMinX(), box.getMinX(), 1.0f);
        EXPECT_NEAR(menu->getLogo()->getBoundingBox().size.width, box.size.width, 1.0f);

        // The menu goes on around the still logo: its button, the main menu panel, and a next
        // scene that loads the sheets for itself before the menu leaves keeps them.
        tapButton(menu->getLogoButton());
        EXPECT_TRUE(menu->getVersionLabel()->isVisible());
        menu->cornerPressed(nullptr);
        ASSERT_NE(dynamic_cast<MainMenuPopUp*>(menu->getPopUpManager()->getTopPopUp()), nullptr);
        frames(60);
        menu->getPopUpManager()->popPopUp();
        frames(60);
        EXPECT_FALSE(menu->getPopUpManager()->hasPopUps());
        drawMenu();
        // Plays the part of the next scene, which loads the two sheets while the old menu still
        // exists. The resting menu gave up its own sheets earlier, so leaving must not unload
        // these.
        loadNumberedSpriteSheets("tilvan-logo/tilvanLogoAnim-", 2);
        leave();
        EXPECT_TRUE(logoSheetsInMemory()) << "the menu unloaded them a second time";
        // Gives back what the case itself loaded, so the next skin starts with no logo sheets in
        // memory.
        unloadNumberedSpriteSheets("tilvan-logo/tilvanLogoAnim-", 2);
    }
    // Left before the drop ends, the menu still takes the sheets with it.
    open(true, true);
    // Half a second in, the drop is still running, so here it is the exit that has to unload the
    // sheets and not the change to the still logo.
    frames(30);
    ASSERT_TRUE(menu->isLogoAnimated());
    leave();
    EXPECT_FALSE(logoSheetsInMemory());
}

TEST_F(MenuSceneLogoTest, TappingTheLogoTogglesTheVersionUnlessTheDebugFlagHidesIt)
{
    open(false, false);
    engine::Label* version = menu->getVersionLabel();
    EXPECT_EQ(version->getString(), "v" + IOSUtilities::getBundleVersion());
    // Guards the line above, which would also hold if the bundle version were empty.
    EXPECT_NE(version->getString(), "v");
    EXPECT_FALSE(version->isVisible());
    tapButton(menu->getLogoButton());
    EXPECT_TRUE(version->isVisible());
    tapButton(menu->getLogoButton());
    EXPECT_FALSE(version->isVisible());
    tapButton(menu->getLogoButton());
    // The third tap has just shown the label again, so the flag has something to hide. The label
    // is checked after a frame, here and after the two further taps, because the flag wins on the
    // menu's update.
    GameDataManager::getInstance()->toggleDebugUiHidden();
    frames(1);
    EXPECT_FALSE(version->isVisible());
    tapButton(menu->getLogoButton());
    tapButton(menu->getLogoButton());
    frames(1);
    EXPECT_FALSE(version->isVisible());
}

TEST_F(MenuSceneMainMenuTest, TheCornerButtonAndTheMenuKeyOpenTheMainMenuOnlyWithoutAPopUp)
{
    open(false, false);
    // The button's place is given in halves of a tile: for a tile size of 160, h is 80 and the
    // centre lies 60 from the left edge and 52 below the top.
    const float h = 0.5f * LayoutMetrics::getInstance()->getTileSize(4);
    SimpleButton* corner = menu->getMenuButton();
    EXPECT_NEAR(corner->getPositionX(), 0.75f * h, 0.01f);
    EXPECT_NEAR(corner->getPositionY(), kH - 0.65f * h, 0.01f);
    EXPECT_EQ(corner->getName(), "cornerButton");

    PopUpManager* popUps = menu->getPopUpManager();
    EXPECT_TRUE(menu->getModePager()->isEnabled());
    tapButton(corner);
    ASSERT_EQ(popUps->getPopUps().size(), 1u);
    EXPECT_NE(dynamic_cast<MainMenuPopUp*>(popUps->getTopPopUp()), nullptr);
    EXPECT_FALSE(menu->getModePager()->isEnabled()) << "the pager is not on top";
    EXPECT_FALSE(menu->getMenuKeyManager()->isActive());
    frames(60);
    // Both ways in are tried while the panel is up, the button's handler called directly and the
    // menu key on a pad. Either would push a second panel if the menu did not check for one.
    menu->cornerPressed(nullptr);
    pressKey(engine::Controller::PAUSE);
    EXPECT_EQ(popUps->getPopUps().size(), 1u);

    popUps->popPopUp();
    // The pager and the menu key are checked only after the closing slide has had its second.
    frames(60);
    EXPECT_FALSE(popUps->hasPopUps());
    EXPECT_TRUE(menu->getModePager()->isEnabled());
    EXPECT_TRUE(menu->getMenuKeyManager()->isActive());
    pressKey(engine::Controller::PAUSE);
    EXPECT_EQ(popUps->getPopUps().size(), 1u) << "the menu key opens it";
}

TEST_F(MenuSceneMainMenuTest, TheControllerMovesBetweenThePagerAndTheMenusButtonsAndPopUpsTakeItAway)
{
    open(false, false);
    GCTouchManager* focus = menu->getMenuFocusManager();
    EXPECT_FALSE(focus->isActive()) << "the pager holds the focus at first";
    EXPECT_FALSE(focus->upEnabled || focus->downEnabled || focus->leftEnabled || focus->rightEnabled);
    EXPECT_EQ(focus->getTouchPointCount(), 2u) << "the corner button and the access-point target";

    // Up leaves the pager for the row of menu buttons. Only left and right are open to the focus
    // manager there, and down, pressed at the end of the case, gives the focus back to the pager.
    pressKey(engine::Controller::DPAD_UP);
    EXPECT_TRUE(menu->isMenuFocusEnabled());
    EXPECT_TRUE(focus->isActive());
    EXPECT_TRUE(focus->leftEnabled && focus->rightEnabled);
    EXPECT_FALSE(focus->upEnabled || focus->downEnabled);

    menu->cornerPressed(nullptr);
    EXPECT_FALSE(focus->isActive()) << "a pop-up takes the focus";
    EXPECT_FALSE(menu->getMenuKeyManager()->isActive());
    menu->getPopUpManager()->popPopUp();
    frames(60);
    EXPECT_TRUE(focus->isActive()) << "and hands it back";

    pressKey(engine::Controller::DPAD_DOWN);
    EXPECT_FALSE(menu->isMenuFocusEnabled());
    EXPECT_FALSE(focus->leftEnabled || focus->rightEnabled);
}

TEST(MenuScenePlaces, TheCornerButtonMovesOnScreensAtLeastOnePointNineTimesTallerThanWide)
{
    const float u = 4.0f;
    const float t = 160.0f;
    const float playable = 700.0f;
    // With these numbers the button's centre is (131, 93), near the lower-left corner: 0.5 * (750
    // - 8 - 640) + 80 across, and 0.5 * (0.5 * (700 - 8 - 640) + 160) up.
    const engine::Vec2 tall(0.5f * (750.0f - 2.0f * u - 4.0f * t) + 0.5f * t,
                            0.5f * (0.5f * (playable - 2.0f * u - 4.0f * t) + t));
    EXPECT_EQ(MenuScene::menuButtonPosition(750.0f, 1425.0f, u, t, playable), tall) << "exactly 1.9";
    EXPECT_EQ(MenuScene::menuButtonPosition(750.0f, 1624.0f, u, t, playable), tall);
    // One pixel less, 1424 / 750, falls just under the limit and gives the usual upper-left place.
    // The fixture's own window is about 1.78 times as tall as wide, so the other cases see that
    // place too.
    EXPECT_EQ(MenuScene::menuButtonPosition(750.0f, 1424.0f, u, t, playable), engine::Vec2(60.0f, 1424.0f - 52.0f));
}

TEST_F(MenuSceneCardsAndServicesTest, TheAccessPointOrTheRankingButtonTakesTheTopRightCorner)
{
    open(false, false);
    const float t = LayoutMetrics::getInstance()->getTileSize(4);
    EXPECT_TRUE(leaderboards->isAccessPointRequested());
    ASSERT_NE(menu->getAccessPointButton(), nullptr);
    // One tile beyond the window's upper right corner, so it is never seen.
    EXPECT_EQ(menu->getAccessPointButton()->getPosition(), engine::Vec2(kW + t, kH + t));
    EXPECT_EQ(menu->getAccessPointButton()->getName(), "FakeGCAccessPoint");
    EXPECT_EQ(menu->getRankingButton(), nullptr);
    EXPECT_EQ(menu->createFakeGCButton(), menu->getAccessPointButton());
    leave();
    EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "destruction withdraws the request";

    // The flag is changed and a new manager made before the next menu opens, because the menu
    // chooses between access point and ranking button while it is being built.
    service->accessPoint = false;
    useGameCenter();
    open(false, false);
    EXPECT_FALSE(leaderboards->isAccessPointRequested());
    EXPECT_EQ(menu->getAccessPointButton(), nullptr);
    SimpleButton* ranking = menu->getRankingButton();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->getName(), "rankingButton");
    GameCenterObject* gameCenter = leaderboards->getGameCenter();
    tapButton(ranking);
    EXPECT_FALSE(gameCenter->gameCenterIsUp()) << "not signed in";

    service->signedIn = true;
    useGameCenter();
    open(false, false);
    // Asked for again because useGameCenter() replaced the manager, and the pointer from before
    // belonged to the old one.
    gameCenter = leaderboards->getGameCenter();
    tapButton(menu->getRankingButton());
    EXPECT_TRUE(gameCenter->gameCenterIsUp());
    gameCenter->gameCenterViewControllerDidFinish();
}

TEST_F(MenuSceneCardsAndServicesTest, APendingCloudCopyIsAdoptedOnTheFirstFrameWithoutPopUps)
{
    GameDataManager* data = GameDataManager::getInstance();
    open(false, false);
    const int slot = data->activeSlot;
    nlohmann::json newer = data->slotSave;
    // The number of lifetime matches is what makes this copy newer than the local save. The marker
    // only tells the case which of the two it is looking at afterwards.
    newer[SaveKeys::lifetimeMatches] = 500;
    newer["marker"] = "cloud";
    data->setCloudSave(slot, newer);
    menu->cornerPressed(nullptr);
    frames(3);
    EXPECT_TRUE(data->hasCloudSave(slot)) << "waits while a pop-up is shown";
    menu->getPopUpManager()->popPopUp();
    frames(60);
    EXPECT_FALSE(data->hasCloudSave(slot));
    EXPECT_EQ(data->slotSave.value("marker", ""), "cloud");

    nlohmann::json older = data->slotSave;
    // With one match against the 500 just adopted, this copy loses. It still has to be cleared
    // from the pending copies, or it would be weighed again at each frame.
    older[SaveKeys::lifetimeMatches] = 1;
    older["marker"] = "old";
    data->setCloudSave(slot, older);
    frames(1);
    EXPECT_FALSE(data->hasCloudSave(slot));
    EXPECT_EQ(data->slotSave.value("marker", ""), "cloud") << "an older copy is dropped";
}

TEST_F(MenuSceneCardsAndServicesTest, AChosenCardContinuesTheSavedRunOrOpensTheModesSelection)
{
    struct Case {
        GameMode card;
        nlohmann::json slot;
        std::string route;
        bool notice;
    };
    // A classic run keeps isGameOver at the top of the save, a casual run inside casualRun. With
    // nothing saved, classic goes straight to the board at rank 0 while casual opens the
    // selection. The notice needs both marks, isAuthentic false and the run's isValid false;
    // either one alone still continues the run.
    const Case cases[] = {
        {GameMode::tempo, {{"isGameOver", true}}, "select 0 0 7", false},
        {GameMode::classic, {{"isGameOver", true}}, "select 0 0 0", false},
        {GameMode::classic, {{"isGameOver", true}, {"isAuthentic", false}}, "select 0 0 0", false},
        {GameMode::classic, {{"classicRun", {{"rank", 4}}}}, "board 0 rank 4 new 0", false},
        {GameMode::classic, {}, "board 0 rank 0 new 0", false},
        {GameMode::classic, {{"isAuthentic", false}, {"classicRun", {{"rank", 2}}}}, "board 0 rank 2 new 0", false},
        {GameMode::classic, {{"isAuthentic", false}, {"classicRun", {{"isValid", false}}}}, "select 0 0 0", true},
        {GameMode::casual, {}, "select 0 0 3", false},
        {GameMode::casual, {{"casualRun", {{"isGameOver", true}, {"rank", 3}}}}, "select 0 0 3", false},
        {GameMode::casual, {{"casualRun", {{"rank", 3}}}}, "board 3 rank 3 new 0", false},
        {GameMode::casual, {{"isAuthentic", false}, {"casualRun", {{"rank", 5}}}}, "board 3 rank 5 new 0", false},
        {GameMode::casual, {{"casualRun", {{"rank", 5}, {"isValid", false}}}}, "board 3 rank 5 new 0", false},
        {GameMode::casual, {{"isAuthentic", false}, {"casualRun", {{"isValid", false}}}}, "select 0 0 3", true},
    };
    open(false, false);
    for (const Case& c : cases) {
        const std::string label = std::to_string(static_cast<int>(c.card)) + " " + c.slot.dump();
        routesTaken.clear();
        // The whole save is replaced, so nothing the previous row left behind, such as
        // lastModeSelected, can affect this one.
        GameDataManager::getInstance()->slotSave = c.slot;
        menu->onModeSelected(c.card);
        EXPECT_EQ(GameDataManager::getInstance()->slotSave.value("lastModeSelected", -1), static_cast<int>(c.card))
            << label;
        EXPECT_EQ(audio->isTempoMode(), c.card == GameMode::tempo) << label;
        PopUpManager* popUps = menu->getPopUpManager();
        if (c.notice) {
            // The notice holds the route back: nothing is recorded until its button is tapped. The
            // check at the end of the loop then expects exactly one route, with or without a
            // notice.
            EXPECT_TRUE(routesTaken.empty()) << label;
            auto* notice = dynamic_cast<InfoPopUp*>(popUps->getTopPopUp());
            ASSERT_NE(notice, nullptr) << label;
            EXPECT_EQ(notice->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_corruptSave", ""));
            frames(60);
            tapButton(notice->getButtons().front());
            frames(60);
            EXPECT_FALSE(popUps->hasPopUps()) << label;
        } else {
            EXPECT_FALSE(popUps->hasPopUps()) << label;
        }
        EXPECT_EQ(routesTaken, std::vector<std::string>{c.route}) << label;
    }
}

TEST_F(MenuSceneMainMenuTest, TheMainMenuRowsLeadToTheTutorialAndARebuiltMenuInTheChosenSkin)
{
    open(false, false);
    menu->cornerPressed(nullptr);
    auto* panel = dynamic_cast<MainMenuPopUp*>(menu->getPopUpManager()->getTopPopUp());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->getButtons().size(), 3u) << "a phone: skins, options, tutorial";
    EXPECT_TRUE(leaderboards->isAccessPointRequested());
    frames(60);
    tapButton(panel->getButtons()[2]);
    // Stage 0, and the route's fromMenu flag is 0 as well.
    EXPECT_EQ(routesTaken, std::vector<std::string>{"tutorial 0 0"});

    routesTaken.clear();
    // Calls the manager's callback directly, without going through the chooser. One call has to
    // change the live skin, write the skin's id to the save and ask for a new menu.
    menu->getPopUpManager()->skinSelectedCallback(SkinType::figura1);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::figura1);
    EXPECT_EQ(GameDataManager::getInstance()->slotSave.value("selectedSkin", ""), getSkinInfo(SkinType::figura1).id);
    EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"});

    routesTaken.clear();
    director->getEventDispatcher()->dispatchCustomEvent("changedOrientation");
    EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"}) << "a turned screen rebuilds the menu";
}

// The application as the orientation row sees it: which way up it is, and what it was told.
class TurningApplication : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void saveDataUpdated() override {}
    bool isStatusBarVisible() override { return false; }
    void setStatusBarVisible(bool) override {}
    bool isPortrait() override { return portrait; }
    // Only writes the wish down. portrait does not change and no event is sent, so a case sends
    // "changedOrientation" itself to play the finished turn.
    void setPortrait(bool wanted) override { asked.push_back(wanted); }

    bool portrait = true;
    std::vector<bool> asked;
};

std::string labelOf(RoundedButton* button)
{
    return button->getLabel()->getString();
}

TEST(MainMenuPopUpRules, TheTutorialRowTakesTileTwoForSkinsZeroAndTwoElseTileZero)
{
    // Runs over the skin numbers 0 to 12 and needs no window or menu, because the rule is a static
    // function of the number alone.
    for (int skin = 0; skin <= 12; ++skin)
        EXPECT_EQ(MainMenuPopUp::tutorialAccentTile(static_cast<SkinType>(skin)), skin == 0 || skin == 2 ? 2 : 0)
            << skin;
}

TEST_F(MenuSceneMainMenuTest, OnATabletThePanelAsksBeforeTurningTheScreen)
{
    engine::DeviceProfile tablet;
    tablet.idiom = engine::DeviceProfile::Idiom::PAD;
    // Has to be set before the menu opens its panel, which is built with a fourth row on a tablet.
    engine::DeviceProfile::setCurrent(tablet);
    const LocManager* texts = LocManager::getInstance();
    struct Case {
        bool portrait;
        const char* label;
    };
    // The row names the way the screen would turn, not the way it is: an upright tablet offers
    // landscape. The extra row sits third, so the tutorial moves from index 2 to 3.
    for (const Case c : {Case{true, "menu_landscape"}, Case{false, "menu_portrait"}}) {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        auto application = std::make_unique<TurningApplication>();
        application->portrait = c.portrait;
        useSkin(SkinType::tilvan2);
        open(false, false);
        menu->cornerPressed(nullptr);
        PopUpManager* popUps = menu->getPopUpManager();
        auto* panel = dynamic_cast<MainMenuPopUp*>(popUps->getTopPopUp());
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->getButtons().size(), 4u);
        EXPECT_EQ(labelOf(panel->getButtons()[0]), texts->getText("menu_skins", ""));
        EXPECT_EQ(labelOf(panel->getButtons()[1]), texts->getText("menu_options", ""));
        EXPECT_EQ(labelOf(panel->getButtons()[2]), texts->getText(c.label, "")) << "orientation third";
        EXPECT_EQ(labelOf(panel->getButtons()[3]), texts->getText("menu_tutorial", ""));
        EXPECT_EQ(panel->getButtons()[3]->getAccentLightColor(), RoundedButton::lighten(panel->getTileColor(0)))
            << "skin 1: tile 0";
        frames(60);

        tapButton(panel->getButtons()[2]);
        auto* question = dynamic_cast<ABPopUp*>(popUps->getTopPopUp());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getTitleLabel()->getString(), texts->getText("menu_changeOrientation", ""));
        EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "covered while on top: the request is dropped";
        frames(60);
        // Yes is the first answer, no the second.
        tapButton(question->getButtons()[1]);
        EXPECT_TRUE(question->isClosing());
        frames(60);
        EXPECT_EQ(popUps->getPopUps().size(), 1u) << "no closes only the question";
        EXPECT_EQ(popUps->getTopPopUp(), panel);
        // Answering no must leave the application untouched, and this is checked before the same
        // row is tapped again for yes.
        EXPECT_TRUE(application->asked.empty());
        EXPECT_TRUE(leaderboards->isAccessPointRequested()) << "active again";

        tapButton(panel->getButtons()[2]);
        frames(60);
        tapButton(dynamic_cast<ABPopUp*>(popUps->getTopPopUp())->getButtons()[0]);
        EXPECT_EQ(application->asked, std::vector<bool>{!c.portrait}) << "yes turns the screen";
        routesTaken.clear();
        // The double did not turn anything, so the event is sent by hand, and the menu answers it
        // by asking for a new one.
        director->getEventDispatcher()->dispatchCustomEvent("changedOrientation");
        EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"}) << "rebuilt with the resting logo";
        leave();
        EXPECT_FALSE(leaderboards->isAccessPointRequested()) << "gone with its scene";
        // Runs before the application is destroyed at the end of the turn of the loop, so objects
        // waiting in the pool are released while it still exists.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

TEST_F(MenuSceneMainMenuTest, TheSkinsRowOpensTheChooserAndAPickedSkinRebuildsTheMenu)
{
    open(false, false);
    menu->cornerPressed(nullptr);
    PopUpManager* popUps = menu->getPopUpManager();
    auto* panel = dynamic_cast<MainMenuPopUp*>(popUps->getTopPopUp());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getButtons()[2]->getAccentLightColor(), RoundedButton::lighten(panel->getTileColor(2)))
        << "skin 0: tile 2";
    frames(60);
    tapButton(panel->getButtons()[0]);
    auto* chooser = dynamic_cast<SkinSelectPopUp*>(popUps->getTopPopUp());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getGameMode(), GameMode::menu);
    // Stands for the choice made in the chooser. It has to end in the same three results as the
    // callback in the case above: skin, save and a rebuilt menu.
    popUps->onSkinSelected(SkinType::figura2);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::figura2);
    EXPECT_EQ(GameDataManager::getInstance()->slotSave.value("selectedSkin", ""), getSkinInfo(SkinType::figura2).id);
    EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"});
}

// The menu as the game runs it: the director's own frames, its scene switches followed, and
// the real menu scene behind the menu route.
class MenuSceneLanguageTest : public MenuSceneTest {
protected:
    void TearDown() override
    {
        // This substitution was laid over the one from SetUp, so it is taken off first. Then the
        // director drops its scenes, while the sound manager and the leaderboards they may use are
        // still there; the base TearDown removes those afterwards.
        realMenuRoute.reset();
        if (!IsSkipped()) {
            director->restartDirector();
            LocManager::getInstance()->setLanguage("en");
        }
        MenuSceneTest::TearDown();
    }

    void run(int count)
    {
        // A whole turn of the director's loop, so a scene asked for in one frame really takes
        // over, which frames() would not do.
        for (int i = 0; i < count; ++i)
            director->mainLoopWithDelta(kStep);
    }

    template <class Top>
    Top* top(MenuScene* on) const
    {
        // Null when the top pop-up is of another kind, so one check after the call covers both the
        // presence and the type.
        return dynamic_cast<Top*>(on->getPopUpManager()->getTopPopUp());
    }

    // The real menu, which the menu's route builds again as in the game, with its corner panel
    // opened: the panel, or null when the menu or the panel did not come.
    MainMenuPopUp* openPanelOnTheRealMenu(MenuScene*& menu)
    {
        SceneRoutes::Table table;
        // The lambda captures nothing and passes both flags on, so each rebuild makes a real menu
        // scene where the fixture's table would only note the route.
        table.menu = [](bool fromLaunch, bool showLogos) { return MenuScene::createScene(fromLaunch, showLogos); };
        realMenuRoute.emplace(std::move(table));
        director->runWithScene(MenuScene::createScene(false, false));
        run(2);
        // Looked up only after two frames, when the director has made the scene the running one.
        // The parameter hides the fixture's member of the same name, which stays null here because
        // open() is not used.
        menu = runningLayer<MenuScene>();
        if (menu == nullptr)
            return nullptr;
        menu->cornerPressed(nullptr);
        run(60);
        return top<MainMenuPopUp>(menu);
    }

private:
    std::optional<SceneRoutes::Substitution> realMenuRoute;
};

TEST_F(MenuSceneLanguageTest, ChoosingDeutschShowsTheNextMenuInGerman)
{
    const LocManager* texts = LocManager::getInstance();
    const std::string englishOptions = texts->getText("menu_options");
    MenuScene* first = nullptr;
    auto* panel = openPanelOnTheRealMenu(first);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(labelOf(panel->getButtons()[1]), englishOptions);
    tapButton(panel->getButtons()[1]);
    run(60);
    auto* options = top<OptionsSelectPopUp>(first);
    ASSERT_NE(options, nullptr);
    auto* page = dynamic_cast<OptionsPopUp*>(options->getCurrentPage());
    ASSERT_NE(page, nullptr);
    // The first button on the options page leads to the language chooser.
    tapButton(page->getButtons().front());
    run(60);
    auto* chooser = top<LanguageSelectPopUp>(first);
    ASSERT_NE(chooser, nullptr);
    // From "english (us)" one page back is "deutsch".
    chooser->showPreviousPage();
    run(60);
    auto* card = dynamic_cast<LanguagePopUp*>(chooser->getCurrentPage());
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->getCode(), "de");
    tapButton(card->getButtons().front());
    EXPECT_EQ(GameDataManager::getInstance()->slotSave.value("language", ""), "de");

    // The very next frame shows a new menu, made in German.
    run(1);
    MenuScene* rebuilt = runningLayer<MenuScene>();
    ASSERT_NE(rebuilt, nullptr);
    // The first menu has been replaced, so its address is only compared here and nothing is read
    // through it. The pop-ups found on it earlier are out of use as well.
    EXPECT_NE(rebuilt, first);
    EXPECT_EQ(texts->getLanguage(), "de");
    GameModePopUp* mode = rebuilt->getModePager()->getCurrentCard();
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->getCaption(), nullptr);
    EXPECT_EQ(mode->getCaption()->getString(), "Spielen") << "the card's play caption";
    rebuilt->cornerPressed(nullptr);
    run(60);
    panel = top<MainMenuPopUp>(rebuilt);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(labelOf(panel->getButtons()[1]), "Optionen");
}


// A menu rebuilt for a new window size, as the game runs it.
class MenuSceneRebuildTest : public MenuSceneLanguageTest {
protected:
    MenuScene* resized(MenuScene* before)
    {
        director->getEventDispatcher()->dispatchCustomEvent(SaveKeys::changedOrientation);
        run(1);
        MenuScene* after = runningLayer<MenuScene>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one. Callers check the result for null themselves, and must drop
        // their pointers into the old menu.
        EXPECT_NE(after, before) << "a new menu";
        return after;
    }

    // Resting: the top's centre at its place, opaque, the back button shown; nothing left to slide.
    static void expectAtRest(PopUpManager* popUps)
    {
        const float h = popUps->getSize().height;
        const float n = static_cast<float>(popUps->getPopUps().size());
        // The container moves down by one height for each open pop-up: two of them at a height of
        // 1334 put it at -2668. A slide still under way would be caught by the difference. At
        // least one pop-up has to be open, as the top one is read next.
        EXPECT_FLOAT_EQ(popUps->getContainer()->getPositionY(), -n * h);
        EXPECT_FLOAT_EQ(popUps->getTopPopUp()->getAlpha(), 1.0f);
        EXPECT_TRUE(popUps->isBackButtonShown());
        for (const PopUp* each : popUps->getPopUps())
            EXPECT_TRUE(each->isVisible());
    }
};

// On a tablet the panel's skins row opens the chooser, turned on a card; a new size brings both
// back, the chooser on that card. The orientation row's question, half-way through turning
// the screen, does not come back: the panel under it does, and takes the player's input again.
TEST_F(MenuSceneRebuildTest, ANewSizeOpensThePagesAgainUpToAQuestion)
{
    engine::DeviceProfile tablet;
    tablet.idiom = engine::DeviceProfile::Idiom::PAD;
    // The tablet profile gives the panel its orientation row, which the second half of the case
    // needs; the application double created next keeps that row from turning anything.
    engine::DeviceProfile::setCurrent(tablet);
    auto application = std::make_unique<TurningApplication>();
    MenuScene* first = nullptr;
    auto* panel = openPanelOnTheRealMenu(first);
    ASSERT_NE(panel, nullptr);
    tapButton(panel->getButtons()[0]);
    run(60);
    auto* chooser = top<SkinSelectPopUp>(first);
    ASSERT_NE(chooser, nullptr);
    chooser->showNextPage();
    run(60);
    // Noted after the page has finished turning, to be compared with the index in the rebuilt
    // chooser. It is a plain number because the chooser itself does not survive the new size.
    const int card = chooser->getCurrentIndex();

    MenuScene* second = resized(first);
    ASSERT_NE(second, nullptr);
    PopUpManager* popUps = second->getPopUpManager();
    ASSERT_EQ(popUps->getPopUps().size(), 2u);
    EXPECT_NE(dynamic_cast<MainMenuPopUp*>(popUps->getPopUps()[0]), nullptr);
    // The old pointer belonged to the replaced menu, so the chooser is fetched again from the new
    // one. It lies above the panel, which is at index 0, as before the change of size.
    chooser = top<SkinSelectPopUp>(second);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getCurrentIndex(), card);
    expectAtRest(popUps);

    popUps->popPopUp();
    run(60);
    panel = top<MainMenuPopUp>(second);
    ASSERT_NE(panel, nullptr);
    // Opens the question about turning the screen, and the new size then arrives with it still
    // unanswered.
    tapButton(panel->getButtons()[2]);
    run(60);
    ASSERT_NE(top<ABPopUp>(second), nullptr);
    MenuScene* third = resized(second);
    ASSERT_NE(third, nullptr);
    popUps = third->getPopUpManager();
    ASSERT_EQ(popUps->getPopUps().size(), 1u) << "the question closes";
    panel = top<MainMenuPopUp>(third);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isActive());
    expectAtRest(popUps);
    // Tapped without waiting first: the rebuilt panel is already at rest and active, so the row
    // has to respond at once.
    tapButton(panel->getButtons()[0]);
    EXPECT_NE(top<SkinSelectPopUp>(third), nullptr) << "the panel's rows answer";
}

} // namespace
} // namespace tilvan::test
