/*
 * Builds, draws and animates one tile of the board. The body node holds either one skin or two
 * skins clipped to halves, with shadows and a backing beside it; a whole tile has the same skin in
 * both slots of _skins, which is why many methods compare the two before acting twice. Counts,
 * types and z requests are decided by _state, and the tile passes the outcome on to its skins. The
 * start methods only arm timers, and update() advances them. A tile may also have a connected
 * partner and wrap copies that follow its looks.
 */
#include "game/board/ArtifactTile.h"

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/content/Sprite.h"
#include "game/data/GameDataManager.h"
#include "game/board/TileSkinFactory.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileSkin.h"
#include "game/visual/Easing.h"
#include "game/app/AudioManager.h"

#include "engine/content/ClippingNode.h"

#include <vector>

ArtifactTile* ArtifactTile::create(SkinType skin, TileType type, TileType splitType, int splitLayout, int specialType,
    const engine::Size& size, int number, MoveDirection firstBlockedDirection, float inset, int z,
    TouchCallbacks callbacks)
{
    // The state, size, inset and base scale must be filled in before applySkin(), because
    // makeSkin() reads them all.
    auto* tile = new ArtifactTile();
    tile->_callbacks = std::move(callbacks);
    if (!tile->init()) {
        delete tile;
        return nullptr;
    }
    tile->_state.type = type;
    tile->_state.splitType = splitType;
    tile->_state.splitLayout = splitLayout;
    tile->_state.specialType = specialType;
    tile->_state.number = number;
    tile->_state.firstBlockedDirection = firstBlockedDirection;
    // Key 0 holds the tile's own z. Other keys, such as the 2 that setLifted() uses on a partner,
    // come and go beside it.
    tile->_state.setZOrderRequest(0, z);
    tile->storeZOrder(z);
    tile->_size = size;
    tile->_inset = inset;
    tile->setContentSize(size);
    // The width left between the insets, over 320: a width of 160 with an inset of 8 gives 0.5 *
    // 0.9 = 0.45, which is 144 / 320.
    tile->_baseScale = size.width / 320.0f * (1.0f - 2.0f * inset / size.width);

    const engine::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    tile->addShadows(centre);
    auto* backing = RectangleSprite::create(engine::Size(size.width * 1.03f + inset, size.height * 1.03f + inset));
    if (backing != nullptr) {
        backing->setPosition(centre);
        backing->setVisible(false);
        tile->addChild(backing);
        tile->_backing = backing;
    }
    tile->_body = engine::Node::create();
    tile->_body->setPosition(centre);
    tile->addChild(tile->_body);
    tile->finishTimers();
    tile->applySkin(skin);
    // The tile is returned autoreleased, so the caller must add it to a parent or retain it to
    // keep it.
    tile->autorelease();
    return tile;
}

// Layout -1 lies outside 0 to 3, which makes applySkin() put one skin in both slots; the split
// type is then not drawn.
ArtifactTile* ArtifactTile::createWhole(SkinType skin, TileType type, int specialType, const engine::Size& size,
    int number, MoveDirection firstBlockedDirection, float inset, int z, TouchCallbacks callbacks)
{
    return create(skin, type, TileType::none, -1, specialType, size, number, firstBlockedDirection, inset, z,
        std::move(callbacks));
}

ArtifactTile::~ArtifactTile()
{
    // The listener's functions capture this tile, so it has to leave the dispatchers before the
    // tile goes. The release pairs with the retain in addEvents() and happens even when there is
    // no director any more.
    if (_touchListener != nullptr) {
        if (engine::Director* director = engine::Director::getInstance())
            director->removeListenerFromBothDispatchers(_touchListener);
        _touchListener->release();
    }
    if (_onDestroyed)
        _onDestroyed(this);
}

bool ArtifactTile::init()
{
    if (!engine::Node::init())
        return false;
    addEvents();
    return true;
}

// Colours the partner too, so a connected pair looks pressed as one. The break keeps a whole
// tile's single skin from being coloured twice.
void ArtifactTile::showPressed(bool pressed)
{
    for (ArtifactTile* tile : {this, _partner}) {
        if (tile == nullptr || tile->_skins[0] == nullptr)
            continue;
        for (TileSkin* skin : {tile->_skins[0], tile->_skins[1]}) {
            if (pressed)
                skin->applySecondaryColor();
            else
                skin->applyPrimaryColor();
            if (tile->_skins[0] == tile->_skins[1])
                break;
        }
    }
}

