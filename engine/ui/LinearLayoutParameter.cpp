/*
 * Adds gravity to the creation and copying of the base parameter, so that a clone made through the
 * base class keeps its linear type.
 */
#include "engine/ui/LinearLayoutParameter.h"

#include <new>

namespace engine::ui {

LinearLayoutParameter* LinearLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* LinearLayoutParameter::createEmptyClone()
{
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A null model or one of another type leaves the gravity unchanged.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        _linearGravity = linear->_linearGravity;
    }
}

} // namespace engine::ui
