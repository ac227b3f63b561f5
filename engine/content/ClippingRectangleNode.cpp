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

void ClippingRectangleNode::onBeforeVisitScissor()
{
    Renderer* renderer = _director->getRenderer();
    _scissorOldState = renderer->getScissorTest();
    _scissorOldRect = scissorRect(renderer);
    renderer->setScissorTest(true);

    float scaleX = _scaleX;
    float scaleY = _scaleY;
    for (const Node* ancestor = getParent(); ancestor != nullptr; ancestor = ancestor->getParent()) {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    const Vec2 origin = localToWorld(_clippingRegion.origin);
    if (GLView* view = _director->getOpenGLView())
        view->setScissorInPoints(origin.x, origin.y, _clippingRegion.size.width * scaleX,
                                 _clippingRegion.size.height * scaleY);
    if (_scissorOldState) {
        const Rect clipped = intersect(scissorRect(renderer), _scissorOldRect);
        renderer->setScissorRect(clipped.origin.x, clipped.origin.y, clipped.size.width,
                                 clipped.size.height);
    }
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    Renderer* renderer = _director->getRenderer();
    renderer->setScissorRect(_scissorOldRect.origin.x, _scissorOldRect.origin.y,
                             _scissorOldRect.size.width, _scissorOldRect.size.height);
    renderer->setScissorTest(_scissorOldState);
}

void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags)
{
    if (renderer == nullptr) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);
    Node::visit(renderer, parentTransform, parentFlags);
    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

}  // namespace engine
