/*
 * Runs a board of tiles from set-up to teardown: it lays out the grid, drops the first tiles in,
 * and advances drags, clears, falls and refills from one per-frame update. The steps pass work on
 * through shared lists and timers: clear effects and sweeps hold back the falls, falls hold back
 * the refill, and the last landing leads to a new match check. Playing modes change the rules by
 * overriding hooks. The scene graph owns the tiles and effects, while _grid and the lists hold
 * plain pointers that must be dropped with them.
 */
#include "game/board/BaseGameScene.h"

#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/WindowPixels.h"
#include "game/board/BoardConfig.h"
#include "game/board/BoardRandom.h"
#include "game/board/BoardSnapshot.h"
#include "game/board/GridOverlay.h"
#include "game/board/MiddlePopRecord.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/CursorManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/BackgroundMatrix.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/BreakingEffectNode.h"
#include "game/visual/Easing.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/MiddlePopEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RowColLock.h"
#include "game/visual/ScreenWipe.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileBlockedClearNode.h"
#include "game/visual/TileEffectNode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

// Static, so the undo history outlives a scene and can carry over to the one that replaces it.
std::vector<nlohmann::json> BaseGameScene::_gridSnapshots;
// One past the newest live snapshot, and so the slot the next push writes. Entries beyond it may
// still sit in the vector after an undo, so this index, not the vector's size, tells how much
// history counts.
int BaseGameScene::_snapshotIndex = 0;
// Read once by the next init, which then sets it back to true: clearing it keeps the history for
// one new scene, not for those after it.
bool BaseGameScene::_clearSnapshots = true;

namespace {

constexpr float shakeDuration = 0.35f;
// A sixth of shakeDuration, to match the six steps shakeScreen sets: 6 x 0.0583 s = 0.35 s.
constexpr float shakeStepDuration = 0.058333334f;
// The wait between two opening tiles. Sixteen tiles on a 4 x 4 board take at least 16 x 0.03125 =
// 0.5 s to set off.
constexpr float openingDropInterval = 0.03125f;
constexpr float dropDuration = 0.1875f;
constexpr float growDuration = 0.125f;

} // namespace

// An idle timer holds its length but does not run until something resets or restarts it, so a
// fresh scene has no snap, refill or shake under way. The pulse clock and the opening drop are the
// two started here.
BaseGameScene::BaseGameScene() : _config(std::make_unique<nlohmann::json>(nlohmann::json::object()))
{
    _snapTimer.setIdle(0.125f);
    _liftReleaseTimer.setIdle(1.0f);
    _openingDoneTimer.setIdle(0.25f);
    _refillTimer.setIdle(0.15f);
    _clearDelayTimer.setIdle(0.125f);
    _refillDoneTimer.setIdle(0.125f);
    _undoSlideTimer.setIdle(0.16875f);
    _shakeTimer.setIdle(1.0f);
    _shakeStepTimer.setIdle(1.0f);
    _powerUpPulseTimer.setIdle(1.0f);
    _tilePulseClock.restart(0.6f);
    _openingDropTimer.restart(openingDropInterval);
}

