// Reads back what was drawn into a DrawNode as the shapes the effects asked for: filled
// rectangles (two triangles), segments (the 18-vertex band of drawSegment) and 16-sided
// filled circles (a fan of 14 triangles). The list readers expect a node holding only their
// kind; the single readers read one shape from a given vertex on.
#pragma once

#include <cmath>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/content/DrawNode.h"

namespace tilvan::test {

struct DrawnSegment {
    engine::Vec2 from;
    engine::Vec2 to;
    float radius = 0.0f;
};

struct DrawnCircle {
    engine::Vec2 centre;
    float radius = 0.0f;
};

constexpr int kRectVertices = 6;
constexpr int kSegmentVertices = 18;
constexpr int kCircleVertices = 3 * 14;

inline engine::Vec2 centreOf(const engine::Rect& r)
{
    return {r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f};
}

inline std::vector<engine::Rect> drawnRects(engine::DrawNode* node)
{
    std::vector<engine::Rect> rects;
    const engine::V2F_C4B_T2F* v = node->getTriangleVertices();
    for (int i = 0; i + kRectVertices <= node->getTriangleCount(); i += kRectVertices) {
        float minX = v[i].vertices.x, maxX = minX, minY = v[i].vertices.y, maxY = minY;
        for (int k = 1; k < kRectVertices; ++k) {
            minX = std::fmin(minX, v[i + k].vertices.x);
            maxX = std::fmax(maxX, v[i + k].vertices.x);
            minY = std::fmin(minY, v[i + k].vertices.y);
            maxY = std::fmax(maxY, v[i + k].vertices.y);
        }
        rects.emplace_back(minX, minY, maxX - minX, maxY - minY);
    }
    return rects;
}

// The band's corners at each end lie the radius either side of the end point.
inline DrawnSegment segmentAt(const engine::V2F_C4B_T2F* v)
{
    DrawnSegment s;
    s.from = (v[7].vertices + v[11].vertices) * 0.5f;
    s.to = (v[2].vertices + v[3].vertices) * 0.5f;
    s.radius = v[3].vertices.distance(s.to);
    return s;
}

// The fan's triangles are (p0, p[k+1], p[k+2]): the rim points are p0, the second vertex of
// each triangle and the last vertex.
inline DrawnCircle circleAt(const engine::V2F_C4B_T2F* v)
{
    engine::Vec2 sum = v[0].vertices;
    for (int k = 0; k < 14; ++k)
        sum += v[3 * k + 1].vertices;
    sum += v[kCircleVertices - 1].vertices;
    DrawnCircle c;
    c.centre = sum * (1.0f / 16.0f);
    c.radius = v[0].vertices.distance(c.centre);
    return c;
}

inline std::vector<DrawnSegment> drawnSegments(engine::DrawNode* node)
{
    std::vector<DrawnSegment> segments;
    for (int i = 0; i + kSegmentVertices <= node->getTriangleCount(); i += kSegmentVertices)
        segments.push_back(segmentAt(node->getTriangleVertices() + i));
    return segments;
}

inline std::vector<DrawnCircle> drawnCircles(engine::DrawNode* node)
{
    std::vector<DrawnCircle> circles;
    for (int i = 0; i + kCircleVertices <= node->getTriangleCount(); i += kCircleVertices)
        circles.push_back(circleAt(node->getTriangleVertices() + i));
    return circles;
}

}  // namespace tilvan::test
