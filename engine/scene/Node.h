#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color3B.h"
#include "engine/base/Mat4.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/core/Scheduler.h"

namespace engine {

class Action;
class Camera;
class Touch;
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class Renderer;
class Scene;

// The base of everything in a scene. A node owns its children (each retained), keeps them in
// the order of a key made of the child's z order and an arrival stamp, carries its transform,
// colour and opacity, and reaches the director's scheduler, action manager and event
// dispatcher through links it takes at construction.
//
// Everything here is main-thread only.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // Visit flags handed down the walk.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1;
    static constexpr uint32_t FLAGS_CONTENT_SIZE_DIRTY = 2;

    // Autoreleased, or null when init fails.
    static Node* create();

    ~Node() override;

    virtual std::string getDescription() const;

    // Z order: the setter re-orders among siblings, storeZOrder only writes the value.
    virtual void setZOrder(int z);
    virtual void storeZOrder(int z);
    virtual int getZOrder() const;
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    virtual void setScale(float scale);
    virtual float getScale() const { return _scaleX; }
    virtual void setScale(float scaleX, float scaleY);

    virtual void setPosition(const Vec2& position);
    // A fraction of the parent's content size, applied at the next visit and again whenever
    // the parent's content size changes. Setting an absolute position ends the mode.
    virtual void setRelativePosition(const Vec2& position);
    virtual void setPositionRelative(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getRelativePosition() const { return _relativePosition; }
    virtual const Vec2& getPositionRelative() const;
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float z);
    virtual float getPositionZ() const { return _positionZ; }

    virtual Vec2 getLocalCenter() const;

    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorInPoints() const { return _anchorInPoints; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual Size getScaledContentSize() const;

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Degrees; positive angles turn clockwise on screen.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationSkewX; }
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    virtual void setRotationSkewX(float rotationX);
    virtual float getRotationSkewX() const { return _rotationSkewX; }
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewY() const { return _rotationSkewY; }

    // While on, the position places the content's lower-left corner rather than the anchor.
    virtual void setPositionByCorner(bool byCorner);
    virtual bool isPositionByCorner() const { return _positionByCorner; }

    // The child must not be null, already have a parent, or be this node or an ancestor.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    virtual void addChild(Node* child, int z, const std::string& name);

    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // name is a pattern of regular expressions: a leading "//" searches the whole subtree, a
    // trailing "/.." starts at the parent, and "a/b" applies b to the children of children
    // that match a. The callback returns true to stop the search.
    virtual void forEachChildMatching(const std::string& name,
                                      const std::function<bool(Node*)>& callback) const;

    // The array itself; do not go on iterating it across calls that add or remove children.
    virtual RefVector<Node>& getChildren() { return _children; }
    virtual const RefVector<Node>& getChildren() const { return _children; }
    virtual std::size_t getChildCount() const { return _children.size(); }

    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    // May destroy this node when the parent held the last reference.
    virtual void removeFromParent();
    virtual void removeFromParent(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildren(bool cleanup);

    virtual void reorderChild(Node* child, int z);
    virtual void sortChildren();

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);

    // Never freed by the node.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    // Retained by the node.
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    virtual bool isRunning() const { return _running; }

    virtual void onEnter();
    virtual void onTransitionInFinished();
    virtual void onExit();
    virtual void onTransitionOutStarted();
    // Stops every action and scheduled callback of this subtree.
    virtual void cleanup();

    // Drawing classes queue their render commands here; the node itself draws nothing.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The root when it is a scene and this node is not the root itself; null otherwise.
    virtual Scene* getScene() const;
    // The content rectangle carried into the parent's space.
    virtual Rect getBoundingBox() const;

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    // Paused until this node is running.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }
    // Resume and pause this node's scheduled callbacks, actions and listeners.
    virtual void resume();
    virtual void pause();
    // The per-frame step; the node's own form updates its components.
    virtual void update(float dt);

    virtual void updateTransform();

    virtual const Mat4& getTransformToParent() const;
    virtual AffineTransform getAffineTransformToParent() const;
    // Up to, not including, ancestor; null means the whole way to the root.
    virtual Mat4 getTransformToAncestor(const Node* ancestor) const;
    virtual AffineTransform getAffineTransformToAncestor(const Node* ancestor) const;
    virtual void setTransformToParent(const Mat4& transform);
    virtual const Mat4& getTransformFromParent() const;
    virtual AffineTransform getAffineTransformFromParent() const;
    virtual Mat4 getTransformToWorld() const;
    virtual AffineTransform getAffineTransformToWorld() const;
    virtual Mat4 getTransformFromWorld() const;
    virtual AffineTransform getAffineTransformFromWorld() const;