// A failed init still gives the caller a scene, just without a board in it, so a non-null result
// does not prove the board was set up.
engine::Scene* BaseGameScene::createScene(const nlohmann::json& config)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new BaseGameScene();
    if (layer->init(config)) {
        // The scene's addChild takes its own reference; the creating one is handed to the pool,
        // and from then on the board lives as long as its scene holds it.
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

BaseGameScene::~BaseGameScene()
{
    AudioManager::getInstance()->stopSound(133, false);
    engine::Director* director = engine::Director::getInstance();
    // These listeners were retained when added and their handlers hold this scene's pointer, so
    // they must leave the dispatchers before the scene goes, and each needs its matching release.
    for (engine::EventListener* listener : std::initializer_list<engine::EventListener*>{
             _touchListener, _enterFocusListener, _resignFocusListener}) {
        if (listener != nullptr) {
            director->removeListenerFromBothDispatchers(listener);
            listener->release();
        }
    }
    for (engine::EventListenerCustom* listener : _customEventListeners) {
        director->removeListenerFromBothDispatchers(listener);
        listener->release();
    }
    // Every retained node is released by its entry's finishing step.
    std::vector<SceneAnimation> animations = std::move(_namedAnimations);
    // The list is empty before the steps run, so a step's callback that looks up or finishes
    // animations by name finds nothing and cannot end an entry a second time.
    _namedAnimations.clear();
    for (SceneAnimation& animation : animations)
        animation.step(0.0f, true);
    // Frees the row arrays and the table but not the tiles, which are children of the scene. A row
    // that was never built is null, which delete[] accepts.
    if (_grid != nullptr) {
        for (int row = 0; row < _rows; ++row)
            delete[] _grid[row];
        delete[] _grid;
    }
    // The wipe is a plain owned object, not a child node, so nothing else frees it if the scene
    // goes halfway through one.
    delete _screenWipe;
    // A tile a drag still holds goes after this body, with the scene's children or later from
    // the autorelease pool (the program quitting mid-drag): its farewell must not reach back in.
    if (_selectedTile != nullptr)
        _selectedTile->setDestructionCallback(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Set-up

bool BaseGameScene::init(const nlohmann::json& config)
{
    // Seeded before the rest of the set-up, so that whatever a mode draws while building its tiles
    // comes from the new seed.
    reseedRandom();
    *_config = config;
    if (!engine::LayerColor::initWithColor(engine::Color4B(255, 255, 255, 255)))
        return false;
    if (_clearSnapshots) {
        _snapshotIndex = 0;
        _gridSnapshots.clear();
    }
    _clearSnapshots = true;

    LayoutMetrics* metrics = LayoutMetrics::getInstance();
    const engine::Size window = windowPixels();
    const engine::Size playable = metrics->getPlayableSize();
    // Comes before the tiles are made, because it sets the starting move number they are created
    // with and the limits a mode may pick types by.
    applyBoardConfig(*_config);
    // Rows and columns must be known before the tile size, the grid's rectangle and the grid array
    // are worked out from them below.
    setGridSize();
    _unit = metrics->gridUnit;
    _tileSize = metrics->getTileSize(_columns);
    // The four-in-a-row sweeps: decoded while the board opens, well before the first one.
    for (const std::string& sheet : FourCurveEffectNode::allSheets())
        _sheets.add(sheet, SheetLoad::ahead, sweepScale(_tileSize));
    // A board that cannot be laid out again for a new size does not listen at all. In the second
    // event the sender passes a pointer to a bool: the handler may turn it false to refuse but
    // never sets it true, so one refusal stands whatever other listeners answer.
    if (laysOutForNewSize()) {
        addCustomEventListener(SaveKeys::changedOrientation, [this](engine::EventCustom*) { onOrientationChanged(); });
        addCustomEventListener(SaveKeys::mayLayOutNow, [this](engine::EventCustom* event) {
            if (!mayLayOutNow())
                *static_cast<bool*>(event->getUserData()) = false;
        });
    }

    const float gridWidth = metrics->getGridWidth(_columns);
    // The grid with a margin of one unit on each side is centred across the window. With a window
    // and playable width of 1000, a unit of 5 and four tiles of 240, x is (1000 - 10 - 960) / 2 =
    // 15.
    _gridOrigin.x = (window.width - 2 * _unit - _tileSize * _columns) / 2;
    // The same margin taken from the playable width, plus one tile to leave room below the grid
    // for the buttons: in the example above, 15 + 240 = 255.
    _gridOrigin.y = (playable.width - 2 * _unit - _tileSize * _columns) / 2 + _tileSize;
    // What is left over the grid. With a playable height of 1800 and a grid width of 960 it is
    // 1800 - (255 + 960) = 585, and _gridTop comes out as 1215.
    _topBandHeight = playable.height - (_gridOrigin.y + gridWidth);
    _gridTop = playable.height - _topBandHeight;
    // The cells begin one unit inside _gridOrigin on both axes, at (20, 260) in the example. Code
    // that places backings and effects uses _gridOrigin; code that places cells uses this
    // rectangle, and mixing them shifts things by one unit.
    _gridRect = engine::Rect(_gridOrigin + engine::Vec2(_unit, _unit), engine::Size(gridWidth, gridWidth));

    // The rows start as null so that getTile answers null for a row not yet built and the
    // destructor can delete every row, built or not.
    _grid = new ArtifactTile**[_rows];
    for (int row = 0; row < _rows; ++row)
        _grid[row] = nullptr;
    createInitialTiles();
    AudioManager::getInstance()->playSound(77);

    // Makes _gridClip, to which createLineIndicators below adds its locks, so the two must keep
    // this order.
    createBackgroundLayers();
    createButtons();
    updateUndoButton();
    createCancelStrip();
    createLineIndicators();

    _wrapShadowLayer = engine::Node::create();
    addChild(_wrapShadowLayer, 99);
    _movingLineLayer = engine::Node::create();
    addChild(_movingLineLayer, zOrder::tilePop);
    _tapToContinueText = LocManager::getInstance()->getText(TextKeys::game_tapToContinue, "");
    _snapTimer.setIdle(0.125f);
    scheduleUpdate();
    _cursorManager = new CursorManager();
    // The scene's child list keeps it alive; the member is a plain pointer and needs no release.
    // The wrap shadow and moving line layers are held the same way.
    _cursorManager->autorelease();
    addChild(_cursorManager, CursorManager::kZOrder);
    addListeners();
    createControllerManagers();

    _clearDelayTimer.setIdle(0.125f);
    _refillTimer.setIdle(0.15f);
    _refillDoneTimer.setIdle(0.125f);
    _openingDoneTimer.setIdle(0.25f);
    _dragThreshold = 3 * _unit;
    _openingDropTimer.restart(openingDropInterval);
    _shakeTimer.setIdle(1.0f);
    _shakeStepTimer.setIdle(1.0f);
    createPopUpManager();
    _undoSlideTimer.setIdle(0.16875f);
    _liftReleaseTimer.setIdle(1.0f);
    _tilePulseClock.restart(0.6f);
    AudioManager::getInstance()->setProgression(0.0f);
    // Under the lifted tiles, their backing squares and the dragged line, over the rest.
    _gridOverlay = GridOverlay::create(_gridRect.origin, _gridRect.size.width + 2 * _unit, _unit);
    if (_gridOverlay != nullptr)
        addChild(_gridOverlay, zOrder::tileSelection);
    _powerUpPulseTimer.setIdle(1.0f);

    // Once another slot is chosen this board no longer matches the current one. canSaveGame then
    // refuses for the rest of the scene's life, so the board cannot write over the newly chosen
    // slot.
    addCustomEventListener(SaveKeys::onSwitchSaveSlot, [this](engine::EventCustom*) { _saveSlotCurrent = false; });
    // Makes onExit skip its save, which would otherwise write to a slot that has just been
    // deleted.
    addCustomEventListener(SaveKeys::onDeleteSaveSlot, [this](engine::EventCustom*) { _saveSlotExists = false; });
    // The middle of the band above the grid: half the grid's width across, and half the band's
    // height over the grid's top.
    _promptPosition = _gridOrigin + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height + _topBandHeight / 2);
    return true;
}

// The fill, the clip and the band share z 100, so the order they are added in settles which is
// drawn over which. The clip is created first, though added later, because placeScreenFill may
// need it as a parent.
void BaseGameScene::createBackgroundLayers()
{
    const engine::Size window = windowPixels();
    _topBand = RectangleSprite::create(engine::Size(window.width, _topBandHeight));
    if (_topBand != nullptr) {
        _topBand->setAnchorPoint(engine::Vec2(0, 0));
        _topBand->setPosition(engine::Vec2(0, _gridOrigin.y + _gridRect.size.height));
        _topBand->setVisible(false);
        addChild(_topBand, 100);
    }

    _gridClip = createClippingRect(_gridRect, _gridOrigin);
    _screenFill = RectangleSprite::create(window);
    if (_screenFill != nullptr) {
        _screenFill->setAnchorPoint(engine::Vec2(0, 0));
        _screenFill->setPosition(engine::Vec2(0, 0));
        // Opaque from the first frame: it hides what slides past the grid's edge. Each mode
        // tints it; until then it wears the scene's own colour.
        _screenFill->setColor(getColor());
        // Runs before the clip is added: with both at z 100, the fill is drawn first and the
        // layers inside the clip appear over it.
        placeScreenFill();
    }
    addChild(_gridClip, 100);

    // At z 0 it lies under the tiles and fills the hole the clip leaves. It gets its colour from
    // applySkinBackground at the end, which does nothing while this pointer is null.
    _gridBackground = RectangleSprite::create(_gridRect.size);
    if (_gridBackground != nullptr) {
        _gridBackground->setAnchorPoint(engine::Vec2(0, 0));
        _gridBackground->setPosition(_gridOrigin);
        addChild(_gridBackground, 0);
    }
    createGridBorder(_gridRect.size, _gridOrigin.x, _gridOrigin.y);
    applySkinBackground();
}

// The buttons sit on one line halfway between the window's bottom and the grid's origin. The
// picture is half a tile wide and its touch area a full tile: with tiles of 240, 120 and 240.
void BaseGameScene::createButtons()
{
    const float s = _tileSize / 2;
    const engine::Size window = windowPixels();
    const engine::Size size(s, s), touch(2 * s, 2 * s);
    auto make = [&](const char* image, const char* pressed, SimpleButton::Callback release, bool sounds,
                    const engine::Color3B& colour, float x) {
        SimpleButton* button = SimpleButton::create(size, touch, image, pressed, 30, true, nullptr,
            std::move(release), sounds);
        // A button that cannot be made is returned as null and its member stays null;
        // updateUndoButton checks for that before using it.
        if (button == nullptr)
            return button;
        button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        button->setColor(colour);
        button->setAlpha(0.75f);
        button->setPosition(engine::Vec2(x, _gridOrigin.y / 2));
        addChild(button, 110);
        return button;
    };
    const engine::Color3B black(0, 0, 0), white(255, 255, 255);
    // Centred half a tile in from the grid's left edge. The undo button below mirrors that
    // distance from the window's right edge.
    _cornerButton = make("menuIcon.png", "menuIconPressed.png", [this](SimpleButton*) { cornerPressed(); }, true,
        black, _gridOrigin.x + _tileSize / 2);
    GameDataManager* data = GameDataManager::getInstance();
    if (data != nullptr && data->isDebugUndoEnabled())
        _debugUndoButton = make("undoIcon.png", "undoIconPressed.png", [this](SimpleButton*) { undoLastMove(); },
            true, white, window.width / 2);
    _undoButton = make("undoIcon.png", "undoIconPressed.png", [this](SimpleButton*) { undoBySlide(); }, false, black,
        window.width - (_gridOrigin.x + _tileSize / 2));
    _topBandInset = _topBandHeight - s;
}

// Brings the button into line with the undo state and can be called at any moment. It disables and
// hides the button first and turns it back on if nothing forbids it, so each early return leaves
// it off.
void BaseGameScene::updateUndoButton()
{
    if (_undoButton == nullptr)
        return;
    // Read before the button is switched off, as it is what tells a real change from a repeated
    // call: the entrance animation plays on going from disabled to enabled, not on each call.
    const bool wasEnabled = _undoButton->isEnabled();
    _undoButton->setEnabled(false);
    _undoButton->setVisible(false);
    if (_undoSuppressed || !_undoAvailable || _undoTouch != nullptr) {
        // With the button gone, an effect drawing attention to it is told to end. It stops after
        // its present loop rather than at once.
        finishAttentionEffectsNamed("undoButtonEffect");
        return;
    }
    _undoButton->setEnabled(true);
    _undoButton->setVisible(true);
    if (!wasEnabled)
        animateInNode(_undoButton, 0.0f, 1.0f, nullptr, nullptr, "");
}

void BaseGameScene::createCancelStrip()
{
    const engine::Size window = windowPixels();
    // The strip is the upper half of the top band, measured down from the window's top. With a
    // band of 400 in a window 1800 high, it covers y 1600 to 1800.
    const float d = _topBandHeight * 0.5f;
    _cancelRect = engine::Rect(0, window.height - d, window.width, d);
    _cancelLabel = LocManager::getInstance()->createLabel(TextKeys::game_cancel, 0, _tileSize / 2);
    if (_cancelLabel != nullptr) {
        _cancelLabel->setColor(engine::Color3B(0, 0, 0));
        _cancelLabel->setOpacity(127);
        _cancelLabel->setPosition(engine::Vec2(window.width / 2, _cancelRect.origin.y + d / 2));
        _cancelLabel->setVisible(false);
        addChild(_cancelLabel, 1000004);
    }
    _cancelBackdrop = RectangleSprite::create(_cancelRect.size);
    if (_cancelBackdrop == nullptr)
        return;
    _cancelBackdrop->setAnchorPoint(engine::Vec2(0, 0));
    _cancelBackdrop->setPosition(_cancelRect.origin);
    _cancelBackdrop->setColor(engine::Color3B(0, 0, 0));
    _cancelBackdrop->setOpacity(127);
    _cancelBackdrop->setVisible(false);
    addChild(_cancelBackdrop, 1000004);
}

// Created once and only shown or hidden while lines are dragged.
void BaseGameScene::createLineIndicators()
{
    // Makes one hidden mark and adds it to the scene. A mark that cannot be made is still stored,
    // as null, so the indexes of the others stay right and users of the lists must allow for null.
    auto tick = [this](const engine::Size& size, const engine::Vec2& position) {
        RectangleSprite* sprite = RectangleSprite::create(size);
        if (sprite == nullptr)
            return sprite;
        sprite->setColor(engine::Color3B(0, 0, 0));
        sprite->setOpacity(255);
        sprite->setPosition(position);
        sprite->setVisible(false);
        addChild(sprite);
        return sprite;
    };
    const engine::Vec2 o = _gridRect.origin;
    // One mark at each row boundary, both outer edges included, centred on the column: a column of
    // four rows has five, at 0, 240, 480, 720 and 960 above the grid's base with tiles of 240.
    _columnTicks.assign(_columns, {});
    for (int column = 0; column < _columns; ++column)
        for (int i = 0; i <= _rows; ++i)
            _columnTicks[column].push_back(tick(engine::Size(_tileSize / 4, 2 * _unit),
                engine::Vec2(o.x + column * _tileSize + _tileSize / 2, o.y + i * _tileSize)));
    // The same pattern turned: a row's marks stand on the column boundaries at half the row's
    // height, with width and thickness swapped.
    _rowTicks.assign(_rows, {});
    for (int row = 0; row < _rows; ++row)
        for (int i = 0; i <= _columns; ++i)
            _rowTicks[row].push_back(tick(engine::Size(2 * _unit, _tileSize / 4),
                engine::Vec2(o.x + i * _tileSize, o.y + row * _tileSize + _tileSize / 2)));
    // Entry i is the end before line i; entry lines + i the end after it.
    auto locks = [this, o](bool rows, int lines, std::vector<RowColLock*>& into) {
        into.clear();
        for (int side : {-1, 1}) {
            for (int line = 0; line < lines; ++line) {
                auto* lock = new RowColLock(rows, side, line, _unit, o.x, o.y, _tileSize, _unit);
                lock->autorelease();
                lock->setVisible(false);
                // Inside the inverted clip, so a lock shows beyond the grid's edge but not over
                // the tiles, and at z 3 it lies over the background matrix, which onEnter adds at
                // z 2.
                _gridClip->addChild(lock, 3);
                into.push_back(lock);
            }
        }
    };
    locks(true, _rows, _rowLocks);
    locks(false, _columns, _columnLocks);
}

// The listeners are retained because the destructor removes and releases them itself. Retaining
// one without adding it to that clean-up would leak it, and leave a handler pointing at a dead
// scene.
void BaseGameScene::addListeners()
{
    engine::Director* director = engine::Director::getInstance();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    // A touch this listener claims goes no further down the dispatch order; one that
    // sceneTouchBegan turns down carries on to later listeners.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return sceneTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { sceneTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { sceneTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { sceneTouchCancelled(t, e); };
    _touchListener->retain();
    director->addListenerToBothDispatchers(_touchListener, 20);
    // The focus events need no answer from the board; the listeners keep its place in the order.
    _enterFocusListener = engine::EventListenerCustom::create(SaveKeys::onApplicationEnterFocus, [](engine::EventCustom*) {});
    _resignFocusListener =
        engine::EventListenerCustom::create(SaveKeys::onApplicationResignFocus, [](engine::EventCustom*) {});
    for (engine::EventListenerCustom* listener : {_enterFocusListener, _resignFocusListener}) {
        listener->retain();
        director->addListenerToBothDispatchers(listener, 1);
    }
}

// Registers a handler for the life of the scene. The retain here is paired with the release in the
// destructor's walk over _customEventListeners, so handlers may capture this without unhooking
// themselves.
void BaseGameScene::addCustomEventListener(const std::string& name,
    std::function<void(engine::EventCustom*)> handler)
{
    engine::EventListenerCustom* listener = engine::EventListenerCustom::create(name, std::move(handler));
    listener->retain();
    engine::Director::getInstance()->addListenerToBothDispatchers(listener, 1);
    _customEventListeners.push_back(listener);
}

// Builds two controller managers that take turns. The grid one serves play; the other, with a
// single point at the grid's centre, stays inactive until showGameOverOverlay swaps them.
void BaseGameScene::createControllerManagers()
{
    _gridTouchManager = GCGridTouchManager::create(false);
    _gridTouchManager->step = _tileSize;
    _gridTouchManager->onBack = [this] { onControllerBack(); };
    _gridTouchManager->onGrab = [this] { showLineGuides(); };
    _gridTouchManager->onRelease = [this] { hideLineGuides(); };
    // Has to follow the creation of _gridTouchManager, since it returns without doing anything
    // while that pointer is null.
    resetControllerFocus();
    addChild(_gridTouchManager, 99999999);

    _touchManager = GCTouchManager::create(false);
    _touchManager->onBack = [this] { onControllerBack(); };
    const engine::Vec2 centre = _gridOrigin + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height / 2);
    _touchManager->addTouchPoint(0, centre.x, centre.y);
    _touchManager->setActive(false);
    addChild(_touchManager, 99999999);
}

// The background effect is made on entering rather than in init, and it may be null. It is
// autoreleased, so the clip's child list is what keeps it alive.
void BaseGameScene::onEnter()
{
    engine::LayerColor::onEnter();
    // A kind other than zero asks for the shaped matrix. The base answers 1, and a mode that
    // returns 0 gets the plain one.
    BackgroundVFX* matrix = createBackgroundMatrix(_gridRect, getBackgroundMatrixKind(_gridRect) != 0);
    _backgroundMatrix = matrix;
    if (matrix != nullptr && _gridClip != nullptr)
        _gridClip->addChild(matrix, 2);
    saveGameState();
}

// Writes the state, quiets the sounds and stores the game before the base class leaves. The
// scene's own update drives the audio, so one update of no length follows the two stops here.
void BaseGameScene::onExit()
{
    saveGameState();
    AudioManager* audio = AudioManager::getInstance();
    audio->stopSound(54, false);
    audio->stopSound(53, false);
    audio->update(0.0f);
    // Skipped once the slot has been deleted, so that leaving the board does not bring it back.
    if (_saveSlotExists)
        GameDataManager::getInstance()->save();
    engine::LayerColor::onExit();
}

// ---------------------------------------------------------------------------------------------
// Randomness

void BaseGameScene::reseedRandom()
{
    ::reseedRandom(_random);
}

// The leading :: picks the free function. Without it the name would mean this member, whose
// parameters differ. The three draws share _random, so the order of calls decides what each one
// gets.
float BaseGameScene::randomFloat(float min, float max)
{
    return ::randomFloat(_random, min, max);
}

int BaseGameScene::randomInt(int min, int max)
{
    return ::randomInt(_random, min, max);
}

std::uint32_t BaseGameScene::randomUInt()
{
    return ::randomUInt(_random);
}

// ---------------------------------------------------------------------------------------------
// Hook defaults

void BaseGameScene::onMatchesResolved(bool, bool, bool) {}
void BaseGameScene::onMoveCounted() {}

// afterFall is 1 when stepFalls calls this after the last fall has landed, and 0 when onTileLanded
// calls it after the last dropping tile has.
void BaseGameScene::resolveMatchesNow(int afterFall)
{
    resolveMatches(true, afterFall);
}

bool BaseGameScene::isFullClearCheckEnabled()
{
    return _fourInARowEnabled && _newTileSpecialType != 1;
}

// True while tiles are still on their way or something covers the board. It does not count running
// clear effects, lifted tiles or the refill's closing timer; stepIdleTasks tests those it needs
// separately.
bool BaseGameScene::isBusy()
{
    if (!_openingDropQueue.empty() || !_pendingTiles.empty() || !_tileFalls.empty() || !_refillQueue.empty())
        return true;
    if (!_clearDelayTimer.isDone() || !_refillTimer.isDone())
        return true;
    if (popUpOpen() || powerUpSpinner != nullptr)
        return true;
    if (!_snapTimer.isDone() || !_undoSlideTimer.isDone())
        return true;
    return screenWipeHoldsBoard();
}

// Ignored while a pop-up is open, so repeated presses cannot stack a second menu on the first.
void BaseGameScene::cornerPressed()
{
    if (!popUpOpen())
        pushCornerMenu();
}

// The newest snapshot is the board as it stands, so the one before it is wanted, and fewer than
// two means there is nothing to go back to. With three stored, index 3 restores entry 1 and drops
// to 2; the next push then overwrites entry 2.
void BaseGameScene::undoLastMove()
{
    if (_snapshotIndex < 2)
        return;
    restoreSnapshot(_snapshotIndex - 2);
    --_snapshotIndex;
}

// Builds a fresh board from the same config. Its init clears the static snapshot history, unless
// _clearSnapshots was turned off just before.
void BaseGameScene::restart()
{
    _restartStarted = true;
    engine::Director::getInstance()->replaceScene(createScene(*_config));
}

void BaseGameScene::applySkinToTiles(SkinType skin)
{
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column))
                tile->applySkin(skin);
    applySkinBackground();
}

