#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

// Files listeners by listener ID and delivers events to them. Fixed-priority listeners run in
// ascending priority, the negative ones before and the positive ones after the scene-graph
// listeners, which run in the reverse of drawing order (the node drawn on top first).
//
// Changes made while a dispatch runs are deferred: additions wait for the end of the outermost
// dispatch, removals unregister at once (so later steps skip the listener) and leave the
// listener in its list until then. The dispatcher holds one reference on every listener it
// files; nodes are never retained.
//
// Main thread only; callbacks may re-enter it.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is bound to node and ordered by where node is drawn. A listener whose node
    // is not running starts paused and resumes with the node. Unavailable listeners and a null
    // node are refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is reserved for scene-graph listeners and is refused here.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registered at fixed priority 1. The listener comes back either way; an unavailable one
    // unregistered.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForListenerID(const std::string& listenerID);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Leaves the listeners of the internal IDs alone.
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // The node's place in the drawing order may have changed: its listeners (and those of its
    // subtree) are re-sorted before the next dispatch.
    void markNodeDirty(Node* node);

    // A disabled dispatcher drops every event. Dispatchers start disabled.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    bool isDispatching() const { return _inDispatch > 0; }

    // The event is not retained; it may live on the caller's stack.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // For inspection: whether any listener is filed under the ID.
    bool hasEventListener(const std::string& listenerID) const;

protected:
    class EventListenerVector;

    enum DirtyFlag : int { NONE = 0, FIXED_PRIORITY = 1, SCENE_GRAPH_PRIORITY = 2 };

    // Returns true when delivery must stop.
    using Step = std::function<bool(EventListener*)>;

    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void setDirty(const std::string& listenerID, int flag);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    bool removeListenerFromList(std::vector<EventListener*>* listeners, EventListener* listener);
    void removeListenerFromPendingAdditions(EventListener* listener);
    // The target's own listeners only, those waiting to be added included.
    void setListenersPausedForTarget(Node* target, bool paused);

    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const std::string& listenerID);
    void sortEventListenersOfFixedPriority(const std::string& listenerID);
    void sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode);
    void visitTarget(Node* node, bool isRootNode);

    void dispatchTouchEvent(EventTouch* event);
    void dispatchEventToListeners(EventListenerVector* listeners, const Step& step);
    void dispatchTouchEventToListeners(EventListenerVector* listeners, const Step& step);
    bool dispatchToSceneGraphPerCamera(EventListenerVector* listeners, const Step& step);
    bool takesPart(const EventListener* listener) const;

    // The flush: applies what changed while the outermost dispatch ran. Listeners it lets go
    // are released last, once the containers are consistent again.
    void updateListeners(Event* event);
    void cleanUnregisteredListeners(std::vector<EventListener*>* listeners, std::vector<EventListener*>& released);
    void cleanToRemovedListeners(std::vector<EventListener*>& released);

private:
    std::unordered_map<std::string, EventListenerVector*> _listenerMap;
    std::unordered_map<std::string, int> _priorityDirtyFlagMap;
    std::unordered_map<Node*, std::vector<EventListener*>*> _nodeListenersMap;
    std::unordered_map<Node*, int> _nodePriorityMap;
    std::unordered_map<float, std::vector<Node*>> _globalZOrderNodeMap;
    std::vector<EventListener*> _toAddedListeners;
    std::vector<EventListener*> _toRemovedListeners;
    std::set<Node*> _dirtyNodes;
    int _inDispatch = 0;
    bool _isEnabled = false;
    int _nodePriorityIndex = 0;
    std::set<std::string> _internalCustomListenerIDs;
};

} // namespace engine
