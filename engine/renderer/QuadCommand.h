#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/TrianglesCommand.h"

namespace engine {

struct V3F_C4B_T2F_Quad;

// Quads drawn through one process-wide index array (0, 1, 2, 3, 2, 1 per quad) that grows as
// commands ask for more and is refilled only when one does.
class QuadCommand : public TrianglesCommand {
public:
    // The shared array is capped at 65,536 entries, which hold this many whole quads.
    static constexpr int MAX_QUADS = 10922;

    QuadCommand();
    ~QuadCommand() override;

    // More than MAX_QUADS quads are refused with a log line and the command draws nothing.
    // `hasAlphaTexture` says whether the texture comes with a separate alpha texture.
    void init(float globalOrder, backend::TextureBackend* texture, const BlendFunc& blendType,
              V3F_C4B_T2F_Quad* quads, int quadCount, const Mat4& modelView, uint32_t flags,
              bool hasAlphaTexture = false);

    // The largest index count this command has prepared the shared array for; -1 before.
    int getIndexSize() const { return _indexSize; }

    static const uint16_t* getSharedIndices() { return sharedIndices.get(); }
    static int getSharedIndexCapacity() { return sharedIndexCapacity; }

    // Frees the arrays the shared one has outgrown. Only the renderer calls it, once its
    // queues are empty: until then a command queued earlier may still point into one.
    static void releaseRetiredIndexArrays();

private:
    void growSharedIndices(int indexCount);
    static void fillSharedIndices();

    int _indexSize = -1;

    static std::unique_ptr<uint16_t[]> sharedIndices;
    static int sharedIndexCapacity;
    // Kept here, not by the command that grew the array: that command may be gone before the
    // render that reads the commands queued ahead of it.
    static std::vector<std::unique_ptr<uint16_t[]>> retiredIndexArrays;
};

}  // namespace engine
