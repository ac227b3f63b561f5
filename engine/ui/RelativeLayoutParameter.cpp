/*
 * Makes relative layout parameters and copies them: createEmptyClone gives a blank one of this
 * type for copyProperties to fill.
 */
#include "engine/ui/RelativeLayoutParameter.h"

#include <new>

namespace engine::ui {

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

LayoutParameter* RelativeLayoutParameter::createEmptyClone()
{
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another type hands over only what the base class copies. The placed flag is not
    // copied either way.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace engine::ui
