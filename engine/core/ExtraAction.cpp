#include "engine/core/ExtraAction.h"

#include <new>

namespace engine {

ExtraAction* ExtraAction::create() {
    auto* result = new (std::nothrow) ExtraAction();
    if (result != nullptr) {
        result->autorelease();
    }
    return result;
}

ExtraAction::~ExtraAction() = default;

ExtraAction* ExtraAction::clone() const {
    return create();
}

ExtraAction* ExtraAction::reverse() const {
    return create();
}

void ExtraAction::step(float) {}

void ExtraAction::update(float) {}

} // namespace engine
