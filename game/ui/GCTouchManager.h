#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"

#include "game/ui/ControllerFocusNode.h"

namespace engine {
class Controller;
class Event;
class Touch;
}

// Lets a game controller drive screens built for touch. Buttons register the centres of their
// touch areas in numbered rows; a direction key moves the focus to the best point that way and
// presses it with a synthetic touch sent through the director's second dispatcher, A releases
// it there (a tap), B and pause run the back hook. The targets need no controller code: they
// listen on both dispatchers and see a touch marked as controller-made.
class GCTouchManager : public ControllerFocusNode {
public:
    // Constructs, initialises and autoreleases, as every owner does before adding it as a child.
    static GCTouchManager* create(bool showMarker);

    explicit GCTouchManager(bool showMarker);
    ~GCTouchManager() override;

    void update(float dt) override;

    // Coordinates in the parent's space; before the focus is placed it follows each new point.
    void addTouchPoint(int row, float x, float y);
    void setFocusPosition(float x, float y);
    // Presses the focused point; a pop-up that becomes active passes true to wait for the
    // next update.
    void doTouchBegan(bool queue, const std::string& name);
    // The name only travels with the request.
    void onFakeTouchBegan(engine::Vec2 position, int row, bool queue, const std::string& name);
    void onFakeTouchEnded();
    // The focused target gets a cancel, never a tap.
    void cancelFakeTouch();
    void pressUp();
    void pressDown();
    void pressLeft(engine::Event* event);
    void pressRight(engine::Event* event);

    virtual void onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event);
    virtual void onKeyUp(engine::Controller* controller, int keyCode, engine::Event* event);
    virtual void onAxisEvent(engine::Controller* controller, int keyCode, engine::Event* event);

    // True from any controller key until any real touch, across all managers of this kind.
    static bool isControllerActive();

    engine::Vec2 getFocusPosition() const { return focusPosition; }
    int getFocusRow() const { return focusRow; }
    bool isFocusPlaced() const { return hasFocus; }
    std::size_t getTouchPointCount() const
    {
        std::size_t count = 0;
        for (const auto& row : rows)
            count += row.size();
        return count;
    }

    // Direction keys slide a held touch (moved events) instead of pressing anew.
    bool dragsHeldTouch = false;

    std::function<void()> onSiriRemoteSelect;

private:
    void press(FocusDirection direction, engine::Event* event);
    void moveFakeTouch(int row, engine::Vec2 position);
    void beginFakeTouch(engine::Vec2 position, int row);
    void endFakeTouch(engine::Vec2 position);
    void sendFakeTouchEvent(engine::Touch* touch, int code);
    void retire();
    void onButtonA();
    void onRealTouchBegan();

    static bool controllerActive;
    static int fakeTouchCount;

    std::vector<engine::Touch*> retiredTouches;
};
