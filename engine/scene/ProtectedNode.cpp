/*
 * Keeps a second child list beside the one in Node and takes it through the same adding, sorting,
 * drawing and lifecycle steps. Each lifecycle override runs the Node version first and then passes
 * the call to the protected children. Drawing sorts both lists and interleaves them around this
 * node by z. Colour, opacity, camera mask and global z are handed down separately, since the
 * protected children are not in _children.
 */
#include "engine/scene/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/renderer/SceneChanges.h"

namespace engine {

ProtectedNode* ProtectedNode::create()
{
    ProtectedNode* node = new (std::nothrow) ProtectedNode();
    if (node == nullptr) {
        return nullptr;
    }
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ProtectedNode::~ProtectedNode()
{
    // A child retained elsewhere outlives this node, so it is taken out of the running state,
    // cleaned up and loses its parent pointer before the list lets go of it.
    for (Node* child : _protectedChildren) {
        if (_running) {
            child->onTransitionOutStarted();
            child->onExit();
        }
        child->cleanup();
        child->setParent(nullptr);
    }
    _protectedChildren.clear();
}

template <class Call>
void ProtectedNode::forEachProtectedChild(Call call)
{
    // A retained copy: the calls may add or remove protected children.
    RefVector<Node> children(_protectedChildren);
    for (Node* child : children) {
        call(child);
    }
}

void ProtectedNode::addProtectedChild(Node* child)
{
    addProtectedChild(child, child->getZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int z)
{
    addProtectedChild(child, z, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int z, int tag)
{
    if (_protectedChildren.empty() && _protectedChildren.capacity() < 4) {
        _protectedChildren.reserve(4);
    }
    // The child goes to the back of the list whatever its z is, so the next sort has to place it.
    _protectedOrderDirty = true;
    _protectedChildren.pushBack(child);
    child->setZOrder(z);
    child->setTag(tag);
    // Replaces the child's own global z with this node's; setGlobalZOrder keeps the two in step
    // later.
    child->setGlobalZOrder(_globalZOrder);
    child->setParent(this);
    child->stampArrivalOrder();
    // A child added to a running node catches up on the calls it missed. While a transition is
    // still under way it gets just onEnter, and onTransitionInFinished reaches it later with the
    // others.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) {
            child->onTransitionInFinished();
        }
    }
    // Recomputes the effective values so that the new child receives them too.
    if (_propagatesColor) {
        refreshEffectiveColor();
    }
    if (_propagatesOpacity) {
        refreshEffectiveOpacity();
    }
}

Node* ProtectedNode::getProtectedChildByTag(int tag)
{
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup)
{
    if (child == nullptr || !_protectedChildren.contains(child)) {
        return;
    }
    // The list may hold the last reference, and this one keeps the child alive until the erase is
    // done.
    child->retain();
    detachChild(child, cleanup);
    _protectedChildren.eraseObject(child);
    child->release();
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup)
{
    if (Node* child = getProtectedChildByTag(tag)) {
        removeProtectedChild(child, cleanup);
    }
}

void ProtectedNode::removeAllProtectedChildren()
{
    removeAllProtectedChildren(true);
}

void ProtectedNode::removeAllProtectedChildren(bool cleanup)
{
    // Detaches everything before the list is emptied, while the list still holds its references.
    forEachProtectedChild([this, cleanup](Node* child) { detachChild(child, cleanup); });
    std::size_t capacity = _protectedChildren.capacity();
    _protectedChildren.clear();
    // Keeps the earlier capacity, so filling the list again up to that size needs no new
    // allocation.
    _protectedChildren.reserve(capacity);
}

void ProtectedNode::reorderProtectedChild(Node* child, int z)
{
    // Only marks the order as stale; the move in the list happens at the next sort. The new
    // arrival stamp treats the child as just added.
    _protectedOrderDirty = true;
    child->stampArrivalOrder();
    child->setZOrder(z);
}

void ProtectedNode::sortProtectedChildren()
{
    if (!_protectedOrderDirty) {
        return;
    }
    // std::sort does not preserve the order of equal elements, so ties on z have to be settled by
    // orderKeyLess itself.
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), orderKeyLess);
    _protectedOrderDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Returning here skips both child lists as well, so hiding this node hides its whole subtree.
    if (!_visible) {
        return;
    }
    uint32_t flags = updateModelView(parentTransform, parentFlags);
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    // The camera check decides only whether this node draws itself; its children are visited
    // either way.
    visitChildrenInOrder(renderer, flags, isVisibleToCurrentCamera());
    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void ProtectedNode::visitChildrenInOrder(Renderer* renderer, uint32_t flags, bool drawSelf)
{
    sortChildren();
    sortProtectedChildren();

    // Both indices carry over from the first loops to the last ones, which works because the lists
    // are sorted. For ordinary children at z -2, 0 and 3, the first loop stops at i = 1 and the
    // last one resumes there. The protected loops nest inside, so ordinary children end up
    // outermost on both sides.
    std::size_t i = 0;
    for (; i < _children.size() && _children.at(i)->getZOrder() < 0; ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    std::size_t j = 0;
    for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getZOrder() < 0; ++j) {
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    }
    if (drawSelf) {
        draw(renderer, _modelViewTransform, flags);
    }
    for (; j < _protectedChildren.size(); ++j) {
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
}

void ProtectedNode::onEnter()
{
    Node::onEnter();
    forEachProtectedChild([](Node* child) { child->onEnter(); });
}

void ProtectedNode::onTransitionInFinished()
{
    Node::onTransitionInFinished();
    forEachProtectedChild([](Node* child) { child->onTransitionInFinished(); });
}

void ProtectedNode::onExit()
{
    Node::onExit();
    forEachProtectedChild([](Node* child) { child->onExit(); });
}

void ProtectedNode::onTransitionOutStarted()
{
    Node::onTransitionOutStarted();
    forEachProtectedChild([](Node* child) { child->onTransitionOutStarted(); });
}

void ProtectedNode::cleanup()
{
    Node::cleanup();
    forEachProtectedChild([](Node* child) { child->cleanup(); });
}

void ProtectedNode::applyParentOpacity(uint8_t parentOpacity)
{
    // Must come first, as both loops pass on the effective opacity it updates.
    blendEffectiveOpacity(parentOpacity);
    if (_propagatesOpacity) {
        for (Node* child : _children) {
            child->applyParentOpacity(_effectiveOpacity);
        }
    }
    // Not tied to _propagatesOpacity: protected children follow this node even when ordinary ones
    // do not.
    for (Node* child : _protectedChildren) {
        child->applyParentOpacity(_effectiveOpacity);
    }
}

void ProtectedNode::applyParentColor(const Color3B& parentColor)
{
    blendEffectiveColor(parentColor);
    if (_propagatesColor) {
        for (Node* child : _children) {
            child->applyParentColor(_effectiveColor);
        }
    }
    // As with opacity, protected children get the colour whether or not _propagatesColor is set.
    for (Node* child : _protectedChildren) {
        child->applyParentColor(_effectiveColor);
    }
}

void ProtectedNode::stopPropagatingOpacity()
{
    // Notes a scene change only if dropping the parent's share really alters this node's opacity.
    if (_effectiveOpacity != _opacity) {
        SceneChanges::note();
    }
    _effectiveOpacity = _opacity;
    for (Node* child : _children) {
        // 255 is full opacity, so the children stop being dimmed by this node.
        child->applyParentOpacity(255);
    }
    for (Node* child : _protectedChildren) {
        child->applyParentOpacity(255);
    }
}

void ProtectedNode::stopPropagatingColor()
{
    for (Node* child : _children) {
        // White is the neutral tint, which leaves the children with their own colours.
        child->applyParentColor(Color3B::WHITE);
    }
    for (Node* child : _protectedChildren) {
        child->applyParentColor(Color3B::WHITE);
    }
}

void ProtectedNode::setCameraMask(uint16_t mask, bool applyToChildren)
{
    Node::setCameraMask(mask, applyToChildren);
    // The Node call cannot reach the protected list, so the mask is passed on here, and down each
    // child's subtree.
    if (applyToChildren) {
        for (Node* child : _protectedChildren) {
            child->setCameraMask(mask, true);
        }
    }
}

void ProtectedNode::setGlobalZOrder(float globalZOrder)
{
    Node::setGlobalZOrder(globalZOrder);
    for (Node* child : _protectedChildren) {
        child->setGlobalZOrder(globalZOrder);
    }
}

} // namespace engine
