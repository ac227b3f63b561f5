/*
 * Keeps a component's owner node and a cylinder in a Detour tile cache in step. beforeStep
 * compares the owner's world position and the stored size with the cylinder and replaces it when
 * they differ; afterStep carries the cylinder's place and size back. Each does its half only when
 * its bit of the sync flags is set, and only with a cache, an owner and an obstacle that the id
 * still finds.
 */
#include "engine/scene/NavigationObstacle.h"

#include <recastnavigation/DetourTileCache.h>

#include <new>

#include "engine/base/Mat4.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

Vec3 worldPositionOf(const Node* node)
{
    Vec3 world;
    node->getTransformToWorld().transformPoint(Vec3::ZERO, &world);
    return world;
}

}  // namespace

const char* const NavigationObstacle::COMPONENT_NAME = "___NavigationObstacleComponent___";

NavigationObstacle* NavigationObstacle::create(float radius, float height)
{
    auto* obstacle = new (std::nothrow) NavigationObstacle();
    if (obstacle == nullptr) {
        return nullptr;
    }
    obstacle->_radius = radius;
    obstacle->_height = height;
    obstacle->setName(COMPONENT_NAME);
    obstacle->autorelease();
    return obstacle;
}

void NavigationObstacle::addTo(dtTileCache* tileCache)
{
    // Leaves the former cache first; overwriting the id would strand the old cylinder there.
    removeFromTileCache();
    _tileCache = tileCache;
    placeAtOwner();
}

void NavigationObstacle::removeFromTileCache()
{
    if (_tileCache != nullptr && _obstacleID != 0) {
        _tileCache->removeObstacle(_obstacleID);
    }
    // With the cache pointer cleared too, both step calls do nothing until addTo is called again.
    _tileCache = nullptr;
    _obstacleID = 0;
}

void NavigationObstacle::onRemove()
{
    removeFromTileCache();
    Component::onRemove();
}

void NavigationObstacle::placeAtOwner()
{
    if (_tileCache == nullptr || _owner == nullptr) {
        return;
    }
    const Vec3 position = worldPositionOf(_owner);
    const float at[3] = {position.x, position.y, position.z};
    // Starts at 0, the id that removeFromTileCache takes to mean no obstacle.
    dtObstacleRef ref = 0;
    _tileCache->addObstacle(at, _radius, _height, &ref);
    _obstacleID = ref;
}

void NavigationObstacle::beforeStep(float)
{
    if ((_syncFlag & NODE_TO_OBSTACLE) == 0 || _tileCache == nullptr || _owner == nullptr) {
        return;
    }
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (obstacle == nullptr) {
        return;
    }
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    const Vec3 position = worldPositionOf(_owner);
    const bool moved = position.x != cylinder.pos[0] || position.y != cylinder.pos[1] || position.z != cylinder.pos[2];
    if (moved || cylinder.radius != _radius || cylinder.height != _height) {
        _tileCache->removeObstacle(_obstacleID);
        placeAtOwner();
    }
}

void NavigationObstacle::afterStep()
{
    if ((_syncFlag & OBSTACLE_TO_NODE) == 0 || _tileCache == nullptr || _owner == nullptr) {
        return;
    }
    const dtTileCacheObstacle* obstacle = _tileCache->getObstacleByRef(_obstacleID);
    if (obstacle == nullptr) {
        return;
    }
    const dtObstacleCylinder& cylinder = obstacle->cylinder;
    Vec3 position(cylinder.pos[0], cylinder.pos[1], cylinder.pos[2]);
    // The cylinder is in world space, but a node's position is in its parent's space; without a
    // parent the two agree.
    if (const Node* parent = _owner->getParent()) {
        parent->getTransformFromWorld().transformPoint(&position);
    }
    _owner->setPosition3D(position);
    _radius = cylinder.radius;
    _height = cylinder.height;
}

}  // namespace engine