// Fixed priority 30 puts the tiles under the pop-ups and the board's own buttons.
void ArtifactTile::addEvents()
{
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // Refusing the touch leaves it to the listeners that come after; an accepted one is
        // swallowed.
        if (!getBoundingBox().containsPoint(touch->getLocation()))
            return false;
        showPressed(true);
        if (_callbacks.began)
            _callbacks.began(this, touch);
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
        // The pressed look ends with the first movement, when the touch becomes a drag.
        showPressed(false);
        if (_callbacks.moved)
            _callbacks.moved(this, touch);
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        showPressed(false);
        if (_callbacks.ended)
            _callbacks.ended(this, touch);
    };
    listener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) {
        if (_callbacks.cancelled)
            _callbacks.cancelled(this, touch);
    };
    // The tile's own reference, so that the pointer stays valid for the destructor whatever the
    // dispatchers do.
    listener->retain();
    _touchListener = listener;
    if (engine::Director* director = engine::Director::getInstance())
        director->addListenerToBothDispatchers(listener, 30);
}

void ArtifactTile::addShadows(const engine::Vec2& centre)
{
    const char* files[] = {"ResourcesX/tile-dropshadow.png", "ResourcesX/tile-end-cap-drop-shadow.png"};
    engine::Node** slots[] = {&_dropShadow, &_endCapShadow};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* shadow = engine::Sprite::createWithFile(files[i]);
        // A missing image leaves its slot null, which setLifted() allows for.
        if (shadow == nullptr)
            continue;
        const float height = shadow->getContentSize().height;
        // Makes the shadow image 2.65 times as tall as the tile whatever its resolution: for a
        // tile of 200 and an image of 530 the scale is 1.
        if (height > 0.0f)
            shadow->setScale(2.65f * _size.height / height);
        shadow->setColor(engine::Color3B(0, 0, 0));
        shadow->setOpacity(242);
        shadow->setPosition(centre);
        shadow->setVisible(false);
        addChild(shadow);
        *slots[i] = shadow;
    }
}

// A connected tile shows the end cap shadow and a lone one the drop shadow; the other is hidden
// each time, since the connection may have changed since the last call. A hidden debug UI turns
// the request into a lowering, so shadows already showing are put away too.
void ArtifactTile::setLifted(bool visible, bool propagate)
{
    GameDataManager* data = GameDataManager::getInstance();
    if (data != nullptr && data->isDebugUiHidden())
        visible = false;
    _lifted = visible;
    const int direction = _state.connectionDirection;
    if (_partner != nullptr && direction >= 1 && direction <= 4) {
        if (_dropShadow != nullptr)
            _dropShadow->setVisible(false);
        if (_endCapShadow != nullptr) {
            // The cap's open end is drawn facing up; turn it towards the partner.
            constexpr float degrees[] = {0.0f, 270.0f, 90.0f, 0.0f, 180.0f};
            _endCapShadow->setRotation(degrees[direction]);
            _endCapShadow->setVisible(visible);
        }
        if (propagate) {
            // The false keeps the partner from passing the call back. The partner is also raised
            // to this tile's z for as long as the pair is lifted, so both halves move at one
            // height.
            _partner->setLifted(visible, false);
            if (visible)
                _partner->setZOrderRequest(2, getZOrder());
            else
                _partner->clearZOrderRequest(2);
        }
    } else {
        if (_endCapShadow != nullptr)
            _endCapShadow->setVisible(false);
        if (_dropShadow != nullptr)
            _dropShadow->setVisible(visible);
    }
    // Lifting and setBackingVisible() are separate reasons to show the backing. Each is
    // remembered, so the end of one does not hide what the other still wants.
    showBacking(visible || _backingWanted);
}

void ArtifactTile::setBackingVisible(bool visible)
{
    GameDataManager* data = GameDataManager::getInstance();
    _backingWanted = visible && !(data != nullptr && data->isDebugUiHidden());
    showBacking(_backingWanted || _lifted);
}

void ArtifactTile::showBacking(bool visible)
{
    if (_backing != nullptr)
        _backing->setVisible(visible);
}

