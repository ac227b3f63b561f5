#pragma once

#include "engine/base/Color4B.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

struct Color3B;

// A full-window curtain of one colour fades in over the outgoing scene, the scenes swap
// behind it, and it fades out over the incoming one; each half takes half the duration.
class TransitionFade : public TransitionScene {
public:
    // The curtain's tag among the transition's children.
    static constexpr int kCurtainTag = static_cast<int>(0xFADEFADEu);

    static TransitionFade* create(float duration, Scene* inScene, const Color3B& color);

    ~TransitionFade() override;

    void onEnter() override;
    void onExit() override;

    // Its alpha is always 0: the curtain's opacity comes only from the fade.
    const Color4B& getCurtainColor() const { return _color; }

protected:
    TransitionFade() = default;

private:
    Color4B _color;
};

} // namespace engine
