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

    // A claim names one touch object, by its address and its object id: a touch dropped
    // without its end or cancel leaves its claim behind, and a new touch made at the freed
    // address must not be taken for it.
    struct ClaimedTouch {
        const Touch* touch = nullptr;
        unsigned int touchId = 0;
        bool operator==(const ClaimedTouch& other) const = default;
    };

    // Claimed and not yet ended; kept by the dispatcher. One list serves every dispatcher the
    // listener is registered with.
    void claim(const Touch* touch);
    bool hasClaimed(const Touch* touch) const;
    void dropClaim(const Touch* touch);
    const std::vector<ClaimedTouch>& getClaimedTouches() const { return _claimedTouches; }

protected:
    EventListenerTouchOneByOne();
    bool init();

private:
    std::vector<ClaimedTouch> _claimedTouches;
    bool _needSwallow = false;
};

} // namespace engine
