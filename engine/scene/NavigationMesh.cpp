/*
 * Owns a Detour navigation mesh with its crowd, path query and optional tile cache, and steps the
 * agents and obstacles registered with it. Each registered item is retained once and is detached
 * from the Detour objects before it is released. An update lets the items push their state in,
 * steps the crowd and then the tile cache, and lets the items read the results back. Without a
 * navigation mesh the crowd and query stay null, and items can still be registered. When enabled,
 * debugDraw rebuilds its shapes from scratch on each call.
 */
#include "engine/scene/NavigationMesh.h"

#include <recastnavigation/DebugDraw.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourDebugDraw.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>

#include <algorithm>
#include <new>
#include <utility>

#include "engine/scene/NavMeshDebugDraw.h"
#include "engine/scene/NavigationAgent.h"
#include "engine/scene/NavigationObstacle.h"

namespace engine {

namespace {

// Size of the node pool the query may use in one search.
constexpr int kMaxQueryNodes = 2048;
constexpr float kLineWidth = 2.0f;

unsigned int obstacleColor(unsigned char state)
{
    switch (state) {
    case DT_OBSTACLE_PROCESSING:
        return duRGBA(255, 255, 0, 128);
    case DT_OBSTACLE_PROCESSED:
        return duRGBA(255, 192, 0, 192);
    case DT_OBSTACLE_REMOVING:
        return duRGBA(220, 0, 0, 128);
    default:
        return duRGBA(0, 0, 0, 0);
    }
}

// The caller picks the alpha, so one target state gives matching colours for the body (128) and
// the brighter ring on top (192).
unsigned int agentColor(unsigned char targetState, int alpha)
{
    switch (targetState) {
    case DT_CROWDAGENT_TARGET_FAILED:
        return duRGBA(255, 32, 16, alpha);
    case DT_CROWDAGENT_TARGET_VALID:
        return duRGBA(220, 220, 220, alpha);
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        return duRGBA(208, 192, 224, alpha);
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return duRGBA(173, 109, 237, alpha);
    case DT_CROWDAGENT_TARGET_VELOCITY:
        return duRGBA(141, 237, 109, alpha);
    default:
        return duRGBA(220, 220, 220, alpha);
    }
}

// Skips null and items already listed, so each entry stands for exactly one retain and is balanced
// by one release.
template <typename T>
void addRetained(std::vector<T*>& list, T* item)
{
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end()) {
        item->retain();
        list.push_back(item);
    }
}

// Leaves the reference alone: the caller still has to detach the item and then release it, and
// does so only when this returns true.
template <typename T>
bool removeFromList(std::vector<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

}  // namespace

NavigationMesh::Geometry::Geometry() = default;

NavigationMesh::Geometry::Geometry(Geometry&& other) noexcept
{
    *this = std::move(other);
}

// Swaps the owned pointers, so whatever this object held is freed by the other one's destructor.
// The two agent limits are plain values and are simply copied.
NavigationMesh::Geometry& NavigationMesh::Geometry::operator=(Geometry&& other) noexcept
{
    std::swap(navMesh, other.navMesh);
    std::swap(tileCache, other.tileCache);
    std::swap(tileAllocator, other.tileAllocator);
    std::swap(tileCompressor, other.tileCompressor);
    std::swap(tileMeshProcess, other.tileMeshProcess);
    maxAgents = other.maxAgents;
    maxAgentRadius = other.maxAgentRadius;
    return *this;
}

// Detour's free functions accept null, so an empty Geometry needs no checks.
NavigationMesh::Geometry::~Geometry()
{
    // The tile cache goes before the helpers it was made with.
    dtFreeTileCache(tileCache);
    dtFreeNavMesh(navMesh);
}

NavigationMesh::NavigationMesh() : _debugDrawer(std::make_unique<NavMeshDebugDraw>()) {}

// Items are detached while the crowd and tile cache still exist, because leaving calls into them,
// and an item held elsewhere keeps no pointer to them. The crowd and query are freed here in the
// body, before the _geometry member and the navigation mesh they refer to.
NavigationMesh::~NavigationMesh()
{
    for (NavigationAgent* agent : _agents) {
        agent->removeFromCrowd();
        agent->release();
    }
    for (NavigationObstacle* obstacle : _obstacles) {
        obstacle->removeFromTileCache();
        obstacle->release();
    }
    dtFreeCrowd(_crowd);
    dtFreeNavMeshQuery(_query);
}

NavigationMesh* NavigationMesh::create()
{
    return create(Geometry());
}

NavigationMesh* NavigationMesh::create(Geometry geometry)
{
    auto* mesh = new (std::nothrow) NavigationMesh();
    if (mesh == nullptr) {
        return nullptr;
    }
    // init reads the geometry, so it has to be in place first.
    mesh->_geometry = std::move(geometry);
    if (!mesh->init()) {
        // The destructor frees whatever init had allocated before it failed.
        delete mesh;
        return nullptr;
    }
    mesh->autorelease();
    return mesh;
}

bool NavigationMesh::init()
{
    // A mesh without geometry is valid; the null crowd and query are checked for wherever they are
    // used.
    if (_geometry.navMesh == nullptr) {
        return true;
    }
    _query = dtAllocNavMeshQuery();
    _crowd = dtAllocCrowd();
    // The order matters: both allocations are checked before either object is initialised.
    return _query != nullptr && _crowd != nullptr && dtStatusSucceed(_query->init(_geometry.navMesh, kMaxQueryNodes)) &&
           _crowd->init(_geometry.maxAgents, _geometry.maxAgentRadius, _geometry.navMesh);
}

// Adding an agent again creates no second entry, but it does make the agent leave and rejoin the
// crowd at its node's current position.
void NavigationMesh::addNavMeshAgent(NavigationAgent* agent)
{
    addRetained(_agents, agent);
    if (agent != nullptr) {
        agent->addTo(_crowd, _query);
    }
}

void NavigationMesh::removeNavMeshAgent(NavigationAgent* agent)
{
    // An agent not in the list, null included, is left untouched. Leaving the crowd comes before
    // the release, which may destroy the agent.
    if (removeFromList(_agents, agent)) {
        agent->removeFromCrowd();
        agent->release();
    }
}

void NavigationMesh::addNavMeshObstacle(NavigationObstacle* obstacle)
{
    addRetained(_obstacles, obstacle);
    if (obstacle != nullptr) {
        obstacle->addTo(_geometry.tileCache);
    }
}

void NavigationMesh::removeNavMeshObstacle(NavigationObstacle* obstacle)
{
    if (removeFromList(_obstacles, obstacle)) {
        obstacle->removeFromTileCache();
        obstacle->release();
    }
}

void NavigationMesh::update(float deltaTime)
{
    // Move callbacks run inside this loop, so the agent list has to stay unchanged until it ends.
    for (NavigationAgent* agent : _agents) {
        agent->beforeStep(deltaTime);
    }
    for (NavigationObstacle* obstacle : _obstacles) {
        obstacle->beforeStep(deltaTime);
    }
    // The crowd steps before the tile cache, so agents walk on the mesh as it stood, and tiles
    // rebuilt in this update count from the next crowd step.
    if (_crowd != nullptr) {
        _crowd->update(deltaTime, nullptr);
    }
    if (_geometry.tileCache != nullptr && _geometry.navMesh != nullptr) {
        _geometry.tileCache->update(deltaTime, _geometry.navMesh);
    }
    for (NavigationAgent* agent : _agents) {
        agent->afterStep();
    }
    for (NavigationObstacle* obstacle : _obstacles) {
        obstacle->afterStep();
    }
}

// Records the shapes in _debugDrawer and then submits them together. The obstacles come first with
// depth writing on, as clear left it; the navigation mesh, agents and links follow with it off, so
// they are depth-tested without hiding what is drawn later.
void NavigationMesh::debugDraw(Renderer* renderer)
{
    if (!_debugDraw) {
        return;
    }
    _debugDrawer->clear();
    drawObstacles();
    _debugDrawer->depthMask(false);
    if (_geometry.navMesh != nullptr && _query != nullptr) {
        duDebugDrawNavMeshWithClosedList(_debugDrawer.get(), *_geometry.navMesh, *_query,
                                         DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    }
    drawAgents();
    drawOffMeshLinks();
    _debugDrawer->depthMask(true);
    _debugDrawer->draw(renderer);
}

void NavigationMesh::drawObstacles()
{
    dtTileCache* tileCache = _geometry.tileCache;
    if (tileCache == nullptr) {
        return;
    }
    // The count covers every obstacle slot of the tile cache, used or not, hence the check for
    // empty ones.
    for (int i = 0; i < tileCache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* obstacle = tileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY) {
            continue;
        }
        float bmin[3];
        float bmax[3];
        tileCache->getObstacleBounds(obstacle, bmin, bmax);
        const unsigned int color = obstacleColor(obstacle->state);
        // The cylinder is fitted into the obstacle's bounding box, whatever shape the obstacle
        // has.
        duDebugDrawCylinder(_debugDrawer.get(), bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2], color);
        duDebugDrawCylinderWire(_debugDrawer.get(), bmin[0], bmin[1], bmin[2], bmax[0], bmax[1], bmax[2],
                                duDarkenCol(color), kLineWidth);
    }
}

