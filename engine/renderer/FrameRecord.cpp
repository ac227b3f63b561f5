/*
 * Turns a frame into a flat run of bytes that can be compared with the run of another frame. begin
 * puts the device, the drawable and the view, then each addPass puts the renderer's state and
 * walks the queues from queue 0, going down into groups. Every value goes through putBytes, which
 * either matches it against the shown record or, from the first difference on, copies it. A put
 * method that returns false stops the walk and makes the record incomplete, and sameFrameAs then
 * refuses it. Anything new that affects the picture has to be put here too, or a changed frame
 * would pass as equal.
 */
#include "engine/renderer/FrameRecord.h"

#include <algorithm>

#include "engine/base/Mat4.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/RenderQueue.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/TextureBackend.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

namespace {

using QueueGroup = RenderQueue::QueueGroup;

// In the order the renderer draws them.
constexpr QueueGroup kDrawingOrder[] = {QueueGroup::GLOBALZ_NEG, QueueGroup::OPAQUE_3D,
                                        QueueGroup::TRANSPARENT_3D, QueueGroup::GLOBALZ_ZERO,
                                        QueueGroup::GLOBALZ_POS};

}  // namespace

// Keeps the storage of _bytes for the next frame. A cleared record is incomplete, so it equals no
// other, not even another cleared one.
void FrameRecord::clear()
{
    _size = 0;
    _shown = nullptr;
    _complete = false;
}

bool FrameRecord::sameFrameAs(const FrameRecord& other) const
{
    if (!_complete || !other._complete || _size != other._size)
        return false;
    // Still borrowing from `other` means that each value matched it when it was put; with equal
    // sizes nothing is left to compare.
    if (_shown == &other)
        return true;
    // `other` is read from its own vector, so it must not be borrowing when it is passed in.
    const unsigned char* bytes = _shown != nullptr ? _shown->_bytes.data() : _bytes.data();
    // An empty vector may give a null pointer, which memcmp must not be handed even for zero
    // bytes.
    return _size == 0 || std::memcmp(bytes, other._bytes.data(), _size) == 0;
}

// Also called by putBytes at the first value that differs: the matching start is copied over, and
// the record goes on in its own storage from there.
void FrameRecord::keepOwnBytes()
{
    if (_shown == nullptr)
        return;
    const FrameRecord* shown = _shown;
    // The pointer is dropped first, as _bytes holds the record from here on; _size does not
    // change, since the same bytes only move.
    _shown = nullptr;
    if (_size > _bytes.size())
        _bytes.resize(std::max(_bytes.size() * 2, _size));
    if (_size > 0)
        std::memcpy(_bytes.data(), shown->_bytes.data(), _size);
}

// Doubling keeps the number of reallocations low. With 4096 bytes of room and 4090 used, 10 more
// give 8192, while 20000 more give 24090, as doubling would not be enough. An empty vector starts
// at 4096.
void FrameRecord::grow(std::size_t size)
{
    _bytes.resize(std::max({_bytes.size() * 2, _size + size, std::size_t{4096}}));
}

void FrameRecord::begin(const GLView* view, const FrameRecord* shown)
{
    clear();
    // What it borrows must be bytes of its own: a record borrowing in turn is never shown.
    _shown = shown != nullptr && shown != this && shown->_shown == nullptr ? shown : nullptr;
    // Holds until an addPass fails; nothing but the next begin sets it again.
    _complete = true;
    // A new drawable (a new device, a drawable made again) holds no frame yet.
    const backend::Device* device = backend::Device::getInstance();
    // The address stands for the device, and the frame texture's address and stamp for the
    // drawable.
    put(device);
    putTexture(device != nullptr ? device->getFrameTexture() : nullptr);
    put(view != nullptr);
    if (view != nullptr)
        putView(*view);
}

bool FrameRecord::addPass(const Renderer& renderer)
{
    // A later pass cannot mend an incomplete record, so its commands are not even read.
    if (!_complete)
        return false;
    putRendererState(renderer);
    _queuesBeingRecorded.clear();
    // Queue 0 is the root; the others are reached only through the group commands that name them.
    _complete = putQueue(renderer, 0);
    return _complete;
}

