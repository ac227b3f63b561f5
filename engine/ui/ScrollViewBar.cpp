#include "engine/ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Utils.h"
#include "engine/content/Sprite.h"

namespace engine::ui {

namespace {

// A 12 x 6 white half disc, flat side down, its round edge smoothed by partial transparency.
const char* const kHalfCircleImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAAGCAYAAAD37n+BAAAAOUlEQVR42mP4//8/AxIuAOLz/xHgPFQMrgbGEEBTiA7O"
    "Q9XANeBTjKyJAeYMYkEBsabDbWH4TyIAAB8RD2BfUSbUAAAAAElFTkSuQmCC";
// A 12 x 1 opaque white strip, stretched to the bar's length.
const char* const kBodyImage =
    "iVBORw0KGgoAAAANSUhEUgAAAAwAAAABCAYAAADq6085AAAADElEQVR42mP4TyIAAJPVL9H9FOSBAAAAAElFTkSuQmCC";
const char* const kHalfCircleKey = "/__halfCircleImage";
const char* const kBodyKey = "/__bodyImage";

const Color3B kDefaultColor(52, 65, 87);
// How strongly pulling the content out of bounds shortens the bar.
constexpr float kOutOfBoundaryShrink = 20.0f;

} // namespace

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parent(parent), _direction(direction)
{
    setPropagatesColor(true);
    setPropagatesOpacity(true);
}

ScrollViewBar::~ScrollViewBar() = default;

ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction)
{
    auto* bar = new ScrollViewBar(parent, direction);
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool ScrollViewBar::init()
{
    if (!ProtectedNode::init())
        return false;
    _upperHalfCircle = utils::makeCachedSpriteFromBase64(kHalfCircleImage, kHalfCircleKey);
    _body = utils::makeCachedSpriteFromBase64(kBodyImage, kBodyKey);
    if (_upperHalfCircle == nullptr || _body == nullptr)
        return false;
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_upperHalfCircle);

    _lowerHalfCircle = Sprite::createWithTextureRect(_upperHalfCircle->getTexture(), _upperHalfCircle->getTextureRect(),
                                                     _upperHalfCircle->isTextureRectRotated());
    _lowerHalfCircle->setScaleY(-1.0f);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_lowerHalfCircle);

    _body->setAnchorPoint(Vec2(0.5f, 0.0f));
    addProtectedChild(_body);

    setColor(kDefaultColor);
    onScrolled(Vec2::ZERO);
    showWithOpacity(0);
    _autoHideRemainingTime = 0.0f;
    if (_direction == ScrollView::Direction::HORIZONTAL)
        setRotation(90.0f);
    return true;
}

void ScrollViewBar::onEnter()
{
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::setPositionFromCorner(const Vec2& position)
{
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    _marginFromBoundary = vertical ? position.x : position.y;
    _marginForLength = vertical ? position.y : position.x;
}

Vec2 ScrollViewBar::getPositionFromCorner() const
{
    if (_direction == ScrollView::Direction::VERTICAL)
        return Vec2(_marginFromBoundary, _marginForLength);
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width)
{
    const float stripWidth = _body->getContentSize().width;
    if (stripWidth <= 0.0f)
        return;
    const float scale = width / stripWidth;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const
{
    return _body->getBoundingBox().size.width;
}

float ScrollViewBar::getLength() const
{
    return _length;
}

void ScrollViewBar::setAutoHideEnabled(bool enabled)
{
    _autoHideEnabled = enabled;
    const bool idle = !_autoHideEnabled && !_touching && _autoHideRemainingTime <= 0.0f;
    showWithOpacity(idle ? _opacity : 0);
}

void ScrollViewBar::onTouchBegan()
{
    if (_autoHideEnabled)
        _touching = true;
}

void ScrollViewBar::onTouchEnded()
{
    if (!_autoHideEnabled)
        return;
    _touching = false;
    // A bar that never showed stays hidden; one that showed starts its fade afresh.
    if (_autoHideRemainingTime > 0.0f)
        _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::updateLength(float length)
{
    _length = length;
    // An empty strip image has no height to stretch; the caps still follow the length.
    const float stripHeight = _body->getTextureRect().size.height;
    if (stripHeight > 0.0f)
        _body->setScaleY(length / stripHeight);
    _upperHalfCircle->setPositionY(_body->getPositionY() + length);
}

void ScrollViewBar::onScrolled(const Vec2& outOfBoundary)
{
    if (_autoHideEnabled) {
        _autoHideRemainingTime = _autoHideTime;
        showWithOpacity(_opacity);
    }
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    const Size& inner = _parent->getInnerContainerSize();
    const Size& view = _parent->getContentSize();
    const Vec2& container = _parent->getInnerContainerPosition();
    const float contentLength = vertical ? inner.height : inner.width;
    const float viewLength = vertical ? view.height : view.width;
    const float out = std::fabs(vertical ? outOfBoundary.y : outOfBoundary.x);
    const float scrolled = -(vertical ? container.y : container.x);

    const float denominator = contentLength + out * kOutOfBoundaryShrink;
    // A view with nothing in it has no bar to show rather than an infinite one.
    const float length =
        denominator <= 0.0f ? 0.0f : std::fabs(viewLength - 2.0f * _marginForLength) * (viewLength / denominator);

    const float span = contentLength - viewLength + out;
    const float ratio = span == 0.0f ? 0.0f : std::clamp(scrolled / span, 0.0f, 1.0f);
    const float position = (viewLength - length - 2.0f * _marginForLength) * ratio + _marginForLength;

    updateLength(length);
    if (vertical)
        setPosition(Vec2(view.width - _marginFromBoundary, position));
    else
        setPosition(Vec2(position, _marginFromBoundary));
}

void ScrollViewBar::update(float dt)
{
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0.0f || _touching)
        return;
    _autoHideRemainingTime -= dt;
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        showWithOpacity(static_cast<uint8_t>(_opacity * _autoHideRemainingTime / _autoHideTime));
    }
}

} // namespace engine::ui
