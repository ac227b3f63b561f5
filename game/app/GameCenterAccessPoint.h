#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

// The access point: a small button in the top trailing corner of the running scene that
// opens the Game Center home view. It takes only the touches that start on it.
class GameCenterAccessPoint : public engine::Node {
public:
    // Just after the Game Center view, which covers it while it is up.
    static constexpr int kInputPriority = -99;

    static GameCenterAccessPoint* create(std::function<void()> onClick);

    // Sized and placed for the screen as it is now; nothing changes while the screen keeps its
    // size. The button outlives the scenes and the window may be resized under it.
    void followScreen();

    void onEnter() override;
    void onExit() override;

protected:
    bool initWithClick(std::function<void()> onClick);

private:
    std::function<void()> _onClick;
    engine::Size _screen;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
};