void NavigationMesh::drawAgents()
{
    if (_crowd == nullptr) {
        return;
    }
    NavMeshDebugDraw* dd = _debugDrawer.get();
    for (NavigationAgent* each : _agents) {
        const dtCrowdAgent* agent = _crowd->getAgent(each->getAgentID());
        // getAgent returns null for the -1 of an agent that found no place in the crowd, and it
        // also returns slots that are not active.
        if (agent == nullptr || !agent->active) {
            continue;
        }
        const float* pos = agent->npos;
        const float radius = agent->params.radius;
        const float height = agent->params.height;
        duDebugDrawCircle(dd, pos[0], pos[1], pos[2], radius, duRGBA(0, 0, 0, 32), kLineWidth);
        // The body starts a tenth of the radius above the ground circle so that the two do not
        // coincide: with radius 0.6 and height 2 it spans 0.06 to 2 above the agent's position.
        duDebugDrawCylinder(dd, pos[0] - radius, pos[1] + radius * 0.1f, pos[2] - radius, pos[0] + radius,
                            pos[1] + height, pos[2] + radius, agentColor(agent->targetState, 128));
        duDebugDrawCircle(dd, pos[0], pos[1] + height, pos[2], radius, agentColor(agent->targetState, 192), kLineWidth);
        const float* vel = agent->vel;
        // The arrow runs from the top of the body to where the current velocity would carry it in
        // one second, with a head only at the far end.
        duDebugDrawArrow(dd, pos[0], pos[1] + height, pos[2], pos[0] + vel[0], pos[1] + height + vel[1], pos[2] + vel[2],
                         0.0f, 0.4f, duRGBA(0, 0, 0, 160), kLineWidth);
    }
}

