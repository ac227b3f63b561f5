/*
 * Turns lines, segments, polygons and circles into coloured vertices and submits them to the
 * renderer, one command for each stream that holds any. A shape makes room with grow, writes after
 * the last vertex in use, and commit uploads just that new range and moves the count on. The CPU
 * copy is kept because a grown stream gets a fresh GPU buffer that has to be filled again. init
 * must run before drawing, since it builds the shader state and the first buffers; create does so.
 */
#include "engine/content/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Mat4.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

namespace engine {

namespace {

constexpr std::size_t kVertexSize = sizeof(V2F_C4B_T2F);

// Quarter turn: (1, 0) becomes (0, 1). Applied to an edge direction it gives the normal on the
// left of the edge, with y pointing up.
Vec2 perp(const Vec2& v) { return Vec2(-v.y, v.x); }

// The texture coordinate holds a vector across the shape's edge: zero for fills and lines,
// opposite normals on the two sides of a band, so that it interpolates through zero at the middle.
V2F_C4B_T2F vertex(const Vec2& position, const Color4B& color, const Vec2& edge)
{
    return V2F_C4B_T2F{position, color, Tex2F(edge.x, edge.y)};
}

// Where a corner's neighbouring edges run back along each other the mitre has no finite
// length; the corner then takes the outgoing edge's normal.
Vec2 mitreOffset(const Vec2& m1, const Vec2& m2)
{
    // With unit normals this is 1 plus the cosine of the turn. Normals (0, 1) and (1, 0) give 1
    // and an offset of (1, 1), which lies at distance 1 from both edges; equal normals give 2 and
    // the normal itself.
    const float denominator = m1.dot(m2) + 1.0f;
    if (std::fabs(denominator) < 1e-6f)
        return m2;
    return (m1 + m2) * (1.0f / denominator);
}

}  // namespace

DrawNode* DrawNode::create(float lineWidth)
{
    auto* node = new (std::nothrow) DrawNode(lineWidth);
    if (node == nullptr)
        return nullptr;
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

DrawNode::DrawNode(float lineWidth) : _lineWidth(lineWidth) {}

DrawNode::~DrawNode()
{
    for (Stream* stream : {&_triangles, &_points, &_lines})
        if (stream->programState != nullptr)
            stream->programState->release();
}

bool DrawNode::init()
{
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setUpStream(_triangles, backend::ProgramType::POSITION_COLOR_TEXCOORD_SMOOTH,
                backend::PrimitiveType::TRIANGLE);
    setUpStream(_points, backend::ProgramType::POSITION_COLOR_POINT_SIZE,
                backend::PrimitiveType::POINT);
    setUpStream(_lines, backend::ProgramType::POSITION_COLOR_TEXCOORD_SMOOTH,
                backend::PrimitiveType::LINE);
    grow(_triangles, INITIAL_TRIANGLE_CAPACITY);
    grow(_points, INITIAL_POINT_CAPACITY);
    grow(_lines, INITIAL_LINE_CAPACITY);
    return true;
}

void DrawNode::setUpStream(Stream& stream, backend::ProgramType program,
                           backend::PrimitiveType primitive)
{
    // Lets init run again without leaking the earlier state.
    if (stream.programState != nullptr) {
        stream.programState->release();
        stream.programState = nullptr;
    }
    // Cleared before the early returns below, so the command cannot keep pointing at a released
    // state.
    stream.command.getPipelineDescriptor().programState = nullptr;
    stream.command.setDrawType(CustomCommand::DrawType::ARRAY);
    stream.command.setPrimitiveType(primitive);
    backend::Program* shader = backend::Program::getBuiltinProgram(program);
    // Without a program state the stream still collects vertices; drawStream just leaves it out.
    if (shader == nullptr)
        return;
    stream.programState = new (std::nothrow) backend::ProgramState(shader);
    if (stream.programState == nullptr)
        return;
    stream.command.getPipelineDescriptor().programState = stream.programState;

    const auto attributes = shader->getActiveAttributes();
    auto& layout = *stream.programState->getVertexLayout();
    const struct {
        const char* name;
        backend::VertexFormat format;
        std::size_t offset;
        bool normalized;
    } fields[] = {
        {"a_position", backend::VertexFormat::FLOAT2, 0, false},
        {"a_texCoord", backend::VertexFormat::FLOAT2, 12, false},
        {"a_color", backend::VertexFormat::UBYTE4, 8, true},
    };
    // Only attributes the shader really uses are bound. The offsets must follow the layout of
    // V2F_C4B_T2F. Colour bytes are normalized, so 255 reaches the shader as 1.0.
    for (const auto& field : fields) {
        auto it = attributes.find(field.name);
        if (it != attributes.end())
            layout.setAttribute(field.name, it->second.location, field.format, field.offset,
                                field.normalized);
    }
    layout.setStride(kVertexSize);
}

// --- storage ---

void DrawNode::grow(Stream& stream, int count)
{
    if (stream.capacity >= stream.count + count)
        return;
    // At least doubles, which keeps repeated small appends cheap, and suffices because the
    // vertices in use never exceed the old capacity. With room for 512, 510 in use and 18 wanted,
    // it becomes 1024; with 600 wanted, 1112.
    stream.capacity += std::max(stream.capacity, count);
    stream.vertices.resize(static_cast<std::size_t>(stream.capacity));
    stream.command.createVertexBuffer(kVertexSize, static_cast<std::size_t>(stream.capacity),
                                      backend::BufferUsage::STATIC);
    stream.command.updateVertexBuffer(stream.vertices.data(),
                                      static_cast<std::size_t>(stream.capacity) * kVertexSize);
    // A new buffer would draw its whole capacity; only the vertices in use count.
    stream.command.setVertexDrawInfo(0, static_cast<std::size_t>(stream.count));
}

void DrawNode::commit(Stream& stream, int count)
{
    SceneChanges::note();
    // Starts at the old count, hence before the increment: with 18 in use and 3 written, vertices
    // 18 to 20 are uploaded.
    stream.command.updateVertexBufferRange(stream.vertices.data() + stream.count,
                                           static_cast<std::size_t>(stream.count) * kVertexSize,
                                           static_cast<std::size_t>(count) * kVertexSize);
    stream.count += count;
    stream.command.setVertexDrawInfo(0, static_cast<std::size_t>(stream.count));
}

// The source must not lie inside the stream's own vertices, since grow may reallocate them before
// the copy.
void DrawNode::append(Stream& stream, const V2F_C4B_T2F* vertices, int count)
{
    grow(stream, count);
    std::copy(vertices, vertices + count, stream.vertices.begin() + stream.count);
    commit(stream, count);
}

// Call getTriangleVertices after this, not before: growing can move the storage.
void DrawNode::ensureTriangleCapacity(int count) { grow(_triangles, count); }

void DrawNode::commitTriangles(int count) { commit(_triangles, count); }

void DrawNode::clear()
{
    SceneChanges::note();
    // The commands keep their old vertex ranges, but draw skips a stream with count 0 and the next
    // commit sets the range anew. New shapes overwrite the old vertices from the start.
    _triangles.count = 0;
    _points.count = 0;
    _lines.count = 0;
    _lineWidth = 0.0f;
}

// --- primitives ---

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color)
{
    const Color4B c(color);
    const V2F_C4B_T2F line[2] = {vertex(from, c, Vec2::ZERO), vertex(to, c, Vec2::ZERO)};
    append(_lines, line, 2);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    const Vec2 a = from;
    const Vec2 b = to;
    // n is the unit normal and t, its own quarter turn, points from b back towards a. From (0, 0)
    // to (10, 0) with radius 2, n is (0, 1) and t is (-1, 0), so q0 and q1 become (12, -2) and
    // (12, 2), past the end, and q6 and q7 (-2, -2) and (-2, 2).
    const Vec2 n = perp(b - a).getNormalized();
    const Vec2 t = perp(n);
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 q0 = b - (nw + tw);
    const Vec2 q1 = b + (nw - tw);
    const Vec2 q2 = b - nw;
    const Vec2 q3 = b + nw;
    const Vec2 q4 = a - nw;
    const Vec2 q5 = a + nw;
    const Vec2 q6 = a - (nw - tw);
    const Vec2 q7 = a + (nw + tw);
    const Color4B c(color);
    // Two triangles for the extension past b, two for the body, two for the extension past a. Each
    // edge vector is the corner's offset from its own end in units of radius.
    const V2F_C4B_T2F band[18] = {
        vertex(q0, c, -(n + t)), vertex(q1, c, n - t), vertex(q2, c, -n),
        vertex(q3, c, n),        vertex(q1, c, n - t), vertex(q2, c, -n),
        vertex(q3, c, n),        vertex(q4, c, -n),    vertex(q2, c, -n),
        vertex(q3, c, n),        vertex(q4, c, -n),    vertex(q5, c, n),
        vertex(q6, c, t - n),    vertex(q4, c, -n),    vertex(q5, c, n),
        vertex(q6, c, t - n),    vertex(q7, c, n + t), vertex(q5, c, n),
    };
    append(_triangles, band, 18);
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor,
                           float borderWidth, const Color4F& borderColor)
{
    if (points == nullptr || count < 3)
        return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fill takes count - 2 triangles and the outline two per edge. For 4 points with an
    // outline that is 2 + 8 = 10 triangles, 30 vertices. It must match the writes below exactly,
    // as commit counts in this many.
    const int total = outline ? 3 * (3 * count - 2) : 3 * (count - 2);
    // Written straight into the stream: effects redraw their shapes every frame, and a full
    // stream is the only thing that may allocate.
    grow(_triangles, total);
    V2F_C4B_T2F* out = _triangles.vertices.data() + _triangles.count;

    const Color4B fill(fillColor);
    // The triangles all share points[0], so the fill matches the outline when the polygon is
    // convex.
    for (int i = 0; i + 2 < count; ++i) {
        *out++ = vertex(points[0], fill, Vec2::ZERO);
        *out++ = vertex(points[i + 1], fill, Vec2::ZERO);
        *out++ = vertex(points[i + 2], fill, Vec2::ZERO);
    }

    if (outline) {
        std::vector<Vec2> offsets(static_cast<std::size_t>(count));
        std::vector<Vec2> normals(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Vec2 previous = points[(i - 1 + count) % count];
            const Vec2 current = points[i];
            const Vec2 next = points[(i + 1) % count];
            const Vec2 m1 = perp(current - previous).getNormalized();
            const Vec2 m2 = perp(next - current).getNormalized();
            offsets[static_cast<std::size_t>(i)] = mitreOffset(m1, m2);
            normals[static_cast<std::size_t>(i)] = m2;
        }
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            const int j = (i + 1) % count;
            const Vec2 offsetI = offsets[static_cast<std::size_t>(i)] * borderWidth;
            const Vec2 offsetJ = offsets[static_cast<std::size_t>(j)] * borderWidth;
            const Vec2 normal = normals[static_cast<std::size_t>(i)];
            // Which side is really inside depends on the winding, but the band reaches equally far
            // both ways, so either order of points covers the same area.
            const Vec2 inner0 = points[i] - offsetI;
            const Vec2 inner1 = points[j] - offsetJ;
            const Vec2 outer0 = points[i] + offsetI;
            const Vec2 outer1 = points[j] + offsetJ;
            *out++ = vertex(inner0, border, -normal);
            *out++ = vertex(inner1, border, -normal);
            *out++ = vertex(outer1, border, normal);
            *out++ = vertex(inner0, border, -normal);
            *out++ = vertex(outer0, border, normal);
            *out++ = vertex(outer1, border, normal);
        }
    }
    commit(_triangles, total);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& corner, const Color4F& color)
{
    const Vec2 points[4] = {origin, Vec2(corner.x, origin.y), corner, Vec2(origin.x, corner.y)};
    drawPolygon(points, 4, color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle,
                               unsigned int segments, const Color4F& color)
{
    drawSolidCircleScaled(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawSolidCircleScaled(const Vec2& center, float radius, float angle,
                                     unsigned int segments, float scaleX, float scaleY,
                                     const Color4F& color)
{
    // The upper bound keeps the cast to int and the vertex arithmetic in drawPolygon within range.
    if (segments < 3 || segments > 1u << 20)
        return;
    const float coefficient = 6.2831855f / static_cast<float>(segments);
    // Kept between calls so that redrawing a circle every frame allocates nothing.
    thread_local std::vector<Vec2> points;
    points.resize(segments);
    for (unsigned int i = 0; i < segments; ++i) {
        // angle, in radians, turns the starting point. Scaling comes after it, so an ellipse's
        // axes stay along x and y.
        const float a = static_cast<float>(i) * coefficient + angle;
        points[i] = Vec2(radius * std::cos(a) * scaleX + center.x,
                         radius * std::sin(a) * scaleY + center.y);
    }
    drawPolygon(points.data(), static_cast<int>(segments), color, 0.0f, Color4F(0, 0, 0, 0));
}

// --- drawing ---

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (renderer == nullptr)
        return;
    // One width serves all lines of the node, whenever they were added.
    _lines.command.setLineWidth(_lineWidth);
    for (Stream* stream : {&_triangles, &_points, &_lines})
        if (stream->count > 0)
            drawStream(*stream, renderer, transform);
}

void DrawNode::drawStream(Stream& stream, Renderer* renderer, const Mat4& transform)
{
    if (stream.programState == nullptr)
        return;
    stream.command.init(_globalZOrder, _blendFunc);
    const Mat4& projection =
        Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    const Mat4 mvp = projection * transform;
    stream.programState->setUniform(stream.programState->getUniformLocation("u_MVPMatrix"),
                                    mvp.m, sizeof(mvp.m));
    const float alpha = static_cast<float>(_effectiveOpacity) / 255.0f;
    stream.programState->setUniform(stream.programState->getUniformLocation("u_alpha"), &alpha,
                                    sizeof(alpha));
    renderer->addCommand(&stream.command);
}

}  // namespace engine
