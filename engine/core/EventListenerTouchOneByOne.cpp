#include "engine/core/EventListenerTouchOneByOne.h"

#include <algorithm>
#include <new>

#include "engine/core/Touch.h"

namespace engine {

EventListenerTouchOneByOne::EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne::~EventListenerTouchOneByOne() = default;

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    return autoreleaseIfInitialised(listener, listener != nullptr && listener->init());
}

bool EventListenerTouchOneByOne::init()
{
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, TOUCH_ONE_BY_ONE_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    return static_cast<bool>(onTouchBegan);
}

void EventListenerTouchOneByOne::claim(const Touch* touch)
{
    // Whatever was claimed at this address before is either this touch again or one that is
    // gone: neither needs a second entry.
    std::erase_if(_claimedTouches, [touch](const ClaimedTouch& claimed) { return claimed.touch == touch; });
    _claimedTouches.push_back({touch, touch->getObjectId()});
}

bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const
{
    const ClaimedTouch wanted{touch, touch->getObjectId()};
    return std::find(_claimedTouches.begin(), _claimedTouches.end(), wanted) != _claimedTouches.end();
}

void EventListenerTouchOneByOne::dropClaim(const Touch* touch)
{
    const ClaimedTouch wanted{touch, touch->getObjectId()};
    const auto found = std::find(_claimedTouches.begin(), _claimedTouches.end(), wanted);
    if (found != _claimedTouches.end()) {
        _claimedTouches.erase(found);
    }
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    EventListenerTouchOneByOne* copy = create();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_claimedTouches = _claimedTouches;
    copy->_needSwallow = _needSwallow;
    return copy;
}

} // namespace engine
