/*
 * Clips by building a group of render commands in a fixed order: stencil setup, the stencil node's
 * drawing, a callback ending that phase, the children as a nested group, and a callback that
 * closes the clip. The visit fills the children's queue first, so the outer group can stay empty
 * when nothing was queued. A state manager owned by the node does the stencil work, and its two
 * callbacks run when the renderer reaches their commands, not during the visit. Lifecycle and
 * camera mask calls are passed on to the stencil by hand.
 */
#include "engine/content/ClippingNode.h"

#include <new>

#include "engine/content/StencilStateManager.h"
#include "engine/core/Director.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"

namespace engine {

ClippingNode* ClippingNode::create()
{
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    auto* node = new (std::nothrow) ClippingNode();
    if (node == nullptr)
        return nullptr;
    if (!node->initWithStencil(stencil)) {
        delete node;
        return nullptr;
    }
    // Comes after a successful init, so the failing path above can delete the node without a pool
    // release still pending.
    node->autorelease();
    return node;
}

// The state manager exists from construction on, so isInverted and setInverted can forward to it
// before any init.
ClippingNode::ClippingNode() : _stencilStateManager(std::make_unique<StencilStateManager>()) {}

ClippingNode::~ClippingNode()
{
    // Drops the reference setStencil took. Actions are stopped first because another owner's
    // reference may keep the stencil alive after this node.
    if (_stencil != nullptr) {
        _stencil->stopAllActions();
        _stencil->release();
    }
}

bool ClippingNode::init() { return initWithStencil(nullptr); }

bool ClippingNode::initWithStencil(Node* stencil)
{
    setStencil(stencil);
    return true;
}

void ClippingNode::setStencil(Node* stencil)
{
    // Setting the current stencil again does nothing: no second retain, no exit and enter.
    if (stencil == _stencil)
        return;
    SceneChanges::note();
    if (_stencil != nullptr) {
        // A running stencil gets its leaving calls while this node's reference still holds it.
        if (_stencil->isRunning()) {
            _stencil->onTransitionOutStarted();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil == nullptr)
        return;
    _stencil->retain();
    // A stencil set on a running node missed the node's onEnter and is caught up here. The second
    // call follows only if the transition is already over; otherwise onTransitionInFinished
    // delivers it later.
    if (_running) {
        _stencil->onEnter();
        if (_transitionFinished)
            _stencil->onTransitionInFinished();
    }
}

bool ClippingNode::isInverted() const { return _stencilStateManager->isInverted(); }

void ClippingNode::setInverted(bool inverted) { _stencilStateManager->setInverted(inverted); }

// --- lifecycle ---

void ClippingNode::onEnter()
{
    // Entering goes node first, then stencil; onExit goes the other way round, so the stencil runs
    // only within the node's own running time.
    Node::onEnter();
    if (_stencil != nullptr)
        _stencil->onEnter();
}

void ClippingNode::onTransitionInFinished()
{
    Node::onTransitionInFinished();
    if (_stencil != nullptr)
        _stencil->onTransitionInFinished();
}

void ClippingNode::onTransitionOutStarted()
{
    if (_stencil != nullptr)
        _stencil->onTransitionOutStarted();
    Node::onTransitionOutStarted();
}

void ClippingNode::onExit()
{
    if (_stencil != nullptr)
        _stencil->onExit();
    Node::onExit();
}

void ClippingNode::setCameraMask(uint16_t mask, bool applyToChildren)
{
    Node::setCameraMask(mask, applyToChildren);
    if (_stencil != nullptr)
        _stencil->setCameraMask(mask, applyToChildren);
}

// --- visiting ---

void ClippingNode::makeGroupCommands(Renderer* renderer)
{
    // Both commands are made together, so testing one is enough; later visits reuse them.
    if (_groupCommandStencil != nullptr)
        return;
    _groupCommandStencil = std::make_unique<GroupCommand>(renderer->getGroupCommandManager());
    _groupCommandChildren = std::make_unique<GroupCommand>(renderer->getGroupCommandManager());
}

void ClippingNode::visitChildren(Renderer* renderer, uint32_t flags)
{
    // Gates only this node's own draw; the children are visited either way.
    const bool seen = isVisibleToCurrentCamera();
    sortChildren();
    std::size_t i = 0;
    // Stops at the first child whose z order is not negative, so it relies on the sort above. Z
    // orders -2, 0 and 3 give child -2, the node's draw, child 0, child 3.
    for (; i < _children.size() && _children.at(i)->getZOrder() < 0; ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    if (seen)
        draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i)
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible || !hasContent())
        return;
    if (_stencil == nullptr || renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    _director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    _director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);
    makeGroupCommands(renderer);

    // Commands added from here to the matching popGroup land in this group's queue, so the early
    // return below leaves an empty group behind.
    _groupCommandStencil->init(_globalZOrder);
    renderer->addCommand(_groupCommandStencil.get());
    renderer->pushGroup(_groupCommandStencil->getRenderQueueID());

    // The content is visited first: a clip with nothing to draw inside it (its effects all
    // hidden, as a board's are at rest) leaves the stencil alone, which costs a clear and the
    // stencil shape's pixels every frame otherwise.
    _groupCommandChildren->init(_globalZOrder);
    // Pushed without being added as a command: the queue fills now, but its place in the outer
    // group is set by the addCommand further down, after the stencil's commands.
    renderer->pushGroup(_groupCommandChildren->getRenderQueueID());
    visitChildren(renderer, flags);
    renderer->popGroup();
    // This path must undo both the outer group and the matrix push, or later nodes would queue and
    // transform in the wrong place.
    if (renderer->getRenderQueue(_groupCommandChildren->getRenderQueueID()).size() == 0) {
        renderer->popGroup();
        _director->popMatrix(Director::MatrixStackType::MODELVIEW);
        return;
    }

    _stencilStateManager->onBeforeVisit(_globalZOrder);
    _stencil->visit(renderer, _modelViewTransform, flags);
    // The callbacks capture the manager and the renderer is given the addresses of member
    // commands, so the node must still exist when the frame is rendered.
    StencilStateManager* manager = _stencilStateManager.get();
    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [manager] { manager->onAfterDrawStencil(); };
    // Both restore or narrow what the clear quad's callbacks set up, which the frame's record
    // describes there: they depend on nothing else.
    _afterDrawStencilCmd.describeState({});
    renderer->addCommand(&_afterDrawStencilCmd);

    // Placed between the two callbacks, so the children draw while the finished stencil is in
    // force.
    renderer->addCommand(_groupCommandChildren.get());

    _afterVisitCmd.init(_globalZOrder);
    _afterVisitCmd.func = [manager] { manager->onAfterVisit(); };
    _afterVisitCmd.describeState({});
    renderer->addCommand(&_afterVisitCmd);
    renderer->popGroup();
    _director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

}  // namespace engine
