/*
 * Implements the scene tree's base class: child ownership and order, enter and exit calls, actions
 * and timers, inherited colour and opacity, transforms and the drawing walk. Geometry setters
 * store a value and raise dirty flags; matrices are rebuilt only when a getter or the walk asks
 * for them. visit drives a frame: it refreshes the model-view matrix, sorts the children by one
 * packed key, then draws the children with negative z, the node itself and the rest. A parent
 * retains its children, while a child's link to its parent is a plain pointer.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>
#include <new>
// libstdc++'s regex compiler trips GCC's false maybe-uninitialized warning at -O1 and above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "engine/base/ScriptEngineManager.h"
#include "engine/base/StringUtils.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Selects the low 32 bits of _orderKey, which hold the arrival stamp; the z order sits in the high
// 32.
constexpr int64_t kArrivalMask = 0xFFFFFFFFll;

// Multiplies two channels as fractions of 255 and drops the remainder. A parent of 255 leaves the
// own value unchanged; 128 under 128 gives 16384 / 255 = 64.25, stored as 64.
uint8_t scaleChannel(uint8_t own, uint8_t parent)
{
    return static_cast<uint8_t>(own * parent / 255.0);
}

std::size_t hashName(const std::string& name)
{
    return std::hash<std::string>{}(name);
}

template <class T>
void retainLink(T* object)
{
    if (object != nullptr) {
        object->retain();
    }
}

template <class T>
void releaseLink(T* object)
{
    if (object != nullptr) {
        object->release();
    }
}

} // namespace

// Shared by all nodes and raised on each stamp, so of two siblings with equal z the one stamped
// later sorts later, as long as the 32 bits do not wrap.
uint32_t Node::s_arrivalCounter = 0;

Node* Node::create()
{
    Node* node = new (std::nothrow) Node();
    if (node == nullptr) {
        return nullptr;
    }
    // A node that fails here is deleted directly, because it has not been handed to autorelease
    // yet.
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Holds a reference to each service until the destructor gives it back or a setter swaps it. A
// service may be null, which is why the methods below test before each use.
Node::Node()
    : _director(Director::getInstance())
    , _scriptKind(ScriptEngineManager::currentScriptKind())
{
    if (_director != nullptr) {
        _scheduler = _director->getScheduler();
        _actionManager = _director->getActionManager();
        _eventDispatcher = _director->getEventDispatcher();
    }
    retainLink(_scheduler);
    retainLink(_actionManager);
    retainLink(_eventDispatcher);
}

Node::~Node()
{
    releaseLink(_userObject);
    _userObject = nullptr;

    // Children outlive this node only as orphans: they are not told they left.
    for (Node* child : _children) {
        child->_parent = nullptr;
    }

    // Components go while the scheduler, action manager and dispatcher are still held by this
    // node.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    // Each service forgets this node before its reference is given back; an entry left behind
    // would point at freed memory.
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
        _actionManager->release();
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
        _eventDispatcher->release();
    }

    delete[] _additionalTransform;
}

std::string Node::getDescription() const
{
    return StringUtils::format("<Node | Tag = %d", _tag);
}

// ---- z order and the tree ----

void Node::setZOrder(int z)
{
    if (getZOrder() == z) {
        return;
    }
    storeZOrder(z);
    // Besides storing z, the parent gives the node a new arrival stamp and marks its list
    // unsorted, so the node lands behind siblings that already have this z.
    if (_parent != nullptr) {
        _parent->reorderChild(this, z);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->markNodeDirty(this);
    }
}

// Replaces the high half of the key and keeps the arrival stamp. With z = -1 and stamp 5 the key
// is 0xFFFFFFFF00000005, a negative number, so it sorts before any key whose z is 0 or more.
void Node::storeZOrder(int z)
{
    if (getZOrder() != z) {
        SceneChanges::note();
    }
    _orderKey = (static_cast<int64_t>(z) << 32) | (_orderKey & kArrivalMask);
}

// The shift keeps the sign, so 0xFFFFFFFF00000005 gives -1 again.
int Node::getZOrder() const
{
    return static_cast<int>(_orderKey >> 32);
}

// Changes only the low half of the key, so the z order survives.
void Node::stampArrivalOrder()
{
    SceneChanges::note();
    ++s_arrivalCounter;
    _orderKey = (_orderKey & ~kArrivalMask) | static_cast<int64_t>(s_arrivalCounter);
}

// The global order is no part of _orderKey, so the parent's list needs no new sort; only the
// dispatcher is told.
void Node::setGlobalZOrder(float globalZOrder)
{
    if (_globalZOrder == globalZOrder) {
        return;
    }
    _globalZOrder = globalZOrder;
    SceneChanges::note();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->markNodeDirty(this);
    }
}

// Keeps the z order and name the child already has. The child must not be null here or in the
// other overloads, since it is used without a test.
void Node::addChild(Node* child)
{
    addChildInternal(child, child->getZOrder(), INVALID_TAG, child->_name, false);
}

void Node::addChild(Node* child, int z)
{
    addChildInternal(child, z, INVALID_TAG, child->_name, false);
}

// The overload that sets a tag. The child's name stays as it was, because addChildInternal applies
// either the tag or the name and ignores the other.
void Node::addChild(Node* child, int z, int tag)
{
    addChildInternal(child, z, tag, std::string(), true);
}

void Node::addChild(Node* child, int z, const std::string& name)
{
    addChildInternal(child, z, INVALID_TAG, name, false);
}

// Puts the child in the list, gives it its z order, parent and arrival stamp, and only then lets
// it enter, so its onEnter already sees a complete link to the tree. A parent that is not running
// makes no enter call; the child then enters along with it.
void Node::addChildInternal(Node* child, int z, int tag, const std::string& name, bool tagGiven)
{
    // The first child makes room for four, so a small family does not reallocate as it grows.
    if (_children.empty() && _children.capacity() < 4) {
        _children.reserve(4);
    }
    _transformUpdated = true;
    _childrenOrderDirty = true;
    _children.pushBack(child);
    child->storeZOrder(z);
    if (tagGiven) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    child->stampArrivalOrder();
    if (_running) {
        child->onEnter();
        // A child that joins after the transition has ended would otherwise never hear of it,
        // since onTransitionInFinished has already gone round.
        if (_transitionFinished) {
            child->onTransitionInFinished();
        }
    }
    // Recomputing from this node downwards brings the new child in line with the colour its parent
    // passes on; opacity follows the same way.
    if (_propagatesColor) {
        refreshEffectiveColor();
    }
    if (_propagatesOpacity) {
        refreshEffectiveOpacity();
    }
}

Node* Node::getChildByTag(int tag) const
{
    for (Node* child : _children) {
        if (child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    std::size_t hash = hashName(name);
    for (Node* child : _children) {
        // The hash rejects different names cheaply; the full comparison is still needed because
        // two names can share a hash.
        if (child->_nameHash == hash && child->_name == name) {
            return child;
        }
    }
    return nullptr;
}

// Strips two markers from the pattern before matching. A leading "//" searches the whole subtree,
// and a trailing "/.." starts from the parent. So "//a/b" looks for b under a at any depth, and
// "a/.." looks for a among this node's siblings and itself. The callback returns true to end the
// search.
void Node::forEachChildMatching(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    std::string pattern = name;
    bool recursive = false;
    if (pattern.size() > 2 && pattern.compare(0, 2, "//") == 0) {
        recursive = true;
        pattern.erase(0, 2);
    }
    const Node* start = this;
    if (pattern.size() > 3 && pattern.compare(pattern.size() - 3, 3, "/..") == 0) {
        if (_parent == nullptr) {
            return;
        }
        start = _parent;
        pattern.erase(pattern.size() - 3);
    }
    if (recursive) {
        forEachChildMatchingRecursive(start, pattern, callback);
    } else {
        forEachDirectChildMatching(start, pattern, callback);
    }
}

bool Node::forEachDirectChildMatching(const Node* node, const std::string& pattern,
                                      const std::function<bool(Node*)>& callback)
{
    std::string level = pattern;
    std::string below;
    bool descend = false;
    std::size_t slash = pattern.find('/');
    if (slash != std::string::npos) {
        level = pattern.substr(0, slash);
        below = pattern.substr(slash + 1);
        descend = true;
    }
    std::regex expression(level);
    // A callback may change the tree; walk a retained copy so no child dies mid-walk.
    RefVector<Node> children(node->_children);
    for (Node* child : children) {
        if (!std::regex_match(child->_name, expression)) {
            continue;
        }
        bool stop = descend ? forEachDirectChildMatching(child, below, callback) : callback(child);
        if (stop) {
            return true;
        }
    }
    return false;
}

// Tries the pattern with this node as the start, then with each child in turn, depth first. A true
// result passes straight up, so nothing more is visited once a callback has asked to stop.
bool Node::forEachChildMatchingRecursive(const Node* node, const std::string& pattern,
                                         const std::function<bool(Node*)>& callback)
{
    if (forEachDirectChildMatching(node, pattern, callback)) {
        return true;
    }
    RefVector<Node> children(node->_children);
    for (Node* child : children) {
        if (forEachChildMatchingRecursive(child, pattern, callback)) {
            return true;
        }
    }
    return false;
}

// Sets only the child's side of the link and takes no reference. The caller must keep the parent's
// _children in step.
void Node::setParent(Node* parent)
{
    SceneChanges::note();
    _parent = parent;
    _transformUpdated = true;
    _transformDirty = true;
    _inverseDirty = true;
}

void Node::removeFromParent()
{
    removeFromParent(true);
}

void Node::removeFromParent(bool cleanup)
{
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

// Runs the exit calls while the child still has its parent, and cuts the link last. The caller
// takes the child off the list. Without cleanup, actions and timers stay on hold, and a later
// onEnter resumes them.
void Node::detachChild(Node* child, bool cleanup)
{
    if (_running) {
        child->onTransitionOutStarted();
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
}

void Node::removeChild(Node* child, bool cleanup)
{
    // A node that is not a direct child is left alone, so this cannot detach a grandchild.
    if (child == nullptr || !_children.contains(child)) {
        return;
    }
    // The exit calls may take the child out themselves; keep it alive until we are done.
    child->retain();
    detachChild(child, cleanup);
    _children.eraseObject(child);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren()
{
    removeAllChildren(true);
}

void Node::removeAllChildren(bool cleanup)
{
    // Every child is told before any is released; the copy keeps each alive meanwhile.
    RefVector<Node> children(_children);
    for (Node* child : children) {
        detachChild(child, cleanup);
    }
    // The old capacity is reserved again after the clear, so refilling the list to its former size
    // needs no reallocation.
    std::size_t capacity = _children.capacity();
    _children.clear();
    _children.reserve(capacity);
}

// The new stamp is given even when z stays the same, which moves the child behind its equals and
// so draws it after them.
void Node::reorderChild(Node* child, int z)
{
    _childrenOrderDirty = true;
    child->stampArrivalOrder();
    child->storeZOrder(z);
}

// One comparison orders by z first and arrival second: z -1 with stamp 9 comes before z 0 with
// stamp 3, which comes before z 0 with stamp 8.
bool Node::orderKeyLess(const Node* a, const Node* b)
{
    return a->_orderKey < b->_orderKey;
}

void Node::sortChildren()
{
    if (!_childrenOrderDirty) {
        return;
    }
    // std::sort may swap equal elements, but differing arrival stamps leave no equal keys, so
    // siblings with the same z keep a fixed order.
    std::sort(_children.begin(), _children.end(), orderKeyLess);
    _childrenOrderDirty = false;
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->markNodeDirty(this);
    }
}

void Node::setName(const std::string& name)
{
    _name = name;
    _nameHash = hashName(name);
}

void Node::setUserObject(Ref* userObject)
{
    assignRetained(_userObject, userObject);
}

// Climbs to the topmost ancestor. The result is null for a node without a parent and for a tree
// whose root is not a Scene.
Scene* Node::getScene() const
{
    if (_parent == nullptr) {
        return nullptr;
    }
    const Node* root = _parent;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// ---- lifecycle ----

void Node::onEnter()
{
    if (_onEnterCallback) {
        _onEnterCallback();
    }
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->onEnter();
    }
    // Cleared so that children added from now on are not told the transition is over until
    // onTransitionInFinished has come round again.
    _transitionFinished = false;
    RefVector<Node> children(_children);
    for (Node* child : children) {
        child->onEnter();
    }
    // The node's own timers, actions and listeners wake only after its components and children
    // have entered. _running follows last.
    resume();
    _running = true;
    SceneChanges::note();
}

void Node::onTransitionInFinished()
{
    if (_onTransitionInFinishedCallback) {
        _onTransitionInFinishedCallback();
    }
    _transitionFinished = true;
    RefVector<Node> children(_children);
    for (Node* child : children) {
        child->onTransitionInFinished();
    }
}

void Node::onExit()
{
    if (_onExitCallback) {
        _onExitCallback();
    }
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->onExit();
    }
    // The node goes quiet before its children are told, the reverse of onEnter, where the children
    // come first.
    pause();
    _running = false;
    SceneChanges::note();
    RefVector<Node> children(_children);
    for (Node* child : children) {
        child->onExit();
    }
}

void Node::onTransitionOutStarted()
{
    if (_onTransitionOutStartedCallback) {
        _onTransitionOutStartedCallback();
    }
    RefVector<Node> children(_children);
    for (Node* child : children) {
        child->onTransitionOutStarted();
    }
}

// Drops actions and timers for good, here and in the whole subtree, where pause would only hold
// them. Event listeners are not touched.
void Node::cleanup()
{
    stopAllActions();
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
    }
    RefVector<Node> children(_children);
    for (Node* child : children) {
        child->cleanup();
    }
}

// ---- services ----

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher) {
        return;
    }
    // Listeners are dropped, not carried over, and this must happen before the old dispatcher's
    // reference is given up. setActionManager and setScheduler treat running actions and timers
    // the same way.
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->removeEventListenersForTarget(this, false);
    }
    assignRetained(_eventDispatcher, dispatcher);
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager) {
        return;
    }
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
    assignRetained(_actionManager, actionManager);
}

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler) {
        return;
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAllForTarget(this);
    }
    assignRetained(_scheduler, scheduler);
}

// An action given to a node that is not running is added paused, and the resume in onEnter starts
// it. The action is returned even when it was not added, so the result does not tell whether it
// runs.
Action* Node::runAction(Action* action)
{
    if (_actionManager != nullptr && action != nullptr) {
        _actionManager->addAction(action, this, !_running);
    }
    return action;
}

void Node::stopAllActions()
{
    if (_actionManager != nullptr) {
        _actionManager->removeAllActionsFromTarget(this);
    }
}

void Node::stopAction(Action* action)
{
    if (_actionManager != nullptr && action != nullptr) {
        _actionManager->removeAction(action);
    }
}

long Node::getRunningActionCount() const
{
    return _actionManager != nullptr ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::resume()
{
    if (_scheduler != nullptr) {
        _scheduler->resumeTarget(this);
    }
    if (_actionManager != nullptr) {
        _actionManager->resumeTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->resumeEventListenersForTarget(this, false);
    }
}

// Holds timers, actions and listeners without dropping them; resume picks them up again unless
// cleanup has removed them in between.
void Node::pause()
{
    if (_scheduler != nullptr) {
        _scheduler->pauseTarget(this);
    }
    if (_actionManager != nullptr) {
        _actionManager->pauseTarget(this);
    }
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->pauseEventListenersForTarget(this, false);
    }
}

// Components are stepped from here, so they advance only while the update is scheduled, which
// addComponent takes care of.
void Node::update(float dt)
{
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->visit(dt);
    }
}

void Node::scheduleUpdate()
{
    if (_scheduler != nullptr) {
        // Like runAction, a node that is not running gets its timer paused, and onEnter wakes it.
        _scheduler->scheduleUpdate(this, 0, !_running);
    }
}

void Node::unscheduleUpdate()
{
    if (_scheduler != nullptr) {
        _scheduler->unscheduleUpdate(this);
    }
}

void Node::schedule(Scheduler::SEL_SCHEDULE selector, float interval)
{
    if (_scheduler != nullptr) {
        _scheduler->schedule(selector, this, interval, Scheduler::REPEAT_FOREVER, 0.0f, !_running);
    }
}

void Node::unschedule(Scheduler::SEL_SCHEDULE selector)
{
    if (_scheduler != nullptr && selector != nullptr) {
        _scheduler->unschedule(selector, this);
    }
}

// ---- components ----

bool Node::addComponent(Component* component)
{
    // The container is made on first use, so the other component methods take a null container to
    // mean that there are no components.
    if (_componentContainer == nullptr) {
        _componentContainer = new (std::nothrow) ComponentContainer(this);
        if (_componentContainer == nullptr) {
            return false;
        }
    }
    scheduleUpdate();
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer != nullptr && _componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (_componentContainer != nullptr) {
        _componentContainer->removeAll();
    }
}

Component* Node::getComponent(const std::string& name) const
{
    return _componentContainer != nullptr ? _componentContainer->get(name) : nullptr;
}

// ---- colour and opacity ----

void Node::setOpacity(uint8_t opacity)
{
    // Both values are tested because the effective one can differ from the own one under a
    // translucent parent.
    if (_opacity != opacity || _effectiveOpacity != opacity) {
        SceneChanges::note();
    }
    _opacity = opacity;
    _effectiveOpacity = opacity;
    // The value just stored is unscaled; this call applies the parent's share and passes the
    // result down. An opacity of 200 under an effective 128 becomes 25600 / 255, stored as 100.
    refreshEffectiveOpacity();
}

void Node::blendEffectiveOpacity(uint8_t parentOpacity)
{
    const uint8_t effective = scaleChannel(_opacity, parentOpacity);
    if (effective != _effectiveOpacity) {
        SceneChanges::note();
    }
    _effectiveOpacity = effective;
    onColorChanged();
}

void Node::blendEffectiveColor(const Color3B& parentColor)
{
    const Color3B effective(scaleChannel(_color.r, parentColor.r), scaleChannel(_color.g, parentColor.g),
                            scaleChannel(_color.b, parentColor.b));
    if (effective != _effectiveColor) {
        SceneChanges::note();
    }
    _effectiveColor = effective;
    onColorChanged();
}

// Children are scaled by this node's effective value and not by its own, so the fading adds up
// with depth. Three nested nodes of opacity 128 that all propagate end at 128, 64 and 32.
void Node::applyParentOpacity(uint8_t parentOpacity)
{
    blendEffectiveOpacity(parentOpacity);
    if (_propagatesOpacity) {
        for (Node* child : _children) {
            child->applyParentOpacity(_effectiveOpacity);
        }
    }
}

void Node::setPropagatesOpacity(bool propagates)
{
    if (_propagatesOpacity == propagates) {
        return;
    }
    _propagatesOpacity = propagates;
    if (propagates) {
        refreshEffectiveOpacity();
    } else {
        stopPropagatingOpacity();
    }
}

// Starts from the parent's effective value, which must be current already. 255 is the neutral
// factor for a root or under a parent that does not propagate.
void Node::refreshEffectiveOpacity()
{
    bool inherit = _parent != nullptr && _parent->propagatesOpacity();
    applyParentOpacity(inherit ? _parent->getEffectiveOpacity() : 255);
}

void Node::stopPropagatingOpacity()
{
    if (_effectiveOpacity != _opacity) {
        SceneChanges::note();
    }
    _effectiveOpacity = _opacity;
    for (Node* child : _children) {
        // A factor of 255 gives each child its own opacity back, and children that propagate take
        // the change further down.
        child->applyParentOpacity(255);
    }
}

void Node::setColor(const Color3B& color)
{
    if (_color != color || _effectiveColor != color) {
        SceneChanges::note();
    }
    _color = color;
    _effectiveColor = color;
    refreshEffectiveColor();
}

// The same walk as applyParentOpacity, with red, green and blue each scaled on their own.
void Node::applyParentColor(const Color3B& parentColor)
{
    blendEffectiveColor(parentColor);
    if (_propagatesColor) {
        for (Node* child : _children) {
            child->applyParentColor(_effectiveColor);
        }
    }
}

void Node::setPropagatesColor(bool propagates)
{
    if (_propagatesColor == propagates) {
        return;
    }
    _propagatesColor = propagates;
    if (propagates) {
        refreshEffectiveColor();
    } else {
        stopPropagatingColor();
    }
}

void Node::refreshEffectiveColor()
{
    bool inherit = _parent != nullptr && _parent->propagatesColor();
    // White has 255 in each channel and so changes nothing, as 255 does for opacity.
    applyParentColor(inherit ? _parent->getEffectiveColor() : Color3B::WHITE);
}

void Node::stopPropagatingColor()
{
    for (Node* child : _children) {
        child->applyParentColor(Color3B::WHITE);
    }
}

// ---- geometry setters ----

void Node::raiseTransformFlags()
{
    // Three flags with different readers. _transformDirty makes getTransformToParent rebuild,
    // _inverseDirty makes getTransformFromParent invert again, and _transformUpdated makes the
    // walk recompose the model-view matrix here and below. Getters clear the first two but only
    // updateModelView clears the third, so reading a matrix between frames does not hide the move
    // from the walk.
    SceneChanges::note();
    _inverseDirty = true;
    _transformDirty = true;
    _transformUpdated = true;
}

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX) {
        return;
    }
    _scaleX = scaleX;
    raiseTransformFlags();
}

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY) {
        return;
    }
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    raiseTransformFlags();
}

void Node::setScale(float scale)
{
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    raiseTransformFlags();
}

// Leaves the Z scale alone, unlike the overload with one value.
void Node::setScale(float scaleX, float scaleY)
{
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    raiseTransformFlags();
}

void Node::setPosition(const Vec2& position)
{
    setPosition(position.x, position.y);
}

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y) {
        return;
    }
    _position.x = x;
    _position.y = y;
    raiseTransformFlags();
    // An absolute position ends relative placement; otherwise a later walk could overwrite it with
    // a share of the parent's size. setPositionX, setPositionY and setPosition3D come through here
    // as well.
    _relativePositionOn = false;
}

void Node::getPosition(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x)
{
    setPosition(x, _position.y);
}

void Node::setPositionY(float y)
{
    setPosition(_position.x, y);
}

void Node::setPositionZ(float z)
{
    if (_positionZ == z) {
        return;
    }
    _positionZ = z;
    raiseTransformFlags();
}

void Node::setPosition3D(const Vec3& position)
{
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const
{
    return {_position.x, _position.y, _positionZ};
}

// Takes the position as a fraction of the parent's content size. _position is worked out only in
// updateModelView, so the position getters return the old place until the next walk.
void Node::setRelativePosition(const Vec2& position)
{
    if (_relativePosition.equals(position)) {
        return;
    }
    _relativePosition = position;
    _relativePositionOn = true;
    _relativePositionDirty = true;
    raiseTransformFlags();
}

void Node::setPositionRelative(const Vec2& position)
{
    setRelativePosition(position);
}

const Vec2& Node::getPositionRelative() const
{
    return getRelativePosition();
}

Vec2 Node::getLocalCenter() const
{
    return {_contentSize.width * 0.5f, _contentSize.height * 0.5f};
}

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX) {
        return;
    }
    _skewX = skewX;
    raiseTransformFlags();
}

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY) {
        return;
    }
    _skewY = skewY;
    raiseTransformFlags();
}

void Node::setAnchorPoint(const Vec2& anchor)
{
    if (_anchorPoint.equals(anchor)) {
        return;
    }
    _anchorPoint = anchor;
    // Kept ready in points for rebuildTransform, and recomputed in setContentSize because it
    // depends on both. A size of 200 by 100 with anchor (0.5, 0.5) gives (100, 50).
    _anchorInPoints = {_contentSize.width * anchor.x, _contentSize.height * anchor.y};
    raiseTransformFlags();
}

void Node::setContentSize(const Size& size)
{
    if (_contentSize.equals(size)) {
        return;
    }
    _contentSize = size;
    _anchorInPoints = {size.width * _anchorPoint.x, size.height * _anchorPoint.y};
    raiseTransformFlags();
    // The walk hands this on to the children as a flag, which makes relatively placed ones work
    // out their position again.
    _contentSizeDirty = true;
}

// Uses this node's own scale only, not that of its ancestors. A negative scale gives a negative
// extent.
Size Node::getScaledContentSize() const
{
    return {_contentSize.width * _scaleX, _contentSize.height * _scaleY};
}

void Node::setVisible(bool visible)
{
    if (_visible == visible) {
        return;
    }
    _visible = visible;
    SceneChanges::note();
    // visit skips a hidden node with its whole subtree, so moves of its ancestors passed it by.
    // Raising the flags makes the next walk recompose the matrices from here down.
    if (visible) {
        raiseTransformFlags();
    }
}

void Node::setPositionByCorner(bool byCorner)
{
    if (_positionByCorner == byCorner) {
        return;
    }
    _positionByCorner = byCorner;
    raiseTransformFlags();
}

void Node::setCameraMask(uint16_t mask, bool applyToChildren)
{
    if (_cameraMask != mask) {
        SceneChanges::note();
    }
    _cameraMask = mask;
    // The children are walked even when this node already had the mask, since theirs may differ.
    if (applyToChildren) {
        for (Node* child : _children) {
            child->setCameraMask(mask, true);
        }
    }
}

// ---- rotation ----

void Node::updateRotationQuat()
{
    // Turns the three angles in degrees into one quaternion through their half angles. A plain
    // rotation of 90 gives hz = -45 degrees, so z = -0.7071 and w = 0.7071; the minus makes
    // positive angles turn against the quaternion's own direction.
    float hx = _rotationX * kDegreesToRadians * 0.5f;
    float hy = _rotationY * kDegreesToRadians * 0.5f;
    // Only a plain Z rotation goes into the quaternion; a skewing pair is applied on its own.
    float hz = _rotationSkewX == _rotationSkewY ? -(_rotationSkewX * kDegreesToRadians * 0.5f) : 0.0f;
    float sX = std::sin(hx), cX = std::cos(hx);
    float sY = std::sin(hy), cY = std::cos(hy);
    float sZ = std::sin(hz), cZ = std::cos(hz);
    _rotationQuat.x = sX * cY * cZ - cX * sY * sZ;
    _rotationQuat.y = cX * sY * cZ + sX * cY * sZ;
    _rotationQuat.z = cX * cY * sZ - sX * sY * cZ;
    _rotationQuat.w = cX * cY * cZ + sX * sY * sZ;
}

void Node::setRotation(float rotation)
{
    if (_rotationSkewX == rotation) {
        return;
    }
    _rotationSkewX = _rotationSkewY = rotation;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationSkewX == rotationX) {
        return;
    }
    _rotationSkewX = rotationX;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationSkewY == rotationY) {
        return;
    }
    _rotationSkewY = rotationY;
    raiseTransformFlags();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationSkewX == rotation.z) {
        return;
    }
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    // Setting both to one value ends a skewing pair, so the Z turn goes back into the quaternion.
    _rotationSkewX = _rotationSkewY = rotation.z;
    raiseTransformFlags();
    updateRotationQuat();
}

// Z is read from the X skew, which stands for the whole Z rotation only while both skews are
// equal.
Vec3 Node::getRotation3D() const
{
    return {_rotationX, _rotationY, _rotationSkewX};
}

// Keeps the given quaternion as it is and derives the angles from it, so that the getters agree
// and a later setter for one angle starts from the right others. The formulas expect a quaternion
// of unit length.
void Node::setRotationQuat(const Quaternion& quat)
{
    _rotationQuat = quat;
    float x = quat.x, y = quat.y, z = quat.z, w = quat.w;
    _rotationX = std::atan2(2.0f * (w * x + y * z), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    // Rounding can push the sine slightly past 1, for which asin would return NaN.
    float sinY = std::clamp(2.0f * (w * y - x * z), -1.0f, 1.0f);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationSkewX = -std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
    _rotationSkewY = _rotationSkewX;
    raiseTransformFlags();
}

// ---- transforms ----

namespace {

// The rotation part of a node's transform: its quaternion, with unequal X and Y rotation
// skews turning the X and Y axes apart.
Mat4 rotationMatrix(const Quaternion& quat, float rotationSkewX, float rotationSkewY)
{
    Mat4 rotation;
    Mat4::createRotation(quat, &rotation);
    // The X axis turns by the Y skew and the Y axis by the X skew. With skews of 30 and 0 on no
    // other rotation, the X axis stays (1, 0) and the Y axis becomes (0.5, 0.866). Equal skews are
    // already in the quaternion and must not be applied twice.
    if (rotationSkewX != rotationSkewY) {
        float ax = -rotationSkewX * kDegreesToRadians;
        float ay = -rotationSkewY * kDegreesToRadians;
        float cx = std::cos(ax), sx = std::sin(ax);
        float cy = std::cos(ay), sy = std::sin(ay);
        for (int column = 0; column < 3; ++column) {
            float m0 = rotation.m[column * 4];
            float m1 = rotation.m[column * 4 + 1];
            rotation.m[column * 4] = cy * m0 - sx * m1;
            rotation.m[column * 4 + 1] = sy * m0 + cx * m1;
        }
    }
    return rotation;
}

} // namespace

// Builds translation * rotation * scale * skew * anchor shift. A local point passes through these
// from right to left, so the anchor point is moved to the origin first and ends up exactly at the
// position. The order must stay: scaling before the rotation is multiplied in, for example, would
// stretch along the parent's axes.
void Node::rebuildTransform() const
{
    float x = _position.x;
    float y = _position.y;
    // The anchor shift at the end takes this off again for an unturned, unscaled, unskewed node,
    // so the position then names the node's local origin: 100 + 20 - 20 = 100.
    if (_positionByCorner) {
        x += _anchorInPoints.x;
        y += _anchorInPoints.y;
    }
    // Most nodes never turn: their rotation is the identity and the product is the translation.
    const bool turned = _rotationSkewX != _rotationSkewY || _rotationQuat != Quaternion::IDENTITY;
    if (turned) {
        Mat4 translation;
        Mat4::createTranslation(x, y, _positionZ, &translation);
        Mat4::multiply(translation, rotationMatrix(_rotationQuat, _rotationSkewX, _rotationSkewY),
                       &_transform);
    } else {
        Mat4::createTranslation(x, y, _positionZ, &_transform);
    }

    // Columns lie one after another in m, so scaling a column is the same as multiplying by a
    // scale matrix on the right.
    float* m = _transform.m;
    const float scales[3] = {_scaleX, _scaleY, _scaleZ};
    for (int column = 0; column < 3; ++column) {
        if (scales[column] != 1.0f) {
            m[column * 4] *= scales[column];
            m[column * 4 + 1] *= scales[column];
            m[column * 4 + 2] *= scales[column];
        }
    }
    if (_skewX != 0.0f || _skewY != 0.0f) {
        Mat4 skew;
        // The tangent is the slope of the sheared axis: a _skewX of 45 puts 1 in m[4], which adds
        // y to x.
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform.multiply(skew);
    }
    if (_anchorInPoints.x != 0.0f || _anchorInPoints.y != 0.0f) {
        float px = -_anchorInPoints.x;
        float py = -_anchorInPoints.y;
        // Same as multiplying by a translation of minus the anchor on the right, where only the
        // last column changes. With position (100, 50) and anchor (20, 10) alone, it becomes (80,
        // 40), and the point (20, 10) lands on (100, 50).
        m[12] += m[0] * px + m[4] * py;
        m[13] += m[1] * px + m[5] * py;
        m[14] += m[2] * px + m[6] * py;
    }
}

const Mat4& Node::getTransformToParent() const
{
    if (_transformDirty) {
        rebuildTransform();
    }
    // Slot 1 keeps the plain transform and slot 0 the extra one. The product always starts from
    // slot 1, so calling this repeatedly before the walk clears _transformUpdated does not apply
    // the extra matrix twice. Slot 1 is refreshed only after a rebuild, because otherwise
    // _transform already holds the product.
    if (_additionalTransform != nullptr) {
        if (_transformDirty) {
            _additionalTransform[1] = _transform;
        }
        if (_transformUpdated) {
            Mat4::multiply(_additionalTransform[1], _additionalTransform[0], &_transform);
        }
    }
    _additionalTransformDirty = false;
    _transformDirty = false;
    return _transform;
}

// Imposes a matrix without touching position, scale or rotation. It lasts until something raises
// _transformDirty, after which the matrix is rebuilt from those fields.
void Node::setTransformToParent(const Mat4& transform)
{
    SceneChanges::note();
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    // The imposed matrix must not be served with a stale inverse.
    _inverseDirty = true;
    if (_additionalTransform != nullptr) {
        _additionalTransform[1] = transform;
    }
}

const Mat4& Node::getTransformFromParent() const
{
    if (_inverseDirty) {
        // Going through getTransformToParent brings a pending rebuild in before the inversion.
        _inverse = getTransformToParent().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getAffineTransformToParent() const
{
    AffineTransform result;
    affineFromMatrix(getTransformToParent(), &result);
    return result;
}

AffineTransform Node::getAffineTransformFromParent() const
{
    AffineTransform result;
    affineFromMatrix(getTransformFromParent(), &result);
    return result;
}

// Climbs the parents, multiplying each on the left, and stops short of the ancestor, so the result
// is in the ancestor's own space. If the ancestor is null or not above this node, the climb ends
// at the root and gives the world transform.
Mat4 Node::getTransformToAncestor(const Node* ancestor) const
{
    Mat4 result = getTransformToParent();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        result = p->getTransformToParent() * result;
    }
    return result;
}

AffineTransform Node::getAffineTransformToAncestor(const Node* ancestor) const
{
    AffineTransform result = getAffineTransformToParent();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->_parent) {
        // concatAffine gets the child's transform first, the reverse of the order in the matrix
        // product above.
        result = concatAffine(result, p->getAffineTransformToParent());
    }
    return result;
}

Mat4 Node::getTransformToWorld() const
{
    return getTransformToAncestor(nullptr);
}

AffineTransform Node::getAffineTransformToWorld() const
{
    return getAffineTransformToAncestor(nullptr);
}

// Climbs to the root and inverts on each call, with nothing cached beyond the local matrices;
// fetch it once when converting many points.
Mat4 Node::getTransformFromWorld() const
{
    return getTransformToWorld().getInversed();
}

AffineTransform Node::getAffineTransformFromWorld() const
{
    return invertAffine(getAffineTransformToWorld());
}

void Node::setAdditionalTransform(const Mat4* additional)
{
    if (additional == nullptr) {
        if (_additionalTransform != nullptr) {
            // Slot 1 has the transform without the extra matrix. _transformDirty is left as it is,
            // so a rebuild that was pending still happens.
            _transform = _additionalTransform[1];
            delete[] _additionalTransform;
            _additionalTransform = nullptr;
            // The plain transform is back; everything derived from it must follow.
            _inverseDirty = true;
            _transformUpdated = true;
            SceneChanges::note();
        }
        return;
    }
    setAdditionalTransform(*additional);
}

void Node::setAdditionalTransform(const Mat4& additional)
{
    if (_additionalTransform == nullptr) {
        _additionalTransform = new (std::nothrow) Mat4[2];
        if (_additionalTransform == nullptr) {
            return;
        }
        // Saved here because _transform does not contain an extra matrix yet.
        _additionalTransform[1] = _transform;
    }
    // A matrix within 0.000001 of the current one in each of the 16 elements counts as unchanged
    // and raises no flags. A different one replaces slot 0 and is not combined with it.
    bool same = true;
    for (int i = 0; i < 16 && same; ++i) {
        same = std::fabs(_additionalTransform[0].m[i] - additional.m[i]) <= 0.000001f;
    }
    if (same) {
        return;
    }
    _additionalTransform[0] = additional;
    SceneChanges::note();
    _inverseDirty = true;
    _additionalTransformDirty = true;
    _transformUpdated = true;
}

Mat4 Node::composeWithParent(const Mat4& parentTransform) const
{
    return parentTransform * getTransformToParent();
}

// The box is in the parent's space and its sides follow the parent's axes, so it grows when the
// node turns: 100 by 100 at 45 degrees measures about 141.4 by 141.4.
Rect Node::getBoundingBox() const
{
    Rect content(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return transformRect(content, getAffineTransformToParent());
}

void Node::updateTransform()
{
    for (Node* child : _children) {
        child->updateTransform();
    }
}

Vec2 Node::worldToLocal(const Vec2& worldPoint) const
{
    Vec3 result;
    // The last argument, w = 1, marks a point, so the translation counts; with 0 only rotation and
    // scale would.
    getTransformFromWorld().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &result);
    return {result.x, result.y};
}

Vec2 Node::localToWorld(const Vec2& nodePoint) const
{
    Vec3 result;
    getTransformToWorld().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &result);
    return {result.x, result.y};
}

// Measures from the anchor point, where worldToLocal measures from the node's local origin.
Vec2 Node::worldToLocalAnchored(const Vec2& worldPoint) const
{
    return worldToLocal(worldPoint) - _anchorInPoints;
}

Vec2 Node::touchToLocal(const Touch* touch) const
{
    return worldToLocal(touch->getLocation());
}

bool Node::hitTestScreenPoint(const Vec2& point, const Camera* camera, const Mat4& worldToNode, const Rect& rect,
                              Vec3* hitPoint)
{
    if (camera == nullptr || rect.size.width <= 0.0f || rect.size.height <= 0.0f) {
        return false;
    }
    // The screen point becomes a ray from the near plane to the far plane, which is then moved
    // into the node's space, where the rectangle lies flat at z = 0.
    Vec3 nearPoint = camera->unproject(Vec3(point.x, point.y, -1.0f));
    Vec3 farPoint = camera->unproject(Vec3(point.x, point.y, 1.0f));
    worldToNode.transformPoint(&nearPoint);
    worldToNode.transformPoint(&farPoint);
    const Vec3 direction = farPoint - nearPoint;
    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b = a + Vec3(rect.size.width, 0.0f, 0.0f);
    const Vec3 c = a + Vec3(0.0f, rect.size.height, 0.0f);
    Vec3 normal;
    Vec3::cross(b - a, c - a, &normal);
    // Zero means that the ray runs parallel to the rectangle's plane, and dividing by it below
    // would give no usable point.
    const float facing = normal.dot(direction);
    if (facing == 0.0f) {
        return false;
    }
    // The share of the ray at which it meets the plane. From z = 10 to z = -10 the direction is
    // -20, so t = -10 / -20 = 0.5.
    const float t = (normal.dot(a) - normal.dot(nearPoint)) / facing;
    const Vec2 hit(nearPoint.x + t * direction.x, nearPoint.y + t * direction.y);
    // Written also when the hit lies outside the rectangle, but left untouched by the early
    // returns above, so check the result before using it.
    if (hitPoint != nullptr) {
        *hitPoint = Vec3(hit.x, hit.y, nearPoint.z + t * direction.z);
    }
    return rect.containsPoint(hit);
}

// ---- the walk ----

bool Node::isVisibleToCurrentCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // With no camera visiting, the node counts as seen; otherwise one shared bit is enough.
    return camera == nullptr || (_cameraMask & camera->getCameraFlag()) != 0;
}

// Brings _modelViewTransform up to date and returns the flags for the children: the parent's, plus
// this node's own changes. A move therefore reaches the whole subtree in one walk.
uint32_t Node::updateModelView(const Mat4& parentTransform, uint32_t parentFlags)
{
    // Relative placement needs a parent to be relative to; without one it waits.
    if (_relativePositionOn && _parent != nullptr &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || _relativePositionDirty)) {
        const Size& parentSize = _parent->getContentSize();
        // Written to the field directly, because setPosition would switch relative placement off.
        // A relative (0.5, 0.5) in a parent of 400 by 300 gives (200, 150).
        _position = {_relativePosition.x * parentSize.width, _relativePosition.y * parentSize.height};
        raiseTransformFlags();
        _relativePositionDirty = false;
    }
    // Leaves before the node's flags are cleared, so the change is still pending for a camera that
    // does see it.
    if (!isVisibleToCurrentCamera()) {
        return parentFlags;
    }
    uint32_t flags = parentFlags;
    if (_transformUpdated) {
        flags |= FLAGS_TRANSFORM_DIRTY;
    }
    if (_contentSizeDirty) {
        flags |= FLAGS_CONTENT_SIZE_DIRTY;
    }
    // With no change here or above, the matrix from the last walk is kept and parentTransform is
    // not looked at.
    if ((flags & (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY)) != 0) {
        _modelViewTransform = composeWithParent(parentTransform);
    }
    // Cleared only after composeWithParent, because getTransformToParent reads this flag to decide
    // whether to apply the additional transform.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::draw(Renderer*, const Mat4&, uint32_t)
{
}

void Node::draw()
{
    // Uses the model-view matrix left by the last walk and does not refresh it.
    draw(_director != nullptr ? _director->getRenderer() : nullptr, _modelViewTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::visit()
{
    if (_director == nullptr) {
        return;
    }
    visit(_director->getRenderer(), _director->getMatrix(Director::MatrixStackType::MODELVIEW),
          FLAGS_TRANSFORM_DIRTY);
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible) {
        return;
    }
    uint32_t flags = updateModelView(parentTransform, parentFlags);
    // Every path from here on reaches the matching popMatrix; a return in between would leave the
    // stack unbalanced for the siblings.
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    // Guards only this node's own drawing. The children are visited regardless, since each has a
    // camera mask of its own.
    bool seen = isVisibleToCurrentCamera();
    if (_children.empty()) {
        if (seen) {
            draw(renderer, _modelViewTransform, flags);
        }
    } else {
        // The loops below rely on the sorted order and share one index: with z orders -2, -1, 0
        // and 3, the first two are drawn behind this node and the last two over it.
        sortChildren();
        std::size_t i = 0;
        for (; i < _children.size() && _children.at(i)->getZOrder() < 0; ++i) {
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
        if (seen) {
            draw(renderer, _modelViewTransform, flags);
        }
        for (; i < _children.size(); ++i) {
            _children.at(i)->visit(renderer, _modelViewTransform, flags);
        }
    }
    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

} // namespace engine
