#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/core/AnimationFrame.h"
#include "engine/core/Clonable.h"

namespace engine {

class SpriteFrame;

// A list of frames shown in order, each for its delay units times the delay per unit, the
// whole list shown loops times by one run of an Animate.
class Animation : public Ref, public Clonable {
public:
    // One delay unit per sprite frame.
    static Animation* createWithSpriteFrames(const RefVector<SpriteFrame>& spriteFrames, float delayPerUnit,
                                             unsigned int loops);
    // Shares the given frame objects.
    static Animation* create(const RefVector<AnimationFrame>& frames, float delayPerUnit, unsigned int loops);
    ~Animation() override;

    // Shares the frame objects.
    Animation* clone() const override;

    // Seconds for one loop.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    const RefVector<AnimationFrame>& getFrames() const { return _frames; }
    unsigned int getLoops() const { return _loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

protected:
    Animation() = default;
    void setFrames(const RefVector<AnimationFrame>& frames);

    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    RefVector<AnimationFrame> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

} // namespace engine
