#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {

// The root of a running tree. So far a scene is only the node that Node::getScene finds at
// the root; cameras and rendering join it later.
class Scene : public Node {
public:
    static Scene* create();

    std::string getDescription() const override;

protected:
    Scene() = default;
};

} // namespace engine
