#pragma once

#include "engine/core/FadeTo.h"

namespace engine {

// Fades the target to full opacity, or back to the opacity the fade it was reversed from started at.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    ~FadeIn() override;

    FadeIn* clone() const override;
    // A FadeOut of the same duration that returns to this fade's starting opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;
};

} // namespace engine
