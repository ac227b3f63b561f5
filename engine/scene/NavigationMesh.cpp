#include "engine/scene/NavigationMesh.h"

#include <new>

namespace engine {

NavigationMesh* NavigationMesh::create()
{
    auto* mesh = new (std::nothrow) NavigationMesh();
    if (mesh != nullptr) {
        mesh->autorelease();
    }
    return mesh;
}

void NavigationMesh::update(float)
{
    ++_steps;
}

void NavigationMesh::debugDraw(Renderer*)
{
}

} // namespace engine
