#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

// One finger (or one synthetic press) followed from its first point to its last. Points are
// kept in view coordinates (origin top left, y down); the location getters convert them to
// GL coordinates on every call.
class Touch : public Ref {
public:
    Touch();
    ~Touch() override;

    // The first update of a touch makes start, previous and current point equal.
    void setTouchInfo(int id, float x, float y);
    void setTouchInfo(int id, float x, float y, float force, float maxForce);

    int getID() const { return _id; }

    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

    Vec2 getLocationInView() const { return _point; }
    Vec2 getPreviousLocationInView() const { return _prevPoint; }
    Vec2 getStartLocationInView() const { return _startPoint; }

    float getCurrentForce() const { return _curForce; }
    float getMaxForce() const { return _maxForce; }

    // Set on the touches made from controller input; only the game's callbacks read it.
    bool isFakeTouch() const { return _fakeTouch; }
    void setFakeTouch(bool fake) { _fakeTouch = fake; }

private:
    int _id = 0;
    bool _startPointCaptured = false;
    Vec2 _startPoint;
    Vec2 _point;
    Vec2 _prevPoint;
    float _curForce = 0.0f;
    float _maxForce = 0.0f;
    bool _fakeTouch = false;
};

} // namespace engine
