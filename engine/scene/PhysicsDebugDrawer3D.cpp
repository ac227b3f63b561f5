/*
 * Turns line segments into vertex pairs held on the CPU and, on draw, uploads them to a vertex
 * buffer and queues one custom command, with clear and drawLine refilling the list between draws.
 */
#include "engine/scene/PhysicsDebugDrawer3D.h"

#include "engine/base/Mat4.h"
#include "engine/renderer/Renderer.h"

namespace engine {

PhysicsDebugDrawer3D::PhysicsDebugDrawer3D()
{
    _program.apply(_command);
    _command.setPrimitiveType(backend::PrimitiveType::LINE);
}

PhysicsDebugDrawer3D::~PhysicsDebugDrawer3D() = default;

void PhysicsDebugDrawer3D::drawLine(const Vec3& from, const Vec3& to, const Color4F& color)
{
    _vertices.push_back(Vertex{from, color});
    _vertices.push_back(Vertex{to, color});
    _dirty = true;
}

void PhysicsDebugDrawer3D::clear()
{
    _vertices.clear();
    _dirty = true;
}

void PhysicsDebugDrawer3D::draw(Renderer* renderer)
{
    if (renderer == nullptr || _vertices.empty()) {
        return;
    }
    _program.updateProjection();
    _command.initWithTransform(0.0f, Mat4::IDENTITY, 0);
    _program.apply(_command);
    _command.setPrimitiveType(backend::PrimitiveType::LINE);
    // The buffer only grows: 10 lines need 20 vertices, and a later 5 lines reuse it. A newly
    // created buffer holds none of the lines, so _dirty is set to force the upload below.
    if (_command.getVertexCapacity() < _vertices.size()) {
        _command.createVertexBuffer(sizeof(Vertex), _vertices.size(), backend::BufferUsage::DYNAMIC);
        _dirty = true;
    }
    if (_dirty) {
        _command.updateVertexBuffer(_vertices.data(), _vertices.size() * sizeof(Vertex));
        _dirty = false;
    }
    _command.setVertexDrawInfo(0, _vertices.size());
    // Passes the address of a member, not a copy, so the command belongs to this drawer.
    renderer->addCommand(&_command);
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(static_cast<unsigned int>(_vertices.size()));
}

}  // namespace engine
