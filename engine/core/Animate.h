#pragma once

#include <functional>
#include <vector>

#include "engine/core/ActionInterval.h"
#include "engine/core/AnimationFrame.h"

namespace engine {

class Animation;
class EventCustom;
class SpriteFrame;

// Shows an animation's frames on a sprite, each when its share of the loop is due: with equal
// delay units, frame i of n at progress i/n. Every shown frame goes to the frame callback, and
// a frame that carries user info is announced with ANIMATION_FRAME_DISPLAYED_NOTIFICATION.
class Animate : public ActionInterval {
public:
    // Null (with a log line) when animation is null.
    static Animate* create(Animation* animation);
    ~Animate() override;

    // Over a copy of the animation sharing its frames; the frame callback is not copied.
    Animate* clone() const override;
    // The frames in reverse order, each copied.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Called with the frame's index each time a frame is shown; empty removes it.
    virtual void setFrameCallback(const std::function<void(int)>& callback);

    Animation* getAnimation() const { return _animation; }
    int getCurrentFrameIndex() const { return _currFrameIndex; }
    const std::vector<float>& getSplitTimes() const { return _splitTimes; }

protected:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    // Where a frame reaches the sprite and the event reaches its listeners. Showing a frame
    // never changes the sprite's blend function. A target that is not a sprite shows nothing
    // and has no frame.
    virtual void displayFrame(SpriteFrame* frame);
    virtual SpriteFrame* currentSpriteFrame() const;
    virtual void announceFrame(const AnimationFrame::DisplayedEventInfo& info);

private:
    void computeSplitTimes();
    void showFrame(int index, AnimationFrame* frame);

    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr;
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr;
    AnimationFrame::DisplayedEventInfo _frameDisplayedEventInfo;
    EventCustom* _frameDisplayedEvent = nullptr;
    std::function<void(int)> _frameCallback;
};

} // namespace engine
