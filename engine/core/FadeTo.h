#pragma once

#include <cstdint>

#include "engine/core/ActionInterval.h"

namespace engine {

// Moves the target's opacity from its value at start to a final value. Only FadeIn and
// FadeOut are made; they choose the final value when they start.
class FadeTo : public ActionInterval {
public:
    ~FadeTo() override;

    void update(float t) override;

    std::uint8_t getToOpacity() const { return _toOpacity; }
    std::uint8_t getFromOpacity() const { return _fromOpacity; }
    // The fade this one was made from by reverse. Held, so that starting this fade after
    // the other is gone stays safe.
    void setReverseAction(FadeTo* action);

protected:
    FadeTo() = default;
    // Interval start, then the final value (the linked fade's starting opacity when it has
    // started on a node, else defaultTo) and the target's present opacity.
    void startFade(Node* target, std::uint8_t defaultTo);

    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;
    bool _hasFromOpacity = false;
    FadeTo* _reverseAction = nullptr;
};

} // namespace engine
