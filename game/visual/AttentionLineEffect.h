// A ring of short strokes shooting outward in step from a centre, to draw the eye to a button
// or a panel. The strokes lie between two circles or between two rectangles. It loops without
// end or until its loop limit; either way it goes on drawing until its owner, which steps it
// from its own update, removes it.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class DrawNode;
}

class LineTracer;

class AttentionLineEffect : public engine::Node {
public:
    // Strokes from the inner to the outer circle, the first at the angle offset (radians) and
    // the rest anticlockwise.
    AttentionLineEffect(int count, int loopLimit, engine::Vec2 centre, float innerDiameter, float outerDiameter,
                        float radius, float duration, engine::Color4F color, float angleOffset);
    // Strokes from the inner to the outer rectangle's border, both centred on the centre.
    AttentionLineEffect(int count, engine::Size inner, engine::Size outer, int loopLimit, engine::Vec2 centre,
                        float radius, float duration, engine::Color4F color);
    ~AttentionLineEffect() override;

    // Where the ray from the centre of a w x h rectangle at angle -theta crosses its border.
    static engine::Vec2 getBoxEdgePoint(engine::Size size, float theta);

    void update(float dt) override;
    // Wipes the strokes drawn so far, so that a picture of the screen leaves them out.
    void clear();
    int getLoopCount() const;
    bool isFinished() const;
    // Ends the ring once the sweep under way is complete, so no stroke vanishes half drawn.
    void finishAfterThisLoop();
    // Called once per completed loop of the ring.
    void setOnLoop(std::function<void()> onLoop);

    engine::DrawNode* getDrawNode() const { return drawNode; }
    // The box every stroke lies in at its full length, its round ends included, in the
    // effect's own space: where the ring may draw at any moment of its loop.
    const engine::Rect& getReach() const { return reach; }

    // 0 or less: never finished. Owners may set it after construction.
    int loopLimit = 0;

private:
    AttentionLineEffect(int loopLimit);
    void addStroke(engine::Vec2 start, engine::Vec2 end, float radius, float duration, engine::Color4F color);

    engine::DrawNode* drawNode = nullptr;
    std::vector<LineTracer*> tracers;
    engine::Rect reach;
};
