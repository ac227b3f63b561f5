/*
 * Builds the main menu as one layer and keeps its parts in step with the pop-ups above it. init()
 * takes the saved skin and the tile size first, since the logo, the mode pager and the corner
 * buttons are coloured or sized by them. After that update() drives the pop-ups, swaps the
 * finished logo animation for still pictures and takes in a newer cloud save, while
 * onStackChanged() and onPagerFocus() decide which input manager is active. A change of skin or
 * window size is not patched in but answered with a whole new menu scene.
 */
#include "game/scenes/MenuScene.h"

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/GameMode.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/scenes/MenuPageTrail.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/TilvanLogo.h"
#include "game/ui/CursorManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SceneLayer.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SkinType.h"
#include "game/visual/SpriteFrames.h"

namespace {

constexpr int kManagerZ = 99999999;
constexpr int kPopUpZ = 9999999;
constexpr int kRankingZ = 999999;
constexpr int kLogoZ = 1000;
constexpr int kMenuButtonZ = 110;
constexpr int kAccessPointZ = 20;
constexpr int kLabelZ = 10;

constexpr const char* kFont = "Ubuntu-Bold.ttf";
// The tile-drop sound and the four-in-a-row sound of the dropping logo.
constexpr int kTileDropSound = 74;
constexpr int kFourInARowSound = 73;
// The logo's place as shares of the window.
constexpr float kLogoX = 0.5f;
constexpr float kLogoY = 0.75f;
constexpr float kPagerY = 0.35f;
// Screens at least this much taller than wide keep the corner button clear of the notch.
constexpr float kTallAspect = 1.9f;

// Shared by all menu scenes and not owned; null means the AudioManager singleton is used.
AudioManager* audioOverride = nullptr;

SkinType currentSkin()
{
    return LayoutMetrics::getInstance()->getCurrentSkin();
}

engine::Color3B tileColor(int type)
{
    return getSkinTileColor(currentSkin(), static_cast<TileType>(type));
}

// The slot's "selectedSkin"; a missing or unreadable one is skin 0.
SkinType savedSkin()
{
    return skinTypeFromId(jsonMemberString(GameDataManager::getInstance()->slotSave, SaveKeys::selectedSkin));
}

// Falls back to classic when the slot is no object or the entry is missing, negative or no
// integer. The type is tested before get(), which throws on a string, for example.
GameMode lastModeSelected()
{
    const nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
    if (slot.is_object()) {
        const auto it = slot.find("lastModeSelected");
        if (it != slot.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
            return static_cast<GameMode>(it->get<std::int64_t>());
    }
    return GameMode::classic;
}

bool isLogoFrame(int frame, std::initializer_list<int> frames)
{
    for (int each : frames)
        if (each == frame)
            return true;
    return false;
}

} // namespace

// The layer is handed to the scene only after init() succeeds; on failure it is deleted and the
// caller gets an empty scene.
engine::Scene* MenuScene::createScene(bool fromLaunchIn, bool showLogosIn)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new MenuScene();
    if (layer->init(fromLaunchIn, showLogosIn)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

// The orientation listener's callback captures this layer, so it has to leave the dispatchers
// before the layer is gone. The access point request was made in the layer's name and is withdrawn
// likewise.
MenuScene::~MenuScene()
{
    LeaderboardManager::instance()->removeAccessPointRequest(this);
    engine::Director* director = engine::Director::getInstance();
    for (engine::EventListener* listener : listeners)
        director->removeListenerFromBothDispatchers(listener);
}

void MenuScene::setAudioManager(AudioManager* audioIn)
{
    audioOverride = audioIn;
}

AudioManager* MenuScene::audio()
{
    return audioOverride != nullptr ? audioOverride : AudioManager::getInstance();
}

int MenuScene::backdropTileFor(SkinType skin)
{
    switch (skin) {
    case SkinType::tilvan1:
        return 2;
    case SkinType::tilvan3:
        return 1;
    case SkinType::figura1:
    case SkinType::figura2:
        return 3;
    default:
        return 0;
    }
}

// Yields a tile other than the backdrop's for every skin, so the logo's dot and the background do
// not share a tile: backdrop 0 gives 1, and 1, 2 or 3 give 0.
int MenuScene::accentTileFor(SkinType skin)
{
    return backdropTileFor(skin) == 0 ? 1 : 0;
}

// On tall windows the button sits low on the left, at the centre of the first of four tiles in a
// centred row 4t + 2u wide. With a width and playable width of 1000, a height of 2000, t = 200 and
// u = 20 the margin is 80, so x is 180 and y is 140. Below the limit, say at a height of 1500, it
// goes to the top left corner at 75, 1435.
engine::Vec2 MenuScene::menuButtonPosition(float width, float height, float u, float t, float playableWidth)
{
    const float h = 0.5f * t;
    if (height / width >= kTallAspect)
        return engine::Vec2(0.5f * (width - 2.0f * u - 4.0f * t) + 0.5f * t,
                            0.5f * (0.5f * (playableWidth - 2.0f * u - 4.0f * t) + t));
    return engine::Vec2(0.75f * h, height - 0.65f * h);
}

bool MenuScene::init(bool fromLaunchIn, bool showLogosIn)
{
    fromLaunch = fromLaunchIn;
    showLogos = showLogosIn;
    auto* cursors = new CursorManager();
    cursors->autorelease();
    addChild(cursors, CursorManager::kZOrder);
    LeaderboardManager* leaderboards = LeaderboardManager::instance();
    leaderboards->authenticatePlayer(false);
    if (!engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255)))
        return false;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();

