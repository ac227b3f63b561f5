#pragma once

#include "engine/scene/Node.h"

// The base of the board's short-lived effects. The board keeps them in lists, steps each from
// its own update and removes one once it answers finished; an effect never removes itself.
class TileEffectNode : public engine::Node {
public:
    ~TileEffectNode() override;

    virtual bool isFinished() const { return finished; }

protected:
    TileEffectNode() = default;

    // Effects set it false as the last step of their construction, so one whose construction
    // stopped early is dropped by its owner at once.
    bool finished = true;
};
