/*
 * Files listeners under string IDs, keeps them in delivery order and runs their callbacks. A
 * registration takes one reference and marks its ID for sorting; the next dispatch of that ID
 * sorts, then calls negative fixed priorities, scene-graph listeners from the topmost node down,
 * and positive priorities. While a dispatch runs, additions wait aside and removed listeners stay
 * listed but unregistered, so the lists being walked neither gain nor lose entries. The outermost
 * dispatch settles both in updateListeners. Scene-graph order comes from walking the running scene
 * of the Director.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListener.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Starting capacities, not limits: the vectors grow past them when needed.
constexpr std::size_t LIST_ROOM = 100;
constexpr std::size_t PENDING_ROOM = 50;

// Counts one running dispatch for as long as it runs, also when a callback throws.
class DispatchDepth {
public:
    // Nested dispatches share the dispatcher's counter: it is 1 in the outermost dispatch and 2 in
    // one started from a callback. Additions, removals and the flush decide by it whether the
    // lists may change.
    explicit DispatchDepth(int& depth) : _depth(depth) { ++_depth; }
    ~DispatchDepth() { --_depth; }
    DispatchDepth(const DispatchDepth&) = delete;
    DispatchDepth& operator=(const DispatchDepth&) = delete;

private:
    int& _depth;
};

// Takes out one entry and keeps the order of the rest. A listener removed and registered again
// within one dispatch can be listed twice, and it is the older entry, nearer the front, that goes.
template <class T>
bool eraseFirst(std::vector<T*>& items, T* item)
{
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) {
        return false;
    }
    items.erase(it);
    return true;
}

template <class T>
bool contains(const std::vector<T*>& items, const T* item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Gives back one reference per entry, so a listener must be collected exactly as often as the
// dispatcher holds it.
void releaseAll(const std::vector<EventListener*>& listeners)
{
    for (EventListener* listener : listeners) {
        listener->release();
    }
}

// Runs the one-by-one listener's callback for this phase of the touch; true when the listener
// claims (or claimed earlier) the touch.
bool offerTouch(const EventDispatcher* dispatcher, EventListenerTouchOneByOne* listener, Touch* touch,
                EventTouch* event, EventTouch::EventCode code)
{
    // A claim is made only in the began phase. A listener without a began callback therefore gets
    // none here, and the later phases pass it by.
    if (code == EventTouch::EventCode::BEGAN) {
        if (!listener->onTouchBegan) {
            return false;
        }
        const bool claims = listener->onTouchBegan(touch, event);
        // A listener that removed itself in its began callback keeps no claim.
        if (claims && listener->isRegisteredWith(dispatcher)) {
            listener->claim(touch);
        }
        return claims;
    }
    if (!listener->hasClaimed(touch)) {
        return false;
    }
    // A claimed touch returns true below even when the callback for its phase is unset, so a
    // swallowing listener goes on keeping it from the others.
    switch (code) {
    case EventTouch::EventCode::MOVED:
        if (listener->onTouchMoved) {
            listener->onTouchMoved(touch, event);
        }
        break;
    case EventTouch::EventCode::ENDED:
    case EventTouch::EventCode::CANCELLED: {
        auto& callback = code == EventTouch::EventCode::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
        if (callback) {
            callback(touch, event);
        }
        // The claim holds through the ended or cancelled callback and is dropped only after it,
        // and only if the callback left the listener registered here.
        if (listener->isRegisteredWith(dispatcher)) {
            listener->dropClaim(touch);
        }
        break;
    }
    default:
        break;
    }
    return true;
}

void callTouchesCallback(EventListenerTouchAllAtOnce* listener, const std::vector<Touch*>& touches, EventTouch* event,
                         EventTouch::EventCode code)
{
    // Stays null for a code outside the four cases, and an unset callback tests false, so neither
    // leads to a call.
    const EventListenerTouchAllAtOnce::TouchesCallback* callback = nullptr;
    switch (code) {
    case EventTouch::EventCode::BEGAN:
        callback = &listener->onTouchesBegan;
        break;
    case EventTouch::EventCode::MOVED:
        callback = &listener->onTouchesMoved;
        break;
    case EventTouch::EventCode::ENDED:
        callback = &listener->onTouchesEnded;
        break;
    case EventTouch::EventCode::CANCELLED:
        callback = &listener->onTouchesCancelled;
        break;
    }
    if (callback != nullptr && *callback) {
        (*callback)(touches, event);
    }
}

} // namespace

// The listeners of one ID: fixed priorities in one list, scene-graph listeners in the other.
class EventDispatcher::EventListenerVector {
public:
    EventListenerVector() = default;
    // Deletes the vectors without releasing the listeners in them; whoever deletes a record must
    // already have dealt with those references.
    ~EventListenerVector()
    {
        delete fixedListeners;
        delete sceneGraphListeners;
    }
    EventListenerVector(const EventListenerVector&) = delete;
    EventListenerVector& operator=(const EventListenerVector&) = delete;

    // Removed listeners that still await the flush count as present, which keeps a record from
    // being deleted while a dispatch walks it.
    bool empty() const
    {
        return (fixedListeners == nullptr || fixedListeners->empty()) &&
               (sceneGraphListeners == nullptr || sceneGraphListeners->empty());
    }

    void push_back(EventListener* listener)
    {
        // Priority 0 is the mark of a scene-graph listener. Binding a reference to the member
        // pointer lets the list created below be stored in the record itself.
        std::vector<EventListener*>*& list =
            listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
        if (list == nullptr) {
            list = new std::vector<EventListener*>();
            list->reserve(LIST_ROOM);
        }
        list->push_back(listener);
    }

    // Leaves the record in place even when both lists are gone; taking it out of the map is up to
    // the caller.
    void deleteEmptyLists()
    {
        if (fixedListeners != nullptr && fixedListeners->empty()) {
            delete fixedListeners;
            fixedListeners = nullptr;
        }
        if (sceneGraphListeners != nullptr && sceneGraphListeners->empty()) {
            delete sceneGraphListeners;
            sceneGraphListeners = nullptr;
        }
    }

    std::vector<EventListener*>* fixedListeners = nullptr;
    std::vector<EventListener*>* sceneGraphListeners = nullptr;
    // After a sort, the number of leading fixed listeners with a negative priority.
    int64_t gt0Index = 0;
};

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(PENDING_ROOM);
    _toRemovedListeners.reserve(PENDING_ROOM);
    // Listeners under these IDs survive removeAllEventListeners.
    _internalCustomListenerIDs.insert("event_come_to_foreground");
    _internalCustomListenerIDs.insert("event_come_to_background");
    _internalCustomListenerIDs.insert("event_renderer_recreated");
}

EventDispatcher::~EventDispatcher()
{
    // Emptied first so that removeAllEventListeners spares no ID and the protected listeners give
    // back their references too.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    for (auto& entry : _listenerMap) {
        delete entry.second;
    }
    for (auto& entry : _nodeListenersMap) {
        delete entry.second;
    }
}

// ---- registration ----

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (listener == nullptr || node == nullptr || !listener->checkAvailable()) {
        return;
    }
    // Node and priority must be set before the listener is filed: priority 0 chooses the
    // scene-graph list, and the node is read when the two are associated.
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->addRegisteredDispatcher(this);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // Priority 0 is refused because it would file the listener as a scene-graph one, and
    // forceAddEventListener would then use its null node.
    if (listener == nullptr || fixedPriority == 0 || !listener->checkAvailable()) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->addRegisteredDispatcher(this);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener != nullptr && listener->checkAvailable()) {
        // Priority 1 puts the callback after the negative priorities and the scene-graph
        // listeners. The listener is returned whether or not it was registered.
        addEventListenerWithFixedPriority(listener, 1);
    }
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // A running dispatch may be walking the very list this listener belongs in, so the addition
    // waits for the flush.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    // The one registration reference, taken on both paths. The flush files a waiting listener
    // without retaining it again, and each way of removing it gives this reference back.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const std::string& listenerID = listener->getListenerID();
    // The map lookup inserts a null record for a new ID, and the reference lets the next lines
    // fill it in place.
    EventListenerVector*& record = _listenerMap[listenerID];
    if (record == nullptr) {
        record = new EventListenerVector();
    }
    record->push_back(listener);

    // Fixed-priority listeners have no node, so the association and the running check below are
    // for scene-graph listeners alone.
    if (listener->getFixedPriority() != 0) {
        setDirty(listenerID, FIXED_PRIORITY);
        return;
    }
    setDirty(listenerID, SCENE_GRAPH_PRIORITY);
    Node* node = listener->getAssociatedNode();
    associateNodeAndEventListener(node, listener);
    // A listener on a node that is not running starts paused and receives nothing until
    // resumeEventListenersForTarget is called for that node.
    if (!node->isRunning()) {
        listener->setPaused(true);
    }
}

void EventDispatcher::setDirty(const std::string& listenerID, int flag)
{
    // Or-ed in, so marking one kind keeps a sort still owed to the other.
    _priorityDirtyFlagMap[listenerID] |= flag;
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    std::vector<EventListener*>*& listeners = _nodeListenersMap[node];
    if (listeners == nullptr) {
        listeners = new std::vector<EventListener*>();
    }
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto it = _nodeListenersMap.find(node);
    if (it == _nodeListenersMap.end()) {
        return;
    }
    eraseFirst(*it->second, listener);
    // A node stays in the map only while it has listeners. markNodeDirty and visitTarget rely on
    // this, taking the mere presence of the key to mean that there are some.
    if (it->second->empty()) {
        delete it->second;
        _nodeListenersMap.erase(it);
    }
}

// ---- removal ----

bool EventDispatcher::removeListenerFromList(std::vector<EventListener*>* listeners, EventListener* listener)
{
    if (listeners == nullptr) {
        return false;
    }
    auto it = std::find(listeners->begin(), listeners->end(), listener);
    if (it == listeners->end()) {
        return false;
    }
    // Keeps the listener alive through the steps below, whatever the caller holds. Outside a
    // dispatch this reference is given back at once; the registration reference is the caller's to
    // release.
    listener->retain();
    listener->removeRegisteredDispatcher(this);
    if (Node* node = listener->getAssociatedNode()) {
        dissociateNodeAndEventListener(node, listener);
        listener->setAssociatedNode(nullptr);
    }
    // Erasing during a dispatch would shift entries under the walk. The listener stays listed
    // instead, and takesPart passes it over because it is no longer registered.
    if (_inDispatch == 0) {
        listeners->erase(it);
        listener->release();
    } else {
        // The reference just taken now belongs to the pending removals.
        _toRemovedListeners.push_back(listener);
    }
    return true;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr || contains(_toRemovedListeners, listener)) {
        return;
    }
    bool found = false;
    // Tries the records one after another and stops at the first that holds the listener, looking
    // in its scene-graph list before its fixed one.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        EventListenerVector* record = it->second;
        if (removeListenerFromList(record->sceneGraphListeners, listener)) {
            found = true;
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
        } else if (removeListenerFromList(record->fixedListeners, listener)) {
            found = true;
            setDirty(listener->getListenerID(), FIXED_PRIORITY);
        }
        // Outside a dispatch the last listener takes its record and dirty flag with it. During one
        // the removed entry is still listed, so the record a walk is using survives.
        if (record->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete record;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
        if (found) {
            break;
        }
    }
    if (found) {
        // The registration reference goes last, since the listener's ID is still read above.
        // During a dispatch the pending removals hold their own reference, so the listener lives
        // on until the flush.
        listener->release();
        return;
    }
    removeListenerFromPendingAdditions(listener);
}

void EventDispatcher::removeListenerFromPendingAdditions(EventListener* listener)
{
    // A waiting listener is in no record and no node list yet, so only its registration and its
    // one reference need undoing.
    if (eraseFirst(_toAddedListeners, listener)) {
        listener->removeRegisteredDispatcher(this);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForListenerID(const std::string& listenerID)
{
    // Collects listeners whose registration reference is to be given back once the maps are
    // settled.
    std::vector<EventListener*> released;
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        EventListenerVector* record = it->second;
        for (std::vector<EventListener*>* list : {record->sceneGraphListeners, record->fixedListeners}) {
            if (list == nullptr) {
                continue;
            }
            for (EventListener* listener : *list) {
                listener->removeRegisteredDispatcher(this);
                if (Node* node = listener->getAssociatedNode()) {
                    dissociateNodeAndEventListener(node, listener);
                    listener->setAssociatedNode(nullptr);
                }
                // While a dispatch runs it stays listed, unregistered, and its registration
                // reference goes to the pending removals. The flush then takes out exactly this
                // entry even when the listener is registered again before it.
                if (_inDispatch != 0 && !contains(_toRemovedListeners, listener)) {
                    // A listener taken out earlier by removeEventListener already has its one
                    // reference in this list; a second entry would release it twice at the flush.
                    _toRemovedListeners.push_back(listener);
                }
            }
            if (_inDispatch == 0) {
                // The registration references move to the collection along with the pointers, so
                // the record can be deleted without touching a count.
                released.insert(released.end(), list->begin(), list->end());
                list->clear();
            }
        }
        _priorityDirtyFlagMap.erase(listenerID);
        if (_inDispatch == 0) {
            delete record;
            _listenerMap.erase(it);
        }
    }

    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        if ((*pending)->getListenerID() == listenerID) {
            (*pending)->removeRegisteredDispatcher(this);
            released.push_back(*pending);
            pending = _toAddedListeners.erase(pending);
        } else {
            ++pending;
        }
    }
    // Last, so a listener whose death reaches back into this dispatcher finds it consistent.
    releaseAll(released);
}

void EventDispatcher::removeAllEventListeners()
{
    // The IDs are copied out first because each removal may erase its map entry, which would upset
    // a loop over the map itself.
    std::vector<std::string> listenerIDs;
    bool internalMet = false;
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0) {
            internalMet = true;
        } else {
            listenerIDs.push_back(entry.first);
        }
    }
    for (const std::string& listenerID : listenerIDs) {
        removeEventListenersForListenerID(listenerID);
    }
    if (_inDispatch == 0 && !internalMet) {
        _listenerMap.clear();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    // Drops the node's rank and dirty mark, so neither container keeps a pointer to a node that
    // may be about to die.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        // A copy, because each removal also takes the listener off the node's own list and deletes
        // that list when it runs empty.
        const std::vector<EventListener*> listeners = *it->second;
        for (EventListener* listener : listeners) {
            removeEventListener(listener);
        }
    }

    std::vector<EventListener*> released;
    for (auto pending = _toAddedListeners.begin(); pending != _toAddedListeners.end();) {
        EventListener* listener = *pending;
        // Waiting listeners must go too: the flush would otherwise file them and call isRunning on
        // a node that may no longer exist.
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->removeRegisteredDispatcher(this);
            released.push_back(listener);
            pending = _toAddedListeners.erase(pending);
        } else {
            ++pending;
        }
    }
    releaseAll(released);

    if (recursive) {
        // Walks a copy, so a change to the target's children during the removals does not disturb
        // the loop.
        const RefVector<Node> children(target->getChildren());
        for (Node* child : children) {
            removeEventListenersForTarget(child, true);
        }
    }
}

// ---- pause, resume and the dirty nodes ----

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    setListenersPausedForTarget(target, true);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    setListenersPausedForTarget(target, false);
    // Marks the whole subtree whether or not the resume is recursive, so the next dispatch works
    // out the order again for the listeners below this node.
    markNodeDirty(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::setListenersPausedForTarget(Node* target, bool paused)
{
    auto it = _nodeListenersMap.find(target);
    if (it != _nodeListenersMap.end()) {
        for (EventListener* listener : *it->second) {
            listener->setPaused(paused);
        }
    }
    // Listeners registered during a dispatch are not in the node's list yet.
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(paused);
        }
    }
}

void EventDispatcher::markNodeDirty(Node* node)
{
    if (node == nullptr) {
        return;
    }
    // Nodes without listeners are not recorded, but the walk still goes on into their children,
    // which may have some.
    if (_nodeListenersMap.count(node) != 0) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->getChildren()) {
        markNodeDirty(child);
    }
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    // Turns dirty nodes into dirty IDs. A node with a touch listener and a keyboard listener marks
    // both IDs, and each is sorted when an event of its kind is next dispatched.
    for (Node* node : _dirtyNodes) {
        auto it = _nodeListenersMap.find(node);
        // The node may have lost its last listener since it was marked.
        if (it == _nodeListenersMap.end()) {
            continue;
        }
        for (EventListener* listener : *it->second) {
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

// ---- sorting ----

void EventDispatcher::sortEventListeners(const std::string& listenerID)
{
    auto it = _priorityDirtyFlagMap.find(listenerID);
    if (it == _priorityDirtyFlagMap.end() || it->second == NONE) {
        return;
    }
    const int flags = it->second;
    // Cleared before sorting, so that the branch without a running scene can set the scene-graph
    // flag again and have it last.
    it->second = NONE;
    if ((flags & FIXED_PRIORITY) != 0) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if ((flags & SCENE_GRAPH_PRIORITY) != 0) {
        Scene* scene = Director::getInstance()->getRunningScene();
        if (scene != nullptr) {
            sortEventListenersOfSceneGraphPriority(listenerID, scene);
        } else {
            // Kept for the first dispatch that finds a scene running.
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const std::string& listenerID)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end() || it->second->fixedListeners == nullptr) {
        return;
    }
    std::vector<EventListener*>& listeners = *it->second->fixedListeners;
    std::stable_sort(listeners.begin(), listeners.end(), [](const EventListener* a, const EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    // Counts the leading negatives after the sort. Priorities 5, -2, 1, -7 become -7, -2, 1, 5 and
    // give 2: the first two run before the scene-graph listeners, the others after them.
    int64_t negative = 0;
    while (negative < static_cast<int64_t>(listeners.size()) && listeners[negative]->getFixedPriority() < 0) {
        ++negative;
    }
    it->second->gt0Index = negative;
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerID, Node* rootNode)
{
    auto it = _listenerMap.find(listenerID);
    if (it == _listenerMap.end() || it->second->sceneGraphListeners == nullptr) {
        return;
    }
    // The ranks are rebuilt from nothing for each sort, since they reflect the tree as it stands
    // now.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);
    std::vector<EventListener*>& listeners = *it->second->sceneGraphListeners;
    // Nodes the walk did not number rank 0, after every numbered one.
    std::stable_sort(listeners.begin(), listeners.end(), [this](const EventListener* a, const EventListener* b) {
        return _nodePriorityMap[a->getAssociatedNode()] > _nodePriorityMap[b->getAssociatedNode()];
    });
}

// Numbers the nodes that have listeners in drawing order: negative local z, the node itself, then
// the rest, grouped by global z. Take a root with children A at local z -1 and B at 1, all with
// listeners. With equal global z they get A 1, root 2, B 3, and delivery runs B, root, A. Should A
// have a higher global z than the other two, they get root 1, B 2, A 3, and A is served first.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // The loops below depend on the sorted order: the first stops at the first child whose local z
    // is not negative and leaves the rest to the second.
    node->sortChildren();
    const bool hasListeners = _nodeListenersMap.count(node) != 0;
    RefVector<Node>& children = node->getChildren();
    const std::size_t count = children.size();
    std::size_t i = 0;
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child == nullptr || child->getZOrder() >= 0) {
            break;
        }
        visitTarget(child, false);
    }
    if (hasListeners) {
        _globalZOrderNodeMap[node->getGlobalZOrder()].push_back(node);
    }
    for (; i < count; ++i) {
        if (Node* child = children.at(i)) {
            visitTarget(child, false);
        }
    }

    // Deeper calls only collect nodes into the groups; the root call numbers them once the whole
    // tree has been walked.
    if (!isRootNode) {
        return;
    }
    std::vector<float> globalZOrders;
    globalZOrders.reserve(_globalZOrderNodeMap.size());
    for (const auto& entry : _globalZOrderNodeMap) {
        globalZOrders.push_back(entry.first);
    }
    // The groups are visited from the lowest global z to the highest, so a higher one outranks the
    // others regardless of its place in the tree.
    std::sort(globalZOrders.begin(), globalZOrders.end());
    for (float globalZ : globalZOrders) {
        for (Node* drawn : _globalZOrderNodeMap[globalZ]) {
            // Numbering starts at 1, which leaves 0 for nodes the walk did not reach.
            _nodePriorityMap[drawn] = ++_nodePriorityIndex;
        }
    }
    _globalZOrderNodeMap.clear();
}

// ---- delivery ----

bool EventDispatcher::takesPart(const EventListener* listener) const
{
    // The registration test is what silences a listener removed by an earlier callback while its
    // entry waits for the flush.
    return listener->isEnabled() && !listener->isPaused() && listener->isRegisteredWith(this);
}

// Brings dirty marks up to date, sorts the lists concerned, delivers, then flushes. A disabled
// dispatcher drops the event without doing any of this.
void EventDispatcher::dispatchEvent(Event* event)
{
    if (!_isEnabled || event == nullptr) {
        return;
    }
    updateDirtyFlagForSceneGraph();
    // Counted from here to the end of the call, so the flush itself still runs at depth 1.
    DispatchDepth depth(_inDispatch);

    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    // An ID with no record skips delivery but still reaches the flush below.
    const std::string listenerID = EventListener::listenerIDForEvent(event);
    sortEventListeners(listenerID);
    auto it = _listenerMap.find(listenerID);
    if (it != _listenerMap.end()) {
        // One step serves one listener. Its result tells the walk whether to end, which here
        // happens only when the callback stopped the event.
        const Step step = [event](EventListener* listener) {
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getCallback()(event);
            return event->isStopped();
        };
        // Mouse events, like touches, reach scene-graph listeners camera by camera; the other
        // kinds go straight down the sorted list.
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(it->second, step);
        } else {
            dispatchEventToListeners(it->second, step);
        }
    }
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    // The event lives only for this call, so a callback must not keep the pointer.
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const
{
    // Sees what is listed: an addition still waiting does not count, while a removed listener does
    // until the flush takes it out.
    auto it = _listenerMap.find(listenerID);
    return it != _listenerMap.end() && !it->second->empty();
}

// Lists are walked by index and their size read again at every step: a nested dispatch may
// re-sort them in place, and a step that stops the event may flush them, after which the
// walk must end without touching them again.
void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners, const Step& step)
{
    std::vector<EventListener*>* fixed = listeners->fixedListeners;
    std::vector<EventListener*>* sceneGraph = listeners->sceneGraphListeners;
    // Shared by the first and last loops, so the second pass over the fixed list picks up where
    // the negative priorities ended.
    std::size_t i = 0;
    if (fixed != nullptr && !fixed->empty() && listeners->gt0Index > 0) {
        for (; i < static_cast<std::size_t>(listeners->gt0Index) && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (takesPart(listener) && step(listener)) {
                return;
            }
        }
    }
    if (sceneGraph != nullptr) {
        for (std::size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (takesPart(listener) && step(listener)) {
                return;
            }
        }
    }
    if (fixed != nullptr) {
        for (; i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (takesPart(listener) && step(listener)) {
                return;
            }
        }
    }
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners, const Step& step)
{
    // The same three stages as dispatchEventToListeners, except that the middle one goes through
    // the cameras.
    std::vector<EventListener*>* fixed = listeners->fixedListeners;
    std::size_t i = 0;
    if (fixed != nullptr && !fixed->empty() && listeners->gt0Index > 0) {
        for (; i < static_cast<std::size_t>(listeners->gt0Index) && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (takesPart(listener) && step(listener)) {
                return;
            }
        }
    }
    // A true result means a step asked to end the walk, which for a swallowed touch happens
    // without the event being stopped.
    if (listeners->sceneGraphListeners != nullptr && dispatchToSceneGraphPerCamera(listeners, step)) {
        return;
    }
    if (fixed != nullptr) {
        for (; i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (takesPart(listener) && step(listener)) {
                return;
            }
        }
    }
}

bool EventDispatcher::dispatchToSceneGraphPerCamera(EventListenerVector* listeners, const Step& step)
{
    Scene* scene = Director::getInstance()->getRunningScene();
    // Without a scene there are no cameras to go by. False lets the remaining fixed priorities
    // have their turn.
    if (scene == nullptr) {
        return false;
    }
    // Taken once for all cameras; a nested dispatch that sorts the list again does not disturb
    // this copy.
    std::vector<EventListener*> takingPart;
    for (EventListener* listener : *listeners->sceneGraphListeners) {
        if (takesPart(listener)) {
            takingPart.push_back(listener);
        }
    }
    // Held for the walk: a callback may take a camera out of the scene.
    RefVector<Camera> cameras;
    for (Camera* camera : scene->getCameras()) {
        cameras.pushBack(camera);
    }

    bool stopped = false;
    // Goes from the last camera to the first. A node whose mask matches two visible cameras has
    // its listener offered the event under each, unless a step ends the walk earlier.
    for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
        if (!(*camera)->isVisible()) {
            continue;
        }
        Camera::setVisitingCamera(*camera);
        const uint32_t flag = (*camera)->getCameraFlag();
        for (EventListener* listener : takingPart) {
            // A listener removed by an earlier callback has lost its node and is passed over here;
            // the pending removals keep the object alive meanwhile.
            Node* node = listener->getAssociatedNode();
            if (node == nullptr || (node->getCameraMask() & flag) == 0) {
                continue;
            }
            if (step(listener)) {
                stopped = true;
                break;
            }
        }
    }
    // Reached both after a stop and after a full walk, so no visiting camera stays set.
    Camera::setVisitingCamera(nullptr);
    return stopped;
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // Both lists are sorted up front because one touch event serves both kinds of listener.
    sortEventListeners(EventListener::TOUCH_ONE_BY_ONE_ID);
    sortEventListeners(EventListener::TOUCH_ALL_AT_ONCE_ID);
    auto oneByOneIt = _listenerMap.find(EventListener::TOUCH_ONE_BY_ONE_ID);
    auto allAtOnceIt = _listenerMap.find(EventListener::TOUCH_ALL_AT_ONCE_ID);
    EventListenerVector* oneByOne = oneByOneIt != _listenerMap.end() ? oneByOneIt->second : nullptr;
    EventListenerVector* allAtOnce = allAtOnceIt != _listenerMap.end() ? allAtOnceIt->second : nullptr;
    if (oneByOne == nullptr && allAtOnce == nullptr) {
        return;
    }

    // Only when both kinds listen does a swallowed touch leave the list the others see.
    const bool mutableTouchesUsed = oneByOne != nullptr && allAtOnce != nullptr;
    // The touches left for the all-at-once listeners. It starts as the full set and shrinks as
    // one-by-one listeners swallow.
    std::vector<Touch*> mutableTouches = event->getTouches();
    const EventTouch::EventCode code = event->getEventCode();

    if (oneByOne != nullptr) {
        const std::vector<Touch*> touches = event->getTouches();
        // Index of the current touch in the shrinking list. With A, B, C and A swallowed at 0, the
        // list becomes B, C and the index stays 0 for B; if B is not swallowed it moves to 1 for
        // C.
        std::size_t position = 0;
        for (Touch* touch : touches) {
            bool swallowed = false;
            const Step step = [&](EventListener* base) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                // Asked again because the camera walk works from a copy made before the callbacks
                // ran.
                if (!listener->isRegisteredWith(this)) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());
                const bool claimed = offerTouch(this, listener, touch, event, code);
                if (event->isStopped()) {
                    // The flush may delete the record being walked. It comes last in the step, and
                    // the true result makes the walk and this method return without using the
                    // record again.
                    updateListeners(event);
                    return true;
                }
                // Swallowing needs a claim, the listener's swallow setting and a registration that
                // outlasted the callback. It ends the walk for this touch alone; the next touch
                // starts again from the first listener.
                if (claimed && listener->isRegisteredWith(this) && listener->isSwallowTouches()) {
                    if (mutableTouchesUsed && position < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<std::ptrdiff_t>(position));
                        swallowed = true;
                    }
                    return true;
                }
                return false;
            };
            dispatchTouchEventToListeners(oneByOne, step);
            if (event->isStopped()) {
                return;
            }
            if (!swallowed) {
                ++position;
            }
        }
    }

    // When every touch was swallowed the all-at-once listeners are not called at all, rather than
    // called with an empty list.
    if (allAtOnce != nullptr && !mutableTouches.empty()) {
        const Step step = [&](EventListener* base) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!listener->isRegisteredWith(this)) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            callTouchesCallback(listener, mutableTouches, event, code);
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnce, step);
        if (event->isStopped()) {
            return;
        }
    }
    updateListeners(event);
}

// ---- the flush ----

void EventDispatcher::updateListeners(Event* event)
{
    // An outer dispatch still holds pointers into these lists, so a nested one leaves the changes
    // for it to settle.
    if (_inDispatch > 1) {
        return;
    }
    std::vector<EventListener*> released;
    std::vector<std::string> listenerIDs;
    if (event->getType() == Event::Type::TOUCH) {
        listenerIDs = {EventListener::TOUCH_ONE_BY_ONE_ID, EventListener::TOUCH_ALL_AT_ONCE_ID};
    } else {
        listenerIDs = {EventListener::listenerIDForEvent(event)};
    }
    // Cleans the lists this event was delivered through. Removals under other IDs are found
    // afterwards through the pending removals.
    for (const std::string& listenerID : listenerIDs) {
        auto it = _listenerMap.find(listenerID);
        if (it == _listenerMap.end()) {
            continue;
        }
        cleanUnregisteredListeners(it->second->sceneGraphListeners, released);
        cleanUnregisteredListeners(it->second->fixedListeners, released);
        it->second->deleteEmptyLists();
    }
    // Looks at all records, not just this event's, and so also drops those that an earlier flush
    // left empty.
    for (auto it = _listenerMap.begin(); it != _listenerMap.end();) {
        if (it->second->empty()) {
            _priorityDirtyFlagMap.erase(it->first);
            delete it->second;
            it = _listenerMap.erase(it);
        } else {
            ++it;
        }
    }

    if (!_toAddedListeners.empty()) {
        std::vector<EventListener*> added;
        // Swapped out before filing, so the member list is empty again by the time the loop runs.
        // The listeners already carry their registration reference, hence no retain.
        added.swap(_toAddedListeners);
        _toAddedListeners.reserve(PENDING_ROOM);
        for (EventListener* listener : added) {
            forceAddEventListener(listener);
        }
    }
    // Runs after the additions. A listener registered again with the same priority is then listed
    // twice, and the first match taken out is the old entry.
    if (!_toRemovedListeners.empty()) {
        cleanToRemovedListeners(released);
    }
    // Left to the end, when the lists and maps no longer mention the removed listeners that may be
    // destroyed here.
    releaseAll(released);
}

void EventDispatcher::cleanUnregisteredListeners(std::vector<EventListener*>* listeners,
                                                 std::vector<EventListener*>& released)
{
    if (listeners == nullptr) {
        return;
    }
    for (auto it = listeners->begin(); it != listeners->end();) {
        EventListener* listener = *it;
        if (listener->isRegisteredWith(this)) {
            ++it;
            continue;
        }
        // Takes the matching pending entry along, so the single reference it stands for is
        // collected once and cleanToRemovedListeners does not meet the listener again.
        eraseFirst(_toRemovedListeners, listener);
        released.push_back(listener);
        it = listeners->erase(it);
    }
}

void EventDispatcher::cleanToRemovedListeners(std::vector<EventListener*>& released)
{
    // What remains are listeners filed under other IDs, such as a keyboard listener removed from a
    // touch callback, and those registered again before the flush.
    std::vector<EventListener*> removed;
    removed.swap(_toRemovedListeners);
    _toRemovedListeners.reserve(PENDING_ROOM);
    for (EventListener* listener : removed) {
        auto it = _listenerMap.find(listener->getListenerID());
        // The record is already gone, but the pending reference must still be given back.
        if (it == _listenerMap.end()) {
            released.push_back(listener);
            continue;
        }
        EventListenerVector* record = it->second;
        bool found = false;
        for (std::vector<EventListener*>* list : {record->sceneGraphListeners, record->fixedListeners}) {
            if (list != nullptr && eraseFirst(*list, listener)) {
                found = true;
                released.push_back(listener);
            }
        }
        if (found) {
            // May leave an empty record in the map; hasEventListener reports it as having no
            // listeners, and a later flush erases it.
            record->deleteEmptyLists();
        } else {
            released.push_back(listener);
        }
    }
}

} // namespace engine
