#pragma once

#include "engine/core/FadeTo.h"

namespace engine {

// Fades the target out to transparent, or back to the opacity the fade it was reversed from started at.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    ~FadeOut() override;

    FadeOut* clone() const override;
    // A FadeIn of the same duration that returns to this fade's starting opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;
};

} // namespace engine
