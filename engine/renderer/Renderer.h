#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/renderer/BatchProgramTwin.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/OpaqueDraws.h"
#include "engine/renderer/OverdrawCounter.h"
#include "engine/renderer/RenderTargetFlag.h"
#include "engine/renderer/TriangleBufferPool.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/Viewport.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class CallbackCommand;
class CustomCommand;
class FrameRecord;
class GroupCommand;
class GroupCommandManager;
class Mat4;
class RenderCommand;
class TrianglesCommand;
struct Size;
struct Vec3;

namespace backend {
class Buffer;
class CommandBuffer;
class RenderPipeline;
class TextureBackend;
}  // namespace backend

// Turns the commands queued during a frame into backend draws: sorts them into queues by
// global order, batches consecutive triangles of one material into single draws, and opens
// every render pass with the depth, stencil, cull, scissor, viewport and target state set
// here. State setters are plain stores that take effect at the next pass.
class Renderer {
public:
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = 98304;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 500;

    struct TriangleBatch {
        TrianglesCommand* cmd = nullptr;
        unsigned int indicesToDraw = 0;
        unsigned int offset = 0;  // first index of the batch, counted in indices
        bool untinted = false;    // every vertex opaque white
        bool opaque = false;      // every vertex colour opaque
    };

    struct ScissorRect {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // Needs the backend device: makes the first buffer pair, the command buffer and the
    // pipeline.
    void init();

    void addCommand(RenderCommand* command);
    void pushGroup(int renderQueueID);
    // The main queue at the bottom of the stack is never popped.
    void popGroup();
    int createRenderQueue();
    // For an owner destroyed while its command is still queued (queued outside a visit, then
    // gone before the frame was drawn): the queue then runs nothing in its place.
    void forgetCommand(const RenderCommand* command);
    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }

    void beginFrame();
    // Draws and forgets everything queued so far; while passes are held, records and holds
    // them instead.
    void render();
    void endFrame();
    // In place of endFrame() for a frame that was not drawn (it would show what is on screen
    // already): touches nothing on the GPU.
    void endUndrawnFrame();

    // From now on each render() adds its pass (the renderer's state and the queued commands)
    // to the record and holds it back undrawn, until releaseHeldPasses(). A pass the record
    // cannot see ends the holding: what was held and that pass are drawn at once, in order,
    // as they would have been, and the record stays incomplete.
    void holdPasses(FrameRecord* record);
    bool isHoldingPasses() const { return _record != nullptr; }
    // Whether something was queued since the last pass: before a frame's visit, a command
    // queued between frames (a screen capture asked for).
    bool hasQueuedCommands() const;
    // Draws the held passes in order, or drops them undrawn.
    void releaseHeldPasses(bool draw);

    // The queues as the next render() draws them, for a record of the frame.
    void sortQueues();
    std::size_t getRenderQueueCount() const;
    const RenderQueue& getRenderQueue(std::size_t id) const;

    void setDepthTest(bool enabled);
    bool getDepthTest() const;
    void setDepthWrite(bool enabled);
    bool getDepthWrite() const;
    void setDepthCompareFunction(backend::CompareFunction function);
    backend::CompareFunction getDepthCompareFunction() const;
    void setStencilTest(bool enabled);
    bool getStencilTest() const;
    void setStencilCompareFunction(backend::CompareFunction function, unsigned int ref,
                                   unsigned int readMask);
    void setStencilOperation(backend::StencilOperation stencilFailureOp,
                             backend::StencilOperation depthFailureOp,
                             backend::StencilOperation stencilDepthPassOp);
    void setStencilWriteMask(unsigned int mask);
    backend::CompareFunction getStencilCompareFunction() const;
    unsigned int getStencilReadMask() const;
    unsigned int getStencilWriteMask() const;
    backend::StencilOperation getStencilFailureOperation() const;
    backend::StencilOperation getStencilDepthFailureOperation() const;
    backend::StencilOperation getStencilDepthPassOperation() const;
    unsigned int getStencilReferenceValue() const { return _stencilRef; }

    void setCullMode(backend::CullMode mode) { _cullMode = mode; }
    backend::CullMode getCullMode() const { return _cullMode; }
    void setWinding(backend::Winding winding) { _winding = winding; }
    backend::Winding getWinding() const { return _winding; }