TileType ArtifactTile::getTypeOnSide(int side) const
{
    return _state.getTypeOnSide(side);
}

bool ArtifactTile::hasTypeOnSide(TileType type, int side) const
{
    return _state.hasTypeOnSide(type, side);
}

bool ArtifactTile::matchesOnSides(const ArtifactTile& other, int side, int otherSide) const
{
    return _state.matchesOnSides(other._state, side, otherSide);
}

const engine::Color3B& ArtifactTile::getColor() const
{
    // Before the first applySkin() there is no skin to ask, so the node's own colour answers.
    return _skins[0] != nullptr ? _skins[0]->getColor() : engine::Node::getColor();
}

// The skin comes back autoreleased, so it must be added to a parent promptly; applySkin() does so
// in the same call.
TileSkin* ArtifactTile::makeSkin(TileType type) const
{
    TileSkin* skin = createTileSkin(_skinType);
    skin->init(type, _state.specialType, _size, _state.number, static_cast<int>(_state.firstBlockedDirection), _inset,
        _baseScale);
    skin->refreshState();
    skin->autorelease();
    return skin;
}

// The half's stencil covers the sides that show its type; halves stop short of each other so
// the seam reads as a gap of the board's own spacing.
engine::ClippingNode* ArtifactTile::clipHalf(TileSkin* skin, bool primary) const
{
    const float w = _size.width, h = _size.height, inset = _inset;
    // The corners are measured from the body's centre. With a size of 100 and an inset of 4, l and
    // b are -50, r and t are 46, m is 52 and cut is 6.
    const float l = -w / 2, r = w / 2 - inset, b = -h / 2, t = h / 2 - inset;
    const float m = (w - inset) / 2 + inset;
    const float cut = 1.5f * inset;
    std::vector<engine::Vec2> points;
    // The primary half is the upper left in layout 0, the lower left in 1, the top in 2 and the
    // left in 3. In the example above, layout 2 runs from 2 to 46 for the primary and from -50 to
    // -6 for the other, a gap of 8 or twice the inset. On the diagonals the two cuts leave 3 *
    // inset / sqrt(2), about 8.5, so the seams look alike.
    switch (_state.splitLayout) {
    case 0:
        points = primary ? std::vector<engine::Vec2>{{r - cut, t}, {l, t}, {l, b + cut}}
                         : std::vector<engine::Vec2>{{l + cut, b}, {r, b}, {r, t - cut}};
        break;
    case 1:
        points = primary ? std::vector<engine::Vec2>{{l, t - cut}, {l, b}, {r - cut, b}}
                         : std::vector<engine::Vec2>{{r, b + cut}, {r, t}, {l + cut, t}};
        break;
    case 2:
        points = primary ? std::vector<engine::Vec2>{{l, b + m}, {r, b + m}, {r, t}, {l, t}}
                         : std::vector<engine::Vec2>{{l, b}, {r, b}, {r, t - m}, {l, t - m}};
        break;
    default:
        points = primary ? std::vector<engine::Vec2>{{l, b}, {r - m, b}, {r - m, t}, {l, t}}
                         : std::vector<engine::Vec2>{{l + m, b}, {r, b}, {r, t}, {l + m, t}};
        break;
    }
    auto* stencil = engine::DrawNode::create();
    const engine::Color4F white(1, 1, 1, 1);
    stencil->drawPolygon(points.data(), static_cast<int>(points.size()), white, 0.0f, white);
    auto* clip = engine::ClippingNode::create(stencil);
    clip->addChild(skin);
    return clip;
}

void ArtifactTile::applySkin(SkinType skin)
{
    _skinType = skin;
    // This also drops the old connector, unsplit clip and timer shade, so their pointers are
    // cleared or replaced below before anything reads them. An unsplit slide under way ends here.
    _body->removeAllChildren();
    _connector = nullptr;
    _unsplitClip = nullptr;
    _unsplitMask = nullptr;
    _skins[0] = makeSkin(_state.type);
    if (_state.splitLayout < 0 || _state.splitLayout > 3) {
        _body->addChild(_skins[0]);
        _skins[1] = _skins[0];
    } else {
        _skins[1] = makeSkin(_state.splitType);
        _body->addChild(clipHalf(_skins[0], true));
        _body->addChild(clipHalf(_skins[1], false));
    }
    // Built after the skins, since the body was emptied; the new shade starts hidden, so a move
    // timer that was showing has to be shown again.
    buildMoveTimerShade();
    if (_partner != nullptr)
        rebuildConnector();
    if (_backing != nullptr)
        _backing->setColor(getSkinBackgroundColor(skin));
}

