#pragma once

#include <functional>

#include "engine/base/Vec3.h"
#include "engine/scene/Component.h"

class dtCrowd;
class dtNavMeshQuery;

namespace engine {

// The crowd parameters of one agent.
struct NavigationAgentParam {
    float radius = 0.6f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 12.0f * 0.6f;
    float pathOptimizationRange = 30.0f * 0.6f;
    float separationWeight = 2.0f;
    unsigned char updateFlags = 0xFF;
    unsigned char obstacleAvoidanceType = 0;
    unsigned char queryFilterType = 0;
};

// A node walking on the navigation mesh as one agent of its crowd: the node's position goes
// to the agent before each step and the agent's comes back after it.
class NavigationAgent : public Component {
public:
    enum SyncFlag { NONE = 0, NODE_TO_AGENT = 1, AGENT_TO_NODE = 2, NODE_AND_AGENT = 3 };
    enum State { STATE_NONE = 0, STATE_WALKING = 1, STATE_OFFMESH = 2 };
    using MoveCallback = std::function<void(NavigationAgent* agent, float totalTimeAfterMove)>;

    static const char* const COMPONENT_NAME;

    static NavigationAgent* create(const NavigationAgentParam& param);

    // Walks to the destination from the next step on; the callback hears every step of the walk.
    void move(const Vec3& destination, const MoveCallback& callback = nullptr);

    void setSyncFlag(int flags) { _syncFlag = flags; }
    int getSyncFlag() const { return _syncFlag; }
    void setAutoOrientation(bool enabled) { _needAutoOrientation = enabled; }
    // The node's own forward direction, turned to face the velocity.
    void setOrientationRefAxes(const Vec3& axis) { _refAxes = axis; }
    void setParam(const NavigationAgentParam& param);
    const NavigationAgentParam& getParam() const { return _param; }
    int getState() const { return _state; }
    float getTotalTime() const { return _totalTimeAfterMove; }
    int getAgentID() const { return _agentID; }
    Vec3 getVelocity() const;

    // Joins or leaves a crowd; the mesh calls these.
    void addTo(dtCrowd* crowd, dtNavMeshQuery* query);
    void removeFromCrowd();

    void beforeStep(float dt);
    void afterStep();

    void onRemove() override;

private:
    NavigationAgent() = default;
    bool initWithParam(const NavigationAgentParam& param);
    Vec3 ownerWorldPosition() const;
    void syncNodeToAgent();
    void startRequestedMove();
    void turnTowards(const Vec3& velocity);

    dtCrowd* _crowd = nullptr;
    dtNavMeshQuery* _query = nullptr;
    int _agentID = -1;
    int _syncFlag = NODE_AND_AGENT;
    NavigationAgentParam _param;
    bool _paramChanged = false;
    int _state = STATE_NONE;
    float _totalTimeAfterMove = 0.0f;
    MoveCallback _moveCallback;
    bool _needMove = false;
    Vec3 _destination;
    bool _needAutoOrientation = true;
    Vec3 _refAxes = Vec3(0.0f, 0.0f, 1.0f);
};

}  // namespace engine
