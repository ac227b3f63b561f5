#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

class CallbackCommand;
class CustomCommand;
class GLView;
class RenderCommand;
class Renderer;
class TrianglesCommand;

namespace backend {
class ProgramState;
class TextureBackend;
struct PipelineDescriptor;
struct StencilDescriptor;
}  // namespace backend

// The bytes of everything a frame hands to the GPU: the renderer's queued commands in drawing
// order with their vertices, uniforms, blending and textures (by content stamp), the
// renderer's and the view's state. Two frames with equal records draw the same picture, so a
// frame whose record equals the one on screen need not be drawn at all. Comparing bytes
// rather than a hash of them leaves no chance of mistaking one picture for another.
class FrameRecord {
public:
    // Starts the record of a frame shown in this view (none headless without a view). Made
    // against `shown`, the record of the frame on screen, it borrows the bytes that equal that
    // record's so far, comparing them in place rather than copying them: a frame at rest, the same
    // from start to end, is read once and written nowhere. `shown` must stay as it is until the
    // record is finished.
    void begin(const GLView* view, const FrameRecord* shown = nullptr);
    // Adds a pass: the renderer's state and its queues, sorted as they are drawn. False, and
    // the record incomplete from then on, when something queued draws what a record cannot
    // see: a screen capture, code run in drawing order that does not describe its state,
    // uniforms computed while drawing.
    bool addPass(const Renderer& renderer);
    bool isComplete() const { return _complete; }
    // Only complete records are ever equal.
    bool sameFrameAs(const FrameRecord& other) const;
    // Copies what it borrowed from the shown record, so that it may outlive it (it is to be shown).
    void keepOwnBytes();
    void clear();
    std::size_t size() const { return _size; }

private:
    template <typename T>
    void put(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>);
        putBytes(&value, sizeof value);
    }
    // A frame puts thousands of values of a few bytes each: they are copied into room kept from
    // frame to frame, which only grows, rather than inserted one by one at the vector's end.
    void putBytes(const void* data, std::size_t size)
    {
        if (size == 0)
            return;
        if (_shown != nullptr) {
            if (_size + size <= _shown->_size && std::memcmp(_shown->_bytes.data() + _size, data, size) == 0) {
                _size += size;
                return;
            }
            keepOwnBytes();
        }
        if (_size + size > _bytes.size())
            grow(size);
        std::memcpy(_bytes.data() + _size, data, size);
        _size += size;
    }
    void grow(std::size_t size);

    void putRendererState(const Renderer& renderer);
    void putStencil(const backend::StencilDescriptor& stencil);
    void putView(const GLView& view);
    bool putQueue(const Renderer& renderer, int id);
    bool putCommand(const Renderer& renderer, const RenderCommand& command);
    bool putTriangles(const TrianglesCommand& command);
    bool putCustom(const CustomCommand& command);
    bool putCallback(const CallbackCommand& command);
    bool putPipeline(const backend::PipelineDescriptor& pipeline);
    bool putProgramState(backend::ProgramState* state);
    void putTexture(const backend::TextureBackend* texture);

    std::vector<unsigned char> _bytes;  // the record is its first _size bytes
    std::size_t _size = 0;
    // While set, the record's bytes are the shown record's first _size bytes, not its own.
    const FrameRecord* _shown = nullptr;
    std::vector<int> _queuesBeingRecorded;
    bool _complete = false;
};

}  // namespace engine