    void setViewport(int x, int y, unsigned int width, unsigned int height);
    const Viewport& getViewport() const { return _viewport; }
    void setScissorTest(bool enabled) { _scissorEnabled = enabled; }
    bool getScissorTest() const { return _scissorEnabled; }
    void setScissorRect(float x, float y, float width, float height);
    const ScissorRect& getScissorRect() const { return _scissorRect; }

    // A null colour texture with the colour bit set means the screen.
    void setRenderTarget(RenderTargetFlag flags, backend::TextureBackend* colorAttachment,
                         backend::TextureBackend* depthAttachment,
                         backend::TextureBackend* stencilAttachment);
    backend::TextureBackend* getColorAttachment() const { return _colorAttachment; }
    backend::TextureBackend* getDepthAttachment() const { return _depthAttachment; }
    backend::TextureBackend* getStencilAttachment() const { return _stencilAttachment; }
    RenderTargetFlag getRenderTargetFlag() const { return _renderTargetFlag; }
    const backend::RenderPassDescriptor& getRenderPassDescriptor() const
    {
        return _renderPassDescriptor;
    }
    const backend::DepthStencilDescriptor& getDepthStencilDescriptor() const
    {
        return _depthStencilDescriptor;
    }

    // Queues a clear that runs in command order.
    void clear(ClearFlag flags, const Color4F& color, float depth, unsigned int stencil,
               float globalOrder);
    const Color4F& getClearColor() const { return _clearColor; }

    // Whether content of this size under this transform can show in the visible area. Always
    // true unless the running scene's default camera is the one drawing.
    bool checkVisibility(const Mat4& transform, const Size& size) const;

    unsigned int getDrawnBatches() const { return _drawnBatches; }
    unsigned int getDrawnVertices() const { return _drawnVertices; }
    void addDrawnBatches(unsigned int number) { _drawnBatches += number; }
    void addDrawnVertices(unsigned int number) { _drawnVertices += number; }
    void clearDrawStats();

    // Batches whose every vertex and texel is opaque, and layers of an opaque colour, drawn
    // "over" the target go without blending (on by default): the same pixels for less work.
    // Off, everything is drawn with its own blending, as a check of that.
    void setOpaqueDrawsUnblended(bool unblended) { _opaqueUnblended = unblended; }
    bool drawsOpaqueUnblended() const { return _opaqueUnblended; }

    // The developer's overdraw counter (off by default): the pixels covered by the frame being
    // drawn, counted from the triangles batched and the quads that nodes drawing on their own
    // report; whole once the frame is rendered.
    void setCountingOverdraw(bool counting) { _countingOverdraw = counting; }
    bool isCountingOverdraw() const { return _countingOverdraw; }
    const OverdrawCounter& getOverdrawCounter() const { return _overdraw; }
    // A quad in world points, corners in order around it.
    void countQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);

    backend::CommandBuffer* getCommandBuffer() const { return _commandBuffer; }
    std::size_t getBufferPairCount() const { return _triangleBufferPool.size(); }
    int getCurrentBufferPair() const { return _triangleBufferPool.currentIndex; }
    int getBatchCapacity() const { return _triBatchesToDrawCapacity; }

