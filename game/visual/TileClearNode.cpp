/*
 * Sweeps one bar along a cleared run and lets it vanish, inside a fixed stencil that shapes its
 * ends. An optional delay comes first; then three phases of equal length grow the bar from its
 * anchor, thin it, and shrink it lengthwise into the run's middle. The stencil is cut once from
 * the full-size run, so the ends stay put while the bar scales behind them. After the last phase
 * the node marks itself finished and calls the callback once.
 */
#include "game/visual/TileClearNode.h"

#include <utility>

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

namespace {

constexpr float kDelay = 0.075f;

}  // namespace

TileClearNode* TileClearNode::create(int vertical, const engine::Size& size, engine::Color3B colour, int startType,
    int endType, bool delayed, std::function<void()> onFinished, float x, float y, float anchorX, float anchorY,
    float cut, float crossEndScale, float duration)
{
    auto* node = new TileClearNode(vertical, size, colour, startType, endType, delayed, std::move(onFinished), x, y,
        anchorX, anchorY, cut, crossEndScale, duration);
    return engine::autoreleaseIfInitialised(node, node->init());
}

// x and y name the start of the run on its centre line: the left end of a row, the bottom of a
// column. A row of 200 by 40 at (10, 50) therefore has its middle at (110, 50).
TileClearNode::TileClearNode(int vertical, const engine::Size& size, engine::Color3B colour, int startType,
    int endType, bool delayed, std::function<void()> onFinished, float x, float y, float anchorX, float anchorY,
    float cut, float crossEndScale, float duration)
    : _vertical(vertical),
      _middle(vertical == 0 ? engine::Vec2(x + size.width / 2, y) : engine::Vec2(x, y + size.height / 2)),
      _crossEndScale(crossEndScale),
      _onFinished(std::move(onFinished))
{
    _bar = RectangleSprite::create(size);
    // Leaves the bar null, which makes init() return false.
    if (_bar == nullptr)
        return;
    _bar->setColor(colour);
    _bar->setAnchorPoint(engine::Vec2(anchorX, anchorY));
    _bar->setPosition(x, y);
    buildClipStencil(size, startType, endType, x, y, cut);
    if (delayed) {
        _delay.setDuration(kDelay);
        _delay.reset();
    }
    _phaseTimer.setDuration(duration / 3.0f);
    _phaseTimer.reset();
    finished = false;
}

TileClearNode::~TileClearNode() = default;

bool TileClearNode::init()
{
    return engine::Node::init() && _bar != nullptr;
}

// Fills the corners in order round the outline, a and b at the start of the run and c and d at its
// end, as the polygon needs them. Types 0 and 1 give the same diagonal in a row as in a column,
// while 2 and 3 swap meanings.
void TileClearNode::clipCorners(int vertical, const engine::Size& size, int startType, int endType, float x, float y,
    float cut, engine::Vec2 corners[4])
{
    engine::Vec2& a = corners[0];
    engine::Vec2& b = corners[1];
    engine::Vec2& c = corners[2];
    engine::Vec2& d = corners[3];
    // p pulls a whole end in by half the thickness plus the cut; q is the gap before a slant. A
    // thickness of 40 and a cut of 5 give 25 and 10.
    const float p = (vertical == 0 ? size.height : size.width) / 2 + cut;
    const float q = 2 * cut;
    if (vertical == 0) {
        const float t = size.height;
        const float length = size.width;
        const float x0 = x;
        const float y0 = y - t / 2;
        a = {x0, y0 + t};
        b = {x0, y0};
        c = {x0 + length, y0};
        d = {x0 + length, y0 + t};
        // Type 2 is a square end in a row; 3 pulls the end in; 1 and 0 slant it either way.
        switch (startType) {
        case 3: a.x = b.x = x0 + p; break;
        case 1: a.x = x0 + q; b.x = x0 + t + q; break;
        case 0: a.x = x0 + t + q; b.x = x0 + q; break;
        default: break;
        }
        switch (endType) {
        case 3: c.x = d.x = x0 + length - p; break;
        case 1: c.x = x0 + length - q; d.x = x0 + length - t - q; break;
        case 0: c.x = x0 + length - t - q; d.x = x0 + length - q; break;
        default: break;
        }
        return;
    }
    const float t = size.width;
    const float length = size.height;
    const float x0 = x - t / 2;
    const float y0 = y;
    a = {x0, y0};
    b = {x0 + t, y0};
    c = {x0 + t, y0 + length};
    d = {x0, y0 + length};
    // In a column type 3 is the square end and 2 pulls it in.
    switch (startType) {
    case 2: a.y = b.y = y0 + p; break;
    case 1: a.y = y0 + t + q; b.y = y0 + q; break;
    case 0: a.y = y0 + q; b.y = y0 + t + q; break;
    default: break;
    }
    switch (endType) {
    case 2: c.y = d.y = y0 + length - p; break;
    case 1: c.y = y0 + length - t - q; d.y = y0 + length - q; break;
    case 0: c.y = y0 + length - q; d.y = y0 + length - t - q; break;
    default: break;
    }
}

