#pragma once

namespace engine::ui {

class LayoutParameter;

// What a layout manager asks of whatever it places: the parameter of the layout kind in use.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

} // namespace engine::ui
