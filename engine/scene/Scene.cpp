#include "engine/scene/Scene.h"

#include <new>

#include "engine/base/StringUtils.h"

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

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

} // namespace engine
