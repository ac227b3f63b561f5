#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Acceleration;
class Event;
class Touch;

// A node that fills the window, anchored at its centre but placed by its corner. The input
// hooks are for subclasses that register their own listeners; by themselves they do nothing.
class Layer : public Node {
public:
    static Layer* create();

    ~Layer() override;

    bool init() override;
    std::string getDescription() const override;

    // Claims the touch without acting on it.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void onKeyPressed(int keyCode, Event* event);
    virtual void onKeyReleased(int keyCode, Event* event);

protected:
    Layer();
};

} // namespace engine