    // Everyone owns these two skins, whatever an old save says.
    GameDataManager* data = GameDataManager::getInstance();
    data->setSkinUnlocked(SkinType::tilvan1, true);
    data->setSkinUnlocked(SkinType::tilvan8, true);
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    // Must come before the two tiles below, which follow from the current skin and colour what is
    // built later.
    layout->setCurrentSkin(savedSkin(), true);
    backdropTile = backdropTileFor(currentSkin());
    accentTile = accentTileFor(currentSkin());

    // The focus manager has to exist before createNewMenu() and the button methods, which set it
    // up and give it touch points. The key manager is separate, so the back key still works while
    // the pager has the focus.
    menuFocusManager = GCTouchManager::create(false);
    addChild(menuFocusManager, kManagerZ);
    menuKeyManager = GCTouchManager::create(false);
    menuKeyManager->onBack = [this] { cornerPressed(nullptr); };
    addChild(menuKeyManager, kManagerZ);

    popUpManager = PopUpManager::create(window);
    popUpManager->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    popUpManager->setPosition(0.0f, 0.0f);
    popUpManager->setDimColor(tileColor(backdropTile));
    addChild(popUpManager, kPopUpZ);

    layoutUnit = layout->gridUnit;
    tileSize = layout->getTileSize(4);
    createNewMenu();
    createMenuButton();
    if (leaderboards->isAccessPointAvailable()) {
        leaderboards->requestAccessPoint(true, this);
        createFakeGCButton();
    } else {
        createRankingButton();
    }
    // Connected only now because the handler uses modePager, which createNewMenu() makes.
    popUpManager->onStackChanged = [this](bool shown) { onStackChanged(shown); };

    if (!fromLaunch)
        data->save();
    audio()->setTempoMode(false);
    audio()->reloadBanks(getSkinInfo(currentSkin()).family);
    scheduleUpdate();

    engine::EventListenerCustom* turned = engine::EventListenerCustom::create(
        SaveKeys::changedOrientation, [this](engine::EventCustom*) { rebuildForNewSize(); });
    engine::Director::getInstance()->addListenerToBothDispatchers(turned, 1);
    listeners.push_back(turned);
    return true;
}

