// The board's decorations and hosting: borders, wrap shadows, corner positions, the rank
// badge, the skin change behind the corner menu, the sound-bank panel's actions and the mascot.
#include "game/board/BaseGameScene.h"

#include "engine/base/AffineTransform.h"
#include "engine/content/DrawNode.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RichText.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/WindowPixels.h"
#include "game/board/PromptRoom.h"
#include "game/board/ZOrder.h"
#include "game/data/Rank.h"
#include "game/scenes/Snake.h"
#include "game/ui/CoveredArea.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SceneLayer.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/RankBadge.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/ScreenWipe.h"
#include "game/visual/SkinCatalogue.h"

#include <algorithm>
#include <optional>

namespace {

constexpr float skinChangeDelay = 0.4f;
constexpr int dropFinishedSound = 78;

} // namespace

void BaseGameScene::createGridBorder(const engine::Size& size, float x, float y)
{
    if (_gridBorder != nullptr)
        _gridBorder->removeFromParent();
    _gridBorder = engine::Node::create();
    addChild(_gridBorder, 1000);
    const float t = 2 * _unit;
    const float w = size.width, h = size.height;
    struct Bar {
        engine::Size size;
        engine::Vec2 position;
    };
    const Bar bars[] = {
        {engine::Size(w, t), engine::Vec2(x, y - t)},
        {engine::Size(w, t), engine::Vec2(x, y + h)},
        {engine::Size(t, h + 2 * t), engine::Vec2(x - t, y - t)},
        {engine::Size(t, h + 2 * t), engine::Vec2(x + w, y - t)},
    };
    for (const Bar& bar : bars) {
        RectangleSprite* sprite = RectangleSprite::create(bar.size);
        if (sprite == nullptr)
            continue;
        sprite->setColor(engine::Color3B(0, 0, 0));
        sprite->setOpacity(31);
        sprite->setAnchorPoint(engine::Vec2(0, 0));
        sprite->setPosition(bar.position);
        _gridBorder->addChild(sprite, 1000);
    }
}

engine::DrawNode* BaseGameScene::createRectNode(const engine::Size& size, float x, float y)
{
    engine::DrawNode* node = engine::DrawNode::create(2.0f);
    node->drawSolidRect(engine::Vec2(x, y), engine::Vec2(x + size.width, y + size.height),
        engine::Color4F(1, 1, 1, 1));
    return node;
}

void BaseGameScene::createWrapShadow(int direction, int line, int far, int near)
{
    const float s = _tileSize;
    const float a = s / 2 + _unit;
    const float b = s / 2 - _unit;
    const engine::Vec2 o = _gridOrigin;
    engine::Vec2 first, second;
    float firstAngle = 0, secondAngle = 180;
    if (direction == 1) {
        first = engine::Vec2(o.x + s * line + a, o.y + s * near + b);
        second = engine::Vec2(first.x, o.y + _gridRect.size.height - s * far - b);
    } else {
        first = engine::Vec2(o.x + s * near + b, o.y + s * line + a);
        second = engine::Vec2(o.x + _gridRect.size.width - s * far - b, first.y);
        firstAngle = 90;
        secondAngle = 270;
    }
    for (auto [position, angle] : {std::pair{first, firstAngle}, std::pair{second, secondAngle}}) {
        engine::Sprite* shadow = engine::Sprite::createWithSpriteFrameName("tileWrapShadow6.png");
        if (shadow == nullptr)
            continue;
        shadow->setScale((_tileSize - 2 * _unit) / shadow->getContentSize().width);
        shadow->setPosition(position);
        shadow->setRotation(angle);
        _wrapShadowLayer->addChild(shadow, 15);
    }
}

engine::Vec2 BaseGameScene::getTopBannerPosition()
{
    return engine::Vec2(windowPixels().width / 2, _topBandInset * 0.7f + _gridTop);
}

engine::Vec2 BaseGameScene::getTopLeftCornerPosition(const engine::Size& size) const
{
    const float m = std::min(_topBandHeight * 0.25f, _tileSize * 0.5f);
    float y = windowPixels().height - (size.height / 2 + m * 0.65f);
    if (IOSUtilities::isStatusBarVisible())
        y -= size.height / 2;
    return engine::Vec2(size.width / 2 + m * 0.75f, y);
}