void FrameRecord::putRendererState(const Renderer& renderer)
{
    // Structures are put field by field, here and below, because padding between fields has no set
    // value and could make equal states differ. The static_assert in put refuses a whole structure
    // for that reason.
    const Viewport& viewport = renderer.getViewport();
    put(viewport.x);
    put(viewport.y);
    put(viewport.width);
    put(viewport.height);
    put(renderer.getScissorTest());
    const Renderer::ScissorRect& scissor = renderer.getScissorRect();
    for (float value : {scissor.x, scissor.y, scissor.width, scissor.height})
        put(value);
    const backend::DepthStencilDescriptor& depthStencil = renderer.getDepthStencilDescriptor();
    put(depthStencil.depthCompareFunction);
    put(depthStencil.depthWriteEnabled);
    put(depthStencil.depthTestEnabled);
    put(depthStencil.stencilTestEnabled);
    putStencil(depthStencil.frontFaceStencil);
    putStencil(depthStencil.backFaceStencil);
    put(renderer.getStencilReferenceValue());
    put(renderer.getCullMode());
    put(renderer.getWinding());
    put(renderer.getRenderTargetFlag());
    for (const backend::TextureBackend* target :
         {renderer.getColorAttachment(), renderer.getDepthAttachment(), renderer.getStencilAttachment()})
        putTexture(target);
}

void FrameRecord::putView(const GLView& view)
{
    const Size& frame = view.getFrameSize();
    const Size& design = view.getDesignResolutionSize();
    const Rect& viewport = view.getViewPortRect();
    for (float value : {frame.width, frame.height, design.width, design.height, view.getScaleX(),
                        view.getScaleY(), viewport.origin.x, viewport.origin.y, viewport.size.width,
                        viewport.size.height})
        put(value);
}

bool FrameRecord::putQueue(const Renderer& renderer, int id)
{
    // A queue that names itself, directly or further down, is drawn once, as the renderer does.
    if (id < 0 || static_cast<std::size_t>(id) >= renderer.getRenderQueueCount() ||
        std::find(_queuesBeingRecorded.begin(), _queuesBeingRecorded.end(), id) != _queuesBeingRecorded.end()) {
        // Marks the place of a queue that is not drawn. If queue 0 holds a group for queue 2 and
        // that one a group for queue 0, the ids put are 0, 2 and -1, and the record stays
        // complete.
        put(-1);
        return true;
    }
    _queuesBeingRecorded.push_back(id);
    put(id);
    const RenderQueue& queue = renderer.getRenderQueue(static_cast<std::size_t>(id));
    bool complete = true;
    for (QueueGroup group : kDrawingOrder) {
        const auto& commands = queue.getSubQueue(group);
        // The count marks where a group of commands ends: two commands in one group and none in
        // the next must not look like one in each.
        put(commands.size());
        for (const RenderCommand* command : commands) {
            if (!putCommand(renderer, *command)) {
                complete = false;
                break;
            }
        }
        if (!complete)
            break;
    }
    // Only queues still being walked are barred, so two groups side by side may name the same
    // queue and it is recorded both times.
    _queuesBeingRecorded.pop_back();
    return complete;
}

bool FrameRecord::putCommand(const Renderer& renderer, const RenderCommand& command)
{
    // The type comes first because it decides which values follow.
    put(command.getType());
    put(command.is3D());
    put(command.getDepth());
    switch (command.getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND:
        return putTriangles(static_cast<const TrianglesCommand&>(command));
    case RenderCommand::Type::CUSTOM_COMMAND:
        return putCustom(static_cast<const CustomCommand&>(command));
    case RenderCommand::Type::GROUP_COMMAND:
        return putQueue(renderer, static_cast<const GroupCommand&>(command).getRenderQueueID());
    case RenderCommand::Type::CALLBACK_COMMAND:
        return putCallback(static_cast<const CallbackCommand&>(command));
    default:
        // The kind the renderer draws as a custom command without its class.
        if (command.getType() == static_cast<RenderCommand::Type>(4))
            return putCustom(static_cast<const CustomCommand&>(command));
        // A screen capture wants a frame drawn; any other kind is not known here.
        return false;
    }
}

bool FrameRecord::putTriangles(const TrianglesCommand& command)
{
    const int vertexCount = command.getVertexCount();
    const int indexCount = command.getIndexCount();
    put(vertexCount);
    put(indexCount);
    put(command.isSkipBatching());
    put(command.getMaterialID());
    // The vertices are put as the command holds them, before the model view matrix is applied,
    // which is why the matrix follows. Their count is already in the record, so a missing array
    // cannot be taken for a filled one.
    if (command.getVertices() != nullptr && vertexCount > 0)
        putBytes(command.getVertices(), static_cast<std::size_t>(vertexCount) * sizeof(V3F_C4B_T2F));
    if (command.getIndices() != nullptr && indexCount > 0)
        putBytes(command.getIndices(), static_cast<std::size_t>(indexCount) * sizeof(unsigned short));
    putBytes(command.getModelView().m, sizeof command.getModelView().m);
    putTexture(command.getTexture());
    return putPipeline(command.getPipelineDescriptor());
}

