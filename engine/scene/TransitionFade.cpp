#include "engine/scene/TransitionFade.h"

#include <new>

#include "engine/base/Color3B.h"
#include "engine/core/CallFunc.h"
#include "engine/core/FadeIn.h"
#include "engine/core/FadeOut.h"
#include "engine/core/Sequence.h"
#include "engine/scene/LayerColor.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* inScene, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition == nullptr) {
        return nullptr;
    }
    transition->initWithDuration(duration, inScene);
    transition->_color = Color4B(color.r, color.g, color.b, 0);
    transition->autorelease();
    return transition;
}

TransitionFade::~TransitionFade() = default;

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();
    LayerColor* curtain = LayerColor::createWithColor(_color);
    _inScene->setVisible(false);
    addChild(curtain, 2, kCurtainTag);
    Node* added = getChildByTag(kCurtainTag);
    if (added == nullptr) {
        return;
    }
    const float half = _duration / 2.0f;
    added->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // With cleanup: a fade left before its end would otherwise stay in the action manager,
    // which holds the curtain while the curtain holds it and the scheduler, so none is freed.
    removeChildByTag(kCurtainTag, true);
}

} // namespace engine
