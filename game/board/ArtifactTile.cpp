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

#include "engine/content/ClippingNode.h"

#include <vector>

ArtifactTile* ArtifactTile::create(SkinType skin, TileType type, TileType splitType, int splitLayout, int specialType,
    const engine::Size& size, int number, MoveDirection firstBlockedDirection, float inset, int z,
    TouchCallbacks callbacks)
{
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
    tile->_state.setZOrderRequest(0, z);
    tile->storeZOrder(z);
    tile->_size = size;
    tile->_inset = inset;
    tile->setContentSize(size);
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
    tile->applySkin(skin);
    tile->autorelease();
    return tile;
}

ArtifactTile* ArtifactTile::createWhole(SkinType skin, TileType type, int specialType, const engine::Size& size,
    int number, MoveDirection firstBlockedDirection, float inset, int z, TouchCallbacks callbacks)
{
    return create(skin, type, TileType::none, -1, specialType, size, number, firstBlockedDirection, inset, z,
        std::move(callbacks));
}

ArtifactTile::~ArtifactTile()
{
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
        if (!getBoundingBox().containsPoint(touch->getLocation()))
            return false;
        showPressed(true);
        if (_callbacks.began)
            _callbacks.began(this, touch);
        return true;
    };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) {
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
        if (shadow == nullptr)
            continue;
        const float height = shadow->getContentSize().height;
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
    return _skins[0] != nullptr ? _skins[0]->getColor() : engine::Node::getColor();
}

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
    const float l = -w / 2, r = w / 2 - inset, b = -h / 2, t = h / 2 - inset;
    const float m = (w - inset) / 2 + inset;
    const float cut = 1.5f * inset;
    std::vector<engine::Vec2> points;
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
    _body->removeAllChildren();
    _connector = nullptr;
    _skins[0] = makeSkin(_state.type);
    if (_state.splitLayout < 0 || _state.splitLayout > 3) {
        _body->addChild(_skins[0]);
        _skins[1] = _skins[0];
    } else {
        _skins[1] = makeSkin(_state.splitType);
        _body->addChild(clipHalf(_skins[0], true));
        _body->addChild(clipHalf(_skins[1], false));
    }
    if (_partner != nullptr)
        rebuildConnector();
    if (_backing != nullptr)
        _backing->setColor(getSkinBackgroundColor(skin));
}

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

void ArtifactTile::useMove(MoveDirection direction, bool refresh, bool animate)
{
    if (_state.useMove(direction))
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
    const bool secondHalf = direction == 2 || (direction == 3 && _state.splitLayout == 1);
    _connector = (secondHalf ? _skins[1] : _skins[0])->createTearLine(direction);
    if (_connector != nullptr)
        _body->addChild(_connector);
}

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
