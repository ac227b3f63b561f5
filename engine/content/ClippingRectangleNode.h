#pragma once

#include "engine/base/Rect.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/scene/Node.h"

namespace engine {

// Clips its children to an axis-aligned rectangle with the scissor test. The rectangle is in
// the node's own space, placed by its transformed origin and sized by the product of the
// scales up the tree (rotation and skew are ignored), and taken at render time. Inside an
// enclosing clip the rectangle is cut to it; afterwards the enclosing rectangle and flag are
// back for whatever follows.
class ClippingRectangleNode : public Node {
public:
    // Autoreleased, or null when init fails.
    static ClippingRectangleNode* create(const Rect& clippingRegion);
    static ClippingRectangleNode* create();

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& region)
    {
        _clippingRegion = region;
        SceneChanges::note();
    }

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;

private:
    // The clip in world points, as handed to the view.
    Rect clipInWorld() const;
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect _clippingRegion;
    bool _scissorOldState = false;
    // In window pixels, as the renderer keeps it.
    Rect _scissorOldRect;
    CallbackCommand _beforeVisitCmdScissor;
    CallbackCommand _afterVisitCmdScissor;
};

}  // namespace engine
