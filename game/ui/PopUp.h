#pragma once

#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/scene/Node.h"
#include "game/visual/SkinType.h"

class GCTouchManager;
class PopUpManager;

// The base of every pop-up: the state a PopUpManager reads and writes while the pop-up is on
// its stack, the callbacks it fires when the pop-up is popped and when it has left the
// screen, a per-frame task list and the pop-up's own controller focus manager.
// Construct, init (subclasses call PopUp::init first), autorelease, push.
class PopUp : public engine::Node {
public:
    // Called with (dt, finish); true once done, then it is dropped. A task still pending when
    // the pop-up dies gets one last call with finish set, so it can jump to its end state.
    using Task = std::function<bool(float dt, bool finish)>;

    ~PopUp() override;

    bool init() override;
    // Runs the task list. The base does not schedule itself: subclasses with per-frame work
    // schedule their update and call this from it.
    void update(float dt) override;

    virtual void setManager(PopUpManager* manager);
    virtual void setOnTop(bool onTop) = 0;
    virtual void setOnPopped(std::function<void()> callback);
    // Runs the popped callback, then forgets the manager.
    virtual void onPopped();
    virtual void setOnRemoved(std::function<void()> callback);
    virtual void onRemoved();
    // Switches the focus manager; a pop-up that becomes active while a controller drives the
    // game re-presses its focused point under the pop-up's name.
    virtual void setActive(bool active);
    // Cancels any pressed button, so a covered or dragged-away pop-up fires nothing.
    virtual void releaseButtons();
    virtual void onShown();
    virtual void setAlpha(float alpha);
    virtual SkinType getSkinType() const;

    // Empty tasks are not appended.
    void addTask(Task task);
    std::size_t getTaskCount() const { return tasks.size(); }

    void setModal(bool modal) { isModal = modal; }
    void setSkinType(SkinType skin) { skinType = skin; }
    void setBackdropColor(const engine::Color3B& color);

    bool isClosing() const { return closing; }
    bool isRevealed() const { return revealed; }
    bool isModalPopUp() const { return isModal; }
    bool hasOwnBackdropColor() const { return hasBackdropColor; }
    const engine::Color3B& getBackdropColor() const { return backdropColor; }
    float getAlpha() const { return alpha; }
    bool isActive() const { return active; }
    PopUpManager* getManager() const { return manager; }
    GCTouchManager* getTouchManager() const { return touchManager; }

    // Whether a press may begin on this node: not while it lies in a stacked pop-up that is
    // covered or leaving after its pop. Covered pop-ups wait a screen below the top, but while
    // the stack slides they still pass, hidden, under the player's finger.
    static bool takesPressAt(const engine::Node* node);

protected:
    PopUp() = default;

    // The manager marks closing and revealed pop-ups itself.
    friend class PopUpManager;

    bool closing = false;
    bool revealed = false;
    // Pushed on a manager's stack, as opposed to a page inside a carousel.
    bool stacked = false;
    engine::Color3B backdropColor = engine::Color3B::BLACK;
    std::function<void()> onPoppedCallback;
    std::function<void()> onRemovedCallback;
    SkinType skinType = SkinType::tilvan1;
    PopUpManager* manager = nullptr;
    float alpha = 0.0f;
    bool hasBackdropColor = false;
    bool isModal = false;
    bool active = false;
    std::vector<Task> tasks;
    GCTouchManager* touchManager = nullptr;
};