// A new window size needs the whole menu laid out again; the menu holds no run to keep, but
// the mode card the player turned to and the pages open over it come back on the new menu.
void MenuScene::rebuildForNewSize()
{
    // The trail is taken and played back before the scenes change places, while this menu still
    // exists. The new menu is asked for without logos, so a resize does not replay the dropping
    // logo.
    const MenuPageTrail trail = MenuPageTrail::record(*this);
    engine::Scene* next = SceneRoutes::menu(false, false);
    if (MenuScene* rebuilt = sceneLayer<MenuScene>(next))
        trail.reopen(*rebuilt);
    SceneRoutes::replaceWith(next);
}

// Replaces the layer's own drawing with nothing; the backdrop is the RectangleSprite from
// createNewMenu(). The children are drawn on their own.
void MenuScene::draw(engine::Renderer*, const engine::Mat4&, uint32_t) {}

void MenuScene::createNewMenu()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float t = tileSize;
    const SkinType skin = currentSkin();

    RectangleSprite* background = RectangleSprite::create(window);
    background->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    background->setPosition(0.0f, 0.0f);
    background->setColor(tileColor(backdropTile));
    addChild(background);

    // Only a place for the version label to hang from; the logo is the picture below.
    layoutLabel = engine::Label::createWithTTF("tilvan.", kFont, t);
    addChild(layoutLabel, kLabelZ);
    layoutLabel->setPosition(kLogoX * window.width, kLogoY * window.height);
    layoutLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    layoutLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    layoutLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
    layoutLabel->setColor(getSkinBackgroundColor(skin));

    createLogo(window.width, window.height);
    // Hidden rather than left out: createVersionLabel() takes its position and height from it.
    layoutLabel->setVisible(false);
    createVersionLabel();

    const float playableWidth = LayoutMetrics::getInstance()->getPlayableSize().width;
    const engine::Size tapSize(0.75f * playableWidth, t);
    logoButton = SimpleButton::create(tapSize, tapSize, nullptr, nullptr, 1, false, nullptr,
                                      [this](SimpleButton*) { versionLabel->setVisible(!versionLabel->isVisible()); },
                                      true);
    logoButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    logoButton->setPosition(kLogoX * window.width, kLogoY * window.height);
    addChild(logoButton, kLabelZ);

    modePager = new MainMenuModeSelectPopUp();
    modePager->autorelease();
    modePager->init(
        layoutUnit, t, lastModeSelected(), [this](GameMode mode) { onModeSelected(mode); },
        [this](bool pagerActive) { onPagerFocus(pagerActive); });
    modePager->setPosition(0.5f * window.width, kPagerY * window.height);
    modePager->rebuildPips(true);
    addChild(modePager);

    // Starts with no focus at all. onPagerFocus() turns the manager and its left and right
    // directions on once the pager gives the focus up.
    menuFocusManager->setActive(false);
    menuFocusManager->upEnabled = false;
    menuFocusManager->downEnabled = false;
    menuFocusManager->leftEnabled = false;
    menuFocusManager->rightEnabled = false;
}

void MenuScene::createLogo(float width, float height)
{
    const engine::Vec2 place(kLogoX * width, kLogoY * height);
    // Set before the outcome is known: even if the animation cannot be built, its sheets may be
    // loaded and onExit() has to unload them.
    logoSheetsLoaded = showLogos;
    if (showLogos) {
        createAnimatedLogo(tilvanLogo::kWidthInTiles * tileSize, place);
        if (animatedLogo != nullptr)
            return;
    }
    createStillLogo(place);
}

