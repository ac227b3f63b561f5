#pragma once

#include "engine/scene/Component.h"

class dtTileCache;

namespace engine {

// A node standing on the navigation mesh as a cylinder the crowd walks around: moving the node
// moves the obstacle, and the obstacle's place comes back to the node after each step.
class NavigationObstacle : public Component {
public:
    enum SyncFlag { NONE = 0, NODE_TO_OBSTACLE = 1, OBSTACLE_TO_NODE = 2, NODE_AND_OBSTACLE = 3 };

    static const char* const COMPONENT_NAME;

    static NavigationObstacle* create(float radius, float height);

    void setSyncFlag(int flags) { _syncFlag = flags; }
    int getSyncFlag() const { return _syncFlag; }
    void setRadius(float radius) { _radius = radius; }
    float getRadius() const { return _radius; }
    void setHeight(float height) { _height = height; }
    float getHeight() const { return _height; }
    unsigned int getObstacleID() const { return _obstacleID; }

    // Joins or leaves a tile cache; the mesh calls these.
    void addTo(dtTileCache* tileCache);
    void removeFromTileCache();

    void beforeStep(float dt);
    void afterStep();

    void onRemove() override;

private:
    NavigationObstacle() = default;
    void placeAtOwner();

    dtTileCache* _tileCache = nullptr;
    unsigned int _obstacleID = 0;
    int _syncFlag = NODE_AND_OBSTACLE;
    float _radius = 0.0f;
    float _height = 0.0f;
};

}  // namespace engine
