#pragma once

#include "engine/ui/LayoutManager.h"

namespace engine::ui {

// Stacks the children from the top down, each below the previous one and its margins.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static LinearVerticalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearVerticalLayoutManager() = default;
};

} // namespace engine::ui
