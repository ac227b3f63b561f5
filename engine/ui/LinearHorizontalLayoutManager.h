#pragma once

#include "engine/ui/LayoutManager.h"

namespace engine::ui {

// Lines the children up from the left, each after the previous one and its margins.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static LinearHorizontalLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    LinearHorizontalLayoutManager() = default;
};

} // namespace engine::ui
