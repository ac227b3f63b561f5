/*
 * Ties a node to one agent of a Detour crowd. Around each crowd step, beforeStep pushes the node's
 * position and any changed parameters to the agent and issues a waiting move request, and
 * afterStep brings the agent's position, state and heading back to the node. The sync flags switch
 * the two directions separately. Outside a crowd _crowd is null and _agentID is -1, and the
 * methods then leave the crowd side alone.
 */
#include "engine/scene/NavigationAgent.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Mat4.h"
#include "engine/base/Quaternion.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Slower than this along every axis, an agent is standing still and keeps its rotation.
constexpr float kTurnSpeed = 0.3f;

// Starts from a zeroed struct, so that the Detour fields with no counterpart in
// NavigationAgentParam hold defined values.
void toCrowdParams(const NavigationAgentParam& param, dtCrowdAgentParams* out)
{
    *out = dtCrowdAgentParams{};
    out->radius = param.radius;
    out->height = param.height;
    out->maxAcceleration = param.maxAcceleration;
    out->maxSpeed = param.maxSpeed;
    out->collisionQueryRange = param.collisionQueryRange;
    out->pathOptimizationRange = param.pathOptimizationRange;
    out->separationWeight = param.separationWeight;
    out->updateFlags = param.updateFlags;
    out->obstacleAvoidanceType = param.obstacleAvoidanceType;
    out->queryFilterType = param.queryFilterType;
}

// Where a world point lies in the node's parent's space.
Vec3 intoParentSpace(const Node* node, const Vec3& world, float w)
{
    const Node* parent = node->getParent();
    if (parent == nullptr) {
        return world;
    }
    Vec3 local;
    // With w = 1 the parent's translation counts, with w = 0 it does not. Under a parent moved by
    // (10, 0, 0), the point (12, 0, 3) becomes (2, 0, 3), while the velocity (1, 0, 0) stays as it
    // is.
    parent->getTransformFromWorld().transformVector(world.x, world.y, world.z, w, &local);
    return local;
}

}  // namespace

const char* const NavigationAgent::COMPONENT_NAME = "___NavigationAgentComponent___";

NavigationAgent* NavigationAgent::create(const NavigationAgentParam& param)
{
    auto* agent = new (std::nothrow) NavigationAgent();
    if (agent == nullptr) {
        return nullptr;
    }
    agent->initWithParam(param);
    agent->autorelease();
    return agent;
}

bool NavigationAgent::initWithParam(const NavigationAgentParam& param)
{
    _param = param;
    setName(COMPONENT_NAME);
    return true;
}

// Only stores the values; the crowd receives them in syncNodeToAgent, so they wait while
// NODE_TO_AGENT is off or the agent is in no crowd.
void NavigationAgent::setParam(const NavigationAgentParam& param)
{
    _param = param;
    _paramChanged = true;
}

// Only records the request, which beforeStep issues once the agent is in a crowd. A second call
// before then replaces the first.
void NavigationAgent::move(const Vec3& destination, const MoveCallback& callback)
{
    _destination = destination;
    _moveCallback = callback;
    _needMove = true;
}

Vec3 NavigationAgent::ownerWorldPosition() const
{
    if (_owner == nullptr) {
        return Vec3::ZERO;
    }
    Vec3 world;
    _owner->getTransformToWorld().transformPoint(Vec3::ZERO, &world);
    return world;
}

void NavigationAgent::addTo(dtCrowd* crowd, dtNavMeshQuery* query)
{
    // An agent belongs to one crowd at a time, so it leaves the old one before joining.
    removeFromCrowd();
    if (crowd == nullptr) {
        return;
    }
    dtCrowdAgentParams params;
    toCrowdParams(_param, &params);
    const Vec3 position = ownerWorldPosition();
    const float at[3] = {position.x, position.y, position.z};
    _agentID = crowd->addAgent(at, &params);
    // addAgent returns -1 when the crowd has no free slot; _crowd then stays null and the agent
    // counts as outside.
    if (_agentID >= 0) {
        _crowd = crowd;
        _query = query;
    }
}

// May be called repeatedly: after the first call there is no crowd left to leave.
void NavigationAgent::removeFromCrowd()
{
    if (_crowd != nullptr && _agentID >= 0) {
        _crowd->removeAgent(_agentID);
    }
    _crowd = nullptr;
    _query = nullptr;
    _agentID = -1;
}

void NavigationAgent::onRemove()
{
    removeFromCrowd();
    Component::onRemove();
}

