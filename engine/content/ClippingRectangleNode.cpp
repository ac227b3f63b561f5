#include "engine/content/ClippingRectangleNode.h"

#include <algorithm>
#include <new>

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"

namespace engine {

namespace {

Renderer::ScissorRect intersect(const Renderer::ScissorRect& a, const Renderer::ScissorRect& b)
{
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    return {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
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
    _scissorOldRect = renderer->getScissorRect();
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
        const Renderer::ScissorRect clipped = intersect(renderer->getScissorRect(), _scissorOldRect);
        renderer->setScissorRect(clipped.x, clipped.y, clipped.width, clipped.height);
    }
}

void ClippingRectangleNode::onAfterVisitScissor()
{
    Renderer* renderer = _director->getRenderer();
    renderer->setScissorRect(_scissorOldRect.x, _scissorOldRect.y, _scissorOldRect.width,
                             _scissorOldRect.height);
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
