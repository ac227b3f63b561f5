#include "engine/core/FadeIn.h"

#include <new>

#include "engine/core/FadeOut.h"

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* result = new (std::nothrow) FadeIn();
    if (result == nullptr) {
        return nullptr;
    }
    result->initWithDuration(duration);
    result->autorelease();
    return result;
}

FadeIn::~FadeIn() = default;

FadeIn* FadeIn::clone() const {
    return create(_duration);
}

FadeTo* FadeIn::reverse() const {
    FadeOut* result = FadeOut::create(_duration);
    if (result != nullptr) {
        result->setReverseAction(const_cast<FadeIn*>(this));
    }
    return result;
}

void FadeIn::startWithTarget(Node* target) {
    startFade(target, 255);
}

} // namespace engine
