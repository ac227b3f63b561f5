#pragma once

namespace engine::ui {

class UIVideoViewWrapper;

// Stands between a running fade and the player that started it: the player can cut the link
// when a newer fade takes over, so the older fade, when it ends, stops nothing.
class WeakAnimationDelegate {
public:
    explicit WeakAnimationDelegate(UIVideoViewWrapper* delegate) : _delegate(delegate) {}

    void setDelegate(UIVideoViewWrapper* delegate) { _delegate = delegate; }
    UIVideoViewWrapper* getDelegate() const { return _delegate; }
    void animationDidStop(bool finished);

private:
    UIVideoViewWrapper* _delegate = nullptr;
};

}  // namespace engine::ui