Vec3 NavigationAgent::getVelocity() const
{
    const dtCrowdAgent* agent = _crowd != nullptr ? _crowd->getAgent(_agentID) : nullptr;
    return agent != nullptr ? Vec3(agent->vel[0], agent->vel[1], agent->vel[2]) : Vec3::ZERO;
}

void NavigationAgent::beforeStep(float dt)
{
    if (_state != STATE_NONE) {
        _totalTimeAfterMove += dt;
        if (_moveCallback) {
            _moveCallback(this, _totalTimeAfterMove);
        }
    }
    if ((_syncFlag & NODE_TO_AGENT) != 0) {
        syncNodeToAgent();
    }
    // A request made while the agent crosses an off-mesh connection is kept until _state shows it
    // back on the mesh.
    if (_needMove && _crowd != nullptr && _query != nullptr && _state != STATE_OFFMESH) {
        startRequestedMove();
    }
}

void NavigationAgent::syncNodeToAgent()
{
    dtCrowdAgent* agent = _crowd != nullptr ? _crowd->getEditableAgent(_agentID) : nullptr;
    if (agent == nullptr || _owner == nullptr) {
        return;
    }
    const Vec3 position = ownerWorldPosition();
    agent->npos[0] = position.x;
    agent->npos[1] = position.y;
    agent->npos[2] = position.z;
    if (_paramChanged) {
        dtCrowdAgentParams params;
        toCrowdParams(_param, &params);
        _crowd->updateAgentParameters(_agentID, &params);
        agent->state = static_cast<unsigned char>(_state);
        _paramChanged = false;
    }
}

void NavigationAgent::startRequestedMove()
{
    _state = STATE_WALKING;
    _totalTimeAfterMove = 0.0f;
    const float destination[3] = {_destination.x, _destination.y, _destination.z};
    dtPolyRef polygon = 0;
    float nearest[3] = {0.0f, 0.0f, 0.0f};
    // The crowd steers towards a point on a polygon, so the destination is first moved to the
    // nearest one within the crowd's query extents that the agent's filter accepts.
    _query->findNearestPoly(destination, _crowd->getQueryExtents(), _crowd->getFilter(_param.queryFilterType),
                            &polygon, nearest);
    _crowd->requestMoveTarget(_agentID, polygon, nearest);
    _needMove = false;
}

void NavigationAgent::afterStep()
{
    if ((_syncFlag & AGENT_TO_NODE) == 0 || _owner == nullptr) {
        return;
    }
    const dtCrowdAgent* agent = _crowd != nullptr ? _crowd->getAgent(_agentID) : nullptr;
    if (agent == nullptr) {
        return;
    }
    _owner->setPosition3D(intoParentSpace(_owner, Vec3(agent->npos[0], agent->npos[1], agent->npos[2]), 1.0f));
    // The State values match Detour's own agent states (0, 1, 2), so the number is copied
    // unchanged.
    _state = agent->state;
    const Vec3 velocity(agent->vel[0], agent->vel[1], agent->vel[2]);
    // Each axis is tested by itself: (0.25, 0, 0.25) causes no turn although its speed is about
    // 0.35. The velocity goes into the parent's space because the node's rotation is relative to
    // its parent.
    if (_needAutoOrientation &&
        (std::fabs(velocity.x) > kTurnSpeed || std::fabs(velocity.y) > kTurnSpeed || std::fabs(velocity.z) > kTurnSpeed)) {
        turnTowards(intoParentSpace(_owner, velocity, 0.0f));
    }
}

// Builds the rotation that carries _refAxes onto the velocity: the cross product gives the axis
// and the dot product the cosine of the angle. This needs _refAxes to have unit length. From (0,
// 0, 1) to (1, 0, 0) the axis is (0, 1, 0) and the angle a quarter turn.
void NavigationAgent::turnTowards(const Vec3& velocity)
{
    const Vec3 direction = velocity.getNormalized();
    Vec3 axis;
    Vec3::cross(_refAxes, direction, &axis);
    // Rounding can push the dot product just past 1, where acos would return NaN.
    const float angle = std::acos(std::clamp(Vec3::dot(_refAxes, direction), -1.0f, 1.0f));
    // Parallel vectors have no usable cross product. For (0, 0, 1) against (0, 0, -1) the angle is
    // half a turn, and crossing with the x axis gives (0, 1, 0). The 0.9 test avoids crossing with
    // an axis nearly parallel to _refAxes.
    if (axis.lengthSquared() < 1e-12f) {
        // Facing along the reference axis or straight against it: any axis across it turns.
        Vec3::cross(_refAxes, std::fabs(_refAxes.x) < 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f), &axis);
    }
    _owner->setRotationQuat(Quaternion(axis, angle));
}

}  // namespace engine
