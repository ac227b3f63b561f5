/*
 * Ties a touch listener to an owner node and passes the stored address to a handler when a touch
 * ends within the owner's content rectangle. The constructor registers the listener and the
 * destructor unregisters it, so the callback's captured pointer lives as long as the registration.
 */
#include "engine/ui/ListenerComponent.h"

#include <new>

#include "engine/base/Rect.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/scene/Node.h"

namespace engine::ui {

const char* const ListenerComponent::COMPONENT_NAME = "engine_ui_UIRichText_ListenerComponent";

ListenerComponent* ListenerComponent::create(Node* owner, const std::string& url, Handler handler)
{
    auto* component = new (std::nothrow) ListenerComponent(owner, url, std::move(handler));
    if (component != nullptr) {
        component->autorelease();
    }
    return component;
}

ListenerComponent::ListenerComponent(Node* owner, const std::string& url, Handler handler)
    : _url(url), _handler(std::move(handler))
{
    setOwner(owner);
    setName(COMPONENT_NAME);
    _touchListener = EventListenerTouchAllAtOnce::create();
    _touchListener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesEnded(touches, event);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, owner);
    // This reference keeps the pointer valid for the destructor, even if the dispatcher has
    // dropped the listener by then.
    _touchListener->retain();
}

ListenerComponent::~ListenerComponent()
{
    Director::getInstance()->getEventDispatcher()->removeEventListener(_touchListener);
    _touchListener->release();
}

void ListenerComponent::onTouchesEnded(const std::vector<Touch*>& touches, Event*)
{
    Node* owner = getOwner();
    if (owner == nullptr) {
        return;
    }
    for (Touch* touch : touches) {
        const Size& size = owner->getContentSize();
        const Rect bounds(0.0f, 0.0f, size.width, size.height);
        // The test is in the owner's local space, where the rectangle starts at 0,0. Two touches
        // ending inside call the handler twice.
        if (bounds.containsPoint(owner->touchToLocal(touch)) && _handler) {
            _handler(_url);
        }
    }
}

} // namespace engine::ui
