/*
 * Keeps a node's components by name and passes the node's update, entry and exit on to them.
 * Adding takes a reference and sets the owner; removing undoes both after onRemove has run. The
 * three broadcasts share forEachComponent, which tolerates changes to the container from inside
 * the calls.
 */
#include "engine/scene/ComponentContainer.h"

#include "engine/base/RefVector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace engine {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner)
{
    _components.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer()
{
    // The owner empties the container before deleting it; anything left is only let go.
    for (auto& entry : _components) {
        // Clearing the owner first matters for a component that others still hold, as it would
        // otherwise point to a dead node.
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

Component* ComponentContainer::get(const std::string& name) const
{
    auto found = _components.find(name);
    return found == _components.end() ? nullptr : found->second;
}

bool ComponentContainer::add(Component* component)
{
    if (component == nullptr) {
        return false;
    }
    std::string key = component->getName();
    // A component without a name is stored under the empty string, so only one such component
    // fits.
    if (_components.count(key) != 0) {
        return false;
    }
    _components.emplace(key, component);
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name)
{
    auto found = _components.find(name);
    if (found == _components.end()) {
        return false;
    }
    Component* component = found->second;
    // Erased before onRemove, so the hook no longer finds the component under its name and may add
    // another there. The name may be the component's own string, so it isn't read after the
    // release.
    _components.erase(found);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component)
{
    // The identity check stops a component that was never added from removing another one with the
    // same name.
    return component != nullptr && get(component->getName()) == component && remove(component->getName());
}

void ComponentContainer::removeAll()
{
    if (_components.empty()) {
        return;
    }
    // Taken out first so that a component's onRemove meets a consistent, empty container.
    std::unordered_map<std::string, Component*> removed;
    removed.swap(_components);
    for (auto& entry : removed) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    // Reached only if there was something to remove; taking components out one by one does not
    // stop the update.
    if (_owner != nullptr) {
        _owner->unscheduleUpdate();
    }
}

template <class Call>
void ComponentContainer::forEachComponent(Call call)
{
    // Components may add or remove components while being called: walk a retained snapshot
    // and skip any that have left the container meanwhile.
    RefVector<Component> snapshot(_components.size());
    for (auto& entry : _components) {
        snapshot.pushBack(entry.second);
    }
    for (Component* component : snapshot) {
        // Comparing pointers also skips a component whose name now belongs to a replacement.
        if (get(component->getName()) == component) {
            call(component);
        }
    }
}

void ComponentContainer::visit(float dt)
{
    if (_components.empty()) {
        return;
    }
    // An update may drop the last outside reference to the owner, which would delete this
    // container in the middle of the walk.
    if (_owner != nullptr) {
        _owner->retain();
    }
    forEachComponent([dt](Component* component) { component->update(dt); });
    if (_owner != nullptr) {
        _owner->release();
    }
}

void ComponentContainer::onEnter()
{
    forEachComponent([](Component* component) { component->onEnter(); });
}

void ComponentContainer::onExit()
{
    forEachComponent([](Component* component) { component->onExit(); });
}

} // namespace engine
