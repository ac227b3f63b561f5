#include "engine/core/NSTimerWrapper.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"

namespace engine {

NSTimerWrapper* NSTimerWrapper::create(double interval, std::function<void()> callback)
{
    auto* wrapper = new NSTimerWrapper();
    wrapper->initWithTimeInterval(interval, std::move(callback));
    wrapper->autorelease();
    return wrapper;
}

bool NSTimerWrapper::initWithTimeInterval(double interval, std::function<void()> callback)
{
    _callback = std::move(callback);
    _pending = true;
    retain();
    Director::getInstance()->getScheduler()->schedule(static_cast<Scheduler::SEL_SCHEDULE>(&NSTimerWrapper::onTimeoutCallback),
                                                      this, 0.0f, 0, static_cast<float>(interval), false);
    return true;
}

void NSTimerWrapper::onTimeoutCallback(float)
{
    if (_callback) {
        // Moved out first, so a callback that makes another timer or fires again finds none.
        std::function<void()> callback = std::move(_callback);
        _callback = nullptr;
        callback();
    }
    if (!_pending) {
        return;
    }
    _pending = false;
    Director::getInstance()->getScheduler()->unschedule(static_cast<Scheduler::SEL_SCHEDULE>(&NSTimerWrapper::onTimeoutCallback),
                                                        this);
    // Let go at the end of the frame, never from inside the scheduler's own loop.
    autorelease();
}

}  // namespace engine