bool FrameRecord::putCustom(const CustomCommand& command)
{
    // Code around the draw changes state the record can follow only where it is described.
    if (!command.areCallbacksDescribed())
        return false;
    // A std::function cannot be compared, so only its presence is put, and the described state
    // stands for what it does. A callback whose effect changes without a new description would go
    // unnoticed.
    put(static_cast<bool>(command.getBeforeCallback()));
    put(static_cast<bool>(command.getAfterCallback()));
    put(command.getCallbackState());
    put(command.getDrawType());
    put(command.getPrimitiveType());
    put(command.getIndexFormat());
    put(command.getLineWidth());
    put(command.getVertexDrawStart());
    put(command.getVertexDrawCount());
    put(command.getIndexDrawOffset());
    put(command.getIndexDrawCount());
    // Unlike triangles, these vertices are not read: the address says which buffer is drawn and
    // the stamp which contents it has.
    for (const backend::Buffer* buffer : {command.getVertexBuffer(), command.getIndexBuffer()}) {
        put(buffer);
        if (buffer == nullptr)
            continue;
        // Written some other way than through a command: its bytes are unknown.
        if (buffer->getContentStamp() == 0)
            return false;
        put(buffer->getContentStamp());
    }
    return putPipeline(command.getPipelineDescriptor());
}

bool FrameRecord::putCallback(const CallbackCommand& command)
{
    if (!command.isStateDescribed())
        return false;
    // As with custom commands, the function's presence and its described state take the place of
    // the function itself.
    put(static_cast<bool>(command.func));
    // The size counts uint64_t values, not bytes: a state of 3 puts 24 bytes.
    put(command.getStateSize());
    putBytes(command.getState(), command.getStateSize() * sizeof(uint64_t));
    return true;
}

bool FrameRecord::putPipeline(const backend::PipelineDescriptor& pipeline)
{
    const backend::BlendDescriptor& blend = pipeline.blendDescriptor;
    // The factors are put even when blending is off. A change in them then costs a draw that was
    // not needed, but no real change is missed.
    put(blend.writeMask);
    put(blend.blendEnabled);
    put(blend.rgbBlendOperation);
    put(blend.alphaBlendOperation);
    put(blend.sourceRGBBlendFactor);
    put(blend.destinationRGBBlendFactor);
    put(blend.sourceAlphaBlendFactor);
    put(blend.destinationAlphaBlendFactor);
    return putProgramState(pipeline.programState);
}

bool FrameRecord::putProgramState(backend::ProgramState* state)
{
    put(state);
    if (state == nullptr)
        return true;
    // Uniforms set while drawing are not known before it.
    if (!state->getCallbackUniforms().empty())
        return false;
    put(state->getProgram());
    // Both calls hand back the state's own buffer, vertex first and then fragment.
    for (auto getBuffer : {&backend::ProgramState::getVertexUniformBuffer,
                           &backend::ProgramState::getFragmentUniformBuffer}) {
        char* buffer = nullptr;
        std::size_t size = 0;
        (state->*getBuffer)(&buffer, size);
        // Put even when it is zero: otherwise 16 bytes of vertex uniforms and none for the
        // fragment stage would look the same as the reverse.
        put(size);
        if (buffer != nullptr && size > 0)
            putBytes(buffer, size);
    }
    // Entries are put in the order the container gives them. The same textures in another order
    // count as a difference, which costs a draw and hides nothing.
    for (const auto* infos : {&state->getVertexTextureInfos(), &state->getFragmentTextureInfos()}) {
        put(infos->size());
        for (const auto& [location, info] : *infos) {
            put(location);
            put(info.getSlots().size());
            for (int slot : info.getSlots())
                put(slot);
            put(info.getTextures().size());
            for (const backend::TextureBackend* texture : info.getTextures())
                putTexture(texture);
        }
    }
    const backend::VertexLayout* layout = state->getVertexLayout().get();
    // The address alone would miss a layout altered in place, so its contents follow.
    put(layout);
    if (layout != nullptr) {
        put(layout->getStride());
        put(layout->getVertexStepMode());
        put(layout->getAttributes().size());
        for (const auto& [name, attribute] : layout->getAttributes()) {
            // The length keeps the end of a name apart from the values after it.
            put(name.size());
            putBytes(name.data(), name.size());
            put(attribute.format);
            put(attribute.offset);
            put(attribute.index);
            put(attribute.needToBeNormallized);
        }
    }
    return true;
}

// The address tells which texture is used and the stamp whether its pixels changed: new pixels in
// the same texture leave the address as it was. A null texture puts the address alone.
void FrameRecord::putTexture(const backend::TextureBackend* texture)
{
    put(texture);
    if (texture != nullptr)
        put(texture->getContentStamp());
}

void FrameRecord::putStencil(const backend::StencilDescriptor& stencil)
{
    put(stencil.stencilFailureOperation);
    put(stencil.depthFailureOperation);
    put(stencil.depthStencilPassOperation);
    put(stencil.stencilCompareFunction);
    put(stencil.readMask);
    put(stencil.writeMask);
}

}  // namespace engine