// The base board does not end. stepIdleTasks asks this after a request, once the board is at rest,
// and puts up the overlay when the answer is true.
bool BaseGameScene::checkGameOver()
{
    return false;
}

void BaseGameScene::applySkinBackground()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    if (_gridBackground != nullptr)
        _gridBackground->setColor(getSkinBackgroundColor(skin));
}

void BaseGameScene::sceneTouchBeganHook() {}
void BaseGameScene::onTileBroken(int, int) {}

void BaseGameScene::playMoveSound()
{
    AudioManager::getInstance()->playSound(73, false, -1);
}

void BaseGameScene::onOrientationChanged() {}

// An empty cell or one off the grid gives an untouched record, so a snapshot has an entry for each
// cell whether it holds a tile or not.
TileSaveRecord BaseGameScene::tileSaveRecord(int row, int column) const
{
    TileSaveRecord record;
    const ArtifactTile* tile = getTile(row, column);
    if (tile == nullptr)
        return record;
    const TileState& state = tile->getState();
    record.type = static_cast<std::int32_t>(state.type);
    record.splitType = static_cast<std::int32_t>(state.splitType);
    record.splitLayout = state.splitLayout;
    record.number = state.number;
    record.firstBlockedDirection = static_cast<std::int32_t>(state.firstBlockedDirection);
    record.specialType = state.specialType;
    record.connectionDirection = state.connectionDirection;
    return record;
}

nlohmann::json BaseGameScene::createSnapshot()
{
    return BoardSnapshot::create([this](int row, int column) { return tileSaveRecord(row, column); }, _rows, _columns);
}

// An index outside the history leaves the board as it is.
void BaseGameScene::restoreSnapshot(int index)
{
    const auto cells = BoardSnapshot::readCells(_gridSnapshots, index, _rows, _columns);
    if (!cells)
        return;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            // Cells are stored row by row: with four columns, row 2, column 1 is entry 2 x 4 + 1 =
            // 9.
            const TileSaveRecord& cell = (*cells)[static_cast<std::size_t>(row * _columns + column)];
            ArtifactTile* tile = ArtifactTile::create(skin, static_cast<TileType>(cell.type),
                static_cast<TileType>(cell.splitType), cell.splitLayout, cell.specialType,
                engine::Size(_tileSize, _tileSize), cell.number, static_cast<MoveDirection>(cell.firstBlockedDirection),
                _unit, zOrder::tile, tileCallbacks());
            // The false makes the tiles grow in place instead of dropping. Growing tiles are not
            // counted in _droppingTileCount, so restoring a board does not itself end in a match
            // check and another snapshot. A tile that cannot be created leaves the cell as it was.
            if (tile != nullptr)
                placeTile(tile, row, column, false);
        }
    }
}

void BaseGameScene::applyBoardConfig(const nlohmann::json& config)
{
    BoardConfig board;
    // The one field filled from the scene before the config is applied; the others start from
    // BoardConfig's own defaults.
    board.startingMoveNumber = _startingMoveNumber;
    board.apply(config);
    _numberOfTypes = board.numberOfTypes;
    _fourInARowEnabled = board.fourInARowEnabled;
    _powerUpsEnabled = board.powerUpsEnabled;
    _startingMoveNumber = board.startingMoveNumber;
    _excludedPowerUps = board.excludedPowerUps;
    // Follows the copy of the excluded list, so the bag is rebuilt from the new exclusions.
    rebuildPowerUpBag(_excludedPowerUps);
}

void BaseGameScene::onUndoApplied(MoveRecord&) {}
void BaseGameScene::onPowerUpUsed(PowerUpType) {}
void BaseGameScene::onPowerUpDragged(PowerUpType) {}

// The hole is the grid's backing, from the grid origin; the node itself stays at the scene's
// origin so that what the modes put in it is placed in the scene's own coordinates.
engine::Node* BaseGameScene::createClippingRect(const engine::Rect& rect, const engine::Vec2& origin)
{
    // Only the size is taken from rect, and origin places the hole. The caller passes _gridOrigin,
    // which is one unit down and left of the rectangle's own origin.
    engine::ClippingNode* clip = engine::ClippingNode::create(createRectNode(rect.size, origin.x, origin.y));
    // The board's backdrop and its effects draw everywhere but over the grid.
    clip->setInverted(true);
    // Tells placeScreenFill and draw that the clip leaves the grid open. Both rely on it, so a
    // mode that supplies a different clip must not set it.
    _gridClipHolesGrid = true;
    return clip;
}

// Where the clip holes the grid, the fill is drawn as bands around the grid, untested, just
// before the clip's own layers: the same pixels in the same order, without a stencil test over
// the whole window. Any other clip keeps it inside, to be cut as the clip decides.
void BaseGameScene::placeScreenFill()
{
    if (!_gridClipHolesGrid) {
        _gridClip->addChild(_screenFill);
        return;
    }
    // The same rectangle that draw compares against. If one changes without the other, draw stops
    // recognising the case and paints the scene's colour again.
    _screenFill->setHole(engine::Rect(_gridOrigin, _gridRect.size));
    addChild(_screenFill, 100);
}

