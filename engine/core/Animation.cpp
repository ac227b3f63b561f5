/*
 * Builds animations from sprite frames or from ready-made animation frames, and keeps the total of
 * the delay units in step with the list. That total times the delay per unit is the length of one
 * loop, from which an Animate takes its duration and split times.
 */
#include "engine/core/Animation.h"

#include <new>

#include "engine/content/SpriteFrame.h"

namespace engine {

Animation* Animation::createWithSpriteFrames(const RefVector<SpriteFrame>& spriteFrames, float delayPerUnit,
                                             unsigned int loops) {
    auto* result = new (std::nothrow) Animation();
    if (result == nullptr) {
        return nullptr;
    }
    result->_delayPerUnit = delayPerUnit;
    result->_loops = loops;
    for (SpriteFrame* spriteFrame : spriteFrames) {
        result->_frames.pushBack(AnimationFrame::create(spriteFrame, 1.0f, ValueMap()));
        // Adds the one unit the frame was given, so 4 frames at 0.25 seconds make a loop of 1
        // second.
        result->_totalDelayUnits += 1.0f;
    }
    result->autorelease();
    return result;
}

Animation* Animation::create(const RefVector<AnimationFrame>& frames, float delayPerUnit, unsigned int loops) {
    auto* result = new (std::nothrow) Animation();
    if (result == nullptr) {
        return nullptr;
    }
    result->_delayPerUnit = delayPerUnit;
    result->_loops = loops;
    result->setFrames(frames);
    result->autorelease();
    return result;
}

Animation::~Animation() = default;

void Animation::setFrames(const RefVector<AnimationFrame>& frames) {
    _frames = frames;
    // Counted again from zero, since the new list replaces the old one.
    _totalDelayUnits = 0.0f;
    for (AnimationFrame* frame : _frames) {
        _totalDelayUnits += frame->getDelayUnits();
    }
}

Animation* Animation::clone() const {
    Animation* result = create(_frames, _delayPerUnit, _loops);
    if (result != nullptr) {
        result->_restoreOriginalFrame = _restoreOriginalFrame;
    }
    return result;
}

} // namespace engine
