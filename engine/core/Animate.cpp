/*
 * Turns an interval action's progress into sprite frames. Initialisation works out the share of
 * one loop at which each frame starts; update then maps the overall progress to a place in the
 * current loop and shows the frames that have come due. Showing a frame swaps the sprite's
 * picture, calls the callback and, for a frame with user info, dispatches an event. The animation,
 * the remembered original frame and the event are counted references that the destructor releases.
 */
#include "engine/core/Animate.h"

#include <cmath>
#include <new>

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    auto* result = new (std::nothrow) Animate();
    return autoreleaseIfInitialised(result, result != nullptr && result->initWithAnimation(animation));
}

Animate::~Animate() {
    if (_animation != nullptr) {
        _animation->release();
    }
    if (_origFrame != nullptr) {
        _origFrame->release();
    }
    if (_frameDisplayedEvent != nullptr) {
        _frameDisplayedEvent->release();
    }
}

bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr) {
        printLog("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    // The action lasts for the loops together: a 2-second loop shown 3 times gives 6 seconds.
    initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    assignRetained(_animation, animation);
    if (_origFrame != nullptr) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    _executedLoops = 0;
    computeSplitTimes();
    return true;
}

void Animate::computeSplitTimes() {
    const RefVector<AnimationFrame>& frames = _animation->getFrames();
    _splitTimes.clear();
    _splitTimes.reserve(frames.size());
    float duration = _animation->getDuration();
    float unit = duration / _animation->getTotalDelayUnits();
    float accumulated = 0.0f;
    for (AnimationFrame* frame : frames) {
        // Storing before adding makes this the frame's start, not its end. Delay units of 1, 2 and
        // 1 at half a second each give a duration of 2 and a unit of 0.5, so the split times are
        // 0, 0.25 and 0.75.
        _splitTimes.push_back((unit * accumulated) / duration);
        accumulated += frame->getDelayUnits();
    }
}

Animate* Animate::clone() const {
    return create(_animation->clone());
}

// Each copied frame keeps its own delay, so delays of 1, 2 and 3 become 3, 2 and 1. The frame
// callback is not carried over.
Animate* Animate::reverse() const {
    const RefVector<AnimationFrame>& frames = _animation->getFrames();
    RefVector<AnimationFrame> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (*it == nullptr) {
            break;
        }
        reversed.pushBack((*it)->clone());
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (animation == nullptr) {
        return nullptr;
    }
    // Animation::create takes no restore flag, so it is copied separately.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

void Animate::setFrameCallback(const std::function<void(int)>& callback) {
    _frameCallback = callback;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (_origFrame != nullptr) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    if (_animation->getRestoreOriginalFrame()) {
        _origFrame = currentSpriteFrame();
        if (_origFrame != nullptr) {
            // The sprite is about to show other frames and may let go of this one; the reference
            // keeps it alive for stop.
            _origFrame->retain();
        }
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _target != nullptr) {
        displayFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (t < 1.0f) {
        // Progress covers the whole action, so after scaling by the loop count the whole part is
        // the loop and the fraction the place in it. With 2 loops, 0.6 becomes 1.2: loop 1 begins,
        // the next frame goes back to 0 and t becomes 0.2. A t of 1 skips this, because its
        // fraction would be 0 and the last loop's remaining frames would not be shown.
        t *= static_cast<float>(_animation->getLoops());
        auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            // A new loop begins: show its frames from the first again.
            _nextFrame = 0;
            ++_executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }
    const RefVector<AnimationFrame>& frames = _animation->getFrames();
    auto count = static_cast<int>(frames.size());
    for (int i = _nextFrame; i < count; ++i) {
        // One step may pass more than one split time; the frames passed are shown in order, and
        // one due exactly at t counts.
        if (_splitTimes[static_cast<std::size_t>(i)] > t) {
            break;
        }
        showFrame(i, frames.at(static_cast<std::size_t>(i)));
        _nextFrame = i + 1;
    }
}

void Animate::showFrame(int index, AnimationFrame* frame) {
    // Set before the callback runs, so getCurrentFrameIndex already agrees with the index it
    // receives.
    _currFrameIndex = index;
    displayFrame(frame->getSpriteFrame());
    if (_frameCallback) {
        _frameCallback(_currFrameIndex);
    }
    if (!frame->getUserInfo().empty()) {
        _frameDisplayedEventInfo.target = _target;
        _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
        announceFrame(_frameDisplayedEventInfo);
    }
}

void Animate::displayFrame(SpriteFrame* frame) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (sprite == nullptr) {
        return;
    }
    // Read first and put back afterwards, so whatever setSpriteFrame does to the blend function
    // does not last.
    const BlendFunc blend = sprite->getBlendFunc();
    sprite->setSpriteFrame(frame);
    sprite->setBlendFunc(blend);
}

SpriteFrame* Animate::currentSpriteFrame() const {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    return sprite != nullptr ? sprite->getSpriteFrame() : nullptr;
}

void Animate::announceFrame(const AnimationFrame::DisplayedEventInfo& info) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    // Made on the first announcement and then reused, so an animation without user info needs no
    // event.
    if (_frameDisplayedEvent == nullptr) {
        _frameDisplayedEvent = new (std::nothrow) EventCustom(ANIMATION_FRAME_DISPLAYED_NOTIFICATION);
        if (_frameDisplayedEvent == nullptr) {
            return;
        }
    }
    // The event is given an address, not a copy; showFrame passes a member, which is still there
    // after the dispatch.
    _frameDisplayedEvent->setUserData(const_cast<AnimationFrame::DisplayedEventInfo*>(&info));
    dispatcher->dispatchEvent(_frameDisplayedEvent);
}

} // namespace engine
