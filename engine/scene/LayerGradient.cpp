/*
 * Shades a colour layer by giving its four corners different mixes of a start and an end colour.
 * Setters store a value and then call onColorChanged, which measures how far each corner lies
 * along the direction and writes the mixed vertex colours. The start colour is the layer's own
 * effective colour and the end colour is kept here, while the effective opacity scales both.
 */
#include "engine/scene/LayerGradient.h"

#include <cmath>
#include <new>

#include "engine/base/Color4B.h"
#include "engine/base/StringUtils.h"
#include "engine/renderer/SceneChanges.h"

namespace engine {

namespace {

// Square root of two: the distance from the centre to a corner of a square whose corners lie at
// plus and minus one.
constexpr float kHalfDiagonal = 1.4142135f;

} // namespace

LayerGradient* LayerGradient::create()
{
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->init();
    layer->autorelease();
    return layer;
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    LayerGradient* layer = new (std::nothrow) LayerGradient();
    if (layer == nullptr) {
        return nullptr;
    }
    layer->initWithColors(start, end, direction);
    layer->autorelease();
    return layer;
}

LayerGradient::~LayerGradient() = default;

bool LayerGradient::init()
{
    return initWithColors(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColors(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _direction = direction;
    _compressed = true;
    // The start alpha lives only in _startOpacity and the layer itself gets 255, so that
    // onColorChanged does not multiply the same alpha in twice.
    return initWithColor(Color4B(start.r, start.g, start.b, 255));
}

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", _tag);
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    SceneChanges::note();
    onColorChanged();
}

void LayerGradient::setVector(const Vec2& direction)
{
    _direction = direction;
    SceneChanges::note();
    onColorChanged();
}

void LayerGradient::onColorChanged()
{
    LayerColor::onColorChanged();
    const float length = std::sqrt(_direction.x * _direction.x + _direction.y * _direction.y);
    // A zero direction cannot be normalised, so the vertex colours stay as the base class call
    // left them.
    if (length == 0.0f) {
        return;
    }
    Vec2 u(_direction.x / length, _direction.y / length);
    if (_compressed) {
        // Makes |x| + |y| equal kHalfDiagonal, so that the extreme shares become 0 and 1. For (0,
        // -1) the stretch is 1.414: the top corners get share 1, the start colour, and the bottom
        // ones 0. Unstretched they would get about 0.85 and 0.15.
        const float stretch = kHalfDiagonal / (std::fabs(u.x) + std::fabs(u.y));
        u = Vec2(u.x * stretch, u.y * stretch);
    }
    const float opacity = _effectiveOpacity / 255.0f;
    const Color4F start(_effectiveColor.r / 255.0f, _effectiveColor.g / 255.0f, _effectiveColor.b / 255.0f,
                        opacity * _startOpacity / 255.0f);
    const Color4F end(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                      opacity * _endOpacity / 255.0f);
    // Each corner's share of the start colour, by where it lies along the direction.
    const float shares[4] = {
        (kHalfDiagonal + u.x + u.y) / (2.0f * kHalfDiagonal),
        (kHalfDiagonal - u.x + u.y) / (2.0f * kHalfDiagonal),
        (kHalfDiagonal + u.x - u.y) / (2.0f * kHalfDiagonal),
        (kHalfDiagonal - u.x - u.y) / (2.0f * kHalfDiagonal),
    };
    for (int i = 0; i < 4; ++i) {
        const float t = shares[i];
        _vertices[i].color = Color4F(end.r + (start.r - end.r) * t, end.g + (start.g - end.g) * t,
                                     end.b + (start.b - end.b) * t, end.a + (start.a - end.a) * t);
    }
}

} // namespace engine
