#pragma once

#include "engine/core/Action.h"

namespace engine {

// An action that knows how long it runs.
class FiniteTimeAction : public Action {
public:
    ~FiniteTimeAction() override;

    // Seconds.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace engine
