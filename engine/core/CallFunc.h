#pragma once

#include <functional>

#include "engine/core/ActionInstant.h"

namespace engine {

// Calls a function once, when its single step runs.
class CallFunc : public ActionInstant {
public:
    // An empty function is allowed; executing it does nothing.
    static CallFunc* create(const std::function<void()>& function);
    ~CallFunc() override;

    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;
    virtual void execute();

protected:
    CallFunc() = default;

    std::function<void()> _function;
};

} // namespace engine