    // The component's name must be set first; false when the name is taken.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    virtual uint8_t getOpacity() const { return _opacity; }
    virtual uint8_t getEffectiveOpacity() const { return _effectiveOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void applyParentOpacity(uint8_t parentOpacity);
    virtual bool propagatesOpacity() const { return _propagatesOpacity; }
    virtual void setPropagatesOpacity(bool propagates);
    virtual const Color3B& getColor() const { return _color; }
    virtual const Color3B& getEffectiveColor() const { return _effectiveColor; }
    virtual void setColor(const Color3B& color);
    virtual void applyParentColor(const Color3B& parentColor);
    virtual bool propagatesColor() const { return _propagatesColor; }
    virtual void setPropagatesColor(bool propagates);
    virtual void setOpacityModifiesColor(bool) {}
    virtual bool opacityModifiesColor() const { return false; }

    virtual void setCameraMask(uint16_t mask, bool applyToChildren = true);

    virtual bool init() { return true; }

    virtual void refreshEffectiveOpacity();
    virtual void stopPropagatingOpacity();
    virtual void refreshEffectiveColor();
    virtual void stopPropagatingColor();
    // Drawing classes refresh their vertex colours here.
    virtual void onColorChanged() {}

    // Non-virtual operations.

    // A new arrival stamp: this node sorts after every sibling of the same z.
    void stampArrivalOrder();
    int64_t getOrderKey() const { return _orderKey; }

    Component* getComponent(const std::string& name) const;

    void scheduleUpdate();
    void unscheduleUpdate();
    // Every interval seconds, for ever, paused until this node is running.
    void schedule(Scheduler::SEL_SCHEDULE selector, float interval);
    void unschedule(Scheduler::SEL_SCHEDULE selector);

    void stopAllActions();
    void stopAction(Action* action);
    long getRunningActionCount() const;

    uint16_t getCameraMask() const { return _cameraMask; }
    bool isVisibleToCurrentCamera() const;

    // An extra matrix applied after the local transform; null removes it.
    void setAdditionalTransform(const Mat4* additional);
    void setAdditionalTransform(const Mat4& additional);
    Mat4 composeWithParent(const Mat4& parentTransform) const;
    // The walk's step for this node; returns the flags for its children.
    uint32_t updateModelView(const Mat4& parentTransform, uint32_t parentFlags);
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    Vec2 worldToLocal(const Vec2& worldPoint) const;
    Vec2 localToWorld(const Vec2& nodePoint) const;
    Vec2 worldToLocalAnchored(const Vec2& worldPoint) const;
    // The touch's GL location in this node's space.
    Vec2 touchToLocal(const Touch* touch) const;
    // Casts a GL screen point through the camera onto the x-y plane of the node whose
    // world-to-node matrix is given and tests the rectangle there (bounds included). False
    // without a camera or for an empty rectangle. hitPoint, when given, gets the point hit.
    static bool hitTestScreenPoint(const Vec2& point, const Camera* camera, const Mat4& worldToNode,
                                   const Rect& rect, Vec3* hitPoint);

    void setOnEnterCallback(std::function<void()> callback) { _onEnterCallback = std::move(callback); }
    void setOnExitCallback(std::function<void()> callback) { _onExitCallback = std::move(callback); }
    void setOnTransitionInFinishedCallback(std::function<void()> callback)
    {
        _onTransitionInFinishedCallback = std::move(callback);
    }
    void setOnTransitionOutStartedCallback(std::function<void()> callback)
    {
        _onTransitionOutStartedCallback = std::move(callback);
    }

protected:
    Node();

    void addChildInternal(Node* child, int z, int tag, const std::string& name, bool tagGiven);
    void raiseTransformFlags();
    void updateRotationQuat();
    void rebuildTransform() const;
    // Exit calls on a running parent, then cleanup when asked, then the parent link cleared.
    void detachChild(Node* child, bool cleanup);
    static bool forEachDirectChildMatching(const Node* node, const std::string& pattern,
                                           const std::function<bool(Node*)>& callback);
    static bool forEachChildMatchingRecursive(const Node* node, const std::string& pattern,
                                              const std::function<bool(Node*)>& callback);
    static bool orderKeyLess(const Node* a, const Node* b);
    // Effective value = own x parent / 255, truncated; then onColorChanged. No propagation.
    void blendEffectiveOpacity(uint8_t parentOpacity);
    void blendEffectiveColor(const Color3B& parentColor);

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationSkewX = 0.0f;
    float _rotationSkewY = 0.0f;
    Quaternion _rotationQuat;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;
    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _relativePosition;
    bool _relativePositionOn = false;
    bool _relativePositionDirty = false;
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;
    Mat4 _modelViewTransform;
    mutable Mat4 _transform;
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;
    mutable bool _inverseDirty = true;
    // [0] the additional matrix, [1] the local transform without it.
    Mat4* _additionalTransform = nullptr;
    mutable bool _additionalTransformDirty = false;
    bool _transformUpdated = true;
    // High half: z order (signed); low half: arrival stamp (unsigned).
    int64_t _orderKey = 0;
    float _globalZOrder = 0.0f;
    RefVector<Node> _children;
    Node* _parent = nullptr;
    Director* _director = nullptr;
    int _tag = INVALID_TAG;
    std::string _name;
    std::size_t _nameHash = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _visible = true;
    bool _positionByCorner = false;
    bool _childrenOrderDirty = false;
    bool _transitionFinished = false;
    int _updateScriptHandler = 0;
    int _scriptKind = 0;
    ComponentContainer* _componentContainer = nullptr;
    uint8_t _effectiveOpacity = 255;
    uint8_t _opacity = 255;
    Color3B _effectiveColor = Color3B::WHITE;
    Color3B _color = Color3B::WHITE;
    bool _propagatesColor = false;
    bool _propagatesOpacity = false;
    uint16_t _cameraMask = 1;
    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onTransitionInFinishedCallback;
    std::function<void()> _onTransitionOutStartedCallback;

private:
    static uint32_t s_arrivalCounter;
};

} // namespace engine
