/*
 * Builds a node the size of the window and gives its input hooks neutral bodies, so that a
 * subclass overrides just the ones it needs.
 */
#include "engine/scene/Layer.h"

#include <new>

#include "engine/base/StringUtils.h"
#include "engine/core/Director.h"

namespace engine {

Layer* Layer::create()
{
    Layer* layer = new (std::nothrow) Layer();
    if (layer == nullptr) {
        return nullptr;
    }
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Layer::Layer()
{
    _positionByCorner = true;
    // The call names Node because virtual dispatch in a constructor would not reach a subclass
    // anyway.
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

bool Layer::init()
{
    // The size is read once here, so a window resized later does not change the layer by itself.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

bool Layer::onTouchBegan(Touch*, Event*)
{
    // Returning true claims the touch, so a subclass that wants to let some touches pass has to
    // override this.
    return true;
}

void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onAcceleration(Acceleration*, Event*) {}
void Layer::onKeyPressed(int, Event*) {}
void Layer::onKeyReleased(int, Event*) {}

} // namespace engine