void MenuScene::createStillLogo(const engine::Vec2& place)
{
    // resource: tilvan-logo/tilvan-logo.png tilvan-logo/tilvan-logo-period.png
    logo = engine::Sprite::createWithFile("tilvan-logo/tilvan-logo.png");
    logoDot = engine::Sprite::createWithFile("tilvan-logo/tilvan-logo-period.png");
    if (logo == nullptr || logoDot == nullptr || logo->getContentSize().width <= 0.0f)
        return;
    // The dot takes the word's scale and position, so it must not be scaled from its own width.
    const float scale = tilvanLogo::kWidthInTiles * tileSize / logo->getContentSize().width;
    logo->setColor(getSkinBackgroundColor(currentSkin()));
    logoDot->setColor(tileColor(accentTile));
    for (engine::Sprite* part : {logo, logoDot}) {
        part->setScale(scale);
        part->setPosition(place);
        addChild(part, kLogoZ);
    }
}

void MenuScene::createAnimatedLogo(float logoWidth, const engine::Vec2& place)
{
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The start-up road loads the sheets; a menu opened straight away loads them itself, and
    // unloads them on leaving as it would have.
    if (cache->getSpriteFrameByName("tilvan-logo-anim-000.png") == nullptr) {
        loadNumberedSpriteSheets(tilvanLogo::kSheets, tilvanLogo::kSheetCount);
    }
    // resource-frame: tilvan-logo-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> word = buildSpriteFrames(tilvanLogo::kWordFrames, 0, tilvanLogo::kFrames);
    // resource-frame: tilvan-logo-dot-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> dot = buildSpriteFrames(tilvanLogo::kDotFrames, 0, tilvanLogo::kFrames);
    // All frames of both parts or nothing: a gap would shift the frame numbers that
    // playLogoFrameSound() listens for and let word and dot drift apart. Otherwise animatedLogo
    // stays null and createLogo() falls back to the still pictures.
    if (word.size() == tilvanLogo::kFrames && dot.size() == tilvanLogo::kFrames) {
        animatedLogo = engine::Sprite::createWithSpriteFrame(word.front());
        animatedDot = engine::Sprite::createWithSpriteFrame(dot.front());
        const float scale = logoWidth / animatedLogo->getContentSize().width;
        animatedLogo->setColor(getSkinBackgroundColor(currentSkin()));
        animatedDot->setColor(tileColor(accentTile));
        for (auto [sprite, frames] : {std::pair{animatedLogo, &word}, std::pair{animatedDot, &dot}}) {
            sprite->setScale(scale);
            sprite->setPosition(place);
            addChild(sprite, kLogoZ);
            std::function<void(int)> onFrame;
            // Only the word reports its frames, or each sound would be played twice.
            if (sprite == animatedLogo)
                onFrame = [this](int frame) { playLogoFrameSound(frame); };
            sprite->runAction(createFrameAnimation(*frames, tilvanLogo::kFrameTime, false, 1.0f, std::move(onFrame)));
        }
        logo = animatedLogo;
        logoDot = animatedDot;
    }
    releaseSpriteFrames(word);
    releaseSpriteFrames(dot);
}

void MenuScene::restLogoWhenDropped()
{
    if (animatedLogo == nullptr)
        return;
    engine::ActionManager* actions = animatedLogo->getActionManager();
    if (actions->getNumberOfRunningActionsInTarget(animatedLogo) > 0 ||
        actions->getNumberOfRunningActionsInTarget(animatedDot) > 0)
        return;
    // The dropped logo rests as the still pictures, which draw its last frame, so the two large
    // sheets of the drop need not be kept while the player stays at the menu.
    const engine::Vec2 place = animatedLogo->getPosition();
    // The position was copied above, because removing the sprite may destroy it. logo and logoDot
    // still point at the removed sprites until createStillLogo() sets them anew.
    removeChild(animatedLogo, true);
    removeChild(animatedDot, true);
    animatedLogo = nullptr;
    animatedDot = nullptr;
    createStillLogo(place);
    // Unloaded only once the sprites that showed them are gone; clearing the flag then keeps
    // onExit() from unloading a second time.
    unloadNumberedSpriteSheets(tilvanLogo::kSheets, tilvanLogo::kSheetCount);
    logoSheetsLoaded = false;
}

