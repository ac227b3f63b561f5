#pragma once

#include <string>
#include <unordered_map>

namespace engine {

class Component;
class Node;

// The components of one node, keyed by name, each holding one reference. Made by the node's
// first addComponent and owned by the node.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, leaving the component untouched, when the name is taken.
    bool add(Component* component);
    bool remove(const std::string& name);
    bool remove(Component* component);
    // Also stops the owner's per-frame update.
    void removeAll();
    bool isEmpty() const { return _components.empty(); }

    // A component that another one removes during these calls is skipped from then on.
    void visit(float dt);
    void onEnter();
    void onExit();

private:
    template <class Call>
    void forEachComponent(Call call);

    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

} // namespace engine