void TileClearNode::buildClipStencil(const engine::Size& size, int startType, int endType, float x, float y,
    float cut)
{
    engine::Vec2 corners[4];
    clipCorners(_vertical, size, startType, endType, x, y, cut, corners);
    engine::DrawNode* outline = engine::DrawNode::create(2.0f);
    outline->drawPolygon(corners, 4, engine::Color4F(1, 1, 1, 1), 0.0f, engine::Color4F(1, 1, 1, 1));
    engine::ClippingNode* clip = engine::ClippingNode::create();
    clip->setStencil(outline);
    // The bar hangs under the clipping node and not directly under this one, otherwise the stencil
    // would not cut it.
    clip->addChild(_bar);
    addChild(clip);
}

void TileClearNode::setLengthScale(float scale)
{
    if (_vertical == 0)
        _bar->setScaleX(scale);
    else
        _bar->setScaleY(scale);
}

void TileClearNode::setCrossScale(float scale)
{
    if (_vertical == 0)
        _bar->setScaleY(scale);
    else
        _bar->setScaleX(scale);
}

void TileClearNode::update(float dt)
{
    if (_bar == nullptr || finished)
        return;
    // The phase timer stands still during the delay, so the first phase keeps the bar at length 0
    // until the delay is over.
    if (_delay.isDone())
        _phaseTimer.update(dt);
    else
        _delay.update(dt);
    const float e = easeInQuad(_phaseTimer.getProgress(), 0.0f, 1.0f, 1.0f);
    switch (_phase) {
    case 0:
        setLengthScale(e);
        if (_phaseTimer.isDone()) {
            // From here the bar shrinks about the run's middle.
            _bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            _bar->setPosition(_middle);
            _phaseTimer.reset();
            _phase = 1;
        }
        break;
    case 1:
        // Thins from 1 to the end scale: with an end scale of 0.25, e = 0.5 gives 0.625.
        setCrossScale(_crossEndScale + (1.0f - _crossEndScale) * (1.0f - e));
        if (_phaseTimer.isDone()) {
            _phaseTimer.reset();
            _phase = 2;
        }
        break;
    default:
        setLengthScale(1.0f - e);
        if (_phaseTimer.isDone()) {
            // Set before the callback, so an update() call from inside it returns at once.
            finished = true;
            // Cleared before it runs, so a callback that reaches back here cannot run it twice.
            std::function<void()> onFinished = std::move(_onFinished);
            // A moved-from std::function may still hold something, so it is emptied explicitly.
            // The callback runs from the local copy, and no member is touched after it.
            _onFinished = nullptr;
            if (onFinished)
                onFinished();
        }
        break;
    }
}