// Turns frame numbers into sounds: fifteen frames play the tile drop and three, 70, 80 and 90, the
// four in a row. The numbers belong to the drawn frames, so a change to the animation has to be
// matched here. Other frames are silent.
void MenuScene::playLogoFrameSound(int frame)
{
    if (isLogoFrame(frame, {1, 6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60, 65}))
        audio()->playSound(kTileDropSound, false, -1);
    else if (isLogoFrame(frame, {70, 80, 90}))
        audio()->playSound(kFourInARowSound, false, -1);
}

void MenuScene::createVersionLabel()
{
    versionLabel = engine::Label::createWithTTF("v" + IOSUtilities::getBundleVersion(), kFont, 0.25f * tileSize);
    const float layoutHeight = layoutLabel->getContentSize().height;
    const float versionHeight = versionLabel->getContentSize().height;
    // Hangs below the hidden label: with heights of 200 and 40 the version text is placed 0.65 *
    // 40 + 0.5 * 200 = 126 under the label's centre, just past its lower edge.
    versionLabel->setPosition(layoutLabel->getPositionX(),
                              layoutLabel->getPositionY() - (0.65f * versionHeight + 0.5f * layoutHeight));
    versionLabel->setColor(engine::Color3B::BLACK);
    versionLabel->setOpacity(89);
    versionLabel->setVisible(false);
    addChild(versionLabel, kLabelZ);
}

void MenuScene::createMenuButton()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float h = 0.5f * tileSize;
    // resource: menuIcon.png menuIconPressed.png
    menuButton = SimpleButton::create(engine::Size(h, h), engine::Size(2.0f * h, 2.0f * h), "menuIcon.png",
                                      "menuIconPressed.png", 2, true, nullptr,
                                      [this](SimpleButton* button) { cornerPressed(button); }, true);
    menuButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 place =
        menuButtonPosition(window.width, window.height, layoutUnit, tileSize,
                           LayoutMetrics::getInstance()->getPlayableSize().width);
    menuButton->setPosition(place);
    menuButton->setColor(engine::Color3B::BLACK);
    // A factor above one: clamped, the button is drawn fully opaque.
    menuButton->setAlpha(191.0f);
    menuButton->setName("cornerButton");
    addChild(menuButton, kMenuButtonZ);
    menuFocusManager->addTouchPoint(1, place.x, place.y);
}

void MenuScene::createRankingButton()
{
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    // For a tile of 200 the picture measures 60 and the touch area 135. The centre lies 120 from
    // the right and 90 from the top, so the area, reaching 67.5 each way, stays inside the window.
    const float s = 0.3f * tileSize;
    const engine::Color3B tint = getSkinBackgroundColor(currentSkin());
    // resource: rankingButton.png
    rankingButton = SimpleButton::create(
        engine::Size(s, s), engine::Size(2.25f * s, 2.25f * s), "rankingButton.png", "rankingButton.png", 2, true,
        nullptr,
        [](SimpleButton*) {
            LeaderboardManager* leaderboards = LeaderboardManager::instance();
            if (leaderboards->isAuthenticated())
                leaderboards->showGameCenterHome();
        },
        true);
    rankingButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    rankingButton->setPressedTint(tint, 0.25f);
    rankingButton->setPosition(window.width - 2.0f * s, window.height - 1.5f * s);
    rankingButton->setColor(tint);
    rankingButton->setName("rankingButton");
    addChild(rankingButton, kRankingZ);
    menuFocusManager->addTouchPoint(1, rankingButton->getPositionX(), rankingButton->getPositionY());
}

