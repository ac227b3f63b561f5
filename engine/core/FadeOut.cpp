#include "engine/core/FadeOut.h"

#include <new>

#include "engine/core/FadeIn.h"

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* result = new (std::nothrow) FadeOut();
    if (result == nullptr) {
        return nullptr;
    }
    result->initWithDuration(duration);
    result->autorelease();
    return result;
}

FadeOut::~FadeOut() = default;

FadeOut* FadeOut::clone() const {
    return create(_duration);
}

FadeTo* FadeOut::reverse() const {
    FadeIn* result = FadeIn::create(_duration);
    if (result != nullptr) {
        result->setReverseAction(const_cast<FadeOut*>(this));
    }
    return result;
}

void FadeOut::startWithTarget(Node* target) {
    startFade(target, 0);
}

} // namespace engine
