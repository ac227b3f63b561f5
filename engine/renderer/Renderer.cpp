/*
 * Collects draw commands in queues during a frame and turns them into command buffer calls.
 * addCommand files a command in the queue on top of the group stack; render sorts the queues and
 * walks queue 0, going into other queues where a group command names them. Triangle commands wait
 * and are merged into batches, which are flushed before anything that must come after them. The
 * setters store state that beginRenderPass applies at the next draw. While a FrameRecord is set,
 * render holds its passes back, to be drawn or dropped later.
 */
#include "engine/renderer/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec3.h"
#include "engine/core/Director.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FrameRecord.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/GroupCommandManager.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/DepthStencilState.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "engine/renderer/backend/TextureBackend.h"
#include "engine/scene/Camera.h"

namespace engine {

using QueueGroup = RenderQueue::QueueGroup;

namespace {

// A kind code that no command class carries; a command with it is drawn as a custom command.
constexpr auto kCustomCommandToo = static_cast<RenderCommand::Type>(4);

}  // namespace

Renderer::Renderer()
{
    // Queue 0 is the one render starts from. The list of visited flags has one entry for each
    // queue and must grow together with _renderGroups.
    _renderGroups.push_back(std::make_unique<RenderQueue>());
    _queuesBeingVisited.push_back(false);
    _commandGroupStack.push_back(0);
    _groupCommandManager = new GroupCommandManager([this] { return createRenderQueue(); });
    // fillBatches writes to this table by index, so its size has to match the capacity from the
    // start.
    _triBatchesToDraw.resize(static_cast<std::size_t>(_triBatchesToDrawCapacity));
}

Renderer::~Renderer()
{
    // Queues hold plain pointers to commands owned elsewhere; the clear commands are the
    // exception, made by the renderer and so deleted by it.
    destroyClearCommands();
    _renderGroups.clear();
    _groupCommandManager->release();
    if (_commandBuffer != nullptr)
        _commandBuffer->release();
    if (_renderPipeline != nullptr)
        _renderPipeline->release();
    _triangleBufferPool.releaseAll();
}

void Renderer::init()
{
    // Without a device nothing is made, and init can be called again later. Each step below is
    // skipped when its object already exists, so a repeated call creates no second one.
    backend::Device* device = backend::Device::getInstance();
    if (device == nullptr)
        return;
    if (_triangleBufferPool.size() == 0 && _triangleBufferPool.createBufferPair(device))
        selectBufferPair(0);
    if (_commandBuffer == nullptr)
        _commandBuffer = device->newCommandBuffer();
    if (_renderPipeline == nullptr)
        _renderPipeline = device->newRenderPipeline();
    if (_commandBuffer != nullptr && _renderPipeline != nullptr)
        _commandBuffer->setRenderPipeline(_renderPipeline);
}

// --- queueing ---

void Renderer::addCommand(RenderCommand* command)
{
    if (command == nullptr)
        return;
    _renderGroups[static_cast<std::size_t>(_commandGroupStack.back())]->push(command);
}

void Renderer::pushGroup(int renderQueueID)
{
    // An id that names no queue would index past the list at the next addCommand.
    if (renderQueueID < 0 || static_cast<std::size_t>(renderQueueID) >= _renderGroups.size())
        return;
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    // The bottom entry, queue 0, stays on the stack whatever the number of calls, so addCommand
    // always finds a queue.
    if (_commandGroupStack.size() > 1)
        _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue()
{
    // Queues are held by unique_ptr, so growing the list does not move them. A command that
    // creates a queue while being drawn leaves the references held by visitRenderQueue valid.
    _renderGroups.push_back(std::make_unique<RenderQueue>());
    _queuesBeingVisited.push_back(false);
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::forgetCommand(const RenderCommand* command)
{
    // One shared command takes the place of the forgotten one. It is static because the queues may
    // go on pointing at it after this call.
    static CallbackCommand nothing;
    for (auto& queue : _renderGroups)
        queue->replace(command, &nothing);
    // Passes held back from earlier render calls may still point at the command. Entries past
    // _heldPassCount are not in use, and holdQueued clears them before using them again.
    for (std::size_t i = 0; i < _heldPassCount; ++i)
        for (RenderQueue& queue : _heldPasses[i].queues)
            queue.replace(command, &nothing);
}

// --- frame ---

void Renderer::beginFrame()
{
    if (_commandBuffer != nullptr)
        _commandBuffer->beginFrame();
    if (_countingOverdraw) {
        // The visible area is in points, so the content scale factor goes along to turn areas into
        // pixels.
        Director* director = Director::getInstance();
        _overdraw.beginFrame(Rect(director->getVisibleOrigin(), director->getVisibleSize()),
                             director->getContentScaleFactor());
    }
}

void Renderer::sortQueues()
{
    for (auto& queue : _renderGroups)
        queue->sort();
}

std::size_t Renderer::getRenderQueueCount() const
{
    return _renderGroups.size();
}

const RenderQueue& Renderer::getRenderQueue(std::size_t id) const
{
    return *_renderGroups[id];
}

void Renderer::render()
{
    sortQueues();
    // addPass is given the renderer while its queues are still filled, so it has to run before
    // holdQueued moves their contents away.
    if (_record != nullptr) {
        const bool seen = _record->addPass(*this);
        holdQueued();
        // The pass stays held, and so do the clear commands it may point at: forgetQueued, which
        // deletes them, is not reached on this path.
        if (seen)
            return;
        // The first pass that addPass does not report as seen ends the recording. All passes held
        // so far are then drawn in order, with this one last.
        _record = nullptr;
        drawHeldPasses();
        forgetQueued();
        return;
    }
    visitRenderQueue(*_renderGroups[0]);
    forgetQueued();
}

void Renderer::clearQueues()
{
    // The triangles waiting to be batched point at commands from these queues, so both are emptied
    // together.
    for (auto& queue : _renderGroups)
        queue->clear();
    _queuedTriangleCommands.clear();
    _queuedVertexCount = 0;
    _queuedIndexCount = 0;
}

void Renderer::forgetQueued()
{
    // The queues must be emptied before the clear commands are deleted, or they would be left
    // pointing at freed memory.
    clearQueues();
    destroyClearCommands();
    // Nothing queued is left to point into an outgrown quad index array.
    QuadCommand::releaseRetiredIndexArrays();
}

// --- passes held back while a frame is recorded ---

bool Renderer::hasQueuedCommands() const
{
    return std::any_of(_renderGroups.begin(), _renderGroups.end(),
                       [](const std::unique_ptr<RenderQueue>& queue) { return queue->size() > 0; });
}

void Renderer::holdPasses(FrameRecord* record)
{
    _record = record;
    _heldPassCount = 0;
}

void Renderer::releaseHeldPasses(bool draw)
{
    // Cleared before drawing, so that a render() called by a command of a held pass draws at once
    // instead of being held in turn.
    _record = nullptr;
    if (draw)
        drawHeldPasses();
    _heldPassCount = 0;
    forgetQueued();
}

Renderer::PassState Renderer::passState() const
{
    // The values are matched to PassState's members by position, so a change to the order there
    // must be made here too.
    return {_viewport,          _cullMode,        _winding,         _scissorEnabled,
            _scissorRect,       _renderPassDescriptor, _depthStencilDescriptor, _stencilRef,
            _colorAttachment,   _depthAttachment, _stencilAttachment, _renderTargetFlag};
}

// Stored as the setters store it; a render target put back is not drawn into anew.
void Renderer::applyPassState(const PassState& state)
{
    _viewport = state.viewport;
    _cullMode = state.cullMode;
    _winding = state.winding;
    _scissorEnabled = state.scissorEnabled;
    _scissorRect = state.scissorRect;
    _renderPassDescriptor = state.renderPassDescriptor;
    _depthStencilDescriptor = state.depthStencilDescriptor;
    _stencilRef = state.stencilRef;
    _colorAttachment = state.colorAttachment;
    _depthAttachment = state.depthAttachment;
    _stencilAttachment = state.stencilAttachment;
    _renderTargetFlag = state.renderTargetFlag;
}

void Renderer::holdQueued()
{
    // Entries of _heldPasses are reused from one recording to the next, so their queues keep the
    // storage they have grown.
    if (_heldPasses.size() <= _heldPassCount)
        _heldPasses.resize(_heldPassCount + 1);
    HeldPass& pass = _heldPasses[_heldPassCount++];
    pass.state = passState();
    if (pass.queues.size() < _renderGroups.size())
        pass.queues.resize(_renderGroups.size());
    for (std::size_t id = 0; id < pass.queues.size(); ++id) {
        // An entry reused after its passes were dropped may still hold old commands. Without this
        // clear the swap would put them into the live queue.
        pass.queues[id].clear();
        if (id < _renderGroups.size())
            _renderGroups[id]->swap(pass.queues[id]);
    }
    _queuedTriangleCommands.clear();
    _queuedVertexCount = 0;
    _queuedIndexCount = 0;
}

// Each pass starts from the state its render() found; the code run in drawing order puts back
// what it changes, so the state after the last pass is the one found now.
void Renderer::drawHeldPasses()
{
    // Kept because applying the held states overwrites the state the caller has set.
    const PassState now = passState();
    for (std::size_t i = 0; i < _heldPassCount; ++i) {
        HeldPass& pass = _heldPasses[i];
        applyPassState(pass.state);
        for (std::size_t id = 0; id < pass.queues.size() && id < _renderGroups.size(); ++id)
            _renderGroups[id]->swap(pass.queues[id]);
        visitRenderQueue(*_renderGroups[0]);
        // Empties the queues for the next swap. forgetQueued would be wrong here, since it deletes
        // clear commands that the passes still to come point at.
        clearQueues();
    }
    _heldPassCount = 0;
    applyPassState(now);
}

void Renderer::endFrame()
{
    if (_commandBuffer != nullptr)
        _commandBuffer->endFrame();
    // The next frame fills the buffers from the start again: back to the first pair, and with the
    // totals at zero the fill offsets are zero too. Further pairs stay in the pool for later
    // frames.
    if (_triangleBufferPool.size() > 0)
        selectBufferPair(0);
    _queuedTotalVertexCount = 0;
    _queuedTotalIndexCount = 0;
}

void Renderer::endUndrawnFrame()
{
    // Whatever was drawn into textures during the frame's updates leaves the batch buffers
    // where the next frame starts again.
    if (_triangleBufferPool.size() > 0)
        selectBufferPair(0);
    _queuedTotalVertexCount = 0;
    _queuedTotalIndexCount = 0;
}

void Renderer::clearDrawStats()
{
    _drawnBatches = 0;
    _drawnVertices = 0;
}

void Renderer::countQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    if (!_countingOverdraw)
        return;
    // The quad is split along the diagonal from a to c, so the corners must be given in order
    // around the shape.
    _overdraw.addTriangle(a, b, c);
    _overdraw.addTriangle(a, c, d);
}

// --- visiting ---

void Renderer::processCommands(RenderQueue& queue, int group)
{
    const auto& commands = queue.getSubQueue(static_cast<QueueGroup>(group));
    // By index: code run by a command may queue more, which can move the list's storage.
    for (std::size_t i = 0; i < commands.size(); ++i)
        processRenderCommand(commands[i]);
    // The caller changes depth and cull state between groups, and the waiting triangles must be
    // drawn with the state of their own group.
    drawBatchedTriangles();
}

// Draws the five groups in a fixed order: negative orders, opaque 3D, transparent 3D, zero,
// positive. The 3D groups run with their own depth and cull state; the others use what was set
// when the visit began.
void Renderer::visitRenderQueue(RenderQueue& queue)
{
    processCommands(queue, static_cast<int>(QueueGroup::GLOBALZ_NEG));

    pushStateBlock();
    setDepthTest(true);
    setDepthWrite(true);
    _cullMode = backend::CullMode::BACK;
    processCommands(queue, static_cast<int>(QueueGroup::OPAQUE_3D));
    // Transparent shapes are still hidden by opaque ones in front of them, because the test stays
    // on, but they leave no depth that would hide shapes drawn after them.
    setDepthWrite(false);
    processCommands(queue, static_cast<int>(QueueGroup::TRANSPARENT_3D));
    popStateBlock();

    processCommands(queue, static_cast<int>(QueueGroup::GLOBALZ_ZERO));
    processCommands(queue, static_cast<int>(QueueGroup::GLOBALZ_POS));
}

// Triangle commands are only collected here. The other kinds handled below flush the waiting
// triangles first, which keeps the drawing in queue order and stops a callback from changing the
// state of triangles queued before it.
void Renderer::processRenderCommand(RenderCommand* command)
{
    RenderCommand::Type type = command->getType();
    if (type == kCustomCommandToo)
        type = RenderCommand::Type::CUSTOM_COMMAND;
    switch (type) {
    case RenderCommand::Type::TRIANGLES_COMMAND:
        queueTrianglesCommand(static_cast<TrianglesCommand*>(command));
        break;
    case RenderCommand::Type::CUSTOM_COMMAND:
        drawBatchedTriangles();
        drawCustomCommand(static_cast<CustomCommand*>(command));
        break;
    case RenderCommand::Type::GROUP_COMMAND:
        processGroupCommand(static_cast<GroupCommand*>(command));
        break;
    case RenderCommand::Type::CALLBACK_COMMAND:
        drawBatchedTriangles();
        static_cast<CallbackCommand*>(command)->execute();
        break;
    case RenderCommand::Type::CAPTURE_SCREEN_COMMAND: {
        drawBatchedTriangles();
        auto* capture = static_cast<CaptureScreenCallbackCommand*>(command);
        if (_commandBuffer != nullptr)
            _commandBuffer->captureScreen(capture->func);
        break;
    }
    default:
        break;
    }
}

void Renderer::processGroupCommand(GroupCommand* command)
{
    drawBatchedTriangles();
    const int id = command->getRenderQueueID();
    // A group that names no queue, or a queue already being drawn further up, would index
    // past the list or never end.
    if (id < 0 || static_cast<std::size_t>(id) >= _renderGroups.size() || _queuesBeingVisited[id])
        return;
    // A group begins with depth off and no culling, whatever the queue around it uses. The saved
    // block lets that queue go on as before.
    pushStateBlock();
    setDepthTest(false);
    setDepthWrite(false);
    _cullMode = backend::CullMode::NONE;
    // Set just for the length of the nested visit, so the same group can be drawn again later but
    // not from within itself.
    _queuesBeingVisited[id] = true;
    visitRenderQueue(*_renderGroups[static_cast<std::size_t>(id)]);
    _queuesBeingVisited[id] = false;
    popStateBlock();
}

void Renderer::pushStateBlock()
{
    // Depth test, depth write and cull mode are all that is saved. Changes to stencil, scissor,
    // viewport or render target outlive the matching popStateBlock.
    _stateBlockStack.push_back(
        {_depthStencilDescriptor.depthTestEnabled, _depthStencilDescriptor.depthWriteEnabled,
         _cullMode});
}

void Renderer::popStateBlock()
{
    // Calls must pair with pushStateBlock, as back() on an empty stack is undefined.
    const StateBlock block = _stateBlockStack.back();
    _stateBlockStack.pop_back();
    setDepthTest(block.depthTest);
    setDepthWrite(block.depthWrite);
    _cullMode = block.cullMode;
}

// --- drawing ---

void Renderer::drawCustomCommand(CustomCommand* command)
{
    // This runs before the stencil state is looked at and the pass begins, so state set by the
    // callback counts for this draw. Both callbacks run even when nothing is drawn between them,
    // so what the first sets up the second can undo.
    if (command->getBeforeCallback())
        command->getBeforeCallback()();
    // A true result means the stencil already holds what the draw would have left, so neither a
    // draw call nor an entry in the statistics follows.
    if (_commandBuffer != nullptr && !setStencilInPlaceOfDrawing(command)) {
        beginRenderPass(command->getPipelineDescriptor());
        _commandBuffer->setVertexBuffer(command->getVertexBuffer());
        _commandBuffer->setProgramState(command->getPipelineDescriptor().programState);
        _commandBuffer->setLineWidth(command->getLineWidth());
        std::size_t drawn = 0;
        if (command->getDrawType() == CustomCommand::DrawType::ELEMENT) {
            _commandBuffer->setIndexBuffer(command->getIndexBuffer());
            drawn = command->getIndexDrawCount();
            _commandBuffer->drawElements(command->getPrimitiveType(), command->getIndexFormat(),
                                         drawn, command->getIndexDrawOffset());
        } else {
            drawn = command->getVertexDrawCount();
            _commandBuffer->drawArrays(command->getPrimitiveType(),
                                       command->getVertexDrawStart(), drawn);
        }
        _drawnBatches += 1;
        _drawnVertices += static_cast<unsigned int>(drawn);
        _commandBuffer->endRenderPass();
    }
    if (command->getAfterCallback())
        command->getAfterCallback()();
}

// A shape over the whole viewport whose every fragment fails the stencil test writes nothing
// but the stencil operation's result for failing fragments, the same on every pixel: a clear of
// the bits it may write does that without shading the viewport's pixels.
bool Renderer::setStencilInPlaceOfDrawing(const CustomCommand* command)
{
    using backend::CompareFunction;
    using backend::StencilOperation;
    const backend::DepthStencilDescriptor& state = _depthStencilDescriptor;
    const backend::StencilDescriptor& front = state.frontFaceStencil;
    const backend::StencilDescriptor& back = state.backFaceStencil;
    // The shape may be seen from either side, so both faces have to fail and to write the same
    // result through the same mask. If they differed, the outcome would depend on the winding.
    if (!command->coversViewport() || !state.stencilTestEnabled ||
        front.stencilCompareFunction != CompareFunction::NEVER ||
        back.stencilCompareFunction != CompareFunction::NEVER ||
        front.stencilFailureOperation != back.stencilFailureOperation || front.writeMask != back.writeMask)
        return false;
    const StencilOperation operation = front.stencilFailureOperation;
    // Failing fragments leave the stencil alone, so the whole draw can be dropped.
    if (operation == StencilOperation::KEEP)
        return true;
    // Other operations derive the new value from the one stored at each pixel, which a clear to a
    // single value cannot do.
    if (operation != StencilOperation::ZERO && operation != StencilOperation::REPLACE)
        return false;
    beginRenderPass(command->getPipelineDescriptor());
    // The mask limits the clear to the bits the draw could have written. For REPLACE with
    // reference 3 and mask 2, bit 1 becomes set and the other bits stay.
    _commandBuffer->clearStencil(front.writeMask, operation == StencilOperation::REPLACE ? _stencilRef : 0);
    _commandBuffer->endRenderPass();
    return true;
}

// Opens a pass with all the stored state applied, so setters called earlier take effect here. The
// caller sets buffers and program state, draws, and must call endRenderPass.
void Renderer::beginRenderPass(const backend::PipelineDescriptor& pipeline)
{
    _commandBuffer->beginRenderPass(_renderPassDescriptor);
    _commandBuffer->setViewport(_viewport.x, _viewport.y, _viewport.width, _viewport.height);
    _commandBuffer->setCullMode(_cullMode);
    _commandBuffer->setWinding(_winding);
    _commandBuffer->setScissorRect(_scissorEnabled, _scissorRect.x, _scissorRect.y,
                                   _scissorRect.width, _scissorRect.height);
    if (_renderPipeline != nullptr)
        _renderPipeline->update(pipeline, _renderPassDescriptor);
    // With both tests off in the pass descriptor, null is handed on and no state object is
    // requested.
    backend::DepthStencilState* depthStencil = nullptr;
    if (_renderPassDescriptor.depthTestEnabled || _renderPassDescriptor.stencilTestEnabled) {
        backend::Device* device = backend::Device::getInstance();
        if (device != nullptr)
            depthStencil = device->createDepthStencilState(_depthStencilDescriptor);
    }
    _commandBuffer->setDepthStencilState(depthStencil);
    _commandBuffer->setRenderPipeline(_renderPipeline);
    _commandBuffer->setStencilReferenceValue(_stencilRef);
}

// --- triangle batching ---

void Renderer::selectBufferPair(int index)
{
    _triangleBufferPool.currentIndex = index;
    _vertexBuffer = _triangleBufferPool.getVertexBuffer(static_cast<std::size_t>(index));
    _indexBuffer = _triangleBufferPool.getIndexBuffer(static_cast<std::size_t>(index));
}

void Renderer::moveToNextBufferPair()
{
    // A pair left from an earlier frame is used again; a new one is made only when the pool has no
    // further pair.
    const std::size_t next = static_cast<std::size_t>(_triangleBufferPool.currentIndex) + 1;
    if (next >= _triangleBufferPool.size() &&
        !_triangleBufferPool.createBufferPair(backend::Device::getInstance())) {
        // Staying on the full pair keeps drawing possible; this frame's earlier batches in
        // it may be overwritten, which beats drawing nothing at all.
        return;
    }
    selectBufferPair(static_cast<int>(next));
}

void Renderer::queueTrianglesCommand(TrianglesCommand* command)
{
    const auto vertexCount = static_cast<unsigned int>(command->getVertexCount());
    const auto indexCount = static_cast<unsigned int>(command->getIndexCount());
    // With room for 100 vertices, 90 taken and 20 asked for, the 90 stay in this pair and the 20
    // start the next.
    if (_queuedTotalVertexCount + vertexCount > VBO_SIZE ||
        _queuedTotalIndexCount + indexCount > INDEX_VBO_SIZE) {
        // The flush has to come first: it works out its offsets from the totals zeroed below and
        // writes to the pair that is current now.
        drawBatchedTriangles();
        _queuedTotalVertexCount = 0;
        _queuedTotalIndexCount = 0;
        _queuedVertexCount = 0;
        _queuedIndexCount = 0;
        moveToNextBufferPair();
    }
    _queuedTriangleCommands.push_back(command);
    _queuedTotalVertexCount += vertexCount;
    _queuedVertexCount += vertexCount;
    _queuedTotalIndexCount += indexCount;
    _queuedIndexCount += indexCount;
}

void Renderer::growBatchTable()
{
    // The product is cut to an int, so the capacity must be at least 3 for this to grow it: 3
    // becomes 4, but 2 would stay 2.
    _triBatchesToDrawCapacity = static_cast<int>(_triBatchesToDrawCapacity * 1.4f);
    _triBatchesToDraw.resize(static_cast<std::size_t>(_triBatchesToDrawCapacity));
}

void Renderer::makeRoomForQueuedTriangles()
{
    // Most frames need a small part of the most a batch may hold: the arrays grow to what is
    // drawn, in doublings, rather than holding the most from the start.
    auto grow = [](auto& array, std::size_t needed, std::size_t most) {
        // An array of 1000 grows to 2000 when 1500 are needed and to 2500 when 2500 are, but not
        // beyond `most`.
        if (array.size() < needed)
            array.resize(std::min(most, std::max(needed, array.size() * 2)));
    };
    grow(_verts, _queuedVertexCount, VBO_SIZE);
    grow(_indices, _queuedIndexCount, INDEX_VBO_SIZE);
}

// Copies the waiting commands into _verts and _indices and splits them into runs that one draw
// call can handle. Returns the index of the last batch, not their number. The queue must not be
// empty, or batch 0 would be left without a command.
unsigned int Renderer::fillBatches(unsigned int vertexFillOffset, unsigned int indexFillOffset)
{
    makeRoomForQueuedTriangles();
    _triBatchesToDraw[0] = {nullptr, 0, indexFillOffset};
    _filledVertex = 0;
    _filledIndex = 0;
    unsigned int last = 0;
    int64_t previousMaterial = -1;
    const TrianglesCommand* previous = nullptr;
    bool first = true;

    for (TrianglesCommand* command : _queuedTriangleCommands) {
        const auto vertexCount = static_cast<unsigned int>(command->getVertexCount());
        const auto indexCount = static_cast<unsigned int>(command->getIndexCount());
        const Mat4& modelView = command->getModelView();
        const V3F_C4B_T2F* source = command->getVertices();
        bool untinted = true;
        bool opaque = true;
        for (unsigned int v = 0; v < vertexCount; ++v) {
            V3F_C4B_T2F& target = _verts[_filledVertex + v];
            target = source[v];
            // Transforming the vertices here, rather than through a matrix in the shader, lets
            // commands with different model views share one draw.
            modelView.transformPoint(&target.vertices);
            untinted = untinted && target.colors == Color4B::WHITE;
            // Whether the texture is opaque too is asked of the state when the batch is drawn.
            opaque = opaque && target.colors.a == 255;
        }
        const unsigned short* indices = command->getIndices();
        // Indices count from the start of the whole vertex buffer. With 100 vertices uploaded
        // before this fill and 4 already in it, the base is 104 and the command's index 2 becomes
        // 106.
        const unsigned int base = vertexFillOffset + _filledVertex;
        for (unsigned int k = 0; k < indexCount; ++k)
            _indices[_filledIndex + k] = static_cast<unsigned short>(indices[k] + base);
        // Takes the command's own indices, not the shifted ones, because the pointer passed
        // already starts at this command's first vertex.
        if (_countingOverdraw)
            countTriangles(&_verts[_filledVertex], indices, indexCount);
        _filledVertex += vertexCount;
        _filledIndex += indexCount;

        int64_t material = command->getMaterialID();
        const bool batchable = !command->isSkipBatching();
        // Equal ids are a hash match; the key itself decides.
        const bool sameMaterial = previous != nullptr && material == previousMaterial &&
                                  command->hasSameMaterial(*previous);
        if (batchable && (first || sameMaterial)) {
            TriangleBatch& batch = _triBatchesToDraw[last];
            batch.indicesToDraw += indexCount;
            // Commands in a batch share their material, so the pipeline of the latest one serves
            // for all.
            batch.cmd = command;
            // For the first command there is no earlier result to combine with; after that, one
            // tinted command is enough to make the whole batch tinted. `opaque` works the same
            // way.
            batch.untinted = (first || batch.untinted) && untinted;
            batch.opaque = (first || batch.opaque) && opaque;
        } else {
            if (!first) {
                const TriangleBatch& before = _triBatchesToDraw[last];
                ++last;
                // Offsets count indices, not bytes: a batch at 30 with 12 indices puts the next
                // one at 42.
                _triBatchesToDraw[last].offset = before.offset + before.indicesToDraw;
            }
            _triBatchesToDraw[last].cmd = command;
            _triBatchesToDraw[last].indicesToDraw = indexCount;
            _triBatchesToDraw[last].untinted = untinted;
            _triBatchesToDraw[last].opaque = opaque;
            // The -1 leaves `previous` null for the next round, so the following command cannot
            // join this one and starts a batch of its own.
            if (!batchable)
                material = -1;
        }
        // Keeps a free entry past `last`, because the next command may move on to it before this
        // check runs again.
        if (static_cast<int>(last) + 1 >= _triBatchesToDrawCapacity)
            growBatchTable();
        previousMaterial = material;
        previous = material < 0 ? nullptr : command;
        first = false;
    }
    return last;
}

void Renderer::countTriangles(const V3F_C4B_T2F* vertices, const unsigned short* indices,
                              unsigned int indexCount)
{
    // Adding to k instead of subtracting from the unsigned count avoids a wrap when there are
    // fewer than three indices. Leftover indices are ignored: 7 give two triangles.
    for (unsigned int k = 0; k + 2 < indexCount; k += 3)
        _overdraw.addTriangle(vertices[indices[k]].vertices, vertices[indices[k + 1]].vertices,
                              vertices[indices[k + 2]].vertices);
}

const backend::PipelineDescriptor& Renderer::simplestProgramFor(const TriangleBatch& batch)
{
    // A state that samples plain white gets the flat program, whether tinted or not. Otherwise
    // white vertex colours allow the untinted one, and a batch with neither property keeps its own
    // pipeline.
    const backend::PipelineDescriptor& own = batch.cmd->getPipelineDescriptor();
    if (own.programState != nullptr && BatchProgramTwin::samplesPlainWhite(*own.programState))
        return _flatProgram.select(own);
    return batch.untinted ? _untintedProgram.select(own) : own;
}

void Renderer::drawBatchedTriangles()
{
    // fillBatches relies on at least one command being there.
    if (_queuedTriangleCommands.empty())
        return;
    // The totals count everything placed in the current pair, the queued counts only what still
    // waits. With a total of 140 and 40 waiting, this fill starts at vertex 100, behind the
    // batches drawn before.
    const unsigned int vertexFillOffset = _queuedTotalVertexCount - _queuedVertexCount;
    const unsigned int indexFillOffset = _queuedTotalIndexCount - _queuedIndexCount;
    const unsigned int last = fillBatches(vertexFillOffset, indexFillOffset);

    if (_vertexBuffer != nullptr && _indexBuffer != nullptr && _commandBuffer != nullptr) {
        _vertexBuffer->updateSubData(_verts.data(), vertexFillOffset * sizeof(V3F_C4B_T2F),
                                     _filledVertex * sizeof(V3F_C4B_T2F));
        _indexBuffer->updateSubData(_indices.data(), indexFillOffset * sizeof(unsigned short),
                                    _filledIndex * sizeof(unsigned short));
        for (unsigned int i = 0; i <= last; ++i) {
            const TriangleBatch& batch = _triBatchesToDraw[i];
            const backend::PipelineDescriptor& own = simplestProgramFor(batch);
            const backend::PipelineDescriptor& pipeline =
                batch.opaque && _opaqueUnblended ? _opaqueDraws.select(own) : own;
            beginRenderPass(pipeline);
            _commandBuffer->setVertexBuffer(_vertexBuffer);
            _commandBuffer->setIndexBuffer(_indexBuffer);
            // The program state is taken from the chosen pipeline, not from the command, since the
            // selections above may have put in a different one.
            _commandBuffer->setProgramState(pipeline.programState);
            _commandBuffer->drawElements(backend::PrimitiveType::TRIANGLE,
                                         backend::IndexFormat::U_SHORT, batch.indicesToDraw,
                                         batch.offset * sizeof(unsigned short));
            _commandBuffer->endRenderPass();
            _drawnBatches += 1;
            // Counts indices, so a vertex shared by two triangles is counted twice.
            _drawnVertices += batch.indicesToDraw;
        }
    }
    // Cleared even when there were no buffers to draw with. The totals stay, as they mark how far
    // the current pair is filled.
    _queuedTriangleCommands.clear();
    _queuedVertexCount = 0;
    _queuedIndexCount = 0;
}

// --- state ---

void Renderer::setDepthTest(bool enabled)
{
    // The flag lives in two descriptors: the pass one decides whether a depth-stencil state is
    // requested, the other what that state does. Like the other setters this does not flush
    // waiting triangles, which are drawn with the state found at their flush.
    _renderPassDescriptor.depthTestEnabled = enabled;
    _depthStencilDescriptor.depthTestEnabled = enabled;
}

bool Renderer::getDepthTest() const
{
    return _depthStencilDescriptor.depthTestEnabled;
}

void Renderer::setDepthWrite(bool enabled)
{
    _depthStencilDescriptor.depthWriteEnabled = enabled;
}

bool Renderer::getDepthWrite() const
{
    return _depthStencilDescriptor.depthWriteEnabled;
}

void Renderer::setDepthCompareFunction(backend::CompareFunction function)
{
    _depthStencilDescriptor.depthCompareFunction = function;
}

backend::CompareFunction Renderer::getDepthCompareFunction() const
{
    return _depthStencilDescriptor.depthCompareFunction;
}

void Renderer::setStencilTest(bool enabled)
{
    // Set in both descriptors for the same reason as the depth test.
    _renderPassDescriptor.stencilTestEnabled = enabled;
    _depthStencilDescriptor.stencilTestEnabled = enabled;
}

bool Renderer::getStencilTest() const
{
    return _depthStencilDescriptor.stencilTestEnabled;
}

void Renderer::setStencilCompareFunction(backend::CompareFunction function, unsigned int ref,
                                         unsigned int readMask)
{
    for (auto* face : {&_depthStencilDescriptor.frontFaceStencil,
                       &_depthStencilDescriptor.backFaceStencil}) {
        face->stencilCompareFunction = function;
        face->readMask = readMask;
    }
    // The reference is kept outside the descriptor because beginRenderPass passes it to the
    // command buffer separately.
    _stencilRef = ref;
}

void Renderer::setStencilOperation(backend::StencilOperation stencilFailureOp,
                                   backend::StencilOperation depthFailureOp,
                                   backend::StencilOperation stencilDepthPassOp)
{
    for (auto* face : {&_depthStencilDescriptor.frontFaceStencil,
                       &_depthStencilDescriptor.backFaceStencil}) {
        face->stencilFailureOperation = stencilFailureOp;
        face->depthFailureOperation = depthFailureOp;
        face->depthStencilPassOperation = stencilDepthPassOp;
    }
}

void Renderer::setStencilWriteMask(unsigned int mask)
{
    _depthStencilDescriptor.frontFaceStencil.writeMask = mask;
    _depthStencilDescriptor.backFaceStencil.writeMask = mask;
}

backend::CompareFunction Renderer::getStencilCompareFunction() const
{
    // The stencil setters write both faces alike, so this getter and those below read just the
    // front one.
    return _depthStencilDescriptor.frontFaceStencil.stencilCompareFunction;
}

unsigned int Renderer::getStencilReadMask() const
{
    return _depthStencilDescriptor.frontFaceStencil.readMask;
}

unsigned int Renderer::getStencilWriteMask() const
{
    return _depthStencilDescriptor.frontFaceStencil.writeMask;
}

backend::StencilOperation Renderer::getStencilFailureOperation() const
{
    return _depthStencilDescriptor.frontFaceStencil.stencilFailureOperation;
}

backend::StencilOperation Renderer::getStencilDepthFailureOperation() const
{
    return _depthStencilDescriptor.frontFaceStencil.depthFailureOperation;
}

backend::StencilOperation Renderer::getStencilDepthPassOperation() const
{
    return _depthStencilDescriptor.frontFaceStencil.depthStencilPassOperation;
}

void Renderer::setViewport(int x, int y, unsigned int width, unsigned int height)
{
    _viewport = {x, y, width, height};
}

void Renderer::setScissorRect(float x, float y, float width, float height)
{
    _scissorRect = {x, y, width, height};
}

void Renderer::setRenderTarget(RenderTargetFlag flags, backend::TextureBackend* colorAttachment,
                               backend::TextureBackend* depthAttachment,
                               backend::TextureBackend* stencilAttachment)
{
    _renderTargetFlag = flags;
    // Drawn into from now on: a frame that samples it may show something new.
    if (colorAttachment != nullptr && hasFlag(flags, RenderTargetFlag::COLOR))
        colorAttachment->noteContentChanged();
    const bool color = hasFlag(flags, RenderTargetFlag::COLOR);
    const bool depth = hasFlag(flags, RenderTargetFlag::DEPTH);
    const bool stencil = hasFlag(flags, RenderTargetFlag::STENCIL);
    // An attachment whose flag is missing is dropped, even if the caller passed a texture for it.
    _colorAttachment = color ? colorAttachment : nullptr;
    _depthAttachment = depth ? depthAttachment : nullptr;
    _stencilAttachment = stencil ? stencilAttachment : nullptr;
    _renderPassDescriptor.needColorAttachment = color;
    _renderPassDescriptor.colorAttachmentsTexture = _colorAttachment;
    // Only the pass descriptor is changed here. getDepthTest and getStencilTest read the
    // depth-stencil descriptor and go on reporting what their setters stored.
    _renderPassDescriptor.depthTestEnabled = depth;
    _renderPassDescriptor.depthAttachmentTexture = _depthAttachment;
    _renderPassDescriptor.stencilTestEnabled = stencil;
    _renderPassDescriptor.stencilAttachmentTexture = _stencilAttachment;
}

void Renderer::clear(ClearFlag flags, const Color4F& color, float depth, unsigned int stencil,
                     float globalOrder)
{
    // The clear is queued rather than done at once, so it takes its place among the draws by
    // global order. The lambda captures its values by copy, as the caller's colour may be gone by
    // then.
    auto* command = new CallbackCommand();
    command->init(globalOrder);
    command->func = [this, flags, color, depth, stencil] {
        runClear(flags, color, depth, stencil);
    };
    // Lists every value the clear depends on, floats as bits; a new parameter captured by the
    // lambda belongs here as well.
    command->describeState({static_cast<uint64_t>(flags), CallbackCommand::bits(color.r),
                            CallbackCommand::bits(color.g), CallbackCommand::bits(color.b),
                            CallbackCommand::bits(color.a), CallbackCommand::bits(depth), stencil});
    // Keeps ownership here until forgetQueued has emptied the queues.
    _clearCommands.push_back(command);
    addCommand(command);
}

void Renderer::runClear(ClearFlag flags, const Color4F& color, float depth, unsigned int stencil)
{
    // Starts from an empty descriptor, so buffers not named in `flags` are not marked for
    // clearing. The textures come from the target current when the command runs, not from the one
    // set when clear() was called.
    backend::RenderPassDescriptor pass;
    if (hasFlag(flags, ClearFlag::COLOR)) {
        _clearColor = color;
        pass.clearColorValue[0] = color.r;
        pass.clearColorValue[1] = color.g;
        pass.clearColorValue[2] = color.b;
        pass.clearColorValue[3] = color.a;
        pass.needClearColor = true;
        pass.colorAttachmentsTexture = _renderPassDescriptor.colorAttachmentsTexture;
    }
    if (hasFlag(flags, ClearFlag::DEPTH)) {
        pass.clearDepthValue = depth;
        pass.needClearDepth = true;
        pass.depthTestEnabled = true;
        pass.depthAttachmentTexture = _renderPassDescriptor.depthAttachmentTexture;
    }
    if (hasFlag(flags, ClearFlag::STENCIL)) {
        pass.clearStencilValue = static_cast<float>(stencil);
        pass.needClearStencil = true;
        pass.stencilTestEnabled = true;
        pass.stencilAttachmentTexture = _renderPassDescriptor.stencilAttachmentTexture;
    }
    if (_commandBuffer == nullptr)
        return;
    // The pass contains no draws; beginning it with the clear flags set is what does the clearing.
    _commandBuffer->beginRenderPass(pass);
    _commandBuffer->endRenderPass();
}

void Renderer::destroyClearCommands()
{
    for (CallbackCommand* command : _clearCommands)
        delete command;
    _clearCommands.clear();
}

// --- visibility ---

bool Renderer::checkVisibility(const Mat4& transform, const Size& size) const
{
    // The rectangle below describes what the default camera shows, so for another camera, or
    // outside a camera's pass, the answer is the cautious one: visible.
    const Camera* camera = Camera::getVisitingCamera();
    if (camera == nullptr || camera != Camera::getDefaultCamera())
        return true;
    Director* director = Director::getInstance();
    Rect visible(director->getVisibleOrigin(), director->getVisibleSize());

    const float hx = size.width / 2.0f;
    const float hy = size.height / 2.0f;
    Vec3 centre;
    transform.transformPoint(Vec3(hx, hy, 0.0f), &centre);
    const Vec2 projected = camera->project(centre);

    const float* m = transform.m;
    // Half the width and height of the box around the transformed shape. Opposite corners mirror
    // each other about the centre, so two of the four are enough. A 100 by 50 shape turned by 90
    // degrees has hx 50 and hy 25 and gives ex 25 and ey 50.
    const float ex = std::max(std::fabs(hx * m[0] + hy * m[4]), std::fabs(hx * m[0] - hy * m[4]));
    const float ey = std::max(std::fabs(hx * m[1] + hy * m[5]), std::fabs(hx * m[1] - hy * m[5]));
    // Widening the area by the half extents turns a test of two boxes into a test of one point.
    // With ex 25 and the left edge at 0, a centre at x -20 still counts as visible, since part of
    // the shape reaches in.
    visible.origin.x -= ex;
    visible.origin.y -= ey;
    visible.size.width += ex * 2.0f;
    visible.size.height += ey * 2.0f;
    return visible.containsPoint(projected);
}

}  // namespace engine
