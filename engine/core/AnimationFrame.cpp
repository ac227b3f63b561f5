/*
 * Creates and copies reference-counted frames, each holding one reference to its sprite frame,
 * taken in create and released in the destructor.
 */
#include "engine/core/AnimationFrame.h"

#include <new>

#include "engine/content/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    if (spriteFrame == nullptr) {
        return nullptr;
    }
    auto* result = new (std::nothrow) AnimationFrame();
    if (result == nullptr) {
        return nullptr;
    }
    spriteFrame->retain();
    result->_spriteFrame = spriteFrame;
    result->_delayUnits = delayUnits;
    result->_userInfo = userInfo;
    result->autorelease();
    return result;
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame != nullptr) {
        _spriteFrame->release();
    }
}

AnimationFrame* AnimationFrame::clone() const {
    // Going through create gives the copy its own reference to the cloned sprite frame.
    return create(_spriteFrame->clone(), _delayUnits, _userInfo);
}

} // namespace engine
