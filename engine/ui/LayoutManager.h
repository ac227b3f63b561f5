#pragma once

#include "engine/base/Ref.h"

namespace engine::ui {

class LayoutProtocol;

// Places the widget children of a layout for one pass.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

} // namespace engine::ui
