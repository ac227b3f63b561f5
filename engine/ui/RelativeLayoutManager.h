#pragma once

#include "engine/base/RefVector.h"
#include "engine/base/Vec2.h"
#include "engine/ui/LayoutManager.h"

namespace engine::ui {

class RelativeLayoutParameter;
class Widget;

// Places each child against the parent's edges or against a named sibling. A child whose
// sibling is not placed yet waits for a later pass, so the child order does not matter.
class RelativeLayoutManager : public LayoutManager {
public:
    // Autoreleased.
    static RelativeLayoutManager* create();

    void doLayout(LayoutProtocol* layout) override;

private:
    RelativeLayoutManager() = default;

    void collectWidgets(LayoutProtocol* layout);
    Widget* findRelativeWidget(RelativeLayoutParameter* parameter);
    bool placeByAlign(LayoutProtocol* layout, Widget* widget, RelativeLayoutParameter* parameter);
    void applyMargin(RelativeLayoutParameter* parameter);

    RefVector<Widget> _widgets;
    Vec2 _finalPosition;
};

} // namespace engine::ui