SimpleButton* MenuScene::createFakeGCButton()
{
    if (accessPointButton != nullptr)
        return accessPointButton;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float t = tileSize;
    accessPointButton = new SimpleButton();
    accessPointButton->setName("FakeGCAccessPoint");
    accessPointButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    GCTouchManager* focus = menuFocusManager;
    accessPointButton->initWithNodes(
        engine::Size(t, t), engine::Size(t, t), nullptr, nullptr, 5, true,
        [](SimpleButton*) { LeaderboardManager::instance()->setAccessPointFocus(true); },
        [focus](SimpleButton*) {
            focus->doTouchBegan(false, "");
            LeaderboardManager::instance()->clickAccessPoint();
        },
        true);
    accessPointButton->autorelease();
    // Placed a full tile beyond the top right corner, so its nearest edges are half a tile outside
    // the window and no touch on screen lands on it. It is there for the focus manager, which gets
    // the same point.
    accessPointButton->setPosition(window.width + t, window.height + t);
    addChild(accessPointButton, kAccessPointZ);
    menuFocusManager->addTouchPoint(0, window.width + t, window.height + t);
    return accessPointButton;
}

void MenuScene::onStackChanged(bool shown)
{
    // menuFocusEnabled remembers who had the focus before the pop-up. If the pager had it, closing
    // the pop-up brings back the key manager but leaves the focus manager off.
    menuFocusManager->setActive(!shown && menuFocusEnabled);
    menuKeyManager->setActive(!shown);
    modePager->setOnTop(!shown);
}

// Focus belongs either to the pager or to the buttons around it, so each setting here is the
// opposite of pagerActive. Left and right are switched along with the manager.
void MenuScene::onPagerFocus(bool pagerActive)
{
    menuFocusEnabled = !pagerActive;
    menuFocusManager->setActive(!pagerActive);
    menuFocusManager->leftEnabled = !pagerActive;
    menuFocusManager->rightEnabled = !pagerActive;
    if (pagerActive)
        menuFocusManager->cancelFakeTouch();
    else
        menuFocusManager->doTouchBegan(false, "");
}

void MenuScene::cornerPressed(SimpleButton*)
{
    // The corner button, the back key and MenuPageTrail all come here, and a second main menu must
    // not open on top of another pop-up. The button argument is not used, so null is fine.
    if (popUpManager->hasPopUps())
        return;
    popUpManager->pushMainMenu(nullptr, [this] { startTutorial(); }, nullptr,
                               [this](SkinType skin) { changeSkin(skin); });
}

void MenuScene::startTutorial()
{
    popUpManager->popPopUp();
    audio()->setTempoMode(false);
    audio()->reloadBanks(getSkinInfo(currentSkin()).family);
    SceneRoutes::replaceWith(SceneRoutes::tutorial(0, false));
}

void MenuScene::changeSkin(SkinType skin)
{
    LayoutMetrics::getInstance()->setCurrentSkin(skin, true);
    audio()->reloadBanks(getSkinInfo(skin).family);
    // init() of the new menu sets the skin from the slot's selectedSkin again, so that entry has
    // to hold the new skin by the time the menu is built.
    SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
}

void MenuScene::onEnter()
{
    engine::LayerColor::onEnter();
    if (engine::Application* application = engine::Application::getInstance())
        application->saveDataUpdated();
    audio()->setAmbientSession(true);
}

void MenuScene::update(float dt)
{
    engine::LayerColor::update(dt);
    restLogoWhenDropped();
    // The sound manager keeps its own pace here; the menu's frames do not drive it.
    audio()->update(0.0f);
    popUpManager->update(dt);
    GameDataManager* data = GameDataManager::getInstance();
    // Runs each frame, so a tap on the logo cannot keep the label visible while the debug display
    // is hidden.
    if (data->isDebugUiHidden())
        versionLabel->setVisible(false);
    // A newer copy from the cloud replaces the slot without asking; an older one is dropped.
    if (!popUpManager->hasPopUps() && data->hasCloudSave(data->activeSlot))
        data->adoptCloudSave(data->activeSlot);
}

void MenuScene::onExit()
{
    // False when the still logo was used from the start or restLogoWhenDropped() has already
    // unloaded the sheets.
    if (logoSheetsLoaded)
        unloadNumberedSpriteSheets(tilvanLogo::kSheets, tilvanLogo::kSheetCount);
    engine::LayerColor::onExit();
}