namespace {

// True when the node stands exactly at origin, unscaled and unturned, with that exact size. The
// comparison allows no tolerance: the least shift counts as moved, which costs some drawing but
// cannot leave a gap unpainted.
bool placedAt(const engine::Node* node, const engine::Node* ancestor, const engine::Vec2& origin, const engine::Size& size)
{
    // Measured against the given ancestor, not the window. The screen shake moves the scene above
    // this layer and therefore does not disturb the result.
    const engine::AffineTransform t = node->getAffineTransformToAncestor(ancestor);
    return t.a == 1.0f && t.b == 0.0f && t.c == 0.0f && t.d == 1.0f && t.tx == origin.x && t.ty == origin.y &&
           node->getContentSize().equals(size);
}

bool shownOpaque(const engine::Node* node)
{
    return node->isVisible() && node->getEffectiveOpacity() == 255;
}

} // namespace

// The screen's fill covers everything but the grid, the grid's backing the grid, both opaque
// and drawn after the scene's own colour: a full window of pixels that never shows. Moved,
// faded or hidden, they may leave some of it showing, and it is drawn.
void BaseGameScene::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    // Each test rules out a way the scene's colour could show: a missing or re-parented cover, a
    // hole other than the grid, fading, or a cover out of place. The layer itself must also be no
    // larger than the window, since the fill reaches no further.
    const bool hidden = _gridClipHolesGrid && _screenFill != nullptr && _gridBackground != nullptr &&
                        _screenFill->getParent() == this && _gridBackground->getParent() == this &&
                        _screenFill->getHole().equals(engine::Rect(_gridOrigin, _gridRect.size)) &&
                        shownOpaque(_screenFill) && shownOpaque(_gridBackground) &&
                        placedAt(_screenFill, this, engine::Vec2::ZERO, windowPixels()) &&
                        getContentSize().width <= windowPixels().width &&
                        getContentSize().height <= windowPixels().height &&
                        placedAt(_gridBackground, this, _gridOrigin, _gridRect.size);
    if (!hidden)
        engine::LayerColor::draw(renderer, transform, flags);
}

// init calls this once, before sizes are measured and the array is allocated. The destructor walks
// _rows entries, so the counts must not change while the grid exists.
void BaseGameScene::setGridSize()
{
    _rows = 4;
    _columns = 4;
}

// A board of hidden squares that drop in one by one; every playing mode builds its own.
void BaseGameScene::createInitialTiles()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int row = 0; row < _rows; ++row) {
        // The row's array is allocated here, not in init, and its entries have no value until
        // placeOpeningTile writes them. A mode that builds its own tiles must allocate each row
        // and fill all its cells, with null where there is no tile.
        _grid[row] = new ArtifactTile*[_columns];
        for (int column = 0; column < _columns; ++column) {
            placeOpeningTile(ArtifactTile::createWhole(skin, TileType::square, 0, engine::Size(_tileSize, _tileSize),
                                 _startingMoveNumber, MoveDirection::none, _unit, zOrder::tile, tileCallbacks()),
                row, column);
        }
    }
}

// Puts the tile in the grid at once but keeps it hidden until stepOpeningDrop takes it from the
// queue. The order of calls is therefore the order of appearance: the base fills row 0, the bottom
// one, from left to right, then the rows above.
void BaseGameScene::placeOpeningTile(ArtifactTile* tile, int row, int column)
{
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    tile->setVisible(false);
    _openingDropQueue.push_back(tile);
    addChild(tile, zOrder::tile);
    _grid[row][column] = tile;
}



// Makes a positioned tile but neither stores it in the grid nor adds it to the scene; the caller
// does both. The result may be null.
ArtifactTile* BaseGameScene::createTileAt(int row, int column, TileType type, TileType splitType, int splitLayout,
    int specialType, bool animate)
{
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), type, splitType,
        splitLayout, specialType, engine::Size(_tileSize, _tileSize), _startingMoveNumber, MoveDirection::none, _unit,
        zOrder::tile, tileCallbacks());
    if (tile == nullptr)
        return nullptr;
    tile->setAnchorPoint(engine::Vec2(0, 0));
    // Set before any animation starts, because dropHeightFor works out the drop from the tile's
    // position.
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    if (animate)
        animateTileAppearance(tile, _dropNewTiles != 0);
    return tile;
}

void BaseGameScene::onTileCleared(ArtifactTile*) {}
void BaseGameScene::onClearRuns(const std::vector<std::vector<ClearTile>>&, int, int, bool, int, int) {}
void BaseGameScene::onTileUnsplit(ArtifactTile*) {}
void BaseGameScene::createPopUpManager()
{
    engine::Director* director = engine::Director::getInstance();
    // The window's size in points times the scale factor gives pixels, the unit the board is laid
    // out in: 400 x 800 at a factor of 2 becomes 800 x 1600.
    const engine::Size window = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    _popUpManager = PopUpManager::create(engine::Size(window.width * scale, window.height * scale));
    if (_popUpManager == nullptr)
        return;
    _popUpManager->setAnchorPoint(engine::Vec2(0, 0));
    _popUpManager->setPosition(engine::Vec2(0, 0));
    addChild(_popUpManager, 9999999);
    _popUpManager->devPanelCallback = [this] { pushFMODPanel(); };
    _popUpManager->onStackChanged = [this](bool open) { onPopUpStateChanged(open); };
}

// Rebuilds the controller's points from the tiles' present places, so it must run again when tiles
// have moved. A cell without a tile still gets a point at its centre, which keeps the count at
// rows times columns.
void BaseGameScene::resetControllerFocus()
{
    if (_gridTouchManager == nullptr)
        return;
    // Every tile shares focus row 0, so the cursor moves over the whole grid as one row.
    _gridTouchManager->clearRow(0);
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            const ArtifactTile* tile = getTile(row, column);
            const engine::Vec2 centre = tile != nullptr
                ? tile->getPosition() + engine::Vec2(tile->getContentSize().width / 2, tile->getContentSize().height / 2)
                : engine::Vec2(cellX(column) + _tileSize / 2, cellY(row) + _tileSize / 2);
            _gridTouchManager->addTouchPoint(0, centre.x, centre.y);
        }
    }
}

void BaseGameScene::createRectLineEffect(const RectLineInfo&) {}

bool BaseGameScene::checkAfterRunsCleared()
{
    return false;
}

bool BaseGameScene::canRefillCells()
{
    return true;
}

float BaseGameScene::getMiddlePopValue(TileType)
{
    return 0.0f;
}

// Queued refills mean the board still has cells waiting for tiles, so it is not saved in that
// state.
bool BaseGameScene::canSaveGame()
{
    return _saveSlotCurrent && _refillQueue.empty();
}

// A refused save is remembered, not lost: update tries again each frame it runs, until canSaveGame
// agrees and the flag is cleared here.
void BaseGameScene::saveGameState()
{
    if (!canSaveGame()) {
        _savePending = true;
        return;
    }
    GameDataManager::getInstance()->writeSaveMetadata();
    _savePending = false;
}

void BaseGameScene::beforeTileTouch(ArtifactTile*, engine::Touch*) {}
void BaseGameScene::onTileDrag(ArtifactTile*, engine::Touch*) {}