namespace {

// A node that covers less than `backdrop` is one piece to keep clear; a larger one is a backdrop
// or a holder (the board's clipping, a band), whose children are looked at one by one.
void addKeepClearAreas(const engine::Node* node, float backdrop, std::vector<engine::Rect>& areas)
{
    if (!node->isVisible() || dynamic_cast<const BackgroundVFX*>(node) != nullptr)
        return;
    const engine::Rect area = CoveredArea::of(node);
    const float cover = area.size.width * area.size.height;
    if (cover <= 0.0f)
        return;
    if (cover < backdrop) {
        areas.push_back(area);
        return;
    }
    for (const engine::Node* child : node->getChildren())
        addKeepClearAreas(child, backdrop, areas);
}

} // namespace

// What the screen shows once what is arriving has come to rest: the pop-ups that stay, or else
// the board and its HUD, with what a layer of it (the end-of-run display) places where that
// layer will leave it.
std::vector<engine::Rect> BaseGameScene::getKeepClearAreas() const
{
    if (_popUpManager != nullptr && _popUpManager->getRestingTop() != nullptr)
        return _popUpManager->getRestingAreas();
    std::vector<engine::Rect> areas;
    areas.push_back(engine::transformRect(_gridRect, getAffineTransformToWorld()));
    std::vector<const KeepClearAreas*> layers;
    for (const engine::Node* child : getChildren())
        if (const auto* layer = dynamic_cast<const KeepClearAreas*>(child); layer != nullptr && child->isVisible())
            layers.push_back(layer);
    for (const KeepClearAreas* layer : layers) {
        const std::vector<engine::Rect> named = layer->getKeepClearAreas();
        areas.insert(areas.end(), named.begin(), named.end());
    }
    const auto placed = [&layers](const engine::Node* node) {
        return dynamic_cast<const KeepClearAreas*>(node) != nullptr ||
            std::any_of(layers.begin(), layers.end(),
                [node](const KeepClearAreas* layer) { return layer->placesNode(node); });
    };
    // Backdrops span much of the window; everything else shown is read or pressed.
    const engine::Size window = windowPixels();
    const float backdrop = 0.3f * window.width * window.height;
    for (const engine::Node* child : getChildren())
        if (child != _popUpManager && !placed(child))
            addKeepClearAreas(child, backdrop, areas);
    return areas;
}

engine::Node* BaseGameScene::createRankBadge(Rank rank, const engine::Color3B& colour, std::uint8_t opacity,
    std::uint8_t rankOpacity, bool withFills, const engine::Color3B& fill1, const engine::Color3B& fill2, float size)
{
    const RankBadgeLook look{colour, opacity, colour, rankOpacity, withFills, fill1, fill2};
    engine::Node* badge = ::createRankBadge(rank, look, size);
    badge->setPosition(getTopLeftCornerPosition(engine::Size(size, size)));
    return badge;
}

BaseGameScene* BaseGameScene::getRunningGameScene()
{
    return sceneLayer<BaseGameScene>(engine::Director::getInstance()->getRunningScene());
}

void BaseGameScene::pushCornerMenu()
{
    if (_popUpManager == nullptr)
        return;
    _popUpManager->pushMenu([this] { restart(); }, [this](SkinType skin) { chooseSkin(skin); });
}

// The base run's end offers the same menu; any skin chosen there only starts the board again.
void BaseGameScene::pushGameOverPopUp()
{
    if (_popUpManager == nullptr)
        return;
    _popUpManager->pushMenu([this] { restart(); }, [this](SkinType) { restart(); });
}

void BaseGameScene::chooseSkin(SkinType skin)
{
    _pendingSkin = skin;
    if (_popUpManager != nullptr)
        _popUpManager->popAllPopUps();
    onGridInitialDropFinish();
}

