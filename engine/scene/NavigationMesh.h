#pragma once

#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Vec3.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtTileCache;
struct dtTileCacheAlloc;
struct dtTileCacheCompressor;
struct dtTileCacheMeshProcess;

namespace engine {

class NavigationAgent;
class NavigationObstacle;
class NavMeshDebugDraw;
class Renderer;

// A scene's navigation mesh with its crowd of agents and its obstacles, stepped once a frame
// by the scene and drawn by it while the debug view is on.
class NavigationMesh : public Ref {
public:
    // What a mesh is made of. The mesh owns all of it from then on; the tile cache and its
    // helpers may be left out, and then there are no obstacles.
    struct Geometry {
        dtNavMesh* navMesh = nullptr;
        dtTileCache* tileCache = nullptr;
        std::unique_ptr<dtTileCacheAlloc> tileAllocator;
        std::unique_ptr<dtTileCacheCompressor> tileCompressor;
        std::unique_ptr<dtTileCacheMeshProcess> tileMeshProcess;
        int maxAgents = 128;
        float maxAgentRadius = 2.0f;

        Geometry();
        Geometry(Geometry&&) noexcept;
        Geometry& operator=(Geometry&&) noexcept;
        ~Geometry();
    };

    struct OffMeshConnection {
        Vec3 start;
        Vec3 end;
        float radius = 0.0f;
        // Bit 0: the link runs both ways.
        unsigned char direction = 0;
    };

    // A mesh with nothing to walk on: stepping and drawing it change nothing.
    static NavigationMesh* create();
    // Null when the crowd or the query cannot be made over the given mesh.
    static NavigationMesh* create(Geometry geometry);

    ~NavigationMesh() override;

    void addNavMeshAgent(NavigationAgent* agent);
    void removeNavMeshAgent(NavigationAgent* agent);
    void addNavMeshObstacle(NavigationObstacle* obstacle);
    void removeNavMeshObstacle(NavigationObstacle* obstacle);
    void setOffMeshConnections(std::vector<OffMeshConnection> connections) { _offMeshConnections = std::move(connections); }

    // Agents first, then obstacles, then the crowd and the tile cache move, then everything
    // comes back to its node.
    void update(float deltaTime);
    // Draws the debug view while the flag is on.
    void debugDraw(Renderer* renderer);

    bool isDebugDrawEnabled() const { return _debugDraw; }
    void setDebugDrawEnable(bool enable) { _debugDraw = enable; }
    const NavMeshDebugDraw& getDebugDrawer() const { return *_debugDrawer; }

    dtNavMesh* getNavMesh() const { return _geometry.navMesh; }
    dtCrowd* getCrowd() const { return _crowd; }
    dtTileCache* getTileCache() const { return _geometry.tileCache; }

private:
    NavigationMesh();
    bool init();
    void drawObstacles();
    void drawAgents();
    void drawOffMeshLinks();

    Geometry _geometry;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    std::vector<OffMeshConnection> _offMeshConnections;
    std::vector<NavigationAgent*> _agents;
    std::vector<NavigationObstacle*> _obstacles;
    bool _debugDraw = false;
    std::unique_ptr<NavMeshDebugDraw> _debugDrawer;
};

}  // namespace engine