// Called after _state has changed: the skins get the new number together with the step that led to
// it, which is -1, +1 or 0 when the number was set outright.
void ArtifactTile::tellSkinsCount(int change, bool refresh, bool animate)
{
    for (TileSkin* skin : {_skins[0], _skins[1]}) {
        skin->setCountState(static_cast<int>(_state.firstBlockedDirection), _state.number, change, animate);
        if (refresh)
            skin->refreshState();
        if (_skins[0] == _skins[1])
            break;
    }
}

// When _state refuses the direction, neither the timer nor the skins change. An accepted move
// starts a visible countdown over, so the player gets the full time for the next one.
void ArtifactTile::useMove(MoveDirection direction, bool refresh, bool animate)
{
    if (!_state.useMove(direction))
        return;
    if (isMoveTimerShown())
        _moveTimer.reset();
    tellSkinsCount(-1, refresh, animate);
}

void ArtifactTile::addMove(int cap, bool refresh, bool animate)
{
    if (_state.addMove(cap))
        tellSkinsCount(+1, refresh, animate);
}

void ArtifactTile::setMoveNumber(int number, bool refresh, bool animate)
{
    _state.number = number;
    tellSkinsCount(0, refresh, animate);
}

void ArtifactTile::setZOrderRequest(int key, int z)
{
    _state.setZOrderRequest(key, z);
    // The node's z is whatever _state works out from the requests still standing, so clearing one
    // falls back to the others.
    setZOrder(_state.getZOrder());
}

void ArtifactTile::clearZOrderRequest(int key)
{
    _state.clearZOrderRequest(key);
    setZOrder(_state.getZOrder());
}

void ArtifactTile::rebuildConnector()
{
    if (_connector != nullptr)
        _connector->removeFromParent();
    const int direction = _state.connectionDirection;
    // The tear line comes from the skin that shows on the connected side. Direction 3 is upwards,
    // and in layout 1 the second type fills the upper right, so the second skin makes it there.
    // For a whole tile both choices give the same skin.
    const bool secondHalf = direction == 2 || (direction == 3 && _state.splitLayout == 1);
    _connector = (secondHalf ? _skins[1] : _skins[0])->createTearLine(direction);
    if (_connector != nullptr)
        _body->addChild(_connector);
}

// Sets this side only; the partner needs its own call with its own direction. The same goes for
// disconnect().
void ArtifactTile::connectTo(ArtifactTile* partner, int direction)
{
    _partner = partner;
    _state.connectionDirection = direction;
    rebuildConnector();
}

void ArtifactTile::disconnect()
{
    if (_connector != nullptr)
        _connector->removeFromParent();
    _connector = nullptr;
    _partner = nullptr;
    _state.connectionDirection = 0;
}

void ArtifactTile::setSelected(bool selected)
{
    _selected = selected;
    _skins[0]->setOutlineVisible(selected);
    if (_skins[1] != _skins[0])
        _skins[1]->setOutlineVisible(selected);
}

// Leaves the timers at rest, so update() has no animation to run until a start method arms one.
void ArtifactTile::finishTimers()
{
    _clearTimer.setIdle(1.0f);
    for (Timer* timer : {&_growTimer, &_dropTimer, &_popTimer, &_scaleInTimer})
        timer->setIdle(0.0f);
    _unsplitWaitTimer.setIdle(0.25f);
    _unsplitSlideTimer.setIdle(0.25f);
    _moveTimer.setIdle(5.0f);
}

// The shade hangs from the top edge of the drawn square and grows down as the move timer runs.
void ArtifactTile::buildMoveTimerShade()
{
    auto* shade = RectangleSprite::create(engine::Size(_size.width - 2 * _inset, _size.height - 2 * _inset));
    _moveTimerShade = shade;
    if (shade == nullptr)
        return;
    shade->setColor(engine::Color3B(0, 0, 0));
    shade->setOpacity(63);
    // Anchored at the middle of its top edge, so scaling in y moves only the lower edge.
    shade->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    // The body sits at the tile's centre: this is (width / 2, height - inset) in the tile.
    shade->setPosition(engine::Vec2(0.0f, _size.height / 2 - _inset));
    shade->setVisible(false);
    _body->addChild(shade);
    _moveTimer.setIdle(5.0f);
}

