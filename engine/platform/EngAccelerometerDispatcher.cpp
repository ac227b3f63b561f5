/*
 * Rotates a motion sample from device axes into interface axes and dispatches it as an
 * acceleration event before the call returns. One shared object, made on first use, keeps the
 * latest rotated sample; each new sample overwrites it before the event is built from it.
 */
#include "engine/platform/EngAccelerometerDispatcher.h"

#include "engine/core/Acceleration.h"
#include "engine/core/Director.h"
#include "engine/core/EventAcceleration.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

EngAccelerometerDispatcher* s_shared = nullptr;

} // namespace

EngAccelerometerDispatcher* EngAccelerometerDispatcher::sharedAccelerometerDispatcher()
{
    if (s_shared == nullptr) {
        s_shared = new EngAccelerometerDispatcher();
    }
    return s_shared;
}

// The destructor clears s_shared, so the next request for the shared object builds a new one.
// Pointers handed out earlier dangle after this call.
void EngAccelerometerDispatcher::destroyInstance()
{
    delete s_shared;
}

EngAccelerometerDispatcher::EngAccelerometerDispatcher() : _acceleration(new Acceleration()) {}

EngAccelerometerDispatcher::~EngAccelerometerDispatcher()
{
    if (s_shared == this) {
        s_shared = nullptr;
    }
    delete _acceleration;
}

void EngAccelerometerDispatcher::setAccelerometerEnabled(bool enabled)
{
    // There is no sensor to start; the request is kept so the state reads back.
    _enabled = enabled;
}

void EngAccelerometerDispatcher::accelerometer(double x, double y, double z, double timestamp, Orientation orientation)
{
    _acceleration->x = x;
    _acceleration->y = y;
    _acceleration->z = z;
    _acceleration->timestamp = timestamp;
    // Each case reads the parameters, not the stored fields, so the first assignment cannot spoil
    // the second. LANDSCAPE_RIGHT turns x 0.5, y -1 into x 1, y 0.5.
    switch (orientation) {
    case Orientation::PORTRAIT:
        break;
    case Orientation::PORTRAIT_UPSIDE_DOWN:
        _acceleration->x = -y;
        _acceleration->y = -x;
        break;
    case Orientation::LANDSCAPE_RIGHT:
        _acceleration->x = -y;
        _acceleration->y = x;
        break;
    case Orientation::LANDSCAPE_LEFT:
        _acceleration->x = y;
        _acceleration->y = -x;
        break;
    default:
        // UNKNOWN lands here too; the sample still goes out, unrotated.
        printLog("EngAccelerometerDispatcher::accelerometer: unknown orientation");
        break;
    }
    EventAcceleration event(*_acceleration);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

} // namespace engine
