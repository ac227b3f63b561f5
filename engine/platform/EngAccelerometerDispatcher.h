#pragma once

namespace engine {

class Acceleration;

// Turns motion samples into accelerometer events on the Director's first dispatcher. A
// desktop has no motion sensor, so enabling it starts no samples and the accelerometer stays
// off; samples can still be fed by hand.
class EngAccelerometerDispatcher {
public:
    // The orientation of the interface when a sample arrives.
    enum class Orientation { UNKNOWN = 0, PORTRAIT = 1, PORTRAIT_UPSIDE_DOWN = 2, LANDSCAPE_RIGHT = 3, LANDSCAPE_LEFT = 4 };

    static EngAccelerometerDispatcher* sharedAccelerometerDispatcher();
    static void destroyInstance();

    void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return _enabled; }
    void setAccelerometerInterval(float seconds) { _interval = seconds; }
    float getAccelerometerInterval() const { return _interval; }

    // Takes one sample in device axes, turns it into interface axes and dispatches it.
    void accelerometer(double x, double y, double z, double timestamp, Orientation orientation);
    const Acceleration& getAcceleration() const { return *_acceleration; }

private:
    EngAccelerometerDispatcher();
    ~EngAccelerometerDispatcher();

    Acceleration* _acceleration = nullptr;
    float _interval = 0.02f;
    bool _enabled = false;
};

} // namespace engine