int BaseGameScene::getBackgroundMatrixKind(const engine::Rect&)
{
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Tiles and cells

// Through the scene's virtual table, so a mode's override of a touch handler applies.
ArtifactTile::TouchCallbacks BaseGameScene::tileCallbacks()
{
    return {[this](ArtifactTile* t, engine::Touch* touch) { tileTouchBegan(t, touch); },
        [this](ArtifactTile* t, engine::Touch* touch) { tileTouchMoved(t, touch); },
        [this](ArtifactTile* t, engine::Touch* touch) { tileTouchEnded(t, touch); },
        [this](ArtifactTile* t, engine::Touch* touch) { tileTouchCancelled(t, touch); }};
}

// Null for an index off the grid, a grid or row not built yet, or an empty cell, so callers may
// ask for a neighbour such as row - 1 without checking the range first.
ArtifactTile* BaseGameScene::getTile(int row, int column) const
{
    if (_grid == nullptr || row < 0 || row >= _rows || column < 0 || column >= _columns || _grid[row] == nullptr)
        return nullptr;
    return _grid[row][column];
}

// The distance from the tile's place up to a start one tile above the grid's top. For a grid at y
// 260 and 960 high with tiles of 240, a tile at y 260 gets 260 + 960 + 240 - 260 = 1200.
float BaseGameScene::dropHeightFor(const ArtifactTile* tile) const
{
    return _gridRect.origin.y + _gridRect.size.height + _tileSize - tile->getPosition().y;
}

// Starts the entrance and notes its length, which stepRefill uses to time the end of a fill. The
// tile's position must already be set.
void BaseGameScene::animateTileAppearance(ArtifactTile* tile, bool drop)
{
    if (drop) {
        _lastAppearDuration = dropDuration;
        tile->startDrop(dropDuration, dropHeightFor(tile));
        // Paired with the decrement in onTileLanded, whose last landing sets off the match check.
        // A dropping tile that is taken away before it lands leaves the count too high.
        ++_droppingTileCount;
    } else {
        _lastAppearDuration = growDuration;
        tile->startGrow(growDuration);
    }
}

void BaseGameScene::animateTileIn(ArtifactTile* tile)
{
    animateTileAppearance(tile, _dropNewTiles != 0);
}

// Keeps a tile from being listed twice. isBusy reports the board busy while the list has entries.
void BaseGameScene::addPendingTile(ArtifactTile* tile)
{
    if (std::find(_pendingTiles.begin(), _pendingTiles.end(), tile) == _pendingTiles.end())
        _pendingTiles.push_back(tile);
}

// Swaps a tile into a cell and moves everything that referred to the old one over to it, including
// a drag in progress. An empty cell needs none of that and returns early.
void BaseGameScene::placeTile(ArtifactTile* tile, int row, int column, bool drop)
{
    ArtifactTile* old = getTile(row, column);
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    animateTileAppearance(tile, drop);
    if (old == nullptr) {
        _grid[row][column] = tile;
        addChild(tile, zOrder::tile);
        return;
    }
    // Comes before the old tile leaves the scene, so no list is left holding a pointer to it.
    replaceTileInLists(old, tile);
    const bool wasSelected = old == _selectedTile;
    // Leaving the scene may drop the last reference, yet the cancelled touch below still works on
    // the old tile. This reference keeps it alive until the release at the end.
    old->retain();
    old->removeFromParent();
    _grid[row][column] = tile;
    addChild(tile, zOrder::tile);
    if (wasSelected) {
        // The new tile is already in the grid at this point, so a handler that looks at the cell
        // sees the replacement. There is no real touch behind this cancel, so handlers must accept
        // null.
        tileTouchCancelled(old, nullptr);
        // Clears the selection if the handler, which a mode may override, did not do so. Otherwise
        // _selectedTile would point at a tile about to be released.
        if (_selectedTile == old)
            _selectedTile = nullptr;
        if (GCGridTouchManager::isControllerActive() && _gridTouchManager != nullptr) {
            // The controller's simulated touch was holding the old tile, so it is cancelled and,
            // if the controller is still in use, pressed again on the tile now there.
            _gridTouchManager->cancelFakeTouch(false, true);
            if (_controllerActive)
                pressFocusedPointWhenIdle();
        }
    }
    old->release();
}

// A press on a busy board is put off: the two fields record it and stepIdleTasks carries it out on
// a later frame, once the board is at rest.
void BaseGameScene::pressFocusedPointWhenIdle()
{
    if (isBusy()) {
        _controllerTouchPending = true;
        _controllerTouchArgument = true;
    } else {
        _gridTouchManager->doTouchBegan(false, "", true);
    }
}

// Writes at _snapshotIndex, overwriting an entry left over from before an undo and lengthening the
// vector only when there is none.
void BaseGameScene::pushSnapshot()
{
    nlohmann::json snapshot = createSnapshot();
    if (static_cast<std::size_t>(_snapshotIndex) >= _gridSnapshots.size())
        _gridSnapshots.push_back(std::move(snapshot));
    else
        _gridSnapshots[static_cast<std::size_t>(_snapshotIndex)] = std::move(snapshot);
    ++_snapshotIndex;
}

// ---------------------------------------------------------------------------------------------
// Queued calls and effect lists

void BaseGameScene::addTimedCall(float seconds, std::function<void()> call)
{
    Timer timer;
    timer.setDuration(seconds);
    timer.reset();
    timer.onComplete = std::move(call);
    _timedCalls.push_back(std::move(timer));
}

void BaseGameScene::addFrameCall(int frames, std::function<void()> call)
{
    _frameCalls.push_back(FrameCall{frames, std::move(call)});
}

// The scene owns the node and the list merely steps it. stepEffectNodes takes a finished node out
// of both, and other code that removes one must do the same.
void BaseGameScene::addEffectNode(TileEffectNode* node, int z)
{
    addChild(node, z);
    _effectNodes.push_back(node);
}

// ---------------------------------------------------------------------------------------------
// Feedback

void BaseGameScene::shakeScreen(int level)
{
    if (level != 1 && level != 2)
        return;
    // A light shake does not cut a strong one short, while one of equal strength starts over. The
    // level returns to 0 when the shake ends, which lets either kind in again.
    if (level < _shakeLevel)
        return;
    // A share of the window's height: for 1800 pixels the strong shake first moves the picture
    // 22.5 pixels, the light one 5.4.
    _shakeAmplitude = level == 2 ? 0.0125f : 0.003f;
    _shakeStepsLeft = _shakeSteps = 6;
    IOSUtilities::hapticFeedback(level == 2 ? 2 : 0);
    _shakeTimer.restart(shakeDuration);
    // Left idle on purpose, so that the first stepShake finds it finished and picks an offset
    // straight away instead of waiting out an empty step.
    _shakeStepTimer.setIdle(shakeStepDuration);
    _shakeOutward = false;
    _shakeLevel = level;
}

// Moves the picture out along a random direction and back again in alternating steps. It acts on
// the parent scene, so the board's own coordinates, which touches and tiles use, stay as they are.
void BaseGameScene::stepShake(float dt)
{
    if (_shakeTimer.isDone())
        return;
    _shakeTimer.update(dt);
    _shakeStepTimer.update(dt);
    if (_shakeStepTimer.isDone()) {
        if (_shakeOutward) {
            // One trip out and back takes up two of the six steps.
            _shakeStepsLeft -= 2;
        } else {
            // Scales 32 random bits into the range 0 to 1. The next lines stretch that to -1 to 1
            // and normalise it, so the draw settles the direction and the formula below it the
            // distance.
            const float u1 = static_cast<float>(randomUInt() * 0x1p-32);
            const float u2 = static_cast<float>(randomUInt() * 0x1p-32);
            engine::Vec2 offset(2 * u1 - 1, 2 * u2 - 1);
            offset.normalize();
            _shakeOffset = offset * (_shakeStepsLeft / _shakeSteps * windowPixels().height * _shakeAmplitude);
        }
        _shakeOutward = !_shakeOutward;
        _shakeStepTimer.reset();
    }
    const float e = easeInOutQuadUnit(_shakeStepTimer.getProgress());
    engine::Node* scene = getParent();
    // Ends at exactly zero whichever way the last step was heading, so no shake leaves the picture
    // displaced.
    if (_shakeTimer.isDone()) {
        _shakeLevel = 0;
        if (scene != nullptr)
            scene->setPosition(engine::Vec2(0, 0));
    } else if (scene != nullptr) {
        scene->setPosition(_shakeOffset * (_shakeOutward ? e : 1 - e));
    }
}

void BaseGameScene::breakTile(int row, int column, const engine::Color3B& colour)
{
    AudioManager::getInstance()->playSound(132);
    IOSUtilities::hapticFeedback(2);
    auto* effect = new BreakingEffectNode(colour);
    effect->autorelease();
    // Half a tile plus two units from _gridOrigin. With the origin at (15, 255), tiles of 240 and
    // a unit of 5, row 1, column 2 gives (15 + 480 + 130, 255 + 240 + 130) = (625, 625).
    const float inset = _tileSize / 2 + 2 * _unit;
    effect->setPosition(_gridOrigin + engine::Vec2(_tileSize * column + inset, _tileSize * row + inset));
    const float width = effect->getContentSize().width;
    // Scales the effect to span two tiles: one 960 wide on tiles of 240 gets 480 / 960 = 0.5. The
    // test keeps an effect without width from dividing by zero.
    if (width > 0.0f)
        effect->setScale(2 * _tileSize / width);
    addEffectNode(effect, 1000);
    if (_shakeLevel <= 2)
        shakeScreen(2);
    onTileBroken(row, column);
}

// Half a tile in, and on an even run half a tile more along it: the seam of its middle pair.
engine::Vec2 BaseGameScene::middlePopPosition(const MiddlePopRecord& record) const
{
    engine::Vec2 offset(_tileSize / 2, _tileSize / 2);
    // For an even run the record names the first cell of the middle pair. With tiles of 240 and
    // the cells starting at x 20, column 1 gives 20 + 240 + 240 = 500, the line between columns 1
    // and 2.
    if (record.even) {
        if (record.alongRows)
            offset.x += _tileSize / 2;
        else
            offset.y += _tileSize / 2;
    }
    return _gridRect.origin + engine::Vec2(_tileSize * record.column, _tileSize * record.row) + offset;
}

// Among the clear effects, so the refill waits for it like it waits for the line clears.
void BaseGameScene::spawnMiddlePop(const MiddlePopRecord& record)
{
    const engine::Vec2 position = middlePopPosition(record);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    auto* pop = new MiddlePopEffect(record.alongRows, engine::Size(2.5f * _unit, 2.5f * _unit),
        getSkinTileColor(skin, record.type), false, position.x, position.y, 0.5f, 0.5f, _unit, 1.0f, 0.25f,
        getMiddlePopValue(record.type));
    pop->init();
    pop->autorelease();
    addChild(pop, 1513);
    _clearEffects.push_back(pop);
}

// The direction says what is blocked, as landFall passes it: 0 for moves along the row, 1 for
// moves along the column, -1 for both. A tile that is not on the grid is ignored.
void BaseGameScene::showTileBlockedEffect(ArtifactTile* tile, int direction)
{
    int row = -1, column = -1;
    if (!findCell(tile, row, column))
        return;
    TileBlockedClearNode* effect = TileBlockedClearNode::create(direction, row, column, _rows, _columns,
        engine::Color3B(0, 0, 0), _tileSize, _unit, 0.375f);
    if (effect != nullptr) {
        effect->setPosition(_gridOrigin);
        addChild(effect, 1001);
        _clearEffects.push_back(effect);
        // Remembers the cell rather than the tile, so if the tile is replaced while the effect
        // runs, onClearEffectFinished reaches the one standing there by then.
        _blockedEffectCells.push_back({effect, row, column});
    }
    tile->startPop(0.5f);
}

RectangleSprite* BaseGameScene::createGridShade(int z)
{
    RectangleSprite* shade = RectangleSprite::create(_gridRect.size);
    if (shade == nullptr)
        return nullptr;
    shade->setColor(engine::Color3B(0, 0, 0));
    shade->setAnchorPoint(engine::Vec2(0, 0));
    shade->setPosition(_gridOrigin);
    shade->setOpacity(191);
    addChild(shade, z);
    return shade;
}

// Returns false, changing nothing that lasts, when the run has already ended or the shade cannot
// be made. A missing label does not stop it: the shade alone is enough.
bool BaseGameScene::showGameOverOverlay()
{
    if (_runEnded)
        return false;
    _gameOverShade = createGridShade(1500);
    if (_gameOverShade == nullptr)
        return false;
    _tapToContinueLabel = LocManager::getInstance()->createLabelWithText(_tapToContinueText, 0, 0.3f * _tileSize);
    if (_tapToContinueLabel != nullptr) {
        _tapToContinueLabel->setDimensions(_gridRect.size.width, 0);
        _tapToContinueLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        const engine::Size shade = _gameOverShade->getContentSize();
        _tapToContinueLabel->setPosition(_gameOverShade->getPosition() + engine::Vec2(shade.width / 2, shade.height / 2));
        addChild(_tapToContinueLabel, 9999);
    }
    _runEnded = true;
    // The grid no longer answers the controller; the other manager's single point at the centre
    // takes over, so a press there can continue.
    _gridTouchManager->setActive(false);
    _touchManager->setActive(true);
    return true;
}

// Undoes showGameOverOverlay step by step. It can also be called with no overlay up: the null
// pointers are skipped and the controller managers return to their playing state.
void BaseGameScene::hideGameOverOverlay()
{
    if (_gameOverShade != nullptr)
        _gameOverShade->removeFromParent();
    if (_tapToContinueLabel != nullptr)
        _tapToContinueLabel->removeFromParent();
    _gameOverShade = nullptr;
    _tapToContinueLabel = nullptr;
    _touchManager->setActive(false);
    _gridTouchManager->setActive(true);
    _runEnded = false;
}

// ---------------------------------------------------------------------------------------------
// Named node animations

namespace {

// A keyframed curve of up to three eased segments over the unit interval, in thousandths.
struct Curve {
    enum Ease { quadIn, quadOut, quartOut };
    struct Segment {
        int weight;
        Ease ease;
    };
    // A curve of n segments uses keys 0 to n: segment i runs from keys[i] to keys[i + 1].
    float keys[4] = {};
    Segment segments[3] = {};
    int count = 0;

    // Finds the segment that progress p falls in and eases between its two keys. In a curve 1,
    // 1.35, 0 with two quadIn halves, p = 0.75 is time 750, halfway through the second, giving
    // 1.35 - 1.35 x 0.25 = 1.0125.
    float sample(float p) const
    {
        // Written as a negated test so that a p that is not a number becomes 0 as well, instead of
        // reaching the integer conversion.
        if (!(p >= 0.0f))
            p = 0.0f;
        p = std::min(p, 1.0f);
        const int time = static_cast<int>(p * 1000.0f);
        int start = 0;
        for (int i = 0; i < count; ++i) {
            const int end = start + segments[i].weight;
            // A time exactly on a boundary belongs to the earlier segment, at its full value, and
            // the last segment takes whatever remains. The result is thus defined even if the
            // weights add up to less than 1000.
            if (end >= time || i == count - 1) {
                const float u = static_cast<float>(time - start) / static_cast<float>(segments[i].weight);
                return ease(segments[i].ease, keys[i], keys[i + 1], u);
            }
            start = end;
        }
        return keys[0];
    }

    // Each kind gives a at u = 0 and b at u = 1, so neighbouring segments meet without a jump.
    // Halfway, quadIn has covered 0.25 of the distance, quadOut 0.75 and quartOut 0.9375.
    static float ease(Ease kind, float a, float b, float u)
    {
        switch (kind) {
        case quadIn:
            return a + (b - a) * u * u;
        case quadOut:
            return a - (b - a) * u * (u - 2);
        case quartOut:
        default: {
            const float v = u - 1;
            return a - (b - a) * (v * v * v * v - 1);
        }
        }
    }
};

// Three stretches ending at 25%, 65% and 100% of the run. Over the 0.5 s of animateInNode that is
// b at 0.125 s, c at 0.325 s and d at the end.
Curve bounceCurve(float a, float b, float c, float d)
{
    return Curve{{a, b, c, d}, {{250, Curve::quadOut}, {400, Curve::quadIn}, {350, Curve::quartOut}}, 3};
}

Timer clock(float length, std::function<void()> callback)
{
    return Timer(length, std::move(callback));
}

// How a step writes the node: which property and whether it samples before or after advancing.
enum class Sampling { beforeAdvance, afterAdvance, wipe };

// Packs an animation into a function that is called once a frame and returns true when it is over.
// After a true it must not be called again, because the node has been released; the list's walkers
// drop the entry for that reason.
std::function<bool(float, bool)> makeStep(engine::Node* node, Timer delay, Timer run, Curve curve, Sampling sampling)
{
    // Held until the step ends, so the node may leave the scene during its animation, even from
    // its own callback, without the step writing to a freed object.
    node->retain();
    return [node, delay = std::move(delay), run = std::move(run), curve, sampling](float dt, bool finish) mutable {
        auto end = [node] {
            node->release();
            return true;
        };
        // Taken before the delay advances, for the wipe: with 0.01 s of delay left and a frame of
        // 0.016 s, the wipe itself moves on by 0.006 s.
        const float delayLeft = std::max(0.0f, delay.duration - delay.elapsed);
        if (!delay.isDone())
            delay.update(dt);
        // While waiting, the node is left untouched. Finishing during the wait releases the node
        // without running the animation, so onEnd is not called in that case.
        if (!delay.isDone())
            return finish ? end() : false;
        switch (sampling) {
        // Writes the scale first and then moves the clock, so the first frame shows the opening
        // key exactly and the node trails the clock by one frame.
        case Sampling::beforeAdvance:
            node->setScale(curve.sample(run.getProgress()));
            run.update(dt);
            break;
        case Sampling::afterAdvance:
            // The clock moves first, so the last write is the closing key. onEnd runs inside that
            // update, and a scale it sets on the node is overwritten by the next line.
            run.update(dt);
            node->setScale(curve.sample(run.getProgress()));
            break;
        case Sampling::wipe:
            node->setScaleX(curve.sample(run.getProgress()));
            run.update(std::max(0.0f, dt - delayLeft));
            break;
        }
        if (run.isDone() || finish)
            return end();
        return false;
    };
}

} // namespace

// Pops a node in: from three quarters of its scale up to one and a half times, back to 0.85 and
// then to rest at scale, in half a second after the delay.
void BaseGameScene::animateInNode(engine::Node* node, float delay, float scale, std::function<void()> onStart,
    std::function<void()> onEnd, const std::string& name)
{
    Timer run = clock(0.5f, std::move(onEnd));
    const Curve curve = bounceCurve(0.75f * scale, 1.5f * scale, 0.85f * scale, scale);
    Timer wait = clock(delay, std::move(onStart));
    _namedAnimations.push_back({name, makeStep(node, std::move(wait), std::move(run), curve, Sampling::beforeAdvance)});
}

// As animateInNode, but the caller chooses the length and the four scales, which are absolute
// values and not factors.
void BaseGameScene::animateNode(engine::Node* node, float duration, float delay, float a, float b, float c, float d,
    std::function<void()> onStart, std::function<void()> onEnd, const std::string& name)
{
    Timer run = clock(duration, std::move(onEnd));
    const Curve curve = bounceCurve(a, b, c, d);
    Timer wait = clock(delay, std::move(onStart));
    _namedAnimations.push_back({name, makeStep(node, std::move(wait), std::move(run), curve, Sampling::afterAdvance)});
}

void BaseGameScene::animateOutNode(engine::Node* node, float duration, float delay, float scale,
    std::function<void()> onEnd, const std::string& name)
{
    Timer run = clock(duration, std::move(onEnd));
    // Swells by 35% in the first half and shrinks to nothing in the second. The node stays in the
    // scene at scale 0 unless onEnd removes it.
    const Curve curve{{scale, 1.35f * scale, 0.0f}, {{500, Curve::quadIn}, {500, Curve::quadIn}}, 2};
    Timer wait = clock(delay, nullptr);
    _namedAnimations.push_back({name, makeStep(node, std::move(wait), std::move(run), curve, Sampling::afterAdvance)});
}

// Changes the horizontal scale alone, so the node opens or closes from its anchor point and keeps
// its height.
void BaseGameScene::animateWipe(engine::Node* node, float start, float end, float duration, float delay,
    std::function<void()> onEnd, const std::string& name)
{
    Timer run = clock(duration, std::move(onEnd));
    const Curve curve{{start, end}, {{1000, Curve::quadOut}}, 1};
    Timer wait = clock(delay, nullptr);
    _namedAnimations.push_back({name, makeStep(node, std::move(wait), std::move(run), curve, Sampling::wipe)});
}

// An entry whose step is running when its name is finished (from its own callback) is ended
// by the walk once the step returns, never stepped twice.
void BaseGameScene::finishAnimationsNamed(const std::string& name)
{
    for (std::size_t i = 0; i < _namedAnimations.size();) {
        SceneAnimation& entry = _namedAnimations[i];
        if (entry.name != name) {
            ++i;
            continue;
        }
        // The running entry's step has been moved out by stepNamedAnimations, so there is nothing
        // here to call; the flag asks the walk to end it when the step returns.
        if (_animationWalkActive && _steppingAnimation == i) {
            _finishSteppingAnimation = true;
            ++i;
            continue;
        }
        // The step is taken out and the entry erased before it runs, since it may start callbacks
        // that change this list. i stays put because the next entry has moved into its place.
        auto step = std::move(entry.step);
        _namedAnimations.erase(_namedAnimations.begin() + static_cast<std::ptrdiff_t>(i));
        // Erasing an entry ahead of the walk's position shifts the rest down: if entry 3 is
        // running and entry 1 goes, the running one is now entry 2.
        if (_animationWalkActive && i < _steppingAnimation)
            --_steppingAnimation;
        step(0.0f, true);
    }
}

// Walks by index, because callbacks may lengthen the vector and make iterators invalid. Entries
// added during the walk get their first step in the same frame.
void BaseGameScene::stepNamedAnimations(float dt)
{
    _animationWalkActive = true;
    for (_steppingAnimation = 0; _steppingAnimation < _namedAnimations.size();) {
        _finishSteppingAnimation = false;
        // The step is moved out while it runs: callbacks may append and so move the list.
        auto step = std::move(_namedAnimations[_steppingAnimation].step);
        bool ended = step(dt, false);
        // Skipped when the step has already ended by itself, as a second finish would release the
        // node twice.
        if (!ended && _finishSteppingAnimation) {
            step(0.0f, true);
            ended = true;
        }
        if (ended) {
            // Uses the member again rather than a copy taken before the step, because
            // finishAnimationsNamed may have moved it down meanwhile.
            _namedAnimations.erase(_namedAnimations.begin() + static_cast<std::ptrdiff_t>(_steppingAnimation));
        } else {
            _namedAnimations[_steppingAnimation].step = std::move(step);
            ++_steppingAnimation;
        }
    }
    _animationWalkActive = false;
}

// ---------------------------------------------------------------------------------------------
// The frame

bool BaseGameScene::popUpOpen() const
{
    return _popUpManager != nullptr && _popUpManager->hasPopUps();
}

// Moves may start again once most of the old picture has wiped away.
bool BaseGameScene::screenWipeHoldsBoard() const
{
    return _screenWipe != nullptr && _screenWipe->isBeforeReveal();
}

// The shade fades out under an opening pop-up's own dimming, so the two never stack up.
void BaseGameScene::dimGameOverShadeUnderPopUp()
{
    if (_gameOverShade == nullptr)
        return;
    const RectangleSprite* dim = _popUpManager->getBackdrop();
    const float o = dim != nullptr ? dim->getOpacity() : 0.0f;
    _gameOverShade->setOpacity(static_cast<std::uint8_t>((1.0f - o / 255.0f) * 191.25f));
}

// Clears the pointer with the object, since screenWipeHoldsBoard, and through it isBusy, reads it.
// The sound banks for the current skin are reloaded when the wipe has ended.
void BaseGameScene::stepScreenWipe(float dt)
{
    if (_screenWipe == nullptr)
        return;
    _screenWipe->update(dt);
    if (!_screenWipe->isDone())
        return;
    delete _screenWipe;
    _screenWipe = nullptr;
    AudioManager::getInstance()->reloadBanks(getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
}

// The order of steps matters: clear effects come before falls and falls before the refill, so a
// stage that ends in this frame lets the next one begin in it. Idle tasks follow the board's steps
// and see their results.
void BaseGameScene::update(float dt)
{
    AudioManager::getInstance()->update(dt);
    stepShake(dt);
    if (_popUpManager != nullptr)
        _popUpManager->update(dt);
    // The board stands still under a pop-up: its timers, falls, named animations and queued calls
    // all wait. Sound, the screen shake and the pop-ups themselves have been stepped above and go
    // on.
    if (popUpOpen()) {
        dimGameOverShadeUnderPopUp();
        return;
    }
    // Puts back the shade's opacity after a pop-up has closed, since dimGameOverShadeUnderPopUp
    // may have left it lower.
    if (_gameOverShade != nullptr)
        _gameOverShade->setOpacity(191);
    stepScreenWipe(dt);
    _playTime += dt;
    stepUndoSlide(dt);
    stepOpeningDrop(dt);
    stepTiles(dt);
    stepSnap(dt);
    stepRectLineRecords(dt);
    stepSweeps(dt);
    stepEffectNodes(dt);
    stepClearEffects(dt);
    if (!_clearDelayTimer.isDone()) {
        _clearDelayTimer.update(dt);
        // The refill starts counting when this delay runs out, if cells are waiting. stepRefill
        // still holds it back while clear effects or falls go on.
        if (_clearDelayTimer.isDone() && !_refillQueue.empty())
            _refillTimer.restart(0.075f);
    }
    stepFalls(dt);
    stepRefill(dt);
    if (!_refillDoneTimer.isDone()) {
        _refillDoneTimer.update(dt);
        if (_refillDoneTimer.isDone())
            onFillNewTilesComplete();
    }
    if (!_openingDoneTimer.isDone()) {
        _openingDoneTimer.update(dt);
        if (_openingDoneTimer.isDone())
            onGridInitialDropFinish();
    }
    stepLiftedTiles(dt);
    stepPowerUpCharge(dt);
    stepPowerUpPulse(dt);
    if (_savePending && canSaveGame())
        saveGameState();
    stepIdleTasks();
    stepNamedAnimations(dt);
    stepFrameCalls();
    stepTimedCalls(dt);
    stepAttentionEffects(dt);
    if (_prompt != nullptr)
        _promptAge += dt;
    stepSnake(dt);
    stepTileRewrites(dt);
}

void BaseGameScene::stepRectLineRecords(float dt)
{
    if (_rectLineRecords.empty())
        return;
    // Due records leave the list before the mode draws them: drawing may queue or drop records.
    std::vector<RectLineInfo> due;
    for (auto it = _rectLineRecords.begin(); it != _rectLineRecords.end();) {
        it->timer.update(dt);
        if (it->timer.isDone()) {
            due.push_back(it->info);
            it = _rectLineRecords.erase(it);
        } else {
            ++it;
        }
    }
    for (const RectLineInfo& info : due)
        createRectLineEffect(info);
}

void BaseGameScene::stepUndoSlide(float dt)
{
    if (_undoSlideTimer.isDone())
        return;
    _undoSlideTimer.update(dt);
    const float e = easeInQuadUnit(_undoSlideTimer.getProgress());
    slideUndoTouch(e);
    for (engine::Node* child : _wrapShadowLayer->getChildren())
        child->setOpacity(static_cast<std::uint8_t>((1 - e) * 255));
    if (!_undoSlideTimer.isDone())
        return;
    // The controller takes hold again of the cell the undone move was made from.
    engine::Vec2 grab;
    // The cell is looked up in the undo record before finishUndoSlide completes the undo; asking
    // afterwards could find another record or none.
    const bool regrab = _controllerActive && undoRecordCellCentre(grab);
    finishUndoSlide();
    if (!regrab || _gridTouchManager == nullptr)
        return;
    hideLineHighlights();
    _gridTouchManager->setLastTouchedPosition(grab.x, grab.y);
    pressFocusedPointWhenIdle();
}

// The centre of the tile now standing at the cell of the newest undo record.
bool BaseGameScene::undoRecordCellCentre(engine::Vec2& centre) const
{
    if (_undoSlides.empty())
        return false;
    const ArtifactTile* tile = getTile(_undoSlides.back().row, _undoSlides.back().column);
    if (tile == nullptr)
        return false;
    centre = tile->getPosition() + engine::Vec2(_tileSize / 2, _tileSize / 2);
    return true;
}

// Lets in one tile each time the timer runs out, so at most one per frame. After the last it
// starts the 0.25 s wait that ends in onGridInitialDropFinish.
void BaseGameScene::stepOpeningDrop(float dt)
{
    if (_openingDropTimer.isDone())
        return;
    _openingDropTimer.update(dt);
    if (!_openingDropTimer.isDone() || _openingDropQueue.empty())
        return;
    ArtifactTile* tile = _openingDropQueue.front();
    _openingDropQueue.pop_front();
    tile->setVisible(true);
    animateTileAppearance(tile, _dropNewTiles != 0);
    if (!_openingDropQueue.empty())
        _openingDropTimer.reset();
    else
        _openingDoneTimer.reset();
}

// Moves the tiles and gives them one shared pulse phase, which keeps those that pulse in step with
// each other however late they started.
void BaseGameScene::stepTiles(float dt)
{
    _tilePulseClock.update(dt);
    const float phase = _tilePulseClock.getProgress();
    _landedCells.clear();
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            // A tile counts as landed in the frame its latch goes up. The latch stays up until
            // someone lowers it, so testing it alone would report the same landing every frame.
            const bool landedBefore = tile->isLanded();
            tile->update(dt);
            tile->setPulsePhase(phase);
            if (!landedBefore && tile->isLanded())
                _landedCells.emplace_back(row, column);
        }
    }
    // Handled after the walk is complete: a landing can reveal a tile or resolve matches, which
    // changes the cells the loop was reading.
    for (const auto& [row, column] : _landedCells)
        onTileLanded(row, column);
    if (_tilePulseClock.isDone())
        _tilePulseClock.reset();
}

