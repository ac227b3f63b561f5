/*
 * Holds a sprite's triangle mesh, either as its own arrays or as pointers to someone else's.
 * isVertsOwner records which, and each change of mesh first goes through releaseVertsAndIndices,
 * which frees only owned arrays. Copying makes an owned deep copy, while setQuad and setTriangles
 * borrow.
 */
#include "engine/content/PolygonInfo.h"

#include <algorithm>
#include <new>

#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {

namespace {

// Two triangles that share the edge between vertices 1 and 2.
const unsigned short kQuadIndices[] = {0, 1, 2, 3, 2, 1};

}  // namespace

const unsigned short* PolygonInfo::quadIndices()
{
    return kQuadIndices;
}

PolygonInfo::PolygonInfo(const PolygonInfo& other)
{
    *this = other;
}

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other)
{
    // Without this check, self-assignment would free the arrays it is about to copy.
    if (this == &other)
        return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    isVertsOwner = true;
    rect = other.rect;
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    // A failed allocation leaves an empty mesh rather than writing through a null array.
    auto* verts = new (std::nothrow) V3F_C4B_T2F[static_cast<std::size_t>(vertCount)]();
    auto* indices = new (std::nothrow) unsigned short[static_cast<std::size_t>(indexCount)];
    if (verts == nullptr || indices == nullptr) {
        // One of the two may have succeeded; delete[] on the null one does nothing.
        delete[] verts;
        delete[] indices;
        return *this;
    }
    std::copy_n(other.triangles.verts, vertCount, verts);
    std::copy_n(other.triangles.indices, indexCount, indices);
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    return *this;
}

PolygonInfo::~PolygonInfo()
{
    releaseVertsAndIndices();
}

void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    // The quad's four vertices are used in place as an array, so the quad must outlive this mesh.
    triangles.verts = &quad->tl;
    triangles.vertCount = 4;
    triangles.indices = const_cast<unsigned short*>(kQuadIndices);
    triangles.indexCount = 6;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other)
{
    releaseVertsAndIndices();
    isVertsOwner = false;
    // Copies pointers and counts only; the arrays remain the caller's.
    triangles = other;
}

void PolygonInfo::releaseVertsAndIndices()
{
    if (isVertsOwner) {
        delete[] triangles.verts;
        delete[] triangles.indices;
    }
    triangles = TrianglesCommand::Triangles();
}

}  // namespace engine