private:
    // What the renderer's setters have stored, as a pass starts.
    struct PassState {
        Viewport viewport;
        backend::CullMode cullMode = backend::CullMode::NONE;
        backend::Winding winding = backend::Winding::COUNTER_CLOCK_WISE;
        bool scissorEnabled = false;
        ScissorRect scissorRect;
        backend::RenderPassDescriptor renderPassDescriptor;
        backend::DepthStencilDescriptor depthStencilDescriptor;
        unsigned int stencilRef = 0;
        backend::TextureBackend* colorAttachment = nullptr;
        backend::TextureBackend* depthAttachment = nullptr;
        backend::TextureBackend* stencilAttachment = nullptr;
        RenderTargetFlag renderTargetFlag = RenderTargetFlag::COLOR;
    };
    struct HeldPass {
        PassState state;
        std::vector<RenderQueue> queues;
    };

    struct StateBlock {
        bool depthTest = false;
        bool depthWrite = false;
        backend::CullMode cullMode = backend::CullMode::NONE;
    };

    void visitRenderQueue(RenderQueue& queue);
    void processCommands(RenderQueue& queue, int group);
    void processRenderCommand(RenderCommand* command);
    void processGroupCommand(GroupCommand* command);
    void drawCustomCommand(CustomCommand* command);
    bool setStencilInPlaceOfDrawing(const CustomCommand* command);
    void beginRenderPass(const backend::PipelineDescriptor& pipeline);
    void pushStateBlock();
    void popStateBlock();

    void queueTrianglesCommand(TrianglesCommand* command);
    void moveToNextBufferPair();
    void selectBufferPair(int index);
    void drawBatchedTriangles();
    // The batch's own pipeline, or a copy with a simpler program that draws the same pixels.
    const backend::PipelineDescriptor& simplestProgramFor(const TriangleBatch& batch);
    void countTriangles(const V3F_C4B_T2F* vertices, const unsigned short* indices,
                        unsigned int indexCount);
    void makeRoomForQueuedTriangles();
    unsigned int fillBatches(unsigned int vertexFillOffset, unsigned int indexFillOffset);
    void growBatchTable();
    void runClear(ClearFlag flags, const Color4F& color, float depth, unsigned int stencil);
    void clearQueues();
    void forgetQueued();
    void destroyClearCommands();
    PassState passState() const;
    void applyPassState(const PassState& state);
    void holdQueued();
    void drawHeldPasses();

    backend::RenderPipeline* _renderPipeline = nullptr;
    Viewport _viewport;
    backend::CullMode _cullMode = backend::CullMode::NONE;
    backend::Winding _winding = backend::Winding::COUNTER_CLOCK_WISE;
    std::vector<int> _commandGroupStack;
    std::vector<std::unique_ptr<RenderQueue>> _renderGroups;
    std::vector<bool> _queuesBeingVisited;

    std::vector<TrianglesCommand*> _queuedTriangleCommands;
    // Grown to the largest batch drawn so far, up to VBO_SIZE and INDEX_VBO_SIZE.
    std::vector<V3F_C4B_T2F> _verts;
    std::vector<unsigned short> _indices;
    backend::Buffer* _vertexBuffer = nullptr;
    backend::Buffer* _indexBuffer = nullptr;
    TriangleBufferPool _triangleBufferPool;
    std::vector<TriangleBatch> _triBatchesToDraw;
    BatchProgramTwin _untintedProgram{backend::ProgramType::POSITION_TEXTURE};
    BatchProgramTwin _flatProgram{backend::ProgramType::POSITION_COLOR};
    OpaqueDraws _opaqueDraws;
    bool _opaqueUnblended = true;
    OverdrawCounter _overdraw;
    bool _countingOverdraw = false;
    int _triBatchesToDrawCapacity = BATCH_TRIAGCOMMAND_RESERVED_SIZE;
    unsigned int _queuedTotalVertexCount = 0;
    unsigned int _queuedTotalIndexCount = 0;
    unsigned int _queuedVertexCount = 0;
    unsigned int _queuedIndexCount = 0;
    unsigned int _filledVertex = 0;
    unsigned int _filledIndex = 0;

    backend::CommandBuffer* _commandBuffer = nullptr;
    backend::RenderPassDescriptor _renderPassDescriptor;
    backend::DepthStencilDescriptor _depthStencilDescriptor;
    unsigned int _drawnBatches = 0;
    unsigned int _drawnVertices = 0;
    GroupCommandManager* _groupCommandManager = nullptr;
    unsigned int _stencilRef = 0;
    backend::TextureBackend* _colorAttachment = nullptr;
    backend::TextureBackend* _depthAttachment = nullptr;
    backend::TextureBackend* _stencilAttachment = nullptr;
    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    RenderTargetFlag _renderTargetFlag = RenderTargetFlag::COLOR;
    ScissorRect _scissorRect;
    bool _scissorEnabled = false;
    std::vector<StateBlock> _stateBlockStack;
    // Clears queued by this renderer; it destroys them once the render they were queued
    // for is over, whether they ran or their queue was dropped.
    std::vector<CallbackCommand*> _clearCommands;
    // Passes held back while a frame is recorded; their storage is kept for the next frame.
    FrameRecord* _record = nullptr;
    std::vector<HeldPass> _heldPasses;
    std::size_t _heldPassCount = 0;
};

}  // namespace engine
