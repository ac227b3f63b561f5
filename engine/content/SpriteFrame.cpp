#include "engine/content/SpriteFrame.h"

#include <new>

namespace engine {

SpriteFrame* SpriteFrame::create() {
    auto* result = new (std::nothrow) SpriteFrame();
    if (result != nullptr) {
        result->autorelease();
    }
    return result;
}

SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::clone() const {
    return create();
}

} // namespace engine
