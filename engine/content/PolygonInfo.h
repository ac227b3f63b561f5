#pragma once

#include <string>

#include "engine/base/Rect.h"
#include "engine/renderer/TrianglesCommand.h"

namespace engine {

struct V3F_C4B_T2F_Quad;

// The triangles a sprite draws. It either owns its arrays (a mesh copied from a polygon
// frame) or borrows them from someone who outlives it: the sprite's own quad, its nine-slice
// grid, or the shared quad index list.
class PolygonInfo {
public:
    PolygonInfo() = default;
    // Copies always own their arrays, whatever the source does.
    PolygonInfo(const PolygonInfo& other);
    PolygonInfo& operator=(const PolygonInfo& other);
    ~PolygonInfo();

    // Borrows the quad's four vertices and the shared index list (0, 1, 2, 3, 2, 1).
    void setQuad(V3F_C4B_T2F_Quad* quad);
    // Borrows the arrays as they are.
    void setTriangles(const TrianglesCommand::Triangles& triangles);

    const TrianglesCommand::Triangles& getTriangles() const { return triangles; }
    int getVertCount() const { return triangles.vertCount; }
    int getTrianglesCount() const { return triangles.indexCount / 3; }
    bool ownsArrays() const { return isVertsOwner; }
    const Rect& getRect() const { return rect; }
    void setRect(const Rect& value) { rect = value; }
    const std::string& getFilename() const { return filename; }
    void setFilename(const std::string& name) { filename = name; }

    static const unsigned short* quadIndices();

    TrianglesCommand::Triangles triangles;
    bool isVertsOwner = true;
    Rect rect;
    std::string filename;

private:
    void releaseVertsAndIndices();
};

}  // namespace engine
