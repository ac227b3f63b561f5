#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Color4F.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/V2F_C4B_T2F.h"
#include "engine/scene/Node.h"

namespace engine {

namespace backend {
class ProgramState;
}

// Keeps 2D shapes as coloured vertices, on the CPU and in vertex buffers of its own, and
// draws them every frame with at most three commands: triangles, points and lines. Shapes
// stay until clear. Colours are given straight (not premultiplied); the node's colour does
// not tint them, only its displayed opacity fades them.
//
// Subclasses append triangles of their own: ensureTriangleCapacity(3), write after the last
// triangle vertex, then commitTriangles(3).
class DrawNode : public Node {
public:
    static constexpr int INITIAL_TRIANGLE_CAPACITY = 512;
    static constexpr int INITIAL_POINT_CAPACITY = 64;
    static constexpr int INITIAL_LINE_CAPACITY = 256;

    // Autoreleased, or null when init fails.
    static DrawNode* create(float lineWidth = 1.0f);

    explicit DrawNode(float lineWidth = 1.0f);
    ~DrawNode() override;

    bool init() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    // A band of half-width `radius` around the segment, extended by `radius` past both ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A fan-triangulated fill; with a border width and a visible border colour, a band of
    // that half-width centred on the outline, mitred at the corners. Fewer than three points
    // draw nothing.
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& corner, const Color4F& color);
    // Fewer than three segments draw nothing.
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                         const Color4F& color);
    void drawSolidCircleScaled(const Vec2& center, float radius, float angle,
                               unsigned int segments, float scaleX, float scaleY,
                               const Color4F& color);
    // Forgets every shape; capacities and buffers stay for the next ones.
    void clear();

    void setLineWidth(float width)
    {
        if (width != _lineWidth)
            SceneChanges::note();
        _lineWidth = width;
    }
    float getLineWidth() const { return _lineWidth; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void ensureTriangleCapacity(int count);
    // Uploads the `count` vertices written after the last triangle vertex and counts them in.
    void commitTriangles(int count);

    int getTriangleCapacity() const { return _triangles.capacity; }
    int getTriangleCount() const { return _triangles.count; }
    int getPointCapacity() const { return _points.capacity; }
    int getPointCount() const { return _points.count; }
    int getLineCapacity() const { return _lines.capacity; }
    int getLineCount() const { return _lines.count; }
    V2F_C4B_T2F* getTriangleVertices() { return _triangles.vertices.data(); }
    const V2F_C4B_T2F* getLineVertices() const { return _lines.vertices.data(); }
    CustomCommand& getTriangleCommand() { return _triangles.command; }
    CustomCommand& getPointCommand() { return _points.command; }
    CustomCommand& getLineCommand() { return _lines.command; }

protected:
    // One primitive kind: its vertices, the command that draws them and its program state.
    struct Stream {
        int capacity = 0;
        int count = 0;
        std::vector<V2F_C4B_T2F> vertices;
        CustomCommand command;
        backend::ProgramState* programState = nullptr;
    };

    static void grow(Stream& stream, int count);
    static void commit(Stream& stream, int count);
    static void append(Stream& stream, const V2F_C4B_T2F* vertices, int count);
    static void setUpStream(Stream& stream, backend::ProgramType program,
                            backend::PrimitiveType primitive);
    void drawStream(Stream& stream, Renderer* renderer, const Mat4& transform);

    Stream _triangles;
    Stream _points;
    Stream _lines;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    float _lineWidth = 1.0f;
};

}  // namespace engine
