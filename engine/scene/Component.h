#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

// A named piece of behaviour attached to a node (its owner): it receives the owner's
// per-frame update, entry and exit. The name is the key in the owner's container, so it
// must be set before the component is added.
class Component : public Ref {
public:
    // Autoreleased, or null when init fails.
    static Component* create();

    ~Component() override;

    virtual bool init() { return true; }
    // Kept for subclasses; the container updates disabled components too.
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual void setOwner(Node* owner) { _owner = owner; }
    virtual void update(float) {}
    virtual bool serialize(void*) { return true; }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

    bool isEnabled() const { return _enabled; }
    const std::string& getName() const { return _name; }
    Node* getOwner() const { return _owner; }

protected:
    Component();

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
    int _scriptKind = 0;
};

} // namespace engine