void BaseGameScene::onGridInitialDropFinish()
{
    updateLineIndicators();
    _gameOverCheckRequested = true;
    if (_pendingSkin == kNoPendingSkin || _pendingSkin == LayoutMetrics::getInstance()->getCurrentSkin())
        _pendingSkin = kNoPendingSkin;
    else
        addTimedCall(skinChangeDelay, [this] { startSkinChange(); });
    if (_gridTouchManager != nullptr && GCGridTouchManager::isControllerActive()) {
        const engine::Vec2 centre = _gridOrigin + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height / 2);
        _gridTouchManager->setClosestLastTouched(centre, -1);
        _gridTouchManager->doTouchBegan(false, "", true);
    }
    AudioManager::getInstance()->playSound(dropFinishedSound);
}

void BaseGameScene::startSkinChange()
{
    for (AttentionLineEffect* effect : _attentionEffects)
        effect->clear();
    delete _screenWipe;
    _screenWipe = new ScreenWipe(this, 9999998);
    _screenWipe->capture();
    addFrameCall(1, [this] { applyPendingSkin(); });
}

void BaseGameScene::applyPendingSkin()
{
    LayoutMetrics::getInstance()->setCurrentSkin(_pendingSkin, true);
    applySkinToTiles(_pendingSkin);
    if (_screenWipe != nullptr)
        _screenWipe->start();
    shakeScreen(1);
    _pendingSkin = kNoPendingSkin;
    saveGameState();
    recolourPrompt();
}

void BaseGameScene::applySkinSounds(SkinType skin)
{
    AudioManager::getInstance()->reloadBanks(getSkinInfo(skin).family);
}

void BaseGameScene::pushFMODPanel()
{
    if (_popUpManager == nullptr)
        return;
    _popUpManager->pushFMODPopUp([this] { downloadCurrentBank(); }, [this] { downloadCurrentStringsBank(); },
                                 [this] { downloadAllBanks(); }, [this] { reloadSkinSounds(); });
}

