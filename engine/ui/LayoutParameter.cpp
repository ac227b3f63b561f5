/*
 * Creates and copies the basic parameter, with cloning split in two so that a subclass overrides
 * the steps and not clone itself.
 */
#include "engine/ui/LayoutParameter.h"

#include <new>

namespace engine::ui {

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter::~LayoutParameter() = default;

LayoutParameter* LayoutParameter::clone()
{
    // The virtual call picks the concrete type, and copyProperties then fills in the fields that
    // type knows about.
    LayoutParameter* copy = createEmptyClone();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

LayoutParameter* LayoutParameter::createEmptyClone()
{
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model != nullptr) {
        _layoutParameterType = model->_layoutParameterType;
        _margin = model->_margin;
    }
}

} // namespace engine::ui
