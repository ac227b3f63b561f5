#pragma once

#include "engine/base/Ref.h"
#include "engine/core/Clonable.h"

namespace engine {

// One image region that a sprite can show. So far only its identity and copying exist: the
// texture, rectangle, rotation, offset and polygon information come with the sprite code.
class SpriteFrame : public Ref, public Clonable {
public:
    static SpriteFrame* create();
    ~SpriteFrame() override;

    SpriteFrame* clone() const override;

protected:
    SpriteFrame() = default;
};

} // namespace engine