void BaseGameScene::downloadCurrentBank()
{
    AudioManager::getInstance()->downloadBank(getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
}

void BaseGameScene::downloadCurrentStringsBank()
{
    AudioManager::getInstance()->downloadStringsBank(
        getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
}

void BaseGameScene::downloadAllBanks()
{
    if (_audioPanelVeil != nullptr)
        return;
    _audioPanelVeil = RectangleSprite::create(windowPixels());
    if (_audioPanelVeil == nullptr)
        return;
    _audioPanelVeil->setColor(engine::Color3B(0, 0, 0));
    _audioPanelVeil->setAnchorPoint(engine::Vec2(0, 0));
    _audioPanelVeil->setOpacity(216);
    addChild(_audioPanelVeil, 9999997);
    if (_popUpManager != nullptr)
        _popUpManager->setSwallowTouches(true);
    AudioManager::getInstance()->downloadBanks([this] {
        if (_audioPanelVeil != nullptr)
            _audioPanelVeil->removeFromParent();
        _audioPanelVeil = nullptr;
        if (_popUpManager != nullptr)
            _popUpManager->setSwallowTouches(false);
    });
}

void BaseGameScene::reloadSkinSounds()
{
    applySkinSounds(LayoutMetrics::getInstance()->getCurrentSkin());
    restart();
}

bool BaseGameScene::isAboutToChange() const
{
    return _gameOverCheckRequested && !_runEnded && !popUpOpen();
}

void BaseGameScene::createSnake()
{
    if (_snake != nullptr)
        return;
    const engine::Size screen = windowPixels();
    Snake* snake = addSnakeWithShadow();
    if (snake == nullptr)
        return;

    const engine::Size playable = LayoutMetrics::getInstance()->getPlayableSize();
    const float m = (screen.width - playable.width) / 2;
    const float x = _snakeOnRight ? screen.width / 2 + 0.42f * playable.width + 0.2f * m
                                  : screen.width / 2 - 0.43f * playable.width - 0.2f * m;
    const float y = _snakeAtTop ? screen.height - 4 * _unit : _gridTop + 1.5f * _tileSize;
    const engine::Vec2 rest(x, clearOfTheBoard(snake, engine::Vec2(x, y), !_snakeOnRight));
    _snakeRestArea = snakeCover(snake, rest, !_snakeOnRight);
    keepPromptClear();
    snake->slideInFromTop(rest, !_snakeOnRight, _prompt);
}

engine::Rect BaseGameScene::snakeCover(const Snake* snake, const engine::Vec2& place, bool flipped)
{
    const engine::Rect area = snake->getDrawnArea(place, flipped);
    engine::Rect shadow = area;
    shadow.origin = shadow.origin + kSnakeShadowOffset;
    return area.unionWith(shadow);
}

// One and a half tiles over the grid leaves the mascot's body and its shadow on a short window's
// top row, beside the end of the goal bar on every window, and over the level line's label where
// a lesson's words for it are long. It hangs as much higher as clears them by two units, up to
// where it would hang from the top.
float BaseGameScene::clearOfTheBoard(const Snake* snake, const engine::Vec2& place, bool flipped) const
{
    const engine::Rect area = snakeCover(snake, place, flipped);
    float floor = _gridTop + 2 * _unit;
    std::vector<engine::Rect> boxes = getHudAreas();
    boxes.push_back(getGoalBarArea());
    // Only what stands in the band's lower half is a floor: the rank badge in its top corner is not.
    const float middle = _gridTop + _topBandHeight / 2;
    for (const engine::Rect& box : boxes)
        if (box.size.width > 0 && box.getMinX() < area.getMaxX() + 2 * _unit && area.getMinX() - 2 * _unit < box.getMaxX() &&
            box.getMinY() + box.size.height / 2 < middle)
            floor = std::max(floor, box.getMaxY() + 2 * _unit);
    if (area.getMinY() >= floor)
        return place.y;
    const float highest = windowPixels().height - 4 * _unit;
    return std::min(place.y + (floor - area.getMinY()), std::max(highest, place.y));
}

void BaseGameScene::keepPromptClear()
{
    if (_prompt == nullptr)
        return;
    // Shown through the placing: the mascot reveals them as it talks, and a prompt shrinks by
    // the height of its drawn letters.
    const bool revealing = !_prompt->isRevealComplete();
    if (revealing)
        _prompt->showAllLetters();
    keepPromptBesideSnake();
    keepPromptOffHud();
    if (revealing)
        _prompt->hideAllLetters();
}

// The mascot hangs on its line from the top of the window, so no word may share its column; the
// prompt keeps its height and is wrapped to the grid's width left beside the column.
void BaseGameScene::keepPromptBesideSnake()
{
    if (_snakeRestArea.size.width <= 0)
        return;
    const float gap = 2 * _unit;
    const float columnLeft = _snakeRestArea.getMinX() - gap;
    const float columnRight = _snakeRestArea.getMaxX() + gap;
    const engine::Rect words = getPromptWordsBox();
    if (words.size.width > 0 && words.getMinX() < columnRight && columnLeft < words.getMaxX()) {
        const float margin = 0.3f * _tileSize;
        const bool onRight = _snakeOnRight;
        const float left = onRight ? _gridRect.getMinX() + margin : std::max(columnRight, _gridRect.getMinX() + margin);
        const float right = onRight ? std::min(columnLeft, _gridRect.getMaxX() - margin) : _gridRect.getMaxX() - margin;
        if (right > left) {
            wrapPromptBetween(left, right);
            keepWordsOutOfColumn(left, right, columnLeft, columnRight);
        }
    }
}

// The words stay in the band over the grid, under its top, three units off the HUD's parts: a
// line closer than that reads as crowding them. A line resting on the bar reads as underlined
// by it, so the bar is kept a unit further off. Wherever the words go they keep out of the
// mascot's column: they only move up or down, or shrink about their middle.
void BaseGameScene::keepPromptOffHud()
{
    const float gap = 2 * _unit;
    PromptRoom room(_gridTop + gap, _gridTop + _topBandHeight - gap);
    for (const engine::Rect& area : getHudAreas())
        room.keepClearOf(area, 3 * _unit);
    room.keepClearOf(getGoalBarArea(), 4 * _unit);
    if (!room.isInTheWay(getPromptWordsBox()))
        return;
    // Shrinking narrows the words too, which may take boxes out of their columns: a few rounds.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const engine::Rect words = getPromptWordsBox();
        if (words.size.height <= 0)
            return;
        if (const std::optional<float> rise = room.riseToClear(words)) {
            _prompt->setPositionY(_prompt->getPositionY() + *rise);
            return;
        }
        const PromptRoom::Gap tallest = room.tallestGap(words);
        if (tallest.height <= 0)
            return;
        _prompt->setPositionY(_prompt->getPositionY() + tallest.rise);
        _prompt->shrinkToFitHeight(tallest.height);
    }
}

void BaseGameScene::wrapPromptBetween(float left, float right)
{
    // A wrapped text lays its lines out again only when it starts wrapping.
    _prompt->setIgnoreSize(true);
    _prompt->setContentSize(engine::Size(right - left, 0));
    _prompt->setIgnoreSize(false);
    _prompt->shrinkToFitHeight(getPromptScale() * _promptHeightFactor);
    _prompt->setPosition(engine::Vec2((left + right) / 2, _promptPosition.y));
}

// A line may be drawn wider than its box (a word with nowhere to break, a mark hung past the
// line's end) and a centred one then reaches past both sides: the words step away from the
// column as far as the grid's edge allows, and are wrapped narrower for what that leaves.
void BaseGameScene::keepWordsOutOfColumn(float left, float right, float columnLeft, float columnRight)
{
    const bool onRight = _snakeOnRight;
    for (int attempt = 0; attempt < 8 && right > left; ++attempt) {
        const engine::Rect words = getPromptWordsBox();
        const float overrun = onRight ? words.getMaxX() - columnLeft : columnRight - words.getMinX();
        if (words.size.width <= 0 || overrun <= 0)
            return;
        const float room = onRight ? words.getMinX() - _gridRect.getMinX() : _gridRect.getMaxX() - words.getMaxX();
        if (room >= overrun) {
            _prompt->setPositionX(_prompt->getPositionX() + (onRight ? -overrun : overrun));
            return;
        }
        (onRight ? right : left) += onRight ? -overrun : overrun;
        if (right > left)
            wrapPromptBetween(left, right);
    }
}

Snake* BaseGameScene::addSnakeWithShadow()
{
    const engine::Size screen = windowPixels();
    Snake* snake = Snake::create();
    if (snake == nullptr)
        return nullptr;
    _snake = snake;
    engine::RenderTexture* backdrop =
        engine::RenderTexture::create(static_cast<int>(screen.width), static_cast<int>(screen.height));
    _snakeBackdrop = backdrop;
    if (backdrop != nullptr) {
        backdrop->setPosition(engine::Vec2(screen.width / 2, screen.height / 2));
        backdrop->setPropagatesOpacity(true);
        backdrop->setPropagatesColor(true);
        backdrop->setOpacity(50);
        backdrop->setColor(engine::Color3B(0, 0, 0));
        addChild(backdrop, zOrder::snake);
    }
    addChild(snake, zOrder::snake);
    snake->setPropagatesOpacity(true);
    return snake;
}

// The backdrop holds the mascot's shadow: the mascot drawn again a little right and down.
void BaseGameScene::stepSnake(float dt)
{
    if (_snake == nullptr || _pendingSkin != kNoPendingSkin)
        return;
    _snake->update(dt);
    if (auto* backdrop = dynamic_cast<engine::RenderTexture*>(_snakeBackdrop)) {
        const engine::Vec2 at = _snake->getPosition();
        backdrop->beginWithClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        _snake->setPosition(at + kSnakeShadowOffset);
        _snake->visit();
        backdrop->end();
        engine::Director::getInstance()->getRenderer()->render();
        _snake->setPosition(at);
    }
    const auto* snake = dynamic_cast<const Snake*>(_snake);
    if (_removeSnakeWhenIdle && snake != nullptr && snake->getState() == Snake::kHidden) {
        _removeSnakeWhenIdle = false;
        removeSnake();
    }
}

void BaseGameScene::removeSnake()
{
    for (engine::Node** node : {&_snake, &_snakeBackdrop}) {
        if (*node != nullptr)
            (*node)->removeFromParent();
        *node = nullptr;
    }
    _snakeRestArea = engine::Rect();
}

void BaseGameScene::onPopUpStateChanged(bool opened)
{
    if (_snake != nullptr) {
        if (opened)
            _snake->pause();
        else
            _snake->resume();
    }
    if (_gridTouchManager != nullptr)
        _gridTouchManager->setActive(!opened && !_runEnded);
    if (_touchManager != nullptr)
        _touchManager->setActive(!opened && _runEnded);
}
