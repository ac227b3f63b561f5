#include "engine/core/FadeTo.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

FadeTo::~FadeTo() {
    if (_reverseAction != nullptr) {
        _reverseAction->release();
    }
}

void FadeTo::setReverseAction(FadeTo* action) {
    assignRetained(_reverseAction, action);
}

void FadeTo::startFade(Node* target, std::uint8_t defaultTo) {
    ActionInterval::startWithTarget(target);
    bool linked = _reverseAction != nullptr && _reverseAction->_hasFromOpacity;
    _toOpacity = linked ? _reverseAction->_fromOpacity : defaultTo;
    if (target != nullptr) {
        _fromOpacity = target->getOpacity();
        _hasFromOpacity = true;
    }
}

void FadeTo::update(float t) {
    if (_target == nullptr) {
        return;
    }
    float difference = static_cast<float>(_toOpacity) - static_cast<float>(_fromOpacity);
    float opacity = std::fmaf(difference, t, static_cast<float>(_fromOpacity));
    _target->setOpacity(static_cast<std::uint8_t>(static_cast<int>(opacity)));
}

} // namespace engine
