/*
 * Plays the tile break as a sprite animation that the constructor builds and starts in one go. The
 * node holds its own reference to the action, because isFinished asks it for the outcome after the
 * sprite has let it go. If no frames or no sprite can be had, the action stays null and the effect
 * counts as finished from the start.
 */
#include "game/visual/BreakingEffectNode.h"

#include "engine/base/RefVector.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Animate.h"
#include "engine/core/Animation.h"
#include "engine/core/Repeat.h"
#include "engine/core/Speed.h"
#include "game/visual/SpriteFrames.h"

namespace {

constexpr int kFrameCount = 23;
constexpr float kFrameDelay = 1.0f / 60.0f;
// 23 frames at 60 a second, sped up 1.25 times, last about 0.31 seconds.
constexpr float kPlayRate = 1.25f;
constexpr int kSpriteZ = 999999;

}  // namespace

BreakingEffectNode::BreakingEffectNode(engine::Color3B tint)
{
    // One sheet for every break: read it the first time only, not once per broken tile.
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // The first frame stands for the whole sheet: if it is cached, the plist is not read again.
    if (cache->getSpriteFrameByName("tile-break-000.png") == nullptr)
        cache->addSpriteFramesWithFile("tile-break.plist");
    // resource-frame: tile-break-%03d.png 0-22
    std::vector<engine::SpriteFrame*> frames = buildSpriteFrames("tile-break-%03d.png", 0, kFrameCount);
    // Nothing to play: the effect reports finished at once and its owner drops it.
    if (frames.empty())
        return;
    engine::RefVector<engine::SpriteFrame> animationFrames;
    for (engine::SpriteFrame* frame : frames)
        animationFrames.pushBack(frame);
    _sprite = engine::Sprite::createWithSpriteFrame(frames.front());
    if (_sprite != nullptr) {
        _sprite->setColor(tint);
        addChild(_sprite, kSpriteZ);
        engine::Animation* animation = engine::Animation::createWithSpriteFrames(animationFrames, kFrameDelay, 1);
        _action = engine::Speed::create(engine::Repeat::create(engine::Animate::create(animation), 1), kPlayRate);
        if (_action != nullptr) {
            // Balanced by the release in the destructor; without it a completed action could be
            // freed while _action still points to it.
            _action->retain();
            _sprite->runAction(_action);
        }
    }
    // Comes last, as the sprite and animation are built from these frames and must have taken
    // their own references first.
    releaseSpriteFrames(frames);
}

BreakingEffectNode::~BreakingEffectNode()
{
    if (_action != nullptr)
        _action->release();
}

bool BreakingEffectNode::isFinished() const
{
    return _action == nullptr || _action->isDone();
}

const engine::Size& BreakingEffectNode::getContentSize() const
{
    return _sprite != nullptr ? _sprite->getContentSize() : engine::Node::getContentSize();
}