void BaseGameScene::playLandingSound(int row)
{
    if (!_landingSoundsRowOneOnly || row == 1)
        playBoardSound(74);
}

// The first part concerns the tile beneath, the second the count of drops. A mystery tile under
// the landing one is revealed; row 0 has nothing below it.
void BaseGameScene::onTileLanded(int row, int column)
{
    playLandingSound(row);
    if (row >= 1) {
        ArtifactTile* below = getTile(row - 1, column);
        if (below != nullptr && below->hasTypeOnSide(TileType::mystery, 0))
            revealMysteryTile(row - 1, column);
    }
    if (_droppingTileCount > 0) {
        --_droppingTileCount;
        // The last landing with no refills left means the board is full again. Opening tiles fall
        // for 0.1875 s and set off every 0.03125 s, so some six are in the air together and the
        // count does not reach 0 early.
        if (_droppingTileCount == 0 && _refillQueue.empty()) {
            resolveMatchesNow(0);
            // Stored after the matches are resolved; this entry is the state a later undo compares
            // its step back from.
            pushSnapshot();
        }
    }
}

// Carries the released line to its resting place and then checks for matches. While a tile is held
// the timer stands still, so the snap waits for the release.
void BaseGameScene::stepSnap(float dt)
{
    if (_selectedTile != nullptr || _snapTimer.isDone())
        return;
    _snapTimer.update(dt);
    const float p = _snapTimer.getProgress();
    float f = p * p;
    if (_bouncing) {
        // A damped swing: f starts at 0, passes the goal about a quarter of the way through the
        // run and peaks near 1.34 halfway, before swinging back.
        const double x = 0.3 * p;
        f = static_cast<float>(1 + std::sin(-6.5 * M_PI * (x + 1)) * std::pow(2.0, -10 * x));
    }
    _movingLineLayer->setPosition(_snapStart + _snapDelta * f);
    if (!_snapTimer.isDone())
        return;
    _bouncing = false;
    _wrapShadowLayer->removeAllChildren();
    resolveMatches(false, 0);
    // The controller takes hold of its cell again. If resolving the matches has made the board
    // busy, the press is put off until it rests.
    if (_controllerActive)
        pressFocusedPointWhenIdle();
}

