/*
 * Carries the gravity that the linear layout managers read next to the margins.
 */
#pragma once

#include "engine/ui/LayoutParameter.h"

namespace engine::ui {

// Margins and gravity of a widget in a vertical or horizontal layout.
class LinearLayoutParameter : public LayoutParameter {
public:
    // The horizontal manager acts on BOTTOM and CENTER_VERTICAL, the vertical one on RIGHT and
    // CENTER_HORIZONTAL. Other values fall back to top and left respectively.
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    // Autoreleased.
    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createEmptyClone() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    // The base starts as NONE, so the kind has to be set here.
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    LinearGravity _linearGravity = LinearGravity::NONE;
};

} // namespace engine::ui
