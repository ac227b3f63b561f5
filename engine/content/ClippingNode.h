#pragma once

#include <memory>

#include "engine/renderer/CallbackCommand.h"
#include "engine/scene/Node.h"

namespace engine {

class GroupCommand;
class StencilStateManager;

// Draws its children only where its stencil node draws (or only where it does not, when
// inverted), with one stencil bit per nesting level. The stencil node is not a child but
// follows the clipping node's enter and exit. A node without a stencil draws its children
// unclipped.
class ClippingNode : public Node {
public:
    // Autoreleased, or null when init fails.
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    bool init() override;
    virtual bool initWithStencil(Node* stencil);

    Node* getStencil() const { return _stencil; }
    // Holds one reference to the stencil.
    virtual void setStencil(Node* stencil);
    virtual bool hasContent() const { return !_children.empty(); }
    bool isInverted() const;
    virtual void setInverted(bool inverted);
    StencilStateManager* getStencilStateManager() const { return _stencilStateManager.get(); }

    void onEnter() override;
    void onTransitionInFinished() override;
    void onTransitionOutStarted() override;
    void onExit() override;
    void setCameraMask(uint16_t mask, bool applyToChildren = true) override;
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode();

private:
    void visitChildren(Renderer* renderer, uint32_t flags);
    void makeGroupCommands(Renderer* renderer);

    Node* _stencil = nullptr;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    // Made at the first visit: group commands need the renderer's queue ids.
    std::unique_ptr<GroupCommand> _groupCommandStencil;
    std::unique_ptr<GroupCommand> _groupCommandChildren;
    CallbackCommand _afterDrawStencilCmd;
    CallbackCommand _afterVisitCmd;
};

}  // namespace engine
