/*
 * Clips by wrapping Node::visit in two callback commands: the first turns the scissor test on and
 * sets the rectangle, the second restores what the first one saved. The saved flag and rectangle
 * are members, so the callbacks must run as a pair, and nested clipping nodes each keep their own
 * copy. The view takes the clip in world points, while saving, cutting and restoring use the
 * renderer's own units.
 */
#include "engine/content/ClippingRectangleNode.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

Rect scissorRect(const Renderer* renderer)
{
    const Renderer::ScissorRect& r = renderer->getScissorRect();
    return Rect(r.x, r.y, r.width, r.height);
}

// The overlap is bounded by the inner edges. Spans 0 to 100 and 50 to 150 give 50 with width 50; 0
// to 40 and 60 to 100 give left 60 and right 40, which is clamped to width 0 instead of -20.
Rect intersect(const Rect& a, const Rect& b)
{
    const float left = std::max(a.origin.x, b.origin.x);
    const float bottom = std::max(a.origin.y, b.origin.y);
    const float right = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const float top = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
}

}  // namespace

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion)
{
    ClippingRectangleNode* node = create();
    if (node != nullptr)
        node->setClippingRegion(clippingRegion);
    return node;
}

ClippingRectangleNode* ClippingRectangleNode::create()
{
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

Rect ClippingRectangleNode::clipInWorld() const
{
    float scaleX = _scaleX;
    float scaleY = _scaleY;
    // Multiplies the scales up to the root: a region 100 wide with own scale 2 under a parent of
    // scale 1.5 comes out 300 wide.
    for (const Node* ancestor = getParent(); ancestor != nullptr; ancestor = ancestor->getParent()) {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    // Only the origin goes through the full transform; the size uses the scale products alone.
    const Vec2 origin = localToWorld(_clippingRegion.origin);
    return Rect(origin.x, origin.y, _clippingRegion.size.width * scaleX, _clippingRegion.size.height * scaleY);
}

void ClippingRectangleNode::onBeforeVisitScissor()
{
    Renderer* renderer = _director->getRenderer();
    // Saved before anything is changed, as onAfterVisitScissor puts back exactly these two values.
    _scissorOldState = renderer->getScissorTest();
    _scissorOldRect = scissorRect(renderer);
    renderer->setScissorTest(true);

    const Rect clip = clipInWorld();
    if (GLView* view = _director->getOpenGLView())
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    // With an enclosing clip active, the rectangle just set through the view is read back, so both
    // operands of the intersection are in the renderer's units. Without this cut, a nested node
    // could draw outside its enclosing clip.
    if (_scissorOldState) {
        const Rect clipped = intersect(scissorRect(renderer), _scissorOldRect);
        renderer->setScissorRect(clipped.origin.x, clipped.origin.y, clipped.size.width,
                                 clipped.size.height);
    }
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    Renderer* renderer = _director->getRenderer();
    // Goes straight to the renderer and not through the view, because the saved rectangle is
    // already in the renderer's units.
    renderer->setScissorRect(_scissorOldRect.origin.x, _scissorOldRect.origin.y,
                             _scissorOldRect.size.width, _scissorOldRect.size.height);
    renderer->setScissorTest(_scissorOldState);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags)
{
    // Without a renderer there is no queue for the scissor commands, so the visit is passed on
    // unclipped.
    if (renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    // Computed here only to describe the command; the callback works the clip out again when it
    // runs.
    const Rect clip = clipInWorld();
    _beforeVisitCmdScissor.describeState({CallbackCommand::bits(clip.origin.x), CallbackCommand::bits(clip.origin.y),
                                          CallbackCommand::bits(clip.size.width),
                                          CallbackCommand::bits(clip.size.height)});
    renderer->addCommand(&_beforeVisitCmdScissor);
    // Must stay between the two addCommand calls, so that the node's and children's commands are
    // queued inside the clip.
    Node::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    // Puts back what the command before it found, which the commands before that decide.
    _afterVisitCmdScissor.describeState({});
    renderer->addCommand(&_afterVisitCmdScissor);
}

}  // namespace engine
