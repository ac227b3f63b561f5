#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/core/Clonable.h"

namespace engine {

class Node;
class SpriteFrame;

// The name of the event sent when a frame carrying user info is shown.
inline constexpr char ANIMATION_FRAME_DISPLAYED_NOTIFICATION[] = "EngAnimationFrameDisplayedNotification";

// One picture of a flip-book animation: a sprite frame, how long it stays (in the
// animation's delay units) and optional data announced when it is shown.
class AnimationFrame : public Ref, public Clonable {
public:
    // What the frame-displayed event carries.
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Null when spriteFrame is null.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
    ~AnimationFrame() override;

    // Over a copy of the sprite frame, with the same delay units and user info.
    AnimationFrame* clone() const override;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    float getDelayUnits() const { return _delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }

protected:
    AnimationFrame() = default;

    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

} // namespace engine
