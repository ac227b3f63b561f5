#pragma once

#include <functional>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "game/ui/FakeTouchChannel.h"
#include "game/ui/FocusSearch.h"

namespace engine {
class Controller;
class DrawNode;
class Event;
class Touch;
}

// What the two controller focus managers have in common: the channel they hear keys on and
// send their synthetic touches through, the focus marker, switching on and off, the focus
// rows, the direction flags and the key hooks. Each manager keeps its own controller-mode flag
// and touch tally, and decides itself how its touches begin, move and end.
class ControllerFocusNode : public engine::Node {
public:
    ~ControllerFocusNode() override;

    // On takes effect for keys from the next update; off at once, dropping queued requests.
    void setActive(bool on);
    bool isActive() const { return active; }
    bool isTouchInProgress() const;

    bool rightEnabled = true;
    bool leftEnabled = true;
    bool downEnabled = true;
    bool upEnabled = true;

    std::function<void()> onAnyKey;
    std::function<void()> onBack;
    std::function<void()> onPressLeft;
    std::function<void()> onPressRight;
    std::function<void()> onPressDown;
    std::function<void()> onPressUp;
    std::function<void()> onPressA;

protected:
    ControllerFocusNode(bool showMarker, FakeTouchChannel::Handlers handlers);

    static bool isSiriRemote();

    // Appends a point to its row, making the rows before it; a negative row is ignored. Until
    // the focus is placed it follows each new point.
    bool addRowPoint(int row, float x, float y);
    // False when the direction is switched off; otherwise its hook, if any, has run.
    bool runDirectionHook(FocusDirection direction);
    // Every key first names the controller's kind, then runs the any-key hook.
    void noteKeyDown(engine::Controller* controller);
    // A key that moved the focus must not reach the controller listeners after this one.
    static void stopKeyIfFocusMoved(engine::Event* event, engine::Vec2 target, engine::Vec2 before);
    bool acceptsFakeTouches() const { return active && !rows.empty(); }
    // Makes the touch in progress when there is none, counted in the manager's own tally.
    void ensureCurrentTouch(int& madeCount);
    // The touch carries the window point of a position in the parent's space.
    void pointTouchAt(engine::Touch* touch, int id, engine::Vec2 position) const;
    void drawMarker(engine::Vec2 position);
    // The last step of every update: keys switched on by setActive are heard from now on.
    void applyActivation();

    bool active = true;
    bool activationPending = false;
    bool showMarker = false;
    engine::Color4F markerColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool hasFocus = false;
    engine::Touch* currentTouch = nullptr;
    std::vector<std::vector<engine::Vec2>> rows;
    engine::Vec2 focusPosition;
    int focusRow = 0;
    int lastEventCode = FakeTouchChannel::cancelled;
    engine::DrawNode* marker = nullptr;
    // Last: its listeners call into the fields above.
    FakeTouchChannel channel;
};