void NavigationMesh::drawOffMeshLinks()
{
    if (_offMeshConnections.empty()) {
        return;
    }
    NavMeshDebugDraw* dd = _debugDrawer.get();
    const unsigned int baseColor = duRGBA(0, 0, 0, 64);
    // The duAppend helpers add vertices without opening a batch, so all links share this one line
    // batch.
    dd->begin(DU_DRAW_LINES, kLineWidth);
    for (const OffMeshConnection& link : _offMeshConnections) {
        // Each end gets an upright post 0.2 high, ringed at half its height by a circle of the
        // link's radius.
        for (const Vec3& end : {link.start, link.end}) {
            dd->vertex(end.x, end.y, end.z, baseColor);
            dd->vertex(end.x, end.y + 0.2f, end.z, baseColor);
            duAppendCircle(dd, end.x, end.y + 0.1f, end.z, link.radius, baseColor);
        }
        // The lowest direction bit marks a link usable both ways: direction 1 draws arrowheads at
        // both ends of the arc, direction 0 only at the end point.
        const bool bothWays = (link.direction & 1) != 0;
        duAppendArc(dd, link.start.x, link.start.y, link.start.z, link.end.x, link.end.y, link.end.z, 0.25f,
                    bothWays ? 0.6f : 0.0f, 0.6f, duRGBA(192, 0, 128, 192));
    }
    dd->end();
}

}  // namespace engine
