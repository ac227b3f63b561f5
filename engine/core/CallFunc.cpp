/*
 * Wraps a function object in an instant action: update runs the base step and then execute, which
 * calls the function if there is one.
 */
#include "engine/core/CallFunc.h"

#include <new>

namespace engine {

CallFunc* CallFunc::create(const std::function<void()>& function) {
    auto* result = new (std::nothrow) CallFunc();
    if (result == nullptr) {
        return nullptr;
    }
    result->_function = function;
    result->autorelease();
    return result;
}

CallFunc::~CallFunc() = default;

CallFunc* CallFunc::clone() const {
    return create(_function);
}

CallFunc* CallFunc::reverse() const {
    // A call has no backward form, so the reverse makes the same call.
    return clone();
}

void CallFunc::update(float t) {
    ActionInstant::update(t);
    execute();
}

void CallFunc::execute() {
    if (_function) {
        _function();
    }
}

} // namespace engine