// Showing starts a fresh countdown of 5 seconds. Hiding leaves the timer as it is, but
// stepMoveTimer() does not advance it while the shade is hidden.
void ArtifactTile::showMoveTimer(bool visible)
{
    if (_moveTimerShade == nullptr)
        return;
    _moveTimerShade->setVisible(visible);
    if (visible)
        _moveTimer.restart(5.0f);
}

bool ArtifactTile::isMoveTimerShown() const
{
    return _moveTimerShade != nullptr && _moveTimerShade->isVisible();
}

void ArtifactTile::setMoveTimerElapsed(float seconds)
{
    if (!_moveTimer.isDone())
        _moveTimer.elapsed = seconds;
}

// Visits this tile, then follows the links before it and the links after it. Each chain must end
// in null or lead back to this tile, or the walk would not end. A copy reachable both ways is
// visited twice, so a visitor should set values rather than add to them.
template <typename Visit> void ArtifactTile::forEachCopy(Visit visit)
{
    visit(this);
    for (ArtifactTile* copy = _copyBefore; copy != nullptr && copy != this; copy = copy->_copyBefore)
        visit(copy);
    for (ArtifactTile* copy = _copyAfter; copy != nullptr && copy != this; copy = copy->_copyAfter)
        visit(copy);
}

void ArtifactTile::setSkinScale(float scale)
{
    _skins[0]->setScale(scale);
    _skins[1]->setScale(scale);
}

void ArtifactTile::startSkinsAppearing()
{
    _skins[0]->startAppear();
    if (_skins[1] != _skins[0])
        _skins[1]->startAppear();
}

void ArtifactTile::startPulse()
{
    forEachCopy([](ArtifactTile* tile) { tile->_pulsing = true; });
}

void ArtifactTile::stopPulse()
{
    forEachCopy([](ArtifactTile* tile) {
        tile->_pulsing = false;
        // The pulse leaves the scale somewhere between 0.96 and 1, so it is put back to full size.
        tile->setSkinScale(1.0f);
    });
}

void ArtifactTile::setPulsePhase(float phase)
{
    forEachCopy([phase](ArtifactTile* tile) { tile->_pulsePhase = phase; });
}

void ArtifactTile::setWrapCopies(ArtifactTile* before, ArtifactTile* after)
{
    _copyBefore = before;
    _copyAfter = after;
    // Copies linked during a pulse join it at once.
    if (_pulsing)
        startPulse();
}

void ArtifactTile::decrementHits()
{
    --_state.coverCount;
    startSkinsAppearing();
}

void ArtifactTile::startClear(float duration)
{
    setVisible(false);
    // stepUnsplit() reads this flag and leaves out its sound for a tile being cleared.
    _clearing = true;
    _skins[0]->setClearing(true);
    _skins[1]->setClearing(true);
    _clearTimer.restart(duration / 2);
}

void ArtifactTile::startGrow(float duration)
{
    setSkinScale(0.0f);
    _growTimer.restart(duration);
}

// Only the body is raised; the tile node keeps its place, and with it the touch area and the
// shadows.
void ArtifactTile::startDrop(float duration, float height)
{
    _dropHeight = height;
    _body->setPosition(engine::Vec2(_size.width / 2, _size.height / 2 + height));
    _dropTimer.restart(duration);
    _landed = false;
}

void ArtifactTile::startPop(float duration)
{
    _popTimer.restart(duration);
    startSkinsAppearing();
}

void ArtifactTile::startScaleIn(float duration)
{
    _scaleInTimer.restart(duration);
}

// Ends grow and drop by moving their clocks to the end, which passes by what update() does on
// landing: no pop starts and _landed is not set. The skins stay at scale 0 until a later animation
// or call sizes them.
void ArtifactTile::resetAnimations()
{
    _growTimer.elapsed = _growTimer.duration;
    _dropTimer.elapsed = _dropTimer.duration;
    setSkinScale(0.0f);
    _body->setPosition(engine::Vec2(_size.width / 2, _size.height / 2));
}

