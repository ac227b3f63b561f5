#include "engine/scene/Scene.h"

#include <algorithm>
#include <new>

#include "engine/base/StringUtils.h"
#include "engine/scene/Camera.h"

namespace engine {

Scene* Scene::create()
{
    Scene* scene = new (std::nothrow) Scene();
    if (scene == nullptr) {
        return nullptr;
    }
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene::~Scene()
{
    // A camera that outlives its scene must not point back at it.
    const std::vector<Camera*> cameras = _cameras;
    for (Camera* camera : cameras) {
        camera->setScene(nullptr);
    }
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

const std::vector<Camera*>& Scene::getCameras()
{
    if (_cameraOrderDirty) {
        std::stable_sort(_cameras.begin(), _cameras.end(), [](const Camera* a, const Camera* b) {
            return a->getRenderOrder() < b->getRenderOrder();
        });
        _cameraOrderDirty = false;
    }
    return _cameras;
}

} // namespace engine
