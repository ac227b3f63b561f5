#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A node with a second, protected list of children for its own decoration (backgrounds,
// labels, inner renderers), so the ordinary children stay wholly the user's: adding, removing
// or finding ordinary children never touches the protected ones. Protected children are
// owned, ordered, walked and taken through the lifecycle like ordinary ones, and always
// receive this node's effective colour and opacity.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onTransitionInFinished() override;
    void onExit() override;
    void onTransitionOutStarted() override;
    void cleanup() override;
    // Draw order: ordinary children below z 0, protected children below z 0, this node,
    // protected children from z 0 up, ordinary children from z 0 up.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void applyParentOpacity(uint8_t parentOpacity) override;
    void applyParentColor(const Color3B& parentColor) override;
    void setCameraMask(uint16_t mask, bool applyToChildren = true) override;
    void stopPropagatingOpacity() override;
    void stopPropagatingColor() override;

    // The child must not be null or already have a parent.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int z);
    virtual void addProtectedChild(Node* child, int z, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildren(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int z);
    virtual void sortProtectedChildren();

    const RefVector<Node>& getProtectedChildren() const { return _protectedChildren; }

protected:
    // Sorts both child lists, then visits the children and protected children below z 0, the
    // node itself (when drawSelf), then the rest, all under the node's current model-view.
    void visitChildrenInOrder(Renderer* renderer, uint32_t flags, bool drawSelf);
    ProtectedNode() = default;

    RefVector<Node> _protectedChildren;
    bool _protectedOrderDirty = false;

private:
    template <class Call>
    void forEachProtectedChild(Call call);
};

} // namespace engine