void ArtifactTile::refreshSkinState()
{
    _skins[0]->refreshState();
    if (_skins[1] != _skins[0])
        _skins[1]->refreshState();
}

// Waits the given time, then takes 0.25 seconds to uncover the tile. Half 0 means the primary half
// survives; another value means the second one.
void ArtifactTile::startUnsplitSlide(int layout, int half, float wait)
{
    _unsplitWaitTimer.restart(wait);
    _unsplitSlideTimer.restart(0.25f);
    _unsplitLayout = layout;
    _unsplitHalf = half;
    if (_unsplitClip != nullptr)
        _unsplitClip->removeFromParent();
    _unsplitMask = engine::DrawNode::create();
    _unsplitClip = engine::ClippingNode::create(_unsplitMask);
    // The first skin leaves its half's clip (or the body) for the growing mask.
    _skins[0]->retain();
    // Leaving the parent drops the parent's reference, so the retain above keeps the skin alive
    // until the new clip holds it.
    _skins[0]->removeFromParent();
    _unsplitClip->addChild(_skins[0]);
    _skins[0]->release();
    _body->addChild(_unsplitClip);
    // Drawn at once with no progress, so only the surviving half shows during the wait.
    drawUnsplitMask(0.0f);
}

// The mask starts as the surviving half and spreads over the rest of the tile.
void ArtifactTile::drawUnsplitMask(float p)
{
    if (_unsplitMask == nullptr)
        return;
    const float w = _size.width, h = _size.height, i = _inset;
    const engine::Vec2 body = _body->getPosition();
    // The tile's edges as seen from the body. Subtracting the body's position keeps the mask fixed
    // to the tile even while a drop holds the body above its place.
    const float l = -body.x, r = w - body.x, b = -body.y, t = h - body.y;
    // How far the straight edge still is from the far side. With a width of 100 and an inset of 4
    // it goes from 54 at the start, just past the middle, through 27 at half way to 0, when the
    // tile is covered.
    const float d = (1 - p) * (w / 2 + i);
    const bool primary = _unsplitHalf == 0;
    std::vector<engine::Vec2> corners;
    // In the diagonal layouts the last two corners start at the ends of the diagonal, making a
    // triangle, and travel along two sides towards the opposite corner as p grows. In the straight
    // ones the edge simply moves by d.
    switch (_unsplitLayout) {
    case 0:
        corners = primary ? std::vector<engine::Vec2>{{r - i, t}, {l, t}, {l, b + i}, {l + h * p, b}, {r - i, t - h * p}}
                          : std::vector<engine::Vec2>{{l + i, b}, {r, b}, {r, t - i}, {r - h * p, t - i}, {l + i, b + h * p}};
        break;
    case 1:
        corners = primary ? std::vector<engine::Vec2>{{l, t - i}, {l, b}, {r - i, b}, {r - i, b + w * p}, {l + w * p, t - i}}
                          : std::vector<engine::Vec2>{{r, b + i}, {r, t}, {l + i, t}, {l + i, t - w * p}, {r - w * p, b + i}};
        break;
    case 2:
        corners = primary ? std::vector<engine::Vec2>{{l, b + d}, {r, b + d}, {r, t}, {l, t}}
                          : std::vector<engine::Vec2>{{l, b}, {r, b}, {r, t - d}, {l, t - d}};
        break;
    default:
        corners = primary ? std::vector<engine::Vec2>{{r - d, t}, {l, t}, {l, b}, {r - d, b}}
                          : std::vector<engine::Vec2>{{l + d, b}, {r, b}, {r, t}, {l + d, t}};
        break;
    }
    _unsplitMask->clear();
    const engine::Color4F white(1, 1, 1, 1);
    _unsplitMask->drawPolygon(corners.data(), static_cast<int>(corners.size()), white, 0.0f, white);
}

