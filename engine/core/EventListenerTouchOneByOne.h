#pragma once

#include <functional>
#include <vector>

#include "engine/core/EventListener.h"

namespace engine {

class Touch;

// Follows single touches: a touch reaches the later callbacks only after onTouchBegan claimed
// it by returning true. A listener that swallows touches keeps the ones it claims from the
// listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override;

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Claimed and not yet ended; kept by the dispatcher. One list serves every dispatcher the
    // listener is registered with.
    std::vector<Touch*>& getClaimedTouches() { return _claimedTouches; }
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne();
    bool init();

private:
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace engine
