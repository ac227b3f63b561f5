#pragma once

#include "engine/base/RefVector.h"
#include "engine/base/Size.h"

namespace engine {
class Node;
}

namespace engine::ui {

class LayoutManager;

// What a layout manager reads of the container it arranges.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;

    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const RefVector<Node>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

} // namespace engine::ui