void ArtifactTile::stepUnsplit(float dt)
{
    if (!_unsplitWaitTimer.isDone()) {
        _unsplitWaitTimer.update(dt);
        if (_unsplitWaitTimer.isDone() && !_clearing)
            AudioManager::getInstance()->playSound(82);
        // The frame that ends the wait plays the sound and stops here; the slide takes its first
        // step in the next one.
        return;
    }
    if (_unsplitClip == nullptr || _unsplitSlideTimer.isDone())
        return;
    _unsplitSlideTimer.update(dt);
    drawUnsplitMask(_unsplitSlideTimer.getProgress());
    if (_unsplitSlideTimer.isDone()) {
        // The skin goes back to being a direct child of the body, again retained across the move.
        // Clearing both pointers makes later calls of this method and drawUnsplitMask() return
        // early.
        _skins[0]->retain();
        _skins[0]->removeFromParent();
        _body->addChild(_skins[0]);
        _skins[0]->release();
        _unsplitClip->removeFromParent();
        _unsplitClip = nullptr;
        _unsplitMask = nullptr;
    }
}

void ArtifactTile::stepMoveTimer(float dt)
{
    if (!isMoveTimerShown() || _moveTimer.isDone())
        return;
    _moveTimer.update(dt);
    _moveTimerShade->setScaleY(_moveTimer.getProgress());
    if (!_moveTimer.isDone())
        return;
    // The countdown has run out, so the move is spent as if the player had made it. The refresh is
    // left to the next line, which runs even if _state refuses the move.
    useMove(_state.firstBlockedDirection, false, true);
    refreshSkinState();
    // With moves left the shade starts filling again; at 0 it is hidden, which also stops this
    // method from running on.
    if (_state.number < 1)
        _moveTimerShade->setVisible(false);
    else
        _moveTimer.reset();
}

// Several animations write the same skin scale, in the order pulse, grow, pop, scale-in, so when
// more than one runs the last of them decides the size for the frame.
void ArtifactTile::update(float dt)
{
    if (_pulsing) {
        // One phase from 0 to 1 is a full pulse: the scale is 1 at phase 0, 0.98 at 0.25, 0.96 at
        // 0.5, 0.98 at 0.75 and 1 again at 1. Copies share the phase, so they stay in step.
        const float b = 2 * _pulsePhase;
        const float c = easeInOutQuadUnit(b > 1 ? b - 1 : b);
        setSkinScale(0.96f + 0.04f * (b > 1 ? c : 1 - c));
    }
    stepUnsplit(dt);
    if (!_clearTimer.isDone()) {
        _clearTimer.update(dt);
        if (_clearTimer.isDone())
            setVisible(false);
    }
    _skins[0]->update(dt);
    if (_skins[1] != _skins[0])
        _skins[1]->update(dt);
    if (!_growTimer.isDone()) {
        _growTimer.update(dt);
        // Quadratic, so growth starts slowly: half way through the time the scale is 0.25. The end
        // is set to exactly 1 rather than taken from the curve.
        setSkinScale(_growTimer.isDone() ? 1.0f : easeInQuad(_growTimer.elapsed, 0, 1, _growTimer.duration));
    }
    if (!_dropTimer.isDone()) {
        _dropTimer.update(dt);
        const float fallen = _dropTimer.isDone() ? 1.0f : easeInQuad(_dropTimer.elapsed, 0, 1, _dropTimer.duration);
        // With a height of 200 the body is still 150 up at half time, as only a quarter of the way
        // has been fallen.
        _body->setPosition(engine::Vec2(_size.width / 2, _size.height / 2 + (1 - fallen) * _dropHeight));
        if (_dropTimer.isDone()) {
            // Started before the pop timer is tested below, so the pop takes its first step in the
            // frame of the landing.
            startPop(0.5f);
            _landed = true;
        }
    }
    if (!_popTimer.isDone()) {
        _popTimer.update(dt);
        // Springs from half size to full size; where the elastic curve overshoots to 1.1, the
        // scale is 1.05. The scale-in below uses the bare curve and so starts from nothing.
        setSkinScale(_popTimer.isDone() ? 1.0f : 0.5f + 0.5f * static_cast<float>(elasticOut(_popTimer.getProgress())));
    }
    if (!_scaleInTimer.isDone()) {
        _scaleInTimer.update(dt);
        setSkinScale(_scaleInTimer.isDone() ? 1.0f : static_cast<float>(elasticOut(_scaleInTimer.getProgress())));
    }
    stepMoveTimer(dt);
    // The copies are stepped from here with the same dt, and each steps its own copies in turn.
    if (_copyBefore != nullptr)
        _copyBefore->update(dt);
    if (_copyAfter != nullptr)
        _copyAfter->update(dt);
}
