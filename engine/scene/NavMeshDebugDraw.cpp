/*
 * Records debug vertices into one shared array, cut into batches by begin and end, and turns each
 * non-empty batch into a draw command over a single vertex buffer. Nothing reaches the renderer
 * until draw, which queues a command saving the depth state, then the batches, then a command
 * restoring it. The queued callbacks refer to this object, so it must live until they have run.
 */
#include "engine/scene/NavMeshDebugDraw.h"

#include "engine/base/Mat4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Buffer.h"

namespace engine {

namespace {

backend::PrimitiveType primitiveOf(duDebugDrawPrimitives prim)
{
    switch (prim) {
    case DU_DRAW_LINES:
        return backend::PrimitiveType::LINE;
    case DU_DRAW_TRIS:
        return backend::PrimitiveType::TRIANGLE;
    case DU_DRAW_POINTS:
    default:
        // Quads have no primitive of their own here.
        return backend::PrimitiveType::POINT;
    }
}

// Red sits in the lowest byte and alpha in the highest, as duRGBA packs them: duRGBA(255, 192, 0,
// 192) gives about (1, 0.75, 0, 0.75).
Color4F colorOf(unsigned int color)
{
    return Color4F(static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                   static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 24) & 0xFF) / 255.0f);
}

}  // namespace

NavMeshDebugDraw::NavMeshDebugDraw() = default;
NavMeshDebugDraw::~NavMeshDebugDraw() = default;

void NavMeshDebugDraw::begin(duDebugDrawPrimitives prim, float size)
{
    // Batches do not nest: a second begin is ignored and its vertices join the batch already open.
    if (_open) {
        return;
    }
    // The depth-write flag is copied here, so a later depthMask call affects only batches begun
    // after it.
    _open = std::make_unique<Batch>(Batch{primitiveOf(prim), _depthWrite, _vertices.size(), _vertices.size(), size});
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color)
{
    // Vertices given outside begin and end belong to no batch and are dropped.
    if (!_open) {
        return;
    }
    _vertices.push_back(Vertex{Vec3(x, y, z), colorOf(color)});
    _dirty = true;
}

void NavMeshDebugDraw::vertex(const float* pos, unsigned int color, const float*)
{
    vertex(pos[0], pos[1], pos[2], color);
}

void NavMeshDebugDraw::vertex(float x, float y, float z, unsigned int color, float, float)
{
    vertex(x, y, z, color);
}

void NavMeshDebugDraw::end()
{
    if (!_open) {
        return;
    }
    _open->end = _vertices.size();
    _batches.push_back(*_open);
    _open.reset();
}

// Forgets the recorded shapes, an open batch included, but keeps the commands and the vertex
// buffer for the next draw to reuse.
void NavMeshDebugDraw::clear()
{
    _vertices.clear();
    _batches.clear();
    _open.reset();
    _depthWrite = true;
    _dirty = true;
}

void NavMeshDebugDraw::upload()
{
    const std::size_t bytes = _vertices.size() * sizeof(Vertex);
    backend::Buffer* buffer = _bufferHolder.getVertexBuffer();
    // The buffer only grows: one made for 100 vertices also serves 60, while 120 need a new one. A
    // new buffer holds none of the data yet, hence the forced upload.
    if (buffer == nullptr || buffer->getSize() < bytes) {
        _bufferHolder.createVertexBuffer(sizeof(Vertex), _vertices.size(), backend::BufferUsage::DYNAMIC);
        _dirty = true;
    }
    if (_dirty && !_vertices.empty()) {
        _bufferHolder.updateVertexBuffer(_vertices.data(), bytes);
    }
    _dirty = false;
}

void NavMeshDebugDraw::draw(Renderer* renderer)
{
    if (renderer == nullptr) {
        return;
    }
    _program.updateProjection();
    _beginCommand.init(0.0f);
    // The state is read when the command runs, not when it is queued, so it is what earlier
    // commands left behind.
    _beginCommand.func = [this, renderer] {
        _savedDepthTest = renderer->getDepthTest();
        _savedDepthWrite = renderer->getDepthWrite();
        renderer->setDepthTest(true);
    };
    renderer->addCommand(&_beginCommand);
    if (!_vertices.empty()) {
        upload();
    }
    // Command i belongs to batch i. Holding them by pointer keeps their addresses stable when the
    // vector grows, since the renderer is handed those addresses.
    while (_commands.size() < _batches.size()) {
        _commands.push_back(std::make_unique<CustomCommand>());
    }
    for (std::size_t i = 0; i < _batches.size(); ++i) {
        const Batch& batch = _batches[i];
        const std::size_t count = batch.end - batch.start;
        if (count == 0) {
            continue;
        }
        CustomCommand& command = *_commands[i];
        command.initWithTransform(0.0f, Mat4::IDENTITY, 0);
        _program.apply(command);
        command.setVertexBuffer(_bufferHolder.getVertexBuffer());
        command.setPrimitiveType(batch.type);
        command.setVertexDrawInfo(batch.start, count);
        if (batch.type == backend::PrimitiveType::LINE) {
            command.setLineWidth(batch.size);
        }
        const bool depthWrite = batch.depthWrite;
        // Captures the flag by value, because the batch may have been cleared by the time the
        // callback runs.
        command.setBeforeCallback([renderer, depthWrite] { renderer->setDepthWrite(depthWrite); });
        renderer->addCommand(&command);
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<unsigned int>(count));
    }
    _endCommand.init(0.0f);
    _endCommand.func = [this, renderer] {
        renderer->setDepthTest(_savedDepthTest);
        renderer->setDepthWrite(_savedDepthWrite);
    };
    renderer->addCommand(&_endCommand);
}

}  // namespace engine
