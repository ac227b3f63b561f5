#include "game/visual/FourCurveEffectNode.h"

#include <algorithm>
#include <string>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "game/scenes/SpriteSheets.h"
#include "game/visual/SpriteFrames.h"

namespace {

constexpr float kFramesPerSecond = 60.0f;
constexpr int kCurveSpriteZ = 999999;
constexpr uint8_t kSoftOpacity = 12;

struct CurveSheet {
    const char* sheet;
    const char* frames;
    int count;
};

// By softness, then by reach: shape 2 reaches two cells, 3 three, anything else one.
constexpr CurveSheet kCurveSheets[2][3] = {
    {{"curve-1", "curve-1-%06d.png", 22},
     {"curve-2", "curve-2-%06d.png", 28},
     {"curve-3", "curve-3-%06d.png", 32}},
    {{"s-curve-1", "s-curve-1-%06d.png", 22},
     {"s-curve-2", "s-curve-2-%06d.png", 28},
     {"s-curve-3", "s-curve-3-%06d.png", 32}},
};

const CurveSheet& curveSheetOf(int shape, bool soft)
{
    // resource-frame: curve-1-%06d.png 0-21
    // resource-frame: curve-2-%06d.png 0-27
    // resource-frame: curve-3-%06d.png 0-31
    // resource-frame: s-curve-1-%06d.png 0-21
    // resource-frame: s-curve-2-%06d.png 0-27
    // resource-frame: s-curve-3-%06d.png 0-31
    const int reach = shape == 2 || shape == 3 ? shape : 1;
    return kCurveSheets[soft ? 1 : 0][reach - 1];
}

float rotationOf(bool quarterTurn, bool reverse)
{
    if (quarterTurn)
        return reverse ? -90.0f : 90.0f;
    return reverse ? 180.0f : 0.0f;
}

}  // namespace

FourCurveEffectNode::FourCurveEffectNode(engine::Color3B tint, int shape, bool quarterTurn, bool reverse, bool mirror,
    bool soft)
{
    const CurveSheet& wanted = curveSheetOf(shape, soft);
    // The board asks for its sheets ahead; an effect that comes before the picture is in waits.
    readySpriteSheet(wanted.sheet);
    _frames = buildSpriteFrames(wanted.frames, 0, wanted.count);
    // The list is kept without references, like the cache's own frames it points at.
    for (engine::SpriteFrame* frame : _frames)
        frame->release();
    // Without frames there is nothing to draw: the effect reports finished at once.
    if (_frames.empty())
        return;
    _sprite = engine::Sprite::createWithSpriteFrame(_frames.front());
    if (_sprite == nullptr) {
        _frames.clear();
        return;
    }
    _sprite->setColor(tint);
    _sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    _sprite->setRotation(rotationOf(quarterTurn, reverse));
    if (mirror)
        _sprite->setScaleX(-1.0f);
    if (soft) {
        _sprite->setColor(engine::Color3B(0, 0, 0));
        _sprite->setOpacity(kSoftOpacity);
    }
    addChild(_sprite, kCurveSpriteZ);
    _play.setDuration(static_cast<float>(_frames.size()) / kFramesPerSecond);
    _play.reset();
}

FourCurveEffectNode::~FourCurveEffectNode() = default;

std::vector<std::string> FourCurveEffectNode::allSheets()
{
    std::vector<std::string> sheets;
    for (const auto& softness : kCurveSheets)
        for (const CurveSheet& curve : softness)
            sheets.emplace_back(curve.sheet);
    return sheets;
}

bool FourCurveEffectNode::isFinished() const
{
    return _sprite == nullptr || _play.isDone();
}

const engine::Size& FourCurveEffectNode::getContentSize() const
{
    return _sprite != nullptr ? _sprite->getContentSize() : engine::Node::getContentSize();
}

void FourCurveEffectNode::setOpacity(uint8_t opacity)
{
    if (_sprite != nullptr)
        _sprite->setOpacity(opacity);
}

void FourCurveEffectNode::update(float dt)
{
    if (_sprite == nullptr)
        return;
    _play.update(dt);
    const int count = static_cast<int>(_frames.size());
    const int index = std::min(static_cast<int>(_play.getProgress() * static_cast<float>(count)), count - 1);
    _sprite->setSpriteFrame(_frames[static_cast<std::size_t>(std::max(index, 0))]);
}
