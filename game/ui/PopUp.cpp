/*
 * Keeps a pop-up's stack state, callbacks, tasks and focus manager, with base versions of the
 * hooks a PopUpManager calls. Tasks handed to addTask run in order on each update and leave the
 * list once they return true. Activation goes through setActive to the touch manager that init
 * makes.
 */
#include "game/ui/PopUp.h"

#include <utility>

#include "game/ui/GCTouchManager.h"

PopUp::~PopUp()
{
    // Swapped out first so that a finishing task that calls addTask does not change the list being
    // walked; whatever it adds is dropped unrun.
    std::vector<Task> pending;
    pending.swap(tasks);
    for (Task& task : pending)
        task(0.0f, true);
}

bool PopUp::init()
{
    if (!engine::Node::init())
        return false;
    touchManager = GCTouchManager::create(false);
    addChild(touchManager, 99999999);
    return true;
}

void PopUp::update(float dt)
{
    std::size_t index = 0;
    while (index < tasks.size()) {
        // Moved out while it runs: a task may append to the list, which can move the others.
        Task task = std::move(tasks[index]);
        if (task(dt, false)) {
            // The index stays put because the next task has moved into this slot. The size is read
            // again on each turn, so a task appended during the pass also runs in it.
            tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            tasks[index] = std::move(task);
            ++index;
        }
    }
}

void PopUp::setManager(PopUpManager* managerIn)
{
    manager = managerIn;
}

void PopUp::setOnPopped(std::function<void()> callback)
{
    onPoppedCallback = std::move(callback);
}

void PopUp::onPopped()
{
    if (onPoppedCallback)
        onPoppedCallback();
    manager = nullptr;
}

void PopUp::setOnRemoved(std::function<void()> callback)
{
    onRemovedCallback = std::move(callback);
}

void PopUp::onRemoved()
{
    if (onRemovedCallback)
        onRemovedCallback();
}

void PopUp::setActive(bool activeIn)
{
    active = activeIn;
    if (touchManager == nullptr)
        return;
    touchManager->setActive(activeIn);
    if (activeIn && GCTouchManager::isControllerActive())
        touchManager->doTouchBegan(true, getName());
}

void PopUp::releaseButtons() {}

bool PopUp::takesPressAt(const engine::Node* node)
{
    for (const engine::Node* each = node; each != nullptr; each = each->getParent()) {
        // The walk goes on past a pop-up that is not stacked: a carousel page leaves the decision
        // to the pop-up that holds it.
        const auto* popUp = dynamic_cast<const PopUp*>(each);
        if (popUp != nullptr && popUp->stacked && !popUp->active)
            return false;
    }
    return true;
}

void PopUp::onShown() {}

void PopUp::setAlpha(float alphaIn)
{
    alpha = alphaIn;
}

SkinType PopUp::getSkinType() const
{
    return skinType;
}

void PopUp::addTask(Task task)
{
    if (task)
        tasks.push_back(std::move(task));
}

void PopUp::setBackdropColor(const engine::Color3B& color)
{
    backdropColor = color;
    hasBackdropColor = true;
}
