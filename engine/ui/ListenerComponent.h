#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine {
class Event;
class EventListenerTouchAllAtOnce;
class Node;
class Touch;
} // namespace engine

namespace engine::ui {

// Makes one renderer of a rich text a link: a touch that ends inside the renderer opens the
// link's address. Touches are only watched, never claimed.
class ListenerComponent : public Component {
public:
    static const char* const COMPONENT_NAME;

    using Handler = std::function<void(const std::string& url)>;

    // Autoreleased; the owner is not retained.
    static ListenerComponent* create(Node* owner, const std::string& url, Handler handler);

    ~ListenerComponent() override;

    const std::string& getUrl() const { return _url; }
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);

private:
    ListenerComponent(Node* owner, const std::string& url, Handler handler);

    std::string _url;
    Handler _handler;
    EventListenerTouchAllAtOnce* _touchListener = nullptr;
};

} // namespace engine::ui