void BaseGameScene::stepEffectNodes(float dt)
{
    for (auto it = _effectNodes.begin(); it != _effectNodes.end();) {
        TileEffectNode* node = *it;
        node->update(dt);
        if (node->isFinished()) {
            node->removeFromParent();
            it = _effectNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void BaseGameScene::stepClearEffects(float dt)
{
    for (auto it = _clearEffects.begin(); it != _clearEffects.end();) {
        TileEffectNode* effect = *it;
        effect->update(dt);
        onClearEffectStepped(effect);
        if (effect->isFinished()) {
            // Called before the effect leaves the scene, because the hook recognises the effect by
            // its pointer and must find it alive.
            onClearEffectFinished(effect);
            effect->removeFromParent();
            it = _clearEffects.erase(it);
        } else {
            ++it;
        }
    }
}

// A blocked clear's bars hitting the grid's edge give a light shake, never over a strong one.
void BaseGameScene::onClearEffectStepped(TileEffectNode* effect)
{
    auto* blocked = dynamic_cast<TileBlockedClearNode*>(effect);
    if (blocked == nullptr || !blocked->impact)
        return;
    // Lowered here so that one impact gives one shake; the effect raises it again for another.
    blocked->impact = false;
    if (_shakeLevel <= 1)
        shakeScreen(1);
}

// The finished blocked tile may show its line indicators again.
void BaseGameScene::onClearEffectFinished(TileEffectNode* effect)
{
    for (auto it = _blockedEffectCells.begin(); it != _blockedEffectCells.end(); ++it) {
        if (it->effect != effect)
            continue;
        if (ArtifactTile* tile = getTile(it->row, it->column))
            tile->setIndicatorReady(true);
        _blockedEffectCells.erase(it);
        updateLineIndicators();
        return;
    }
}

// Falls wait for every clear, sweep and lift: a swept tile keeps its cell until its band has
// reached it.
void BaseGameScene::stepFalls(float dt)
{
    if (!_clearEffects.empty() || !_liftedTiles.empty() || !_tileSweeps.empty() || _tileFalls.empty())
        return;
    for (TileFall& fall : _tileFalls) {
        if (!fall.delay.isDone())
            fall.delay.update(dt);
        if (!fall.delay.isDone())
            continue;
        float f = 0.0f;
        if (!fall.fall.isDone()) {
            fall.fall.update(dt);
            const float p = fall.fall.getProgress();
            f = p * p;
            if (fall.fall.isDone()) {
                // May put another tile in fall.tile when a mystery tile is revealed, which is why
                // the position is written after this call and from the field.
                landFall(fall);
                f = 1.0f;
            }
        } else {
            f = 1.0f;
        }
        if (fall.tile != nullptr)
            fall.tile->setPosition(engine::Vec2(fall.start.x, fall.start.y - f * fall.distance));
    }
    _tileFalls.remove_if([](const TileFall& fall) { return fall.fall.isDone(); });
    if (!_tileFalls.empty())
        return;
    // Marks the tiles still standing in cells that wait for a refill before matches are looked
    // for, so the check can tell them from tiles that are staying.
    for (const ClearTile& cell : _refillQueue)
        if (ArtifactTile* tile = getTile(cell.row, cell.column))
            tile->setVacated(true);
    resolveMatchesNow(1);
}

// Does what a landing sets off: the pop, the sounds, a possible reveal, and the blocked check that
// was put off until the tile had come to rest.
void BaseGameScene::landFall(TileFall& fall)
{
    fall.tile->startPop(0.5f);
    int uncoverRow = -1, uncoverColumn = -1;
    // Something is uncovered only when the cell below was being cleared: the mystery tile beneath
    // if there is one, else the landed tile itself when it is of the other mystery kind.
    if (fall.belowWasClearing) {
        ArtifactTile* below = getTile(fall.toRow - 1, fall.toColumn);
        if (fall.toRow >= 1 && below != nullptr && below->hasTypeOnSide(TileType::mystery, 0)) {
            uncoverRow = fall.toRow - 1;
            uncoverColumn = fall.toColumn;
        } else if (fall.tile->hasTypeOnSide(TileType::mysteryAlt, 0)) {
            uncoverRow = fall.toRow;
            uncoverColumn = fall.toColumn;
        }
    }
    AudioManager* audio = AudioManager::getInstance();
    // True for the first tile down in a fill, so these sounds start once and not with every
    // landing.
    if (_firstLandingOfFill) {
        _firstLandingOfFill = false;
        audio->playSound(38);
        audio->setSoundPaused(55, false);
        audio->setTilesDropping(100.0f);
    }
    audio->playSound(32);
    playLandingSound(fall.toRow);
    if (uncoverRow >= 0) {
        // Asked before the reveal, which may replace the very tile that fell and so change the
        // answer.
        const bool partnerKind = fall.tile->hasTypeOnSide(TileType::mysteryAlt, 0);
        revealMysteryTile(uncoverRow, uncoverColumn);
        ArtifactTile* now = getTile(uncoverRow, uncoverColumn);
        // From here on the replacement stands for the fallen tile, both in the checks below and
        // when stepFalls writes the final position.
        if (partnerKind && now != nullptr && now != fall.tile)
            fall.tile = now;
    }
    // Tells which way the tile is stuck. Able to move along its row only, it passes 1; along its
    // column only, 0; neither way, -1. A tile free both ways shows nothing and is just taken off
    // the list.
    for (auto it = _deferredBlockedChecks.begin(); it != _deferredBlockedChecks.end();) {
        if (*it != fall.tile) {
            ++it;
            continue;
        }
        const bool h = lineCanMove(fall.tile, MoveDirection::row);
        const bool v = lineCanMove(fall.tile, MoveDirection::column);
        if (!v)
            showTileBlockedEffect(fall.tile, h ? 1 : -1);
        else if (!h)
            showTileBlockedEffect(fall.tile, 0);
        it = _deferredBlockedChecks.erase(it);
    }
}

// Whether the tile, and with a partner on the grid every tile of the partner's line, can move.
bool BaseGameScene::lineCanMove(ArtifactTile* tile, MoveDirection direction) const
{
    if (!tile->canMoveInDirection(direction))
        return false;
    ArtifactTile* partner = tile->getPartner();
    int row = -1, column = -1;
    if (partner == nullptr || !findCell(partner, row, column))
        return true;
    return canMoveLine(direction, direction == MoveDirection::row ? row : column);
}

// Searches the whole grid and leaves row and column alone when it fails. Pass a real tile: null
// would match the first empty cell.
bool BaseGameScene::findCell(const ArtifactTile* tile, int& row, int& column) const
{
    for (int r = 0; r < _rows; ++r)
        for (int c = 0; c < _columns; ++c)
            if (getTile(r, c) == tile) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

void BaseGameScene::stepRefill(float dt)
{
    if (!canRefillCells() || !_clearEffects.empty() || !_tileSweeps.empty())
        return;
    if (_refillTimer.isDone() || !_tileFalls.empty())
        return;
    _refillTimer.update(dt);
    if (!_refillTimer.isDone() || _refillQueue.empty())
        return;
    const ClearTile cell = _refillQueue.front();
    _refillQueue.pop_front();
    ArtifactTile* tile = createTileForCell(cell);
    ArtifactTile* old = getTile(cell.row, cell.column);
    if (old != nullptr) {
        // Both sides of a connection are undone before the old tile goes, as the partner would
        // otherwise keep a pointer to a tile that no longer exists.
        if (ArtifactTile* partner = old->getPartner()) {
            partner->disconnect();
            old->disconnect();
        }
        // Clears the old tile out of the scene's own lists while it is still alive; removing it
        // from the parent may destroy it.
        forgetTile(old);
        old->removeFromParent();
    }
    _grid[cell.row][cell.column] = tile;
    if (tile != nullptr)
        addChild(tile, zOrder::tile);
    // After the last cell, the wait covers that tile's entrance and an eighth of a second more:
    // 0.1875 + 0.125 = 0.3125 s for a drop, 0.25 s for one that grows.
    if (!_refillQueue.empty())
        _refillTimer.restart(0.075f);
    else
        _refillDoneTimer.restart(_lastAppearDuration + 0.125f);
}

void BaseGameScene::stepLiftedTiles(float dt)
{
    if (!_liftReleaseTimer.isDone()) {
        _liftReleaseTimer.update(dt);
        // Lifted tiles go down when their time is up or as soon as a drag has settled on an axis.
        // Releasing them also lets stepFalls go on, which waits while tiles are lifted.
        if (_liftReleaseTimer.isDone() || _dragAxisChosen)
            releaseLifts(nullptr);
    }
    // Lowered every frame, even with no lift running, so a choice of axis acts in this frame and
    // does not cut short a later lift.
    _dragAxisChosen = false;
}

// Holds back work that needs a board at rest. Requests made while it is busy stay in their flags
// and are taken up in the first quiet frame.
void BaseGameScene::stepIdleTasks()
{
    if (isBusy() || !_refillDoneTimer.isDone() || !_deferredBlockedChecks.empty() || !_clearEffects.empty())
        return;
    if (_gameOverCheckRequested && !_runEnded) {
        // Lowered before the check, so a request made during checkGameOver is kept for a later
        // frame.
        _gameOverCheckRequested = false;
        if (checkGameOver())
            showGameOverOverlay();
    }
    if (_controllerActive) {
        if (_controllerTouchPending)
            _gridTouchManager->doTouchBegan(false, "", _controllerTouchArgument);
        _controllerTouchPending = false;
    }
}

// A call may queue further calls or re-arm its own counter; the walk reaches appended entries
// in the same frame and never steps one twice.
void BaseGameScene::stepFrameCalls()
{
    for (auto it = _frameCalls.begin(); it != _frameCalls.end();) {
        // A call queued for 3 frames is passed over twice and runs on the third step. A count of 1
        // or less runs on the first.
        const int before = it->frames--;
        if (before > 1) {
            ++it;
            continue;
        }
        if (it->call)
            it->call();
        // A count above 0 after the call means the call set it again, so the entry stays and waits
        // anew.
        if (it->frames > 0)
            ++it;
        else
            it = _frameCalls.erase(it);
    }
}

// A completion may queue another call; list iterators stay valid while the list grows. A call
// of no length is already at its end when queued, where a step would not cross it: it is
// finished on its first step instead.
void BaseGameScene::stepTimedCalls(float dt)
{
    // Two separate lists stepped by the same rules, the first before the second.
    for (std::list<Timer>* calls : {&_timedCalls, &_secondTimedCalls}) {
        for (auto it = calls->begin(); it != calls->end();) {
            if (it->isDone() && !it->getFinishedFlag())
                it->finish();
            else
                it->update(dt);
            if (it->isDone())
                it = calls->erase(it);
            else
                ++it;
        }
    }
}

// Asks the effects of that name to stop but leaves them in the list; stepAttentionEffects removes
// them once they report that they have finished.
void BaseGameScene::finishAttentionEffectsNamed(const std::string& name)
{
    for (AttentionLineEffect* effect : _attentionEffects)
        if (effect->getName() == name)
            effect->finishAfterThisLoop();
}

void BaseGameScene::stepAttentionEffects(float dt)
{
    for (auto it = _attentionEffects.begin(); it != _attentionEffects.end();) {
        AttentionLineEffect* effect = *it;
        effect->update(dt);
        if (effect->isFinished()) {
            // The scene's child list is what keeps the effect alive, so its pointer is erased from
            // the list right after it is removed.
            effect->removeFromParent(true);
            it = _attentionEffects.erase(it);
        } else {
            ++it;
        }
    }
}
