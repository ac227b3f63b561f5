#pragma once

#include "engine/core/FiniteTimeAction.h"

namespace engine {

// An action of no duration that does nothing: the filler that pairs a lone action in a
// sequence.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();
    ~ExtraAction() override;

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float t) override;

protected:
    ExtraAction() = default;
};

} // namespace engine
