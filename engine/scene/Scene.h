#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Camera;

// The root of a running tree. A scene keeps the list of the cameras that entered it, in
// render order once sorted; the default camera and rendering join it later.
class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override;

    std::string getDescription() const override;

    // Sorted by render order first when a camera joined or changed depth; cameras of equal
    // order keep the order they entered in. Not retained.
    const std::vector<Camera*>& getCameras();

protected:
    Scene() = default;

private:
    // Cameras join and leave the list themselves as they enter and exit.
    friend class Camera;

    std::vector<Camera*> _cameras;
    bool _cameraOrderDirty = true;
};

} // namespace engine
