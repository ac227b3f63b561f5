/*
 * Checks a run of quads and passes it to TrianglesCommand as triangles, four vertices and six
 * indices a quad. The indices come from one array shared by all quad commands, which init grows
 * before it takes the pointer.
 */
#include "engine/renderer/QuadCommand.h"

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {
namespace {

constexpr int kFirstRequest = 2048;
constexpr int kMaxSharedIndices = 65536;

}  // namespace

std::unique_ptr<uint16_t[]> QuadCommand::sharedIndices;
int QuadCommand::sharedIndexCapacity = -1;
std::vector<std::unique_ptr<uint16_t[]>> QuadCommand::retiredIndexArrays;

QuadCommand::QuadCommand() = default;

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float globalOrder, backend::TextureBackend* texture,
                       const BlendFunc& blendType, V3F_C4B_T2F_Quad* quads, int quadCount,
                       const Mat4& modelView, uint32_t flags, bool hasAlphaTexture)
{
    Triangles triangles;
    // A refused call still goes on to TrianglesCommand::init, with the untouched `triangles`, so
    // the command does not keep the quads of an earlier init.
    if (quadCount < 0 || quadCount > MAX_QUADS || (!quads && quadCount > 0)) {
        printLog("QuadCommand: %d quads refused (at most %d); nothing is drawn", quadCount,
                 MAX_QUADS);
    } else {
        // _indexSize starts at -1, so even a first init with 0 quads passes this test and the
        // shared array exists afterwards.
        if (quadCount * 6 > _indexSize)
            growSharedIndices(quadCount * 6);
        triangles.verts = reinterpret_cast<V3F_C4B_T2F*>(quads);
        triangles.indices = sharedIndices.get();
        triangles.vertCount = quadCount * 4;
        triangles.indexCount = quadCount * 6;
    }
    TrianglesCommand::init(globalOrder, texture, blendType, triangles, modelView, flags);
    _alphaTextureID = hasAlphaTexture ? 1 : 0;
}

void QuadCommand::growSharedIndices(int indexCount)
{
    if (sharedIndexCapacity == -1)
        indexCount = std::max(indexCount, kFirstRequest);
    if (indexCount > sharedIndexCapacity) {
        // A quarter is added to spare later growth: a first request becomes 2048 * 1.25 = 2560
        // entries, enough for 426 quads. The largest request, 10922 * 6 = 65532, is held at 65536.
        indexCount = std::min(static_cast<int>(indexCount * 1.25), kMaxSharedIndices);
        if (sharedIndices)
            retiredIndexArrays.push_back(std::move(sharedIndices));
        sharedIndices = std::make_unique<uint16_t[]>(static_cast<std::size_t>(indexCount));
        sharedIndexCapacity = indexCount;
    }
    fillSharedIndices();
    _indexSize = indexCount;
}

void QuadCommand::releaseRetiredIndexArrays()
{
    retiredIndexArrays.clear();
}

void QuadCommand::fillSharedIndices()
{
    V3F_C4B_T2F_Quad::writeIndices(sharedIndices.get(), sharedIndexCapacity / 6);
}

}  // namespace engine
