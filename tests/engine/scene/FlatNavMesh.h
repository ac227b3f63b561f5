// A navigation mesh built in the test: one flat square polygon, and on request a tile cache
// with no tiles, which is enough for obstacles.
#pragma once

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cstring>
#include <memory>

#include "engine/scene/NavigationMesh.h"

namespace engine::test {

// Size of a cell on the ground; mesh vertices are given in whole cells, not in world units.
constexpr float kCell = 0.5f;
constexpr float kSide = 20.0f;

// One square polygon, kSide on a side, lying at height 0.
inline dtNavMesh* buildFlatMesh()
{
    // 20 / 0.5 = 40 cells along each side.
    const auto cells = static_cast<unsigned short>(kSide / kCell);
    // Triples of x, y, z in cells: (0, 0, 0), (0, 0, 40), (40, 0, 40) and (40, 0, 0).
    const unsigned short verts[] = {0, 0, 0, 0, 0, cells, cells, 0, cells, cells, 0, 0};
    // The first four entries index the corners and the last four describe the edge neighbours,
    // where 0xffff marks an outer border. Both halves are as wide as nvp below.
    const unsigned short polys[] = {0, 1, 2, 3, 0xffff, 0xffff, 0xffff, 0xffff};
    // Query filters match polygons by flag bits, so a polygon with flags of 0 would never be
    // found.
    const unsigned short flags[] = {1};
    const unsigned char areas[] = {0};
    // Zeroing leaves the lower bound at the origin and the detail mesh and off-mesh links absent.
    dtNavMeshCreateParams params{};
    params.verts = verts;
    params.vertCount = 4;
    params.polys = polys;
    params.polyFlags = flags;
    params.polyAreas = areas;
    params.polyCount = 1;
    params.nvp = 4;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.6f;
    params.walkableClimb = 0.9f;
    params.bmax[0] = kSide;
    params.bmax[1] = 2.0f;
    params.bmax[2] = kSide;
    params.cs = kCell;
    params.ch = 0.2f;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        return nullptr;
    }
    dtNavMesh* mesh = dtAllocNavMesh();
    // With this flag the mesh frees the data itself once init succeeds; after a failure it is
    // still ours, hence the dtFree.
    if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

// Stores tiles uncompressed, so the size in equals the size out in both directions. The capacity
// arguments are ignored, and buffers must be large enough for the whole input.
struct StoredTiles : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed, const int,
                      int* compressedSize) override
    {
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer, const int,
                        int* bufferSize) override
    {
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Leaves the areas and flags of a rebuilt tile as the tile cache hands them over.
struct KeepAreas : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams*, unsigned char*, unsigned short*) override {}
};

inline NavigationMesh* makeFlatMesh(bool withTileCache)
{
    NavigationMesh::Geometry geometry;
    geometry.navMesh = buildFlatMesh();
    if (withTileCache) {
        // The tile cache keeps plain pointers to these three helpers, so they travel in the same
        // geometry and must live as long as the cache does.
        geometry.tileAllocator = std::make_unique<dtTileCacheAlloc>();
        geometry.tileCompressor = std::make_unique<StoredTiles>();
        geometry.tileMeshProcess = std::make_unique<KeepAreas>();
        dtTileCacheParams params{};
        params.cs = kCell;
        params.ch = 0.2f;
        // 40 cells of 0.5 make 20, so one tile spans the whole square.
        params.width = 40;
        params.height = 40;
        params.walkableHeight = 2.0f;
        params.walkableRadius = 0.6f;
        params.walkableClimb = 0.9f;
        params.maxTiles = 4;
        // Upper limit on obstacles held at the same time; adding one beyond it fails.
        params.maxObstacles = 8;
        geometry.tileCache = dtAllocTileCache();
        geometry.tileCache->init(&params, geometry.tileAllocator.get(), geometry.tileCompressor.get(),
                                 geometry.tileMeshProcess.get());
    }
    return NavigationMesh::create(std::move(geometry));
}

}  // namespace engine::test
