/*
 * Assembles a panel from four corner pictures, four edge strips and a stretched body, all children
 * of one node. The constructor makes the pieces, derives the sizes the layout rests on, scales and
 * turns the pieces, adds them and has place position them. setHeight stretches the body and the
 * side strips again and goes through the same place, using the sizes stored at construction. If a
 * piece is missing, the pointers are cleared before anything is added, which leaves an empty node.
 */
#include "game/visual/RoundedRectangleShadowSprite.h"

#include "engine/content/Sprite.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleSprite.h"

namespace {

// Puts corners and strips above the body, which is added with the default order.
constexpr int kPieceZ = 99999;
// The share of the shadow art's width that lies outside the panel.
constexpr float kShadowShare = 0.26666668f;

}  // namespace

RoundedRectangleShadowSprite::RoundedRectangleShadowSprite(const engine::Size& size, float cornerFactor)
    : _initialSize(size), _size(size)
{
    if (!createPieces()) {
        forgetPieces();
        return;
    }
    const engine::Size art = _corners[LowerLeft]->getContentSize();
    const float s = RoundedRectangleSprite::cornerScale(size, art, cornerFactor);
    // With art 60 wide and a scale of 0.5 the corner measures 30, of which 8 lies outside the
    // panel. The edge allowance is then (30 - 8) * 2 = 44, the part of a side that its two corners
    // cover.
    _inset = art.width * kShadowShare * s;
    for (engine::Sprite* corner : _corners)
        corner->setScale(s);
    _cornerSize = _corners[LowerLeft]->getContentSize().width * _corners[LowerLeft]->getScaleX();
    _edgeAllowance = (_cornerSize - _inset) * 2.0f;

    const float w = size.width;
    const float h = size.height;
    const engine::Size strip = _strips[Bottom]->getContentSize();
    _stripHeight = strip.height;
    // The strip fills the gap between the corners: 156 for a width of 200 and an allowance of 44.
    const float alongWidth = (w - 2.0f * (art.width * s - _inset)) / strip.width;
    for (Strip along : {Bottom, Top}) {
        _strips[along]->setScaleX(alongWidth);
        _strips[along]->setScaleY(s);
    }
    // The side strips are the edge image turned: its height is what they stretch over.
    for (Strip side : {Right, Left}) {
        _strips[side]->setScaleX((h - _edgeAllowance) / _stripHeight);
        _strips[side]->setScaleY(s);
    }
    // This corner is anchored at its lower left, so place gives it that point and not a centre.
    _corners[LowerLeft]->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    // One corner picture and one strip picture serve all sides; the lower left corner and the
    // bottom strip stay unturned.
    _corners[LowerRight]->setRotation(270.0f);
    _strips[Top]->setRotation(180.0f);
    _corners[UpperRight]->setRotation(180.0f);
    _corners[UpperLeft]->setRotation(90.0f);
    _strips[Left]->setRotation(90.0f);
    _strips[Right]->setRotation(-90.0f);
    // One unit high, so that its vertical scale is its height.
    _body = RectangleSprite::create(engine::Size(w - _edgeAllowance, 1.0f));
    if (_body == nullptr) {
        forgetPieces();
        return;
    }
    _body->setScaleY(h - _edgeAllowance);
    addPieces();
    place(h, 0.0f);
}

RoundedRectangleShadowSprite::~RoundedRectangleShadowSprite() = default;

bool RoundedRectangleShadowSprite::createPieces()
{
    // Stops at the first missing picture and leaves the earlier pointers set; the caller clears
    // them with forgetPieces.
    for (engine::Sprite*& corner : _corners)
        if ((corner = engine::Sprite::createWithFile("RoundedCornerShadow.png")) == nullptr)
            return false;
    for (engine::Sprite*& strip : _strips)
        if ((strip = engine::Sprite::createWithFile("BottomShadow.png")) == nullptr)
            return false;
    return true;
}

// Pieces made before a missing one were never added: they go with the autorelease pool.
void RoundedRectangleShadowSprite::forgetPieces()
{
    _corners.fill(nullptr);
    _strips.fill(nullptr);
    _body = nullptr;
}

void RoundedRectangleShadowSprite::addPieces()
{
    // In the order the panel is laid out, so pieces of equal z order overlap alike everywhere.
    engine::Node* order[] = {_corners[LowerLeft], _corners[LowerRight], _strips[Bottom], _strips[Top],
                             _corners[UpperRight], _corners[UpperLeft], _strips[Left], _strips[Right]};
    for (engine::Node* piece : order)
        addChild(piece, kPieceZ);
    addChild(_body);
}

// The pieces around a panel of `height` whose centre sits `shift` below the node's origin
// would put it; the top edge stays at the initial height's top.
void RoundedRectangleShadowSprite::place(float height, float shift)
{
    const float w = _size.width;
    const float c = _cornerSize;
    const float inset = _inset;
    // shift is added to y, so a positive one moves the panel up. With height 100, corner size 30
    // and inset 8 the upper corners are centred at 43 and reach 58, which is 8 past the panel's
    // edge.
    const float top = height / 2 - c / 2 + inset + shift;
    const float bottom = -height / 2 + c / 2 - inset + shift;
    _strips[Top]->setPosition(0.0f, top);
    _corners[UpperRight]->setPosition(w / 2 - c / 2 + inset, top);
    _corners[UpperLeft]->setPosition(c / 2 - w / 2 - inset, top);
    _strips[Bottom]->setPosition(0.0f, bottom);
    _corners[LowerRight]->setPosition(w / 2 - c / 2 + inset, bottom);
    _corners[LowerLeft]->setPosition(-w / 2 - inset, -height / 2 - inset + shift);
    _strips[Left]->setPosition(-w / 2 + c / 2 - inset, shift);
    _strips[Right]->setPosition(w / 2 - c / 2 + inset, shift);
    _body->setPosition(0.0f, shift);
}

void RoundedRectangleShadowSprite::setHeight(float height)
{
    // Without a body construction has failed and the strips are null too.
    if (_body == nullptr)
        return;
    _body->setScaleY(height);
    // The height has to exceed the edge allowance for this scale to stay positive.
    for (Strip side : {Right, Left})
        _strips[side]->setScaleX((height - _edgeAllowance) / _stripHeight);
    _size = engine::Size(_size.width, height + _edgeAllowance);
    // Measured from the initial height, so repeated calls do not drift. Going from 100 to 60 gives
    // a shift of 20, and the top edge stays at 30 + 20 = 50.
    place(height, (_initialSize.height - height) / 2);
}

void RoundedRectangleShadowSprite::setColor(const engine::Color3B& color)
{
    // Pieces are null after a failed construction, so each is tested; the node still takes the
    // colour.
    for (engine::Sprite* corner : _corners)
        if (corner != nullptr)
            corner->setColor(color);
    if (_body != nullptr)
        _body->setColor(color);
    for (engine::Sprite* strip : _strips)
        if (strip != nullptr)
            strip->setColor(color);
    engine::Node::setColor(color);
}
