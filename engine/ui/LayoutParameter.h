#pragma once

#include "engine/base/Ref.h"
#include "engine/ui/Margin.h"

namespace engine::ui {

// How a widget wants to be placed by the layout of one kind. A widget keeps one parameter per
// kind; this base carries only the kind and copying, the layout managers add their fields.
class LayoutParameter : public Ref {
public:
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    // Autoreleased.
    static LayoutParameter* create();

    ~LayoutParameter() override;

    Type getLayoutType() const { return _layoutParameterType; }
    Type getParameterType() const { return _layoutParameterType; }
    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }

    // A new autoreleased parameter of the same kind and values.
    virtual LayoutParameter* clone();
    virtual LayoutParameter* createEmptyClone();
    virtual void copyProperties(LayoutParameter* model);

protected:
    LayoutParameter() = default;

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

} // namespace engine::ui
